// Import of the user's climbing log: the dates on which the hills were climbed.
#pragma once
#include <cstddef>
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

// Of a line or a record longer than kClimbingLogKeptStart + 2 x kClimbingLogKeptEnd characters
// only its first kClimbingLogKeptStart and at least its last kClimbingLogKeptEnd are kept, so that
// no log costs more memory than that however long its lines. The hill number at a record's start
// and the date after its last comma survive unless that comma lies in the dropped middle.
constexpr size_t kClimbingLogKeptStart = size_t(1) << 16;
constexpr size_t kClimbingLogKeptEnd = size_t(1) << 16;

// Why a log file gave what it gave, for those who report it (the window reports nothing).
struct LogFileProblem {
    enum Kind {
        None,          // read
        NotOpened,     // could not be opened; error holds the system's code
        NotPlainFile,  // a folder (error EISDIR), a pipe or a device (error 0): not read
        Empty,         // not even a header line
        Utf16,         // UTF-16 text, which the log's rules cannot read: no record read
    };
    Kind kind = None;
    int error = 0;
};

// Reads the log file into dates (already sized: largest hill number + 1 entries) and returns the
// count of records read. A file that cannot be opened, or is no plain file, reads as no records;
// problem, when given, says why.
int ReadClimbingLogFile(const std::string& path, std::vector<int32_t>& dates, LogFileProblem* problem = nullptr);

// Parses one whole record (the hill number, then the date after the last comma) into dates.
void ParseClimbingLogRecord(const std::string& record, std::vector<int32_t>& dates);
