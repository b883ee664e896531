// Import of the user's climbing log: the dates on which the hills were climbed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "map/MapView.h"

// Reads the most recently accessed Downloads/mylogs*.csv of the user's profile into
// view.ClimbedDates (left absent when there is none) and returns the count of records read.
int LoadClimbingLog(MapView& view);

// The largest hill number in g_Hills (0 for a table holding only its end record).
int32_t LargestHillNumber();

// The name of the log to read in the folder: among the files matching mylogs*.csv (capitals and
// small letters alike), the one last accessed most recently; of equal times the first in name order.
// False when the folder holds none or cannot be read.
bool ChooseClimbingLog(const std::string& folder, std::string& fileName);

// Reads the log file into dates (already sized: largest hill number + 1 entries) and returns the
// count of records read. A file that cannot be opened reads as no records.
int ReadClimbingLogFile(const std::string& path, std::vector<int32_t>& dates);

// Parses one whole record (the hill number, then the date after the last comma) into dates.
void ParseClimbingLogRecord(const std::string& record, std::vector<int32_t>& dates);
