// Fuzz target: the OpenStreetMap extract's payload (the feature table and the coordinates) read
// without its xz stream, so that every input reaches the table's reader. What reads must write
// again and read back the same; what reads with some kinds only is refused alike or keeps those.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "OsmExtract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OsmSquare square, some;
    std::string error, someError;
    // The kinds a view coarser than the tiles keeps of a square: no paths, tracks or car parks.
    const OsmKindSet keep = kAllOsmKinds & ~(OsmKindBit(OsmKind::Path) | OsmKindBit(OsmKind::Track) |
                                             OsmKindBit(OsmKind::Parking) | OsmKindBit(OsmKind::Service));
    const bool read = DecodeOsmPayload(data, size, square, error);
    if (read != DecodeOsmPayload(data, size, some, someError, keep) || error != someError)
        std::abort();
    if (!read) {
        if (error.empty() || !square.features.empty() || !some.features.empty())
            std::abort();
        return 0;
    }
    size_t kept = 0;
    for (const OsmFeature& f : square.features) {
        if ((keep & OsmKindBit(f.kind)) == 0)
            continue;
        if (kept >= some.features.size() || some.features[kept].kind != f.kind ||
            some.features[kept].flags != f.flags || some.features[kept].parts != f.parts)
            std::abort();
        ++kept;
    }
    if (kept != some.features.size())
        std::abort();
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
