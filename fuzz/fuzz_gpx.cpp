// Fuzz target: the GPX reader and the hill matching on arbitrary bytes, against the real hill table.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "log/GpxTrack.h"
#include "log/TrackHills.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GpxTrack track;
    std::string error;
    const bool read = ParseGpxTrack(reinterpret_cast<const char*>(data), size, "fuzz.gpx", track, error);
    // A file is either read with points, or refused with a message.
    if (read != error.empty() || (read && track.points == 0))
        std::abort();
    if (!read)
        return 0;
    size_t kept = 0;
    for (const auto& line : track.lines) {
        if (line.empty())
            std::abort();
        kept += line.size();
    }
    if (kept != track.points)
        std::abort();
    for (const TrackHill& hill : HillsNearTrack(track, kTrackHillDistance))
        if (hill.hill == nullptr || !(hill.distance >= 0 && hill.distance <= kTrackHillDistance))
            std::abort();
    return 0;
}
