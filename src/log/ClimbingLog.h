// Import of the user's climbing log: the dates on which the hills were climbed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>


// What start-up read from the website's log, for the windows that tell it.
struct ClimbingLogSummary {
    std::string path;  // the file read; empty when none was found
    int records = 0;   // the records read
    int undated = 0;   // of those, the records that gave no hill a real calendar date
};

// Reads the most recently accessed Downloads/mylogs*.csv of the user's profile and returns its
// dates, indexed by hill number (null when there is none); summary, when given, receives what was
// read, the count of records among it.
std::unique_ptr<std::vector<int32_t>> LoadClimbingLog(ClimbingLogSummary* summary = nullptr);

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
    int undated = 0;   // records read that gave no hill a real calendar date
};

// Reads the log file into dates (already sized: largest hill number + 1 entries) and returns the
// count of records read. The website's log ends every record with "#" and one more character, and
// a record runs on over lines until it does; a file whose lines after the header hold no "#" at
// all is a plain one, one record a line (a spreadsheet's "Number,Name,Date" saved as CSV). A file that cannot be opened, or is no plain file, reads as no records;
// problem, when given, says why.
int ReadClimbingLogFile(const std::string& path, std::vector<int32_t>& dates, LogFileProblem* problem = nullptr);

// Parses one whole record (the hill number, then the date after the last comma) into dates. True
// when it stored a real calendar date; a date text of 8 characters that is none (12/05/20 gives
// 12) is stored all the same, as the log's rules say, but counts as no usable date.
bool ParseClimbingLogRecord(const std::string& record, std::vector<int32_t>& dates);

// Whether text (a file's first line) is UTF-16: a byte order mark, or the zero bytes that UTF-16
// puts beside every letter of the 8-bit character set.
bool LooksLikeUtf16(std::string_view text);
