// Reading a walk recorded as a GPX 1.0 or 1.1 file: the points of its tracks (trkpt) and routes
// (rtept) in National Grid metres, by the same fixed transformation as the hill export. Elements
// are read by their namespace (GPX 1.0 or 1.1, or none when the file names none); waypoints,
// extensions and elements of other namespaces are not part of the walk and are skipped whole.
// Points in Ireland, Northern Ireland included, lie outside Great Britain.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/GridMetres.h"
#include "platform/Progress.h"

// The largest GPX file read: 100 MB.
constexpr size_t kLargestGpxFile = size_t{100} * 1024 * 1024;

using TrackPoint = GridMetres;

// A point's time that the file does not give.
constexpr int32_t kNoTime = INT32_MIN;

struct GpxTrack {
    // Each track segment and each route is a line of its own; a point that is skipped breaks its
    // line in two, so that no line is drawn through ground the file does not vouch for.
    std::vector<std::vector<TrackPoint>> lines;
    // Each point's time (its <time>) in whole seconds after timeBase, in the shape of lines, with
    // kNoTime where a point has none; empty when no point has a time.
    std::vector<std::vector<int32_t>> times;
    int64_t timeBase = 0;    // seconds since 1970-01-01 UTC of the first point with a time
    // Which lines are a route's (<rte>) rather than a track segment's, in the shape of lines.
    std::vector<bool> routeLines;
    int32_t firstDate = 0;   // yyyymmdd of the first point's time stamp; 0 when no point has one
    size_t points = 0;       // points kept
    size_t skipped = 0;      // points outside Great Britain or without a usable position
};

// A file that records a walk as track segments and also holds routes (the plan of the walk, as a
// route saved by the program does) is walked along its segments alone: the routes' lines are
// dropped, so that the walk is neither drawn, measured nor climbed twice. Others stay as they are.
void KeepWalkedLines(GpxTrack& track);

// Reads the GPX file at path. False with a message for the user in error when the file cannot be
// read, is over 100 MB, is not GPX, is cut short, declares a document type (no DTD or external
// entity is ever followed) or has no point in Great Britain. The file is read and turned into
// grid metres piece by piece, so that only the track itself is held whole; progress is told the
// share of the file read, and when it answers false the reading stops: false with an empty error.
bool ReadGpxTrack(const std::string& path, GpxTrack& track, std::string& error, const Progress& progress = {});

// The same over bytes already in memory; name stands for the file in messages.
bool ParseGpxTrack(const char* bytes, size_t size, const std::string& name, GpxTrack& track, std::string& error,
                   const Progress& progress = {});
