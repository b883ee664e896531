// Finding the hills near a track: the summits are put once into a grid of 2 km cells, and each
// line piece of the track walks the cells it crosses, row by row: in each row of cells only the
// columns that the part of the piece within reach of the row (grown by the distance) spans. A long
// diagonal piece so looks at a narrow band of cells along itself, not at its whole box. Cells of
// 2 km keep the rows a long piece crosses few, while a short piece still looks at few summits.
#include "log/TrackHills.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "lists/HillLists.h"

namespace {

constexpr int kCell = 2000;                    // metres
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

// The best approach of each summit found so far, by its position in the grid's list.
struct Approaches {
    std::vector<double> best, along;
    std::vector<int32_t> found;

    explicit Approaches(size_t summits) : best(summits, -1.0), along(summits, 0.0) {}

    void Take(int32_t s, double distance, double at)
    {
        double& seen = best[static_cast<size_t>(s)];
        if (seen < 0)
            found.push_back(s);
        if (seen < 0 || distance < seen) {
            seen = distance;
            along[static_cast<size_t>(s)] = at;
        }
    }
};

// Looks at the summits within `within` of the piece from a to b, which starts `along` metres
// along the track. A summit in row r lies within reach of the piece only where the piece runs
// within reach of the row, so each row looks only at the columns that part of the piece spans.
void MatchPiece(const SummitGrid& grid, TrackPoint a, TrackPoint b, double within, double along,
                Approaches& approaches)
{
    const double dx = b.easting - a.easting, dy = b.northing - a.northing;
    const double length2 = dx * dx + dy * dy;
    const double length = std::sqrt(length2);
    const double reach = within + 1;  // a metre more, against rounding at the cells' edges
    const int r0 = CellOf(std::min(a.northing, b.northing) - reach, kRows);
    const int r1 = CellOf(std::max(a.northing, b.northing) + reach, kRows);
    for (int r = r0; r <= r1; ++r) {
        // The share of the piece (t from 0 to 1) within reach of the row.
        double t0 = 0, t1 = 1;
        if (dy != 0) {
            const double low = (static_cast<double>(r) * kCell - reach - a.northing) / dy;
            const double high = (static_cast<double>(r + 1) * kCell + reach - a.northing) / dy;
            t0 = std::clamp(std::min(low, high), 0.0, 1.0);
            t1 = std::clamp(std::max(low, high), 0.0, 1.0);
        }
        const double x0 = a.easting + t0 * dx, x1 = a.easting + t1 * dx;
        const int c0 = CellOf(std::min(x0, x1) - reach, kColumns);
        const int c1 = CellOf(std::max(x0, x1) + reach, kColumns);
        const size_t row = static_cast<size_t>(r) * kColumns;
        for (int32_t s = grid.cellStart[row + static_cast<size_t>(c0)];
             s < grid.cellStart[row + static_cast<size_t>(c1) + 1]; ++s) {
            const auto& summit = grid.summits[static_cast<size_t>(s)];
            const double px = summit.easting - a.easting, py = summit.northing - a.northing;
            const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
            const double ex = px - t * dx, ey = py - t * dy;
            const double distance = std::sqrt(ex * ex + ey * ey);
            if (distance <= within)
                approaches.Take(s, distance, along + t * length);
        }
    }
}

} // namespace

std::vector<TrackHill> HillsNearTrack(const GpxTrack& track, double within, const Progress& progress)
{
    within = std::clamp(within, 0.0, kLargestTrackHillDistance);
    const SummitGrid& grid = Summits();
    Approaches approaches(grid.summits.size());
    size_t pieces = 0;
    for (const auto& line : track.lines)
        pieces += line.size();
    // Progress is told every so many pieces, not at each.
    constexpr size_t kPiecesBetweenTellings = 8192;
    size_t done = 0;

    double along = 0;
    for (const auto& line : track.lines) {
        for (size_t i = 0; i < line.size(); ++i, ++done) {
            if (done % kPiecesBetweenTellings == kPiecesBetweenTellings - 1 &&
                !GoOn(progress, static_cast<double>(done) / static_cast<double>(pieces)))
                return {};
            if (i + 1 == line.size() && line.size() > 1)
                break;  // the last point was the end of the piece before
            const TrackPoint a = line[i];
            const TrackPoint b = i + 1 < line.size() ? line[i + 1] : a;
            MatchPiece(grid, a, b, within, along, approaches);
            const double dx = b.easting - a.easting, dy = b.northing - a.northing;
            along += std::sqrt(dx * dx + dy * dy);
        }
    }

    std::vector<TrackHill> hills;
    hills.reserve(approaches.found.size());
    for (const int32_t s : approaches.found)
        hills.push_back({grid.summits[static_cast<size_t>(s)].hill, approaches.best[static_cast<size_t>(s)],
                         approaches.along[static_cast<size_t>(s)]});
    std::sort(hills.begin(), hills.end(), [](const TrackHill& x, const TrackHill& y) {
        return x.along != y.along ? x.along < y.along : x.hill < y.hill;
    });
    return hills;
}
