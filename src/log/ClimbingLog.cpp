// Climbing log import: choosing the newest mylogs*.csv in the profile's Downloads folder and
// reading the date climbed of each hill from its records.
#include "log/ClimbingLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "data/HillTable.h"
#include "log/OwnLog.h"
#include "platform/Folders.h"
#include "platform/PlainFiles.h"

namespace {

// Appends n characters to text, keeping at most the first kClimbingLogKeptStart and the last
// kClimbingLogKeptEnd to 2 x kClimbingLogKeptEnd characters of a longer text: its middle is
// dropped. The hill number lies at a record's start and the date at its end, so a huge line or
// record costs bounded memory and still reads as a short one would.
void AppendKeepingEnds(std::string& text, const char* p, size_t n)
{
    text.append(p, n);
    if (text.size() > kClimbingLogKeptStart + 2 * kClimbingLogKeptEnd)
        text.erase(kClimbingLogKeptStart, text.size() - kClimbingLogKeptStart - kClimbingLogKeptEnd);
}

// Reads a file line by line: a line ends at a line feed, and a carriage return right before the
// line feed is not part of it. Reads in large blocks, so a line of any length costs linear time;
// of a very long line only the ends are kept (AppendKeepingEnds).
class LineReader {
public:
    explicit LineReader(std::FILE* file) : file_(file) {}

