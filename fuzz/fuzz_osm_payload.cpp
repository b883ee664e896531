// Fuzz target: the OpenStreetMap extract's payload (the feature table and the coordinates) read
// without its xz stream, so that every input reaches the table's reader. What reads must write
// again and read back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "OsmExtract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OsmSquare square;
    std::string error;
    if (!DecodeOsmPayload(data, size, square, error)) {
        if (error.empty() || !square.features.empty())
            std::abort();
        return 0;
    }
    std::vector<uint8_t> again;
    OsmSquare back;
    if (!EncodeOsmPayload(square, again, error) || !DecodeOsmPayload(again.data(), again.size(), back, error) ||
        back.features.size() != square.features.size())
        std::abort();
    for (size_t i = 0; i < square.features.size(); ++i) {
        const OsmFeature &a = square.features[i], &b = back.features[i];
        if (a.kind != b.kind || a.flags != b.flags || a.parts != b.parts)
            std::abort();
    }
    return 0;
}
