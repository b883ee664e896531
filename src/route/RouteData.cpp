// Reading the walkable lines and the ground's heights from the data folder, and keeping the
// network of the squares the last route needed.
#include "route/RouteData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "OsmExtract.h"
#include "grid/NationalGrid.h"
#include "platform/Text.h"

namespace {

// Side of a cached height block in samples: Block(bc, br) reads the samples from column bc * 200
// and row br * 200, so sample column c lies in block c / 200.
constexpr int kBlockSamples = 200;  // 10 km
// Side of a lettered grid square; SquaresOf steps across a box by this.
constexpr double kSquareMetres = 100000.0;
// The squares a leg needs: those within this share of its length, and at least this far, of it.
constexpr double kReachShare = 0.3;
// The reach is the larger of 30% of the leg's length and this: a 4 km leg gives 1200 m, so 3000 m
// is used; a 20 km leg gives 6000 m.
constexpr double kLeastReach = 3000.0;

// Returns false for kinds that are not walked, leaving walk untouched, so ReadWalkWays skips those
// features.
bool WalkKindOf(OsmKind kind, WalkKind& walk)
{
    switch (kind) {
    case OsmKind::Path: walk = WalkKind::Path; return true;
    case OsmKind::Steps: walk = WalkKind::Steps; return true;
    case OsmKind::Bridleway: walk = WalkKind::Bridleway; return true;
    case OsmKind::Track: walk = WalkKind::Track; return true;
    case OsmKind::Minor: walk = WalkKind::Minor; return true;
    case OsmKind::Service: walk = WalkKind::Service; return true;
    case OsmKind::Tertiary: walk = WalkKind::Tertiary; return true;
    case OsmKind::Secondary: walk = WalkKind::Secondary; return true;
    case OsmKind::Primary: walk = WalkKind::Primary; return true;
    case OsmKind::Trunk: walk = WalkKind::Trunk; return true;
    default: return false;  // motorways, railways, waters, areas and points
    }
}

// The letters of the squares a box touches.
std::set<std::string> SquaresOf(double minE, double minN, double maxE, double maxN)
{
    std::set<std::string> out;
    // Starting at the multiple of 100 km at or below the minimum includes the square the box
    // begins in: minE 250000 and maxE 310000 visit e = 200000 and 300000, two columns.
    for (double n = std::floor(minN / kSquareMetres) * kSquareMetres; n <= maxN; n += kSquareMetres)
        for (double e = std::floor(minE / kSquareMetres) * kSquareMetres; e <= maxE; e += kSquareMetres) {
            // Looks up one metre inside each square's south-west corner, so the point is never on
            // a boundary between squares.
            const int cell = SquareCellAt(e + 1, n + 1);
            // A negative cell lies off the grid; the set drops repeats.
            if (cell >= 0 && IsNamedSquare(g_SquareLetters[cell]))
                out.insert(g_SquareLetters[cell]);
        }
    return out;
}

} // namespace

bool GroundHeights::Open(const std::string& folder, std::string& error)
{
    // Clearing the cached blocks under the lock keeps blocks read from an earlier folder from
    // being served after reopening.
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.clear();
    // open_ gates At and Function; a failed open leaves both giving no heights.
    open_ = model_.Open(folder, error);
    return open_;
}

std::shared_ptr<HeightWindow> GroundHeights::Block(int bc, int br) const
{
    // Unique while bc stays below 1000: block (3, 12) gets key 12003.
    const int64_t key = static_cast<int64_t>(br) * 1000 + bc;
    // The lock is held through the read, so callers wanting the same block wait rather than read
    // it twice; blocks are never evicted here.
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = blocks_.find(key);
    if (found != blocks_.end())
        return found->second;
    auto block = std::make_shared<HeightWindow>();
    std::string error;
    // A failed read is cached as an empty window, so it is not tried again.
    if (!model_.Read(bc * kBlockSamples, br * kBlockSamples, kBlockSamples, kBlockSamples, *block, error))
        *block = HeightWindow{};
    blocks_.emplace(key, block);
    return block;
}

double GroundHeights::Sample(int column, int row) const
{
    // Outside the model's extent, or where the sample has no height, the result is NaN.
    if (column < 0 || row < 0 || column >= kHeightColumns || row >= kHeightRows)
        return std::nan("");
    const int16_t h = Block(column / kBlockSamples, row / kBlockSamples)->At(column, row);
    return h == kNoHeight ? std::nan("") : static_cast<double>(h);
}

