// Fuzz target: the climbing log reader on a file of arbitrary bytes, against the real hill table.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "log/ClimbingLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const size_t entries = static_cast<size_t>(LargestHillNumber()) + 1;
    const std::string path = WriteInput("mylogs.csv", data, size);
    std::vector<int32_t> dates(entries, 0);
    const int count = ReadClimbingLogFile(path, dates);
    // Every record counted began a line, so there can be no more of them than line feeds.
    size_t lineFeeds = 0;
    for (size_t i = 0; i < size; ++i)
        lineFeeds += data[i] == '\n';
    if (count < 0 || static_cast<size_t>(count) > lineFeeds || dates.size() != entries)
        std::abort();
    return 0;
}
