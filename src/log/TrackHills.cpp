// Finding the hills near a track: the summits are put once into a grid of 1 km cells, and each
// line piece of the track looks only at the cells its box (grown by the distance) covers.
#include "log/TrackHills.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "lists/HillLists.h"

namespace {

constexpr int kCell = 1000;                    // metres
constexpr int kColumns = 700000 / kCell;       // the grid's 700 km by 1,300 km
constexpr int kRows = 1300000 / kCell;

// Summits in full National Grid metres, sorted by cell, with each cell's first entry.
struct SummitGrid {
    struct Summit {
        double easting, northing;
        const HillRecord* hill;
        int32_t order;  // position in g_Hills
    };
    std::vector<Summit> summits;
    std::vector<int32_t> cellStart;  // kColumns * kRows + 1 entries

    SummitGrid()
    {
        std::vector<std::pair<int32_t, Summit>> byCell;
        int32_t order = 0;
        for (const HillRecord* hill = g_Hills; hill->number != 0; ++hill, ++order) {
            int64_t e = 0, n = 0;
            if (!SummitMetres(*hill, e, n) || e < 0 || n < 0 || e >= 700000 || n >= 1300000)
                continue;
            const int32_t cell = static_cast<int32_t>(n / kCell) * kColumns + static_cast<int32_t>(e / kCell);
            byCell.push_back({cell, {static_cast<double>(e), static_cast<double>(n), hill, order}});
        }
        std::stable_sort(byCell.begin(), byCell.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        cellStart.assign(static_cast<size_t>(kColumns) * kRows + 1, 0);
        for (const auto& entry : byCell)
            ++cellStart[static_cast<size_t>(entry.first) + 1];
        for (size_t i = 1; i < cellStart.size(); ++i)
            cellStart[i] += cellStart[i - 1];
        summits.reserve(byCell.size());
        for (const auto& entry : byCell)
            summits.push_back(entry.second);
    }
};

const SummitGrid& Summits()
{
    static const SummitGrid grid;
    return grid;
}

int CellOf(double metres, int count)
{
    const double cell = std::floor(metres / kCell);
    return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(count - 1)));
}

} // namespace

std::vector<TrackHill> HillsNearTrack(const GpxTrack& track, double within)
{
    within = std::clamp(within, 0.0, kLargestTrackHillDistance);
    const SummitGrid& grid = Summits();
    // The best approach so far of each summit, by its position in the grid's list.
    std::vector<double> best(grid.summits.size(), -1.0);
    std::vector<double> bestAlong(grid.summits.size(), 0.0);
    std::vector<int32_t> found;

    double along = 0;
    for (const auto& line : track.lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            const TrackPoint a = line[i];
            const TrackPoint b = i + 1 < line.size() ? line[i + 1] : a;
            if (i + 1 == line.size() && line.size() > 1)
                break;  // the last point was the end of the piece before
            const double dx = b.easting - a.easting, dy = b.northing - a.northing;
            const double length2 = dx * dx + dy * dy;
            const double length = std::sqrt(length2);
            const int c0 = CellOf(std::min(a.easting, b.easting) - within, kColumns);
            const int c1 = CellOf(std::max(a.easting, b.easting) + within, kColumns);
            const int r0 = CellOf(std::min(a.northing, b.northing) - within, kRows);
            const int r1 = CellOf(std::max(a.northing, b.northing) + within, kRows);
            for (int r = r0; r <= r1; ++r) {
                const size_t row = static_cast<size_t>(r) * kColumns;
                for (int32_t s = grid.cellStart[row + static_cast<size_t>(c0)];
                     s < grid.cellStart[row + static_cast<size_t>(c1) + 1]; ++s) {
                    const auto& summit = grid.summits[static_cast<size_t>(s)];
                    const double px = summit.easting - a.easting, py = summit.northing - a.northing;
                    double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0.0;
                    t = std::clamp(t, 0.0, 1.0);
                    const double ex = px - t * dx, ey = py - t * dy;
                    const double distance = std::sqrt(ex * ex + ey * ey);
                    if (distance > within)
                        continue;
                    double& seen = best[static_cast<size_t>(s)];
                    if (seen < 0)
                        found.push_back(s);
                    if (seen < 0 || distance < seen) {
                        seen = distance;
                        bestAlong[static_cast<size_t>(s)] = along + t * length;
                    }
                }
            }
            along += length;
        }
    }

    std::vector<TrackHill> hills;
    hills.reserve(found.size());
    for (const int32_t s : found)
        hills.push_back({grid.summits[static_cast<size_t>(s)].hill, best[static_cast<size_t>(s)],
                         bestAlong[static_cast<size_t>(s)]});
    std::sort(hills.begin(), hills.end(), [](const TrackHill& x, const TrackHill& y) {
        return x.along != y.along ? x.along < y.along : x.hill < y.hill;
    });
    return hills;
}
