// The built-in hill table (generated at build time from data/hills.csv) and its per-square index.
#pragma once
#include <cstdint>

#include "grid/NationalGrid.h"

constexpr int kClassCount = 53;

// Positions of the classification flags in HillRecord::classes.
enum HillClass : int {
    kMarilyn = 0, kMarilynTwin, kHump, kHumpTwin, kTump, kSimm, kDodd, kMunro, kMunroTop, kCorbett,
    kGraham, kDonald, kDonaldTop, kHewitt, kNuttall, kDewey, kDonaldDewey, kHighlandFive,
    kTump400, kTump300, kTump200, kTump100, kTump0, kWainwright, kWainwrightOutlyingFell, kBirkett,
    kSynge, kFellranger, kCountyTop, kCountyTopTwin, kCountyTopLondon, kCountyTopLondonTwin,
    kSubMarilyn, kSubHump, kSubSimm, kSubDodd, kSubTump400, kCorbettTop, kGrahamTop, kEthel,
    kHighHill, kSignificantIsland, kMurdo, kBuxtonLewis, kBridge, kYeaman, kClem, kTrail100,
    kDeletedMunroTop, kDeletedCorbett, kDeletedGraham, kDeletedNuttall, kDeletedDonaldTop,
};

struct HillRecord {
    int32_t number;               // hill number; 0 marks the end of the table
    int32_t classes[kClassCount]; // each 0 or 1
    int32_t heightMetres;
    int32_t heightFeet;
    int32_t drop;
    const char* landranger;       // e.g. "41", "89 90"
    const char* gridRef6;         // e.g. "NN166712"
    const char* gridRef10;        // e.g. "NN1666671288"
    const char* name;
};

// Grouped by 100 km square in ascending letter order, ended by a record whose number is 0.
extern const HillRecord g_Hills[];

// The six-figure references of g_Hills side by side (g_HillGridRefs[i] is the text that
// g_Hills[i].gridRef6 points to), ended by an empty text, so that the hover description can scan a
// square's references without touching the whole records.
extern const char g_HillGridRefs[][9];

// Index in g_Hills of the first record of each square's run, by cell index; 0 for squares without
// hills. Generated with the table, so it is ready before anything runs.
extern int32_t g_SquareFirstHill[kSquareCells];

// Fills an index like g_SquareFirstHill from any sentinel-ended table (fixtures in tests).
void BuildSquareIndex(const HillRecord* hills, int32_t firstHill[kSquareCells]);
