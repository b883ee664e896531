// Reading, changing and writing the walker's own climbing log, and joining it with the website's.
#include "log/OwnLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "data/HillTable.h"
#include "lists/HillLists.h"
#include "log/ClimbingLog.h"
#include "platform/Folders.h"
#include "platform/PlainFiles.h"
#include "platform/SafeFiles.h"
#include "platform/Text.h"

namespace {

inline const char* const kHeader = "number,date,source";
// The log holds at most one short line per hill: anything far larger is not ours to rewrite.
constexpr off_t kLargestLog = 16 * 1024 * 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a hill of the table has this number.
bool IsHillNumber(int64_t number)
{
    static const std::vector<bool> known = [] {
        std::vector<bool> k(static_cast<size_t>(LargestHillNumber()) + 1, false);
        for (const HillRecord* hill = g_Hills; hill->number != 0; ++hill)
            if (hill->number > 0)
                k[static_cast<size_t>(hill->number)] = true;
        return k;
    }();
    return number > 0 && number < static_cast<int64_t>(known.size()) && known[static_cast<size_t>(number)];
}

// A source as one line can hold it: line ends and other control characters become blanks.
std::string CleanSource(const std::string& source)
{
    std::string clean;
    for (char c : source)
        clean += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    return clean.empty() ? std::string(kManualSource) : clean;
}

// "number,date,source": a hill of the table, a real ISO date and a source (the rest of the line,
// commas and all). False for anything else.
bool ParseClimbLine(const std::string& line, OwnClimb& climb)
{
    const size_t first = line.find(',');
    if (first == std::string::npos || first == 0 || first > 9)
        return false;
    int64_t number = 0;
    for (size_t i = 0; i < first; ++i) {
        if (!IsDigit(line[i]))
            return false;
        number = number * 10 + (line[i] - '0');
    }
    const size_t second = line.find(',', first + 1);
    if (second == std::string::npos || !IsHillNumber(number))
        return false;
    int32_t date = 0;
    if (!ParseIsoDate(line.substr(first + 1, second - first - 1), date))
        return false;
    climb.number = static_cast<int32_t>(number);
    climb.date = date;
    climb.source = line.substr(second + 1);
    return !climb.source.empty();
}

// The log's size in words: "17.0 MB".
std::string SizeText(off_t bytes)
{
    return FormatText("%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

std::string TooLarge(const std::string& path, off_t bytes)
{
    return FormatText("Your climbing log %s is too large (%s) to be a log of climbs: the program reads one of at "
                      "most %s, and leaves this one as it is.",
                      path.c_str(), SizeText(bytes).c_str(), SizeText(kLargestLog).c_str());
}

bool ReadWholeFile(const std::string& path, std::string& bytes, bool& missing, std::string& error)
{
    missing = false;
    PlainFileFailure failure;
    bool ok = ReadWholePlainFile(path, bytes, failure, static_cast<unsigned long long>(kLargestLog));
    switch (failure.stage) {
    case PlainFileFailure::None:
        break;
    case PlainFileFailure::Open:
        if (failure.error == ENOENT) {
            missing = true;
            return true;
        }
        error = FormatText("Your climbing log %s cannot be opened: %s.", path.c_str(), std::strerror(failure.error));
        break;
    case PlainFileFailure::NotPlain:
        error = FormatText("Your climbing log %s is not a file of climbs the program can read.", path.c_str());
        break;
    case PlainFileFailure::TooLarge:
        error = TooLarge(path, static_cast<off_t>(failure.size));
        break;
    case PlainFileFailure::Read:
        error = FormatText("Your climbing log %s cannot be read: %s.", path.c_str(), std::strerror(failure.error));
        break;
    }
    if (ok && LooksLikeUtf16(std::string_view(bytes).substr(0, bytes.find('\n')))) {
        // Read as 8-bit text it would give no climb, and a change would add 8-bit lines to it.
        error = FormatText("Your climbing log %s is UTF-16 text, which the program can neither read nor change; "
                           "save it as UTF-8 text. It is left as it is.",
                           path.c_str());
        ok = false;
    }
    return ok;
}

} // namespace

bool IsCalendarDate(int32_t date)
{
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static const int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && !leap)
        return day <= 28;
    return day <= days[month - 1];
}

bool ParseIsoDate(const std::string& text, int32_t& date)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int32_t value = 0;
    for (size_t i = 0; i < 10; ++i) {
        if (i == 4 || i == 7)
            continue;
        if (!IsDigit(text[i]))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (!IsCalendarDate(value))
        return false;
    date = value;
    return true;
}

int32_t TodayDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::string OwnLog::DefaultPath()
{
    return UserDataFolder() + "/climbs.csv";
}

bool OwnLog::Load()
{
    lines_.clear();
    damaged_.clear();
    readError_.clear();
    readable_ = true;
    std::string bytes;
    bool missing = false;
    if (!ReadWholeFile(path_, bytes, missing, readError_)) {
        readable_ = false;
        return false;
    }
    // A byte order mark that an editor put before the first line is no part of it.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int lineNumber = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string text = bytes.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Every carriage return at the line's end goes, not only the one of a CR LF line end, so
        // that a line reads the same after it is written back with a line feed alone.
        while (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || (lineNumber == 1 && text == kHeader))
            continue;
        Line line;
        line.isClimb = ParseClimbLine(text, line.climb);
        if (!line.isClimb) {
            line.text = std::move(text);
            damaged_.push_back(lineNumber);
        }
        lines_.push_back(std::move(line));
    }
    return true;
}

