// One run of the OpenStreetMap importer: the zoom-14 tiles of every region folder and the
// railway lines into one extract file per 100 km square.
#pragma once
#include "OsmExtract.h"

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct ImportOptions {
    // Folders holding tiles/14/X/Y.pbf, one per region; where two hold the same tile, the copies
    // are merged in the order of the folders' names.
    std::vector<std::string> regions;
    std::string railPath;            // the railway lines' GeoPackage; empty for none
    std::string outFolder;
    std::vector<std::string> only;   // square letters; empty for every square with data
    // Folders (like the regions') of an older snapshot, drawn on only where the regions' tiles have
    // nothing (FillFromOlder).
    std::vector<std::string> fill;
    // When set, a folder of an earlier run's square files: each square starts from its file there
    // (railways included) instead of the regions' tiles, so that a fill can be added to an
    // extract without its regions' tiles.
    std::string onto;
    int threads = 2;
    double tolerance = 2.0;          // simplification of lines, metres
    double areaTolerance = 2.0;      // simplification of areas' rings, metres
    double minArea = 0;              // rings smaller than this (square metres) are left out
    bool measure = false;            // also the compressed bytes of each kind alone
};

struct KindCost {
    uint64_t features = 0, points = 0, bytes = 0;
};

struct ImportReport {
    size_t tiles = 0;          // distinct tiles
    size_t tileFiles = 0;      // tile files read, copies included
    size_t sharedTiles = 0;    // tiles present in two regions or more, merged
    size_t squares = 0;        // files written
    uint64_t bytes = 0;        // their total size
    std::array<KindCost, kOsmKindCount> kinds{};
    std::vector<std::string> skipped;  // damaged tiles, with the reason
};

// The tiles of the region folders: (x, y) to the paths of its copies.
using TileCopies = std::map<std::pair<int, int>, std::vector<std::string>>;
bool ListRegionTiles(const std::vector<std::string>& regions, TileCopies& out, std::string& error);

bool RunOsmImport(const ImportOptions& options, ImportReport& report, std::string& error, std::ostream& progress);
