// The OpenStreetMap extract under data/osm/: one file per 100 km square of the National Grid
// holding the roads, paths, railways, waters, woods, built-up areas and points a walker's map
// shows, in whole National Grid metres. The importer (brackwold-osm-import) writes the files, the
// map-data builder reads them.
//
// Each square's file holds every feature touching the square, clipped to the square grown by
// kOsmSquareMargin metres on each side, so that drawing one square never needs its neighbours.
// Lines are open polylines (a line crossing the square's edge or a source tile's edge comes in
// several parts or features). Areas are closed rings without the closing point repeated, filled
// with the even-odd rule within one feature; two features of one kind may overlap (woods
// drawn in several pieces), so fill each feature on its own. Points have one part of one point.
#pragma once
#include "platform/PlainFiles.h"  // ReadWholeFile
#include <cstdint>
#include <string>
#include <vector>

enum class OsmKind : uint8_t {
    // Lines.
    Motorway, Trunk, Primary, Secondary, Tertiary, Minor, Service, Track, Path, Rail,
    River, Stream, Canal, Drain,
    // Areas (rings, even-odd fill).
    Wood, Wetland, BuiltUp, Industrial, Water,
    // Points (one part, one point).
    Parking, Station,
    // Lines added after the first set: bridleways and byways (kept apart from tracks), steps.
    Bridleway, Steps,
};
constexpr int kOsmKindCount = static_cast<int>(OsmKind::Steps) + 1;

enum class OsmShape : uint8_t { Line, Area, Point };
OsmShape ShapeOf(OsmKind kind);
// A short lower-case name of the kind ("motorway", "wood"...): the importer's report and tests.
const char* OsmKindName(OsmKind kind);

// Flag bits of OsmFeature::flags.
constexpr uint8_t kOsmTunnel = 1;
constexpr uint8_t kOsmBridge = 2;
// Streams and drains that dry up in summer (intermittent in the source).
constexpr uint8_t kOsmIntermittent = 4;

// The margin around each square that its file also covers, in metres.
constexpr int kOsmSquareMargin = 100;

struct OsmPoint {
    int32_t east = 0, north = 0;  // National Grid metres
};
inline bool operator==(const OsmPoint& a, const OsmPoint& b) { return a.east == b.east && a.north == b.north; }
inline bool operator!=(const OsmPoint& a, const OsmPoint& b) { return !(a == b); }

struct OsmFeature {
    OsmKind kind = OsmKind::Minor;
    uint8_t flags = 0;  // kOsmTunnel, kOsmBridge, kOsmIntermittent
    std::vector<std::vector<OsmPoint>> parts;
};

struct OsmSquare {
    std::vector<OsmFeature> features;
};

// A set of kinds: bit (1 << kind) for each kind in it.
using OsmKindSet = uint32_t;
constexpr OsmKindSet kAllOsmKinds = (OsmKindSet(1) << kOsmKindCount) - 1;
constexpr OsmKindSet OsmKindBit(OsmKind kind) { return OsmKindSet(1) << static_cast<int>(kind); }

// The file of one square: data/osm/<LETTERS>.osmx, e.g. "NY.osmx".
std::string OsmSquareFileName(const std::string& letters);

// Reads one square's file. False with a clear error for a missing, cut or damaged file; never
// crashes on bad input. Only the features whose kinds are in keep are kept, in the file's order;
// the others are read and checked all the same (a file is refused alike whatever is kept), but
// take no memory.
bool ReadOsmSquare(const std::string& path, OsmSquare& out, std::string& error, OsmKindSet keep = kAllOsmKinds);
// Writes one square's file in one step (a reader never sees half a file). The same square
// always gives the same bytes.
bool WriteOsmSquare(const std::string& path, const OsmSquare& in, std::string& error);

// The same, in memory: the file's bytes. What decoding allocates stays in proportion to the
// bytes given: counts and lengths that the bytes cannot hold are refused first.
// Both forms of the file are read: the extract's own (the payload in one xz stream) and the plain
// one that the data folder keeps for quick reading (the payload as it is, with a CRC-32).
bool DecodeOsmSquare(const std::vector<uint8_t>& bytes, OsmSquare& out, std::string& error,
                     OsmKindSet keep = kAllOsmKinds);
// The plain form of a square's file (of either form): the same features, read several times
// faster, in about a third more bytes. False with a message for a cut or damaged file.
bool PlainOsmSquareFile(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out, std::string& error);
bool EncodeOsmSquare(const OsmSquare& in, std::vector<uint8_t>& out, std::string& error);

// The payload alone, as the file's xz stream holds it (the feature table and the coordinates):
// for checking the table's reader without compressing every input.
bool DecodeOsmPayload(const uint8_t* data, size_t size, OsmSquare& out, std::string& error,
                      OsmKindSet keep = kAllOsmKinds);
bool EncodeOsmPayload(const OsmSquare& in, std::vector<uint8_t>& out, std::string& error);