std::string OwnLog::DamageReport() const
{
    if (damaged_.empty())
        return "";
    std::string numbers;
    const size_t shown = std::min<size_t>(damaged_.size(), 10);
    for (size_t i = 0; i < shown; ++i)
        numbers += (i == 0 ? "" : ", ") + std::to_string(damaged_[i]);
    if (damaged_.size() > shown)
        numbers += FormatText(" and %zu more", damaged_.size() - shown);
    return FormatText("Your climbing log %s has %s that %s not a climb (number,date,source): %s %s. "
                      "%s left out of your climbs and kept in the file as %s.",
                      path_.c_str(), damaged_.size() == 1 ? "a line" : "lines", damaged_.size() == 1 ? "is" : "are",
                      damaged_.size() == 1 ? "line" : "lines", numbers.c_str(),
                      damaged_.size() == 1 ? "It is" : "They are", damaged_.size() == 1 ? "it is" : "they are");
}

bool OwnLog::Empty() const
{
    return std::none_of(lines_.begin(), lines_.end(), [](const Line& l) { return l.isClimb; });
}

int32_t OwnLog::DateOf(int32_t number) const
{
    int32_t date = 0;
    for (const Line& line : lines_)
        if (line.isClimb && line.climb.number == number && (date == 0 || line.climb.date < date))
            date = line.climb.date;
    return date;
}

std::vector<OwnClimb> OwnLog::Climbs() const
{
    std::vector<OwnClimb> climbs;
    for (const Line& line : lines_)
        if (line.isClimb)
            climbs.push_back(line.climb);
    return climbs;
}

bool OwnLog::Change(const std::function<void()>& apply, std::string& error)
{
    const size_t slash = path_.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path_.substr(0, slash), 0700)) {
        error = FormatText("The folder of your climbing log %s cannot be made.", path_.c_str());
        return false;
    }
    // Read, change and write under one lock, so that a change made at the same moment by the
    // companion or the window waits for this one and then sees it.
    const FileLock lock(path_ + ".lock");
    if (!lock.Held()) {
        error = FormatText("Your climbing log %s cannot be changed: its lock file %s.lock cannot be had (%s). "
                           "It is left as it was.",
                           path_.c_str(), path_.c_str(), std::strerror(lock.Error()));
        return false;
    }
    if (!Load()) {
        error = readError_;
        return false;
    }
    apply();
    return Save(error);
}