double GroundHeights::At(double easting, double northing) const
{
    if (!open_)
        return std::nan("");
    // Sample centres lie half a spacing in from the model's edge: with a spacing of 50, easting
    // 1000 gives fc 19.5, so c0 is 19 and x is 0.5.
    const double fc = (easting - kHeightSpacing / 2.0) / kHeightSpacing;
    // Rows count southwards from kHeightTopNorthing, so larger northings give smaller rows.
    const double fr = (kHeightTopNorthing - kHeightSpacing / 2.0 - northing) / kHeightSpacing;
    const int c0 = static_cast<int>(std::floor(fc)), r0 = static_cast<int>(std::floor(fr));
    const double x = fc - c0, y = fr - r0;
    double h00, h10, h01, h11;
    // The fast path needs both columns and both rows in the same block and inside the model: c0 =
    // 199 falls in block 0 but c0 + 1 = 200 in block 1, so it takes the slower path.
    if (c0 >= 0 && r0 >= 0 && c0 / kBlockSamples == (c0 + 1) / kBlockSamples &&
        r0 / kBlockSamples == (r0 + 1) / kBlockSamples && c0 + 1 < kHeightColumns && r0 + 1 < kHeightRows) {
        // The four samples in one block (nearly always): one look-up.
        const std::shared_ptr<HeightWindow> block = Block(c0 / kBlockSamples, r0 / kBlockSamples);
        const auto at = [&](int c, int r) {
            const int16_t h = block->At(c, r);
            return h == kNoHeight ? std::nan("") : static_cast<double>(h);
        };
        h00 = at(c0, r0), h10 = at(c0 + 1, r0), h01 = at(c0, r0 + 1), h11 = at(c0 + 1, r0 + 1);
    } else {
        // Each sample finds its own block, and samples beyond the model give NaN.
        h00 = Sample(c0, r0), h10 = Sample(c0 + 1, r0), h01 = Sample(c0, r0 + 1), h11 = Sample(c0 + 1, r0 + 1);
    }
    // One missing corner would spoil the blend, so the nearest sample is used instead; that may
    // itself be NaN.
    if (std::isnan(h00) || std::isnan(h10) || std::isnan(h01) || std::isnan(h11)) {
        // At the edge of the model's data: the nearest sample, when it has one.
        return Sample(static_cast<int>(std::lround(fc)), static_cast<int>(std::lround(fr)));
    }
    // x and y lie in [0, 1): blend along the east first, then along the north.
    return (h00 * (1 - x) + h10 * x) * (1 - y) + (h01 * (1 - x) + h11 * x) * y;
}

HeightAt GroundHeights::Function() const
{
    // An empty function tells the network builder there is no height model.
    if (!open_)
        return {};
    // The lambda captures this, so the GroundHeights must outlive every copy of it.
    return [this](double e, double n) { return At(e, n); };
}

bool ReadWalkWays(const std::string& path, std::vector<WalkWay>& ways, std::string& error)
{
    OsmSquare square;
    // On a failed read, ways is left as it was.
    if (!ReadOsmSquare(path, square, error))
        return false;
    ways.clear();
    for (const OsmFeature& f : square.features) {
        WalkWay way;
        if (!WalkKindOf(f.kind, way.kind))
            continue;
        way.bridgeOrTunnel = (f.flags & (kOsmBridge | kOsmTunnel)) != 0;
        // Each part of a feature becomes its own way with the feature's kind and bridge or tunnel
        // flag; parts with fewer than two points are dropped.
        for (const auto& part : f.parts) {
            way.points.clear();
            for (const OsmPoint& p : part)
                way.points.push_back({static_cast<double>(p.east), static_cast<double>(p.north)});
            if (way.points.size() >= 2)
                ways.push_back(way);
        }
    }
    return true;
}

void RouteData::Open(const std::string& dataFolder)
{
    namespace fs = std::filesystem;
    ways_.clear();
    networkSquares_.clear();
    // A maximum below the minimum marks no network, so NetworkFor's containment test fails and no
    // earlier box is merged.
    boxMinE_ = boxMinN_ = 0, boxMaxE_ = boxMaxN_ = -1;
    network_ = WalkNetwork{};
    std::error_code ec;
    osmFolder_ = (fs::path(dataFolder) / kRouteOsmFolder).string();
    std::string error;
    // The error is dropped: without heights, Function is empty and routes are built without them.
    heights_.Open((fs::path(dataFolder) / kRouteHeightsFolder).string(), error);
    if (!fs::is_directory(osmFolder_, ec))
        why_ = FormatText("the data folder has no path network (%s is missing)", osmFolder_.c_str());
    else
        why_.clear();
}

