// Fuzz target: the walker's own climbing log on a file of arbitrary bytes, then a tick and an untick
// written over what it read and read back. What the file held that is no climb stays, line for line.
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "FuzzSupport.h"
#include "data/HillTable.h"
#include "log/OwnLog.h"

namespace {

std::string ReadBack(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    char buffer[1 << 14];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return bytes;
}

// A hill of the table picked by a byte of the input.
int32_t HillFor(uint8_t byte)
{
    static const int32_t count = [] {
        int32_t n = 0;
        for (const HillRecord* hill = g_Hills; hill->number != 0; ++hill)
            ++n;
        return n;
    }();
    return g_Hills[(byte * 97) % count].number;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput("climbs.csv", data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);
    OwnLog log(path);
    const bool readable = log.Load();
    const size_t damaged = log.DamagedLines().size();
    if (damaged > 0 && log.DamageReport().empty())
        std::abort();
    for (const OwnClimb& climb : log.Climbs())
        if (!IsCalendarDate(climb.date) || climb.source.empty() || climb.source.find('\n') != std::string::npos)
            std::abort();

    const int32_t hill = HillFor(size > 0 ? data[0] : 0);
    const int32_t date = 20240720;
    const bool keepEarlier = size % 2 == 1;
    // A track's climb (keepEarlier) keeps the date of the hill's first line where that is earlier.
    int32_t first = 0;
    for (const OwnClimb& climb : log.Climbs()) {
        if (climb.number == hill) {
            first = climb.date;
            break;
        }
    }
    std::string error;
    const bool marked = log.Mark({{hill, date, "walk\n.gpx"}}, keepEarlier, error);
    if (!readable) {
        // A file that cannot be read is never written over.
        if (marked || error.empty() || ReadBack(path) != input)
            std::abort();
        return 0;
    }
    if (!marked)
        std::abort();  // the scratch folder is writable
    OwnLog again(path);
    if (!again.Load() || again.DamagedLines().size() != damaged)
        std::abort();
    const int32_t expected = keepEarlier && first != 0 && first < date ? first : date;
    if (again.DateOf(hill) != expected)
        std::abort();
    if (!again.Unmark(hill, error) || !again.Load() || again.DateOf(hill) != 0 || again.DamagedLines().size() != damaged)
        std::abort();
    return 0;
}
