// The walker's landmarks: named waters, stations, car parks, huts, passes, waterfalls and
// localities from OpenStreetMap, kept in one compact file (data/landmarks/landmarks.brkl, copied
// into the data folder beside the maps). Plain C++; the suggestions read it.
//
// The file: the 8 bytes "BRKLMK" 0 1 (name, format version 1), the landmark count, the payload's
// length, the compressed length and the payload's CRC-32 (each 32-bit little-endian), then one xz
// stream (with its own CRC-64) holding the payload: per landmark its kind, its finer word, its
// easting and northing (whole metres, zigzag varint differences from the landmark before), its
// name's length (varint) and its name (UTF-8). A name written in two languages holds both,
// separated by "/".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class LandmarkKind : uint8_t { Water, Station, Parking, Hut, Pass, Waterfall, Locality };
constexpr int kLandmarkKindCount = 7;

// The finer words a landmark's line shows ("Red Tarn, tarn, NY348152"); the file keeps the index.
enum class LandmarkWord : uint8_t {
    Lake, Tarn, Loch, Lochan, Llyn, Reservoir, Water, Mere, Pond, Pool,
    Station, Halt,
    CarPark,
    Hut, Bothy, Hostel, Bunkhouse, Shelter,
    Pass, Bwlch, Bealach, Hause,
    Waterfall, Force, Falls, Spout, Rhaeadr, Pistyll,
    Locality, Centre,
};
constexpr int kLandmarkWordCount = 30;

// "water", "station", "parking", "hut", "pass", "waterfall", "locality".
const char* LandmarkKindWord(LandmarkKind kind);
// "lake", "tarn", "car park", "bothy", ...
const char* LandmarkWordText(LandmarkWord word);

struct Landmark {
    LandmarkKind kind = LandmarkKind::Locality;
    LandmarkWord word = LandmarkWord::Locality;
    int32_t east = 0, north = 0;  // National Grid metres
    std::string name;
};

// The six-figure reference of a position ("NY348152"); empty outside the named squares.
std::string LandmarkReference(int32_t east, int32_t north);

// The file's bytes for these landmarks (in their order). False with why when the landmarks can't
// be written (a name too long, a kind or word out of range, a position off the grid, xz failing).
bool WriteLandmarkTable(const std::vector<Landmark>& landmarks, std::string& bytes, std::string& error);

// The landmarks of a file's bytes. False, with a message that says what is wrong, for anything but
// a whole, undamaged table of this version; never crashes on bad bytes.
bool ReadLandmarkTable(const std::string& bytes, std::vector<Landmark>& landmarks, std::string& error);

// Reads the file at path; the message names the file.
bool LoadLandmarkTable(const std::string& path, std::vector<Landmark>& landmarks, std::string& error);

// The table's place in a data folder (ending in "/"): "<folder>landmarks.brkl".
std::string LandmarkTablePath(const std::string& dataFolder);