const WalkNetwork* RouteData::NetworkFor(GridMetres a, GridMetres b, std::string& error)
{
    const double reach = std::max(kLeastReach, kReachShare * std::hypot(b.easting - a.easting, b.northing - a.northing));
    double minE = std::min(a.easting, b.easting) - reach, minN = std::min(a.northing, b.northing) - reach;
    double maxE = std::max(a.easting, b.easting) + reach, maxN = std::max(a.northing, b.northing) + reach;
    // A box inside the last network's box reuses that network without rebuilding.
    if (minE >= boxMinE_ && minN >= boxMinN_ && maxE <= boxMaxE_ && maxN <= boxMaxN_)
        return &network_;
    if (maxE - minE > kLargestNetworkSide || maxN - minN > kLargestNetworkSide) {
        error = "the points are too far apart to follow the paths";
        return nullptr;
    }
    // Keep the last network's ground too while the whole stays small enough.
    if (boxMaxE_ > boxMinE_) {
        const double uMinE = std::min(minE, boxMinE_), uMinN = std::min(minN, boxMinN_);
        const double uMaxE = std::max(maxE, boxMaxE_), uMaxN = std::max(maxN, boxMaxN_);
        if (uMaxE - uMinE <= kLargestNetworkSide && uMaxN - uMinN <= kLargestNetworkSide)
            minE = uMinE, minN = uMinN, maxE = uMaxE, maxN = uMaxN;
    }
    const std::set<std::string> squares = SquaresOf(minE, minN, maxE, maxN);
    if (squares.empty()) {
        error = "the points lie outside the National Grid's squares";
        return nullptr;
    }
    // The ways of the squares that touch the box, whole where any point of theirs lies in it.
    std::vector<WalkWay> inBox;
    for (const std::string& letters : squares) {
        auto found = ways_.find(letters);
        if (found == ways_.end()) {
            std::vector<WalkWay> ways;
            const std::string path = (std::filesystem::path(osmFolder_) / OsmSquareFileName(letters)).string();
            std::error_code ec;
            // A missing file caches an empty list; a read error returns with ReadWalkWays'
            // message, and that square is not cached, so it is read again next time.
            if (std::filesystem::exists(path, ec) && !ReadWalkWays(path, ways, error))
                return nullptr;  // a square without a file has no paths; a damaged one is told
            // The cache is emptied whole once it reaches twice the largest number of squares a
            // network may use.
            if (ways_.size() >= 2 * kLargestNetworkSquares)
                ways_.clear();
            found = ways_.emplace(letters, std::move(ways)).first;
        }
        for (const WalkWay& way : found->second) {
            const bool touches = std::any_of(way.points.begin(), way.points.end(), [&](const GridMetres& p) {
                return p.easting >= minE && p.easting <= maxE && p.northing >= minN && p.northing <= maxN;
            });
            if (touches)
                inBox.push_back(way);
        }
    }
    // Box and squares are recorded only after the build, so a failed square earlier leaves the
    // previous network and box in force.
    network_.Build(inBox, heights_.Function());
    networkSquares_ = squares;
    boxMinE_ = minE, boxMinN_ = minN, boxMaxE_ = maxE, boxMaxN_ = maxN;
    return &network_;
}

RouteLeg RouteData::Leg(GridMetres a, GridMetres b, bool straight)
{
    // Fallbacks in order: a straight leg when asked for one; when HasNetwork is false, a straight
    // one with why_; when NetworkFor fails, a straight one with its error; otherwise the quickest
    // over the paths.
    if (straight)
        return StraightLeg(a, b);
    if (!HasNetwork()) {
        RouteLeg leg = StraightLeg(a, b);
        leg.why = why_;
        return leg;
    }
    std::string error;
    const WalkNetwork* network = NetworkFor(a, b, error);
    if (network == nullptr) {
        RouteLeg leg = StraightLeg(a, b);
        leg.why = error;
        return leg;
    }
    return QuickestLeg(*network, a, b);
}
