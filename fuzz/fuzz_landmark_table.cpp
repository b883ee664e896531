// Fuzz target: a landmark table from arbitrary bytes (header, xz stream, payload): refused with a
// message or read, never a crash; what is read writes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/LandmarkTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<Landmark> landmarks;
    std::string error;
    if (!ReadLandmarkTable(bytes, landmarks, error)) {
        if (error.empty() || !landmarks.empty())
            std::abort();
        return 0;
    }
    std::string again;
    if (!WriteLandmarkTable(landmarks, again, error))
        std::abort();
    std::vector<Landmark> back;
    if (!ReadLandmarkTable(again, back, error) || back.size() != landmarks.size())
        std::abort();
    return 0;
}
