// Fuzz target: the data folder's shorelines file from arbitrary bytes: refused with a message (and
// nothing kept) or read, never a crash nor an allocation beyond what the bytes hold.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/ShoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CoastData coast;
    std::string error;
    if (DecodeShores(data, size, coast, error)) {
        // What was read is written again and read back.
        const std::vector<uint8_t> again = EncodeShores(coast);
        CoastData back;
        if (!DecodeShores(again.data(), again.size(), back, error) || back.rings.size() != coast.rings.size() ||
            back.rivers.size() != coast.rivers.size())
            std::abort();
    } else if (error.empty() || !coast.rings.empty() || !coast.rivers.empty()) {
        std::abort();
    }
    return 0;
}