bool OwnLog::Mark(const std::vector<OwnClimb>& climbs, bool keepEarlier, std::string& error)
{
    for (const OwnClimb& wanted : climbs) {
        if (!IsHillNumber(wanted.number) || !IsCalendarDate(wanted.date)) {
            error = FormatText("Hill %d on %d is not a climb the log can hold.", wanted.number, wanted.date);
            return false;
        }
    }
    return Change([&] {
        for (const OwnClimb& wanted : climbs)
            Place(wanted, keepEarlier);
    }, error);
}

void OwnLog::Place(const OwnClimb& wanted, bool keepEarlier)
{
    OwnClimb climb = wanted;
    climb.source = CleanSource(wanted.source);
    // The hill's first line takes the climb; any later line of the same hill goes.
    bool placed = false;
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (!it->isClimb || it->climb.number != climb.number) {
            ++it;
            continue;
        }
        if (placed) {
            it = lines_.erase(it);
            continue;
        }
        if (!keepEarlier || climb.date < it->climb.date)
            it->climb = climb;
        placed = true;
        ++it;
    }
    if (!placed) {
        Line line;
        line.isClimb = true;
        line.climb = climb;
        lines_.push_back(std::move(line));
    }
}

bool OwnLog::Unmark(int32_t number, std::string& error)
{
    return Change([&] {
        lines_.erase(std::remove_if(lines_.begin(), lines_.end(),
                                    [number](const Line& l) { return l.isClimb && l.climb.number == number; }),
                     lines_.end());
    }, error);
}

bool OwnLog::Save(std::string& error) const
{
    if (!readable_) {
        error = readError_;
        return false;
    }
    std::string bytes = std::string(kHeader) + "\n";
    for (const Line& line : lines_) {
        if (line.isClimb)
            // Cleaned as a new climb's is, so that a carriage return read at a source's end cannot
            // come back as part of the line end and leave the climb without a source.
            bytes += std::to_string(line.climb.number) + "," + ClimbDateText(line.climb.date) + "," +
                     CleanSource(line.climb.source);
        else
            bytes += line.text;
        bytes += "\n";
    }
    int code = 0;
    switch (ReplaceFileContent(path_, bytes, code)) {
    case ReplaceResult::Ok: return true;
    case ReplaceResult::NoFreshFile:
        error = FormatText("Your climbing log %s cannot be replaced whole: no new file can be made in its folder "
                           "(%s). It is left as it was, and the change is not made.",
                           path_.c_str(), std::strerror(code));
        return false;
    case ReplaceResult::NotOpened:
    case ReplaceResult::NotWritten: break;
    }
    error = FormatText("Your climbing log %s cannot be written: %s. It is left as it was, and the change is not made.",
                       path_.c_str(), std::strerror(code));
    return false;
}

std::unique_ptr<std::vector<int32_t>> MergeClimbedDates(const std::vector<int32_t>* websiteDates, const OwnLog& own)
{
    if (own.Empty()) {
        if (websiteDates == nullptr)
            return nullptr;
        return std::make_unique<std::vector<int32_t>>(*websiteDates);
    }
    auto dates = websiteDates != nullptr
                     ? std::make_unique<std::vector<int32_t>>(*websiteDates)
                     : std::make_unique<std::vector<int32_t>>(static_cast<size_t>(LargestHillNumber()) + 1, 0);
    for (const OwnClimb& climb : own.Climbs()) {
        if (climb.number < 0 || static_cast<size_t>(climb.number) >= dates->size())
            continue;
        int32_t& date = (*dates)[static_cast<size_t>(climb.number)];
        // The earlier of two real dates; a website entry that is no date gives way to a real one.
        if (date == 0 || !IsCalendarDate(date) || climb.date < date)
            date = climb.date;
    }
    return dates;
}
