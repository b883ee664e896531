// The two texts that describe hills: the information text for a map position and a hill's
// results-list line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/HillTable.h"
#include "data/ResultsList.h"

// The information text for the 100 m cell (easting, northing) of the square letters and the eight
// cells around it. climbedDates: dates climbed (yyyymmdd) by hill number, or null when no log was read.
std::string DescribeHillsNear(const char* letters, int easting, int northing,
                              const std::vector<int32_t>* climbedDates);

// The results line of g_Hills[index].
std::string HillResultLine(int index);

// Adds the results line of g_Hills[index] to the list.
void AddHillToResults(int index, ResultsList& list);

// The same over any table: its records, their six-figure references side by side in nine-byte
// slots ended by an empty text (as g_HillGridRefs), and its per-square index (for fixtures in tests).
std::string DescribeHillsNear(const HillRecord* hills, const char (*gridRefs)[9],
                              const int32_t firstHill[kSquareCells], const char* letters, int easting,
                              int northing, const std::vector<int32_t>* climbedDates);

// One hill's line of the information text, "\r\n" included.
std::string HillDescriptionLine(const HillRecord& hill, const std::vector<int32_t>* climbedDates);

// The results line of one record.
std::string HillResultLine(const HillRecord& hill);