    // The next line; false when the end of the file was reached with no character left to read.
    bool Next(std::string& line)
    {
        line.clear();
        bool any = false;
        for (;;) {
            if (pos_ == size_ && !Fill())
                return any;
            any = true;
            const char* start = buffer_ + pos_;
            const void* lf = std::memchr(start, '\n', size_ - pos_);
            if (lf == nullptr) {
                AppendKeepingEnds(line, start, size_ - pos_);
                pos_ = size_;
                continue;
            }
            const size_t length = static_cast<size_t>(static_cast<const char*>(lf) - start);
            AppendKeepingEnds(line, start, length);
            pos_ += length + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
    }

private:
    bool Fill()
    {
        size_ = std::fread(buffer_, 1, sizeof buffer_, file_);
        pos_ = 0;
        return size_ > 0;
    }

    std::FILE* file_;
    char buffer_[1 << 16];
    size_t pos_ = 0;
    size_t size_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

// mylogs*.csv, the wildcard matching any run of characters, capitals and small letters alike as the
// desktop's file search matches them.
bool MatchesLogPattern(const std::string& name)
{
    static const char prefix[] = "mylogs";
    static const char suffix[] = ".csv";
    const size_t p = sizeof prefix - 1;
    const size_t s = sizeof suffix - 1;
    return name.size() >= p + s && EqualIgnoringCase(name.c_str(), prefix, p) &&
           EqualIgnoringCase(name.c_str() + name.size() - s, suffix, s);
}

bool Later(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The value of the run of digits at the start of text, however long: a run too long for any
// hill number is held at a ceiling above every hill number instead of overflowing.
int64_t LeadingNumber(const std::string& text)
{
    constexpr int64_t ceiling = int64_t{1} << 40;
    int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            break;
        value = std::min(ceiling, value * 10 + (c - '0'));
    }
    return value;
}

// The standard library's atoi on a text of at most 8 characters: leading white space skipped, an
// optional sign, then decimal digits. Eight characters cannot overflow a 32-bit integer.
int32_t AtoiOfEight(const char* text, size_t length)
{
    size_t i = 0;
    while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int32_t value = 0;
    for (; i < length && IsDigit(text[i]); ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

} // namespace

bool LooksLikeUtf16(std::string_view text)
{
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')))
        return true;
    return text.find('\0') != std::string_view::npos;
}

int32_t LargestHillNumber()
{
    int32_t largest = 0;
    for (const HillRecord* hill = g_Hills; hill->number != 0; ++hill)
        largest = std::max(largest, hill->number);
    return largest;
}

bool ChooseClimbingLog(const std::string& folder, std::string& fileName)
{
    fileName.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    std::vector<std::string> names;
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (MatchesLogPattern(name))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());

    bool found = false;
    struct timespec chosenTime {};
    for (const std::string& name : names) {
        struct stat st {};
        if (::stat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (!found || Later(st.st_atim, chosenTime)) {
            fileName = name;
            chosenTime = st.st_atim;
            found = true;
        }
    }
    return found;
}

bool ParseClimbingLogRecord(const std::string& record, std::vector<int32_t>& dates)
{
    const int64_t hill = LeadingNumber(record);
    if (dates.empty() || hill > static_cast<int64_t>(dates.size() - 1))
        return false;

    // The date text follows the last comma, once one comma at the very end has been dropped.
    size_t end = record.size();
    if (end > 0 && record[end - 1] == ',')
        --end;
    if (end == 0)
        return false;
    const size_t lastComma = record.rfind(',', end - 1);
    if (lastComma == std::string::npos)
        return false;

    char cleaned[8];
    size_t kept = 0;
    for (size_t i = lastComma + 1; i < end && kept < sizeof cleaned; ++i) {
        const char c = record[i];
        if (c == ',' || c == '"' || c == '#' || c == '-')
            continue;
        cleaned[kept++] = c;
    }
    if (kept != sizeof cleaned)
        return false;
    const int32_t date = AtoiOfEight(cleaned, kept);
    dates[static_cast<size_t>(hill)] = date;
    return IsCalendarDate(date);
}

namespace {

// Whether the lines after the header hold a "#" anywhere: the website's log ends every record
// with one, a plain file of one climb a line has none. Reads the file from its start and leaves
// it at its start again.
bool RecordsHoldTheMark(std::FILE* file)
{
    char buffer[1 << 16];
    bool pastHeader = false;
    bool found = false;
    size_t n;
    while (!found && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        const char* p = buffer;
        const char* end = buffer + n;
        if (!pastHeader) {
            const void* lf = std::memchr(p, '\n', n);
            if (lf == nullptr)
                continue;
            pastHeader = true;
            p = static_cast<const char*>(lf) + 1;
        }
        found = std::memchr(p, '#', static_cast<size_t>(end - p)) != nullptr;
    }
    std::rewind(file);
    return found;
}

// Reads the records after the header: each line its own record when the file holds no "#", else
// a record runs on over lines until its second-to-last character is "#".
int ReadRecords(LineReader& reader, bool joinToMark, std::vector<int32_t>& dates, int& undated)
{
    int count = 0;
    std::string record;
    std::string next;
    while (reader.Next(record)) {
        if (record.size() < 2)
            continue;
        while (joinToMark && record[record.size() - 2] != '#' && reader.Next(next))
            AppendKeepingEnds(record, next.data(), next.size());
        if (IsDigit(record[0])) {
            if (!ParseClimbingLogRecord(record, dates))
                ++undated;
            ++count;
        }
    }
    return count;
}

} // namespace

int ReadClimbingLogFile(const std::string& path, std::vector<int32_t>& dates, LogFileProblem* problem)
{
    LogFileProblem ignored;
    LogFileProblem& why = problem != nullptr ? *problem : ignored;
    why = {};
    // Only a plain file is read: a pipe would wait for a writer for ever, and a device such as
    // /dev/zero would never end.
    const int fd = OpenPlainFileForReading(path, why.error);
    if (fd < 0) {
        why.kind = why.error == 0 || why.error == EISDIR ? LogFileProblem::NotPlainFile : LogFileProblem::NotOpened;
        return 0;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        why.kind = LogFileProblem::NotOpened;
        why.error = errno;
        ::close(fd);
        return 0;
    }
    int count = 0;
    {
        const bool joinToMark = RecordsHoldTheMark(file);
        LineReader reader(file);
        std::string header;
        if (!reader.Next(header)) // the header line, never parsed
            why.kind = LogFileProblem::Empty;
        else if (LooksLikeUtf16(header))
            why.kind = LogFileProblem::Utf16;
        else
            count = ReadRecords(reader, joinToMark, dates, why.undated);
    }
    std::fclose(file);
    return count;
}

std::unique_ptr<std::vector<int32_t>> LoadClimbingLog(ClimbingLogSummary* summary)
{
    ClimbingLogSummary ignored;
    ClimbingLogSummary& read = summary != nullptr ? *summary : ignored;
    read = {};

    const std::string downloads = DownloadsFolder();
    if (downloads.empty())
        return nullptr;
    std::string fileName;
    if (!ChooseClimbingLog(downloads, fileName))
        return nullptr;

    std::unique_ptr<std::vector<int32_t>> dates;
    try {
        dates = std::make_unique<std::vector<int32_t>>(static_cast<size_t>(LargestHillNumber()) + 1, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    read.path = downloads + "/" + fileName;
    LogFileProblem problem;
    read.records = ReadClimbingLogFile(read.path, *dates, &problem);
    read.undated = problem.undated;
    return dates;
}
