// Fuzz target: a whole OpenStreetMap extract file (header, xz stream, payload) from arbitrary
// bytes: refused with a message or read, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "OsmExtract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    OsmSquare square;
    std::string error;
    if (!DecodeOsmSquare(bytes, square, error) && (error.empty() || !square.features.empty()))
        std::abort();
    return 0;
}
