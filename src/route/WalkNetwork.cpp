// Building the walkable network: the source's lines cleaned of doubled segments, joined at shared
// points, at crossings and where an end stops short of a line, cut into edges between junctions
// with each edge's length, climb and time on foot.
#include "route/WalkNetwork.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

// Sets the cell size of both spatial grids: the one used while building, and the one Nearest and
// NearestPlaces search. Their range checks depend on it.
constexpr double kCellMetres = 100.0;

// Rounds both coordinates to whole metres, puts the easting in the high 32 bits and XORs the
// northing's low 32 bits into the rest. Points that round to the same metre share a key: 325000.4,
// 504999.6 matches 325000, 505000. That shared key is how separate ways become joined.
uint64_t KeyOf(double e, double n)
{
    const auto ie = static_cast<int64_t>(std::llround(e)), in = static_cast<int64_t>(std::llround(n));
    return (static_cast<uint64_t>(ie) << 32) ^ static_cast<uint32_t>(in);
}

// Spreads grid keys over a hash table's buckets (the keys' low bits alone would crowd them).
struct KeyHash {
    // Mixes all 64 bits into the result, so keys that differ only in the easting's high bits still
    // land in different buckets.
    size_t operator()(uint64_t x) const
    {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return static_cast<size_t>(x ^ (x >> 31));
    }
};

double Length(GridMetres a, GridMetres b) { return std::hypot(b.easting - a.easting, b.northing - a.northing); }

// The nearest point to p on segment a-b: t along it and the distance.
double NearestOnSegment(GridMetres p, GridMetres a, GridMetres b, double& t)
{
    const double dx = b.easting - a.easting, dy = b.northing - a.northing;
    const double len2 = dx * dx + dy * dy;
    t = len2 > 0 ? ((p.easting - a.easting) * dx + (p.northing - a.northing) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.easting + t * dx - p.easting, a.northing + t * dy - p.northing);
}

// Where segments a-b and c-d cross: t along a-b and u along c-d, both within 0 .. 1.
bool Crossing(GridMetres a, GridMetres b, GridMetres c, GridMetres d, double& t, double& u)
{
    // Solves a + t·r = c + u·s using 2-D cross products. For example, a = (0,0), b = (2,0), c =
    // (1,-1), d = (1,1) gives r = (2,0), s = (0,2), denom 4 and q = (1,-1), so t = 0.5 and u =
    // 0.5.
    const double rx = b.easting - a.easting, ry = b.northing - a.northing;
    const double sx = d.easting - c.easting, sy = d.northing - c.northing;
    const double denom = rx * sy - ry * sx;
    if (std::fabs(denom) < 1e-9)
        return false;  // parallel: overlapping copies meet at their shared points instead
    const double qx = c.easting - a.easting, qy = c.northing - a.northing;
    t = (qx * sy - qy * sx) / denom;
    u = (qx * ry - qy * rx) / denom;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// A line during building: the source's way, or a short link from an end onto another line.
struct Piece {
    WalkKind kind;
    // When true, the piece's inner points get nodes of their own, it takes part in no crossing,
    // and ends are joined only onto its end points.
    bool bridgeOrTunnel;
    std::vector<GridMetres> points;
};

// A point where a segment is cut: t along it, and the point.
struct Split {
    // Cuts on the same segment are put in order by t.
    double t;
    GridMetres point;
};

// Segments by 100 m cell over a bounding box: each segment is listed in every cell its box covers.
struct SegmentCells {
    // Uses a compressed layout: cell k lists items[start[k]] up to items[start[k + 1]], and start
    // has one entry more than there are cells.
    double originE = 0, originN = 0;
    int32_t columns = 0, rows = 0;
    std::vector<uint32_t> start;
    std::vector<uint32_t> items;

    // Snaps the origin down to a multiple of 100 m. For example, minE 1234 and maxE 1490 give an
    // origin of 1200 and (1490 - 1200) / 100 + 1 = 3 columns, covering 1200 to 1500.
    void Frame(double minE, double minN, double maxE, double maxN)
    {
        originE = std::floor(minE / kCellMetres) * kCellMetres;
        originN = std::floor(minN / kCellMetres) * kCellMetres;
        columns = static_cast<int32_t>((maxE - originE) / kCellMetres) + 1;
        rows = static_cast<int32_t>((maxN - originN) / kCellMetres) + 1;
    }
    // Clamping maps points outside the frame to the edge cells, so every lookup stays in range.
    int32_t Column(double e) const
    {
        return std::clamp(static_cast<int32_t>(std::floor((e - originE) / kCellMetres)), 0, columns - 1);
    }
    int32_t Row(double n) const
    {
        return std::clamp(static_cast<int32_t>(std::floor((n - originN) / kCellMetres)), 0, rows - 1);
    }
    // Fills the cells from segments given as (item, a, b) by `each`.
    template <class Each> void Fill(size_t count, Each each)
    {
        // The first pass counts the entries of each cell into start[cell + 1]. A running sum then
        // turns the counts into offsets, and the second pass writes each item at its cell's
        // cursor. Both passes must call each with the same segments in the same order.
        start.assign(static_cast<size_t>(columns) * rows + 1, 0);
        std::vector<uint32_t> fill;
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                for (size_t c = 1; c < start.size(); ++c)
                    start[c] += start[c - 1];
                items.resize(start.back());
                fill.assign(start.begin(), start.end() - 1);
            }
            for (size_t i = 0; i < count; ++i) {
                GridMetres a, b;
                each(i, a, b);
                // A segment is listed in every cell of its bounding box, including cells it does
                // not actually pass through.
                const int32_t c0 = Column(std::min(a.easting, b.easting)), c1 = Column(std::max(a.easting, b.easting));
                const int32_t r0 = Row(std::min(a.northing, b.northing)), r1 = Row(std::max(a.northing, b.northing));
                for (int32_t r = r0; r <= r1; ++r)
                    for (int32_t c = c0; c <= c1; ++c) {
                        const size_t cell = static_cast<size_t>(r) * columns + c;
                        if (pass == 0)
                            ++start[cell + 1];
                        else
                            items[fill[cell]++] = static_cast<uint32_t>(i);
                    }
            }
        }
    }
    // Visits every item in the cells of the square around p. A segment that spans several cells is
    // visited once per cell. An empty grid visits nothing.
    template <class F> void ForCellsAround(GridMetres p, double within, F f) const
    {
        if (columns == 0)
            return;
        const int32_t c0 = Column(p.easting - within), c1 = Column(p.easting + within);
        const int32_t r0 = Row(p.northing - within), r1 = Row(p.northing + within);
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) {
                const size_t cell = static_cast<size_t>(r) * columns + c;
                for (uint32_t k = start[cell]; k < start[cell + 1]; ++k)
                    f(items[k]);
            }
    }
};

// The source's ways with every segment already met (either way round, same kind) left out, so that
// the overlapping parts of neighbouring squares' files count once; a way loses only its doubled
// stretches and is cut where it loses one.
std::vector<Piece> CleanPieces(const std::vector<WalkWay>& ways)
{
    // Every segment by its two ends (smaller first) and kind; the first of equal ones is kept.
    struct Seen {
        uint64_t a, b;
        WalkKind kind;
        uint32_t order;
    };
    std::vector<Seen> seen;
    for (const WalkWay& way : ways)
        for (size_t i = 0; i + 1 < way.points.size(); ++i) {
            uint64_t a = KeyOf(way.points[i].easting, way.points[i].northing);
            uint64_t b = KeyOf(way.points[i + 1].easting, way.points[i + 1].northing);
            if (a > b)
                std::swap(a, b);
            // order is the segment's position counted over all ways in turn. The second loop below
            // counts in exactly the same way to look up doubled.
            seen.push_back({a, b, way.kind, static_cast<uint32_t>(seen.size())});
        }
    // Equal segments end up next to each other, the earliest first, so every copy after the first
    // is marked doubled. Equal ends with a different kind are all kept.
    std::sort(seen.begin(), seen.end(), [](const Seen& x, const Seen& y) {
        if (x.a != y.a)
            return x.a < y.a;
        if (x.b != y.b)
            return x.b < y.b;
        return x.kind != y.kind ? x.kind < y.kind : x.order < y.order;
    });
    std::vector<bool> doubled(seen.size(), false);
    for (size_t k = 1; k < seen.size(); ++k)
        if (seen[k].a == seen[k - 1].a && seen[k].b == seen[k - 1].b && seen[k].kind == seen[k - 1].kind)
            doubled[seen[k].order] = true;
    // Releases the sort buffer before the pieces are built.
    seen = {};

    std::vector<Piece> pieces;
    size_t order = 0;
    for (const WalkWay& way : ways) {
        Piece current{way.kind, way.bridgeOrTunnel, {}};
        const auto finish = [&] {
            // A piece with fewer than two points is dropped.
            if (current.points.size() >= 2)
                pieces.push_back(current);
            current.points.clear();
        };
        for (size_t i = 0; i + 1 < way.points.size(); ++i, ++order) {
            const GridMetres a = way.points[i], b = way.points[i + 1];
            // A doubled segment ends the current piece; the rest of the way starts a new one.
            if (doubled[order]) {
                finish();
                continue;
            }
            // Drops a segment whose ends round to the same metre, without cutting the piece; its
            // end already shares a key with the last point kept.
            if (KeyOf(a.easting, a.northing) == KeyOf(b.easting, b.northing))
                continue;
            if (current.points.empty())
                current.points.push_back(a);
            current.points.push_back(b);
        }
        finish();
    }
    return pieces;
}

// Every segment of the pieces, as (piece, index of its first point).
struct SegmentRef {
    uint32_t piece;
    uint32_t index;
};

class Builder {
public:
    explicit Builder(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

    // The order matters. ListSegments builds the grid and segment list that the later steps
    // search. AssignNodes gives the nodes that JoinCrossings and JoinEnds use to skip segments
    // already joined, and that JoinEnds uses to find dead ends.
    void Run()
    {
        ListSegments();
        AssignNodes();
        JoinCrossings();
        JoinEnds();
    }

    // The pieces as runs of (node, point) with the cuts in place, and each run's kind.
    std::vector<std::vector<std::pair<int32_t, GridMetres>>> Runs();
    // Only final after Runs, because Runs can create nodes for cut points through NodeAt.
    int32_t NodeCount() const { return nextNode_; }
    WalkKind KindOf(size_t run) const { return pieces_[run].kind; }

private:
    void ListSegments();
    void AssignNodes();
    void JoinCrossings();
    void JoinEnds();
    // The node at a point: a shared point of the source, or one made since (crossings, links).
    int32_t NodeAt(GridMetres p)
    {
        const uint64_t key = KeyOf(p.easting, p.northing);
        // Looks up the sorted shared points by binary search, where pairing the key with INT32_MIN
        // finds the first entry with that key. Otherwise the hash map is used, and a new key takes
        // the next node number, so every later point at the same metre gets the same node.
        const auto found = std::lower_bound(baseNodes_.begin(), baseNodes_.end(), std::make_pair(key, INT32_MIN));
        if (found != baseNodes_.end() && found->first == key)
            return found->second;
        const auto made = extraNodes_.emplace(key, nextNode_);
        if (made.second)
            ++nextNode_;
        return made.first->second;
    }
    GridMetres A(const SegmentRef& s) const { return pieces_[s.piece].points[s.index]; }
    GridMetres B(const SegmentRef& s) const { return pieces_[s.piece].points[s.index + 1]; }

    std::vector<Piece> pieces_;
    std::vector<SegmentRef> segments_;
    // Holds one entry per source piece plus a final end marker. Links added by JoinEnds have no
    // entry, no segments and no place in the grid.
    std::vector<uint32_t> firstSegment_;              // of each piece in segments_
    std::vector<std::vector<int32_t>> pointNodes_;    // per piece, per point
    std::vector<std::pair<uint64_t, int32_t>> baseNodes_;      // the source's shared points, by key
    std::unordered_map<uint64_t, int32_t, KeyHash> extraNodes_;  // points made since
    int32_t nextNode_ = 0;
    struct Cut {
        uint32_t segment;
        Split split;
    };
    std::vector<Cut> splits_;
    SegmentCells cells_;
};

void Builder::ListSegments()
{
    // If there are no segments, the grid keeps zero columns, so JoinCrossings loops over nothing
    // and ForCellsAround returns at once.
    double minE = std::numeric_limits<double>::max(), minN = minE, maxE = -minE, maxN = -minE;
    for (uint32_t p = 0; p < pieces_.size(); ++p) {
        firstSegment_.push_back(static_cast<uint32_t>(segments_.size()));
        for (uint32_t i = 0; i + 1 < pieces_[p].points.size(); ++i)
            segments_.push_back({p, i});
        for (const GridMetres& q : pieces_[p].points) {
            minE = std::min(minE, q.easting), maxE = std::max(maxE, q.easting);
            minN = std::min(minN, q.northing), maxN = std::max(maxN, q.northing);
        }
    }
    firstSegment_.push_back(static_cast<uint32_t>(segments_.size()));
    if (segments_.empty())
        return;
    cells_.Frame(minE, minN, maxE, maxN);
    cells_.Fill(segments_.size(), [&](size_t i, GridMetres& a, GridMetres& b) {
        a = A(segments_[i]);
        b = B(segments_[i]);
    });
}

void Builder::AssignNodes()
{
    // A bridge or tunnel shares only its ends: its inner points are its own.
    pointNodes_.resize(pieces_.size());
    // The shared points sorted by position, one node for each position.
    for (size_t p = 0; p < pieces_.size(); ++p) {
        const Piece& piece = pieces_[p];
        pointNodes_[p].assign(piece.points.size(), -1);
        for (size_t i = 0; i < piece.points.size(); ++i) {
            const bool end = i == 0 || i + 1 == piece.points.size();
            if (piece.bridgeOrTunnel && !end)
                pointNodes_[p][i] = nextNode_++;
            else
                baseNodes_.emplace_back(KeyOf(piece.points[i].easting, piece.points[i].northing), 0);
        }
    }
    std::sort(baseNodes_.begin(), baseNodes_.end());
    baseNodes_.erase(std::unique(baseNodes_.begin(), baseNodes_.end()), baseNodes_.end());
    for (auto& node : baseNodes_)
        node.second = nextNode_++;
    // Every point still unassigned is a shared point, so NodeAt finds it among baseNodes_ and
    // creates no extra node here.
    for (size_t p = 0; p < pieces_.size(); ++p)
        for (size_t i = 0; i < pieces_[p].points.size(); ++i)
            if (pointNodes_[p][i] < 0)
                pointNodes_[p][i] = NodeAt(pieces_[p].points[i]);
}

void Builder::JoinCrossings()
{
    // Each pair of segments is looked at in the cell that holds their crossing only.
    for (int32_t r = 0; r < cells_.rows; ++r) {
        for (int32_t c = 0; c < cells_.columns; ++c) {
            const size_t cell = static_cast<size_t>(r) * cells_.columns + c;
            // Both segments of a pair are listed in each cell their boxes share, and a pair is
            // compared only among the later items of the same cell.
            for (uint32_t i = cells_.start[cell]; i < cells_.start[cell + 1]; ++i) {
                const uint32_t si = cells_.items[i];
                const SegmentRef& s = segments_[si];
                if (pieces_[s.piece].bridgeOrTunnel)
                    continue;
                for (uint32_t j = i + 1; j < cells_.start[cell + 1]; ++j) {
                    const uint32_t sj = cells_.items[j];
                    const SegmentRef& o = segments_[sj];
                    const GridMetres a = A(s), b = B(s), c2 = A(o), d = B(o);
                    if (std::max(a.easting, b.easting) < std::min(c2.easting, d.easting) ||
                        std::max(c2.easting, d.easting) < std::min(a.easting, b.easting) ||
                        std::max(a.northing, b.northing) < std::min(c2.northing, d.northing) ||
                        std::max(c2.northing, d.northing) < std::min(a.northing, b.northing))
                        continue;  // their boxes do not even meet
                    if (pieces_[o.piece].bridgeOrTunnel)
                        continue;
                    const int32_t na = pointNodes_[s.piece][s.index], nb = pointNodes_[s.piece][s.index + 1];
                    const int32_t nc = pointNodes_[o.piece][o.index], nd = pointNodes_[o.piece][o.index + 1];
                    // Adjacent segments of one piece, or segments of ways meeting at a shared
                    // point, are skipped. Non-adjacent segments of the same piece that cross are
                    // still cut.
                    if (na == nc || na == nd || nb == nc || nb == nd)
                        continue;  // already joined at a shared point
                    double t = 0, u = 0;
                    if (!Crossing(A(s), B(s), A(o), B(o), t, u))
                        continue;
                    const GridMetres at{A(s).easting + t * (B(s).easting - A(s).easting),
                                        A(s).northing + t * (B(s).northing - A(s).northing)};
                    // The pair is kept only in the cell containing the crossing point, so a
                    // crossing seen in several shared cells is recorded once.
                    if (cells_.Column(at.easting) != c || cells_.Row(at.northing) != r)
                        continue;
                    // Both segments are cut at the same point rounded to whole metres, so NodeAt
                    // gives them one node in Runs.
                    const GridMetres rounded{std::round(at.easting), std::round(at.northing)};
                    splits_.push_back({si, {t, rounded}});
                    splits_.push_back({sj, {u, rounded}});
                }
            }
        }
    }
}

void Builder::JoinEnds()
{
    // How many segments meet at each node, to find the ends that lead nowhere.
    std::vector<int32_t> degree(static_cast<size_t>(nextNode_), 0);
    for (const SegmentRef& s : segments_) {
        ++degree[static_cast<size_t>(pointNodes_[s.piece][s.index])];
        ++degree[static_cast<size_t>(pointNodes_[s.piece][s.index + 1])];
    }
    std::vector<Piece> links;
    const size_t sourcePieces = pieces_.size();
    for (size_t p = 0; p < sourcePieces; ++p) {
        for (const size_t end : {size_t{0}, pieces_[p].points.size() - 1}) {
            const int32_t node = pointNodes_[p][end];
            if (degree[static_cast<size_t>(node)] != 1)
                continue;
            const GridMetres at = pieces_[p].points[end];
            double best = kJoinEndMetres;
            uint32_t bestSegment = 0;
            double bestT = 0;
            bool found = false;
            // Searches within kJoinEndMetres for the nearest segment that does not touch this
            // end's node.
            cells_.ForCellsAround(at, kJoinEndMetres, [&](uint32_t si) {
                const SegmentRef& o = segments_[si];
                if (pointNodes_[o.piece][o.index] == node || pointNodes_[o.piece][o.index + 1] == node)
                    return;
                double t = 0;
                const double d = NearestOnSegment(at, A(o), B(o), t);
                // A bridge or tunnel is joined at its ends only.
                if (pieces_[o.piece].bridgeOrTunnel && t > 0 && t < 1)
                    return;
                // Among segments at equal distance the lowest index wins, so the choice does not
                // depend on the order of cells. A segment seen again from another cell changes
                // nothing.
                if (d <= best && (!found || d < best || si < bestSegment)) {
                    best = d, bestSegment = si, bestT = t, found = true;
                }
            });
            if (!found)
                continue;
            const SegmentRef& o = segments_[bestSegment];
            GridMetres onto{A(o).easting + bestT * (B(o).easting - A(o).easting),
                            A(o).northing + bestT * (B(o).northing - A(o).northing)};
            onto = {std::round(onto.easting), std::round(onto.northing)};
            // An end landing inside a segment cuts it there. An end landing at a segment end links
            // to that exact point, so NodeAt finds its existing node.
            if (bestT > 0 && bestT < 1)
                splits_.push_back({bestSegment, {bestT, onto}});
            else
                onto = bestT <= 0 ? A(o) : B(o);
            // No link is made when the target rounds to the end point itself.
            if (KeyOf(onto.easting, onto.northing) != KeyOf(at.easting, at.northing))
                links.push_back({WalkKind::Link, false, {at, onto}});
        }
    }
    // Links are appended only after every source end has been examined, so degree, segments_ and
    // the source loop stay unchanged during the search. A link's far point matches the cut added
    // for it, and Runs gives the cut the same node through NodeAt.
    for (Piece& link : links) {
        pointNodes_.push_back({NodeAt(link.points[0]), NodeAt(link.points[1])});
        pieces_.push_back(std::move(link));
    }
}

std::vector<std::vector<std::pair<int32_t, GridMetres>>> Builder::Runs()
{
    std::vector<std::vector<std::pair<int32_t, GridMetres>>> runs(pieces_.size());
    // Segments are numbered piece by piece in order, so one cursor over the cuts, sorted by
    // segment and then t, follows the pieces. For example, cuts at t = 0.7 and 0.2 on one segment
    // are inserted 0.2 first.
    std::sort(splits_.begin(), splits_.end(), [](const Cut& a, const Cut& b) {
        return a.segment != b.segment ? a.segment < b.segment : a.split.t < b.split.t;
    });
    size_t cut = 0;
    for (size_t p = 0; p < pieces_.size(); ++p) {
        const Piece& piece = pieces_[p];
        auto& run = runs[p];
        run.reserve(piece.points.size());
        const auto add = [&](int32_t node, GridMetres point) {
            // A node repeated next to itself collapses into one entry: this covers a cut at a
            // segment end, two cuts at the same point, and points rounded together.
            if (run.empty() || run.back().first != node)
                run.emplace_back(node, point);
        };
        for (size_t i = 0; i < piece.points.size(); ++i) {
            add(pointNodes_[p][i], piece.points[i]);
            // Link pieces have no segments and so no cuts; the test keeps firstSegment_ from being
            // read past its source pieces.
            if (i + 1 == piece.points.size() || p >= firstSegment_.size() - 1)
                continue;
            const uint32_t segment = static_cast<uint32_t>(firstSegment_[p] + i);
            for (; cut < splits_.size() && splits_[cut].segment == segment; ++cut)
                add(NodeAt(splits_[cut].split.point), splits_[cut].split.point);
        }
    }
    return runs;
}

} // namespace

double WalkNetwork::KindFactor(WalkKind kind)
{
    // Gives the factor for each kind of way. Every kind not listed, links among them, takes 1.0.
    switch (kind) {
    case WalkKind::Tertiary: return 1.3;
    case WalkKind::Secondary: return 2.0;
    case WalkKind::Primary: return 3.0;
    case WalkKind::Trunk: return 4.0;
    default: return 1.0;
    }
}

std::vector<HeightSample> SampleHeights(const GridMetres* points, size_t count, const HeightAt& heights)
{
    std::vector<HeightSample> raw;
    if (count == 0)
        return raw;
    double total = 0;
    for (size_t i = 1; i < count; ++i)
        total += Length(points[i - 1], points[i]);
    const size_t steps = std::max<size_t>(1, static_cast<size_t>(std::ceil(total / kSampleMetres)));
    const double step = total / static_cast<double>(steps);
    raw.reserve(steps + 1);
    size_t segment = 0;
    double segmentStart = 0;
    for (size_t k = 0; k <= steps; ++k) {
        const double along = k == steps ? total : step * static_cast<double>(k);
        // The segment only moves forward because along grows, and it stops at the last segment so
        // that segment + 1 is always a valid point.
        while (segment + 2 < count && segmentStart + Length(points[segment], points[segment + 1]) < along) {
            segmentStart += Length(points[segment], points[segment + 1]);
            ++segment;
        }
        GridMetres p = points[segment];
        // A one-point line gives two samples at that point, both at along 0.
        if (count > 1) {
            const GridMetres a = points[segment], b = points[segment + 1];
            const double len = Length(a, b);
            const double t = len > 0 ? std::clamp((along - segmentStart) / len, 0.0, 1.0) : 0;
            p = {a.easting + t * (b.easting - a.easting), a.northing + t * (b.northing - a.northing)};
        }
        // Without a height function every height is NaN, and the smoothing below leaves NaN in
        // place.
        raw.push_back({along, heights ? heights(p.easting, p.northing) : std::nan("")});
    }
    // A moving mean over five samples (about 80 m): the model's steps and small noise even out,
    // a real climb keeps its height.
    std::vector<HeightSample> smooth = raw;
    constexpr int kHalf = 2;
    for (size_t k = 0; k < raw.size(); ++k) {
        // A NaN sample stays NaN. Other samples average the non-NaN heights among up to five
        // around them; at the ends fewer are available, and n is at least 1 because sample k
        // itself counts.
        if (std::isnan(raw[k].height))
            continue;
        double sum = 0;
        int n = 0;
        for (int d = -kHalf; d <= kHalf; ++d) {
            const long j = static_cast<long>(k) + d;
            if (j < 0 || j >= static_cast<long>(raw.size()) || std::isnan(raw[static_cast<size_t>(j)].height))
                continue;
            sum += raw[static_cast<size_t>(j)].height;
            ++n;
        }
        smooth[k].height = sum / n;
    }
    return smooth;
}

void AscentDescent(const std::vector<HeightSample>& samples, double& ascent, double& descent)
{
    // Adds the rises and the falls between consecutive heights that are not NaN, taking the
    // difference across any gap. For example, heights 100, NaN, 104, 101 give an ascent of 4 and a
    // descent of 3.
    ascent = descent = 0;
    double last = std::nan("");
    for (const HeightSample& s : samples) {
        if (std::isnan(s.height))
            continue;
        if (!std::isnan(last)) {
            const double d = s.height - last;
            (d > 0 ? ascent : descent) += std::fabs(d);
        }
        last = s.height;
    }
}

void WalkNetwork::Build(const std::vector<WalkWay>& ways, const HeightAt& heights)
{
    *this = WalkNetwork{};
    // The assignment above resets every field before rebuilding, so nothing from an earlier
    // network remains.
    heights_ = heights;
    Builder builder(CleanPieces(ways));
    builder.Run();
    const auto runs = builder.Runs();

    // Junctions: the ends of every run and every point where other than two segments meet.
    std::vector<int32_t> uses(static_cast<size_t>(builder.NodeCount()), 0);
    // A run end adds 3 and an inner point adds 2. A node is exactly 2 only when it is an inner
    // point of a single run, and only such a node stays inside an edge. An inner point shared by
    // two crossing runs reaches 4 and becomes a junction.
    for (const auto& run : runs)
        for (size_t i = 0; i < run.size(); ++i)
            uses[static_cast<size_t>(run[i].first)] += (i == 0 || i + 1 == run.size()) ? 3 : 2;
    std::vector<int32_t> junctionOf(static_cast<size_t>(builder.NodeCount()), -1);
    // Junction numbers are given out in the order junctions are first met, and each junction's
    // point is stored once.
    const auto junction = [&](const std::pair<int32_t, GridMetres>& at) {
        int32_t& j = junctionOf[static_cast<size_t>(at.first)];
        if (j < 0) {
            j = static_cast<int32_t>(junctionPoints_.size());
            junctionPoints_.push_back(at.second);
        }
        return j;
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        const auto& run = runs[r];
        // A run whose points all collapsed into one node makes no edge.
        if (run.size() < 2)
            continue;
        size_t first = 0;
        // A run is cut at every junction along it. For example, nodes with uses 3, 2, 4, 2, 3 give
        // two edges, covering points 0..2 and 2..4.
        for (size_t i = 1; i < run.size(); ++i) {
            if (i + 1 != run.size() && uses[static_cast<size_t>(run[i].first)] == 2)
                continue;
            Edge e;
            e.from = junction(run[first]);
            e.to = junction(run[i]);
            // Each edge's points are stored together in points_. The junction between two
            // consecutive edges is stored in both.
            e.firstPoint = static_cast<uint32_t>(points_.size());
            e.pointCount = static_cast<uint32_t>(i - first + 1);
            e.kind = builder.KindOf(r);
            for (size_t k = first; k <= i; ++k)
                points_.push_back(run[k].second);
            edges_.push_back(e);
            first = i;
        }
    }
    for (Edge& e : edges_) {
        const GridMetres* p = EdgePoints(e);
        double length = 0;
        for (uint32_t k = 1; k < e.pointCount; ++k)
            length += Length(p[k - 1], p[k]);
        double ascent = 0, descent = 0;
        if (heights_)
            AscentDescent(SampleHeights(p, e.pointCount, heights_), ascent, descent);
        e.length = static_cast<float>(length);
        e.ascent = static_cast<float>(ascent);
        e.descent = static_cast<float>(descent);
        // costBack passes the descent as the climb, since an edge walked from its end back to its
        // start climbs what it descends going forward.
        e.costForward = static_cast<float>(Seconds(e.kind, length, ascent));
        e.costBack = static_cast<float>(Seconds(e.kind, length, descent));
    }
    // The edges at each junction.
    adjacencyStart_.assign(junctionPoints_.size() + 1, 0);
    for (const Edge& e : edges_) {
        ++adjacencyStart_[static_cast<size_t>(e.from) + 1];
        ++adjacencyStart_[static_cast<size_t>(e.to) + 1];
    }
    for (size_t j = 1; j < adjacencyStart_.size(); ++j)
        adjacencyStart_[j] += adjacencyStart_[j - 1];
    adjacency_.resize(adjacencyStart_.back());
    std::vector<uint32_t> fill(adjacencyStart_.begin(), adjacencyStart_.end() - 1);
    for (uint32_t i = 0; i < edges_.size(); ++i) {
        adjacency_[fill[static_cast<size_t>(edges_[i].from)]++] = i << 1;
        adjacency_[fill[static_cast<size_t>(edges_[i].to)]++] = i << 1 | 1;
    }
    // MemoryBytes counts capacities, so the spare room is released here.
    points_.shrink_to_fit();
    junctionPoints_.shrink_to_fit();
    edges_.shrink_to_fit();
    IndexSegments();
}

void WalkNetwork::IndexSegments()
{
    // Maps each segment's first point to its edge. The last point of every edge stays -1 because
    // no segment starts there.
    pointEdge_.assign(points_.size(), -1);
    std::vector<uint32_t> starts;
    for (size_t i = 0; i < edges_.size(); ++i)
        for (uint32_t k = 0; k + 1 < edges_[i].pointCount; ++k) {
            pointEdge_[edges_[i].firstPoint + k] = static_cast<int32_t>(i);
            starts.push_back(edges_[i].firstPoint + k);
        }
    if (starts.empty())
        return;
    double minE = std::numeric_limits<double>::max(), minN = minE, maxE = -minE, maxN = -minE;
    for (const GridMetres& q : points_) {
        minE = std::min(minE, q.easting), maxE = std::max(maxE, q.easting);
        minN = std::min(minN, q.northing), maxN = std::max(maxN, q.northing);
    }
    SegmentCells cells;
    cells.Frame(minE, minN, maxE, maxN);
    cells.Fill(starts.size(), [&](size_t i, GridMetres& a, GridMetres& b) {
        a = points_[starts[i]];
        b = points_[starts[i] + 1];
    });
    // Grid items are turned from positions in starts into point indices, so a search reads
    // points_[i] and points_[i + 1] directly.
    for (uint32_t& item : cells.items)
        item = starts[item];
    cellOriginE_ = cells.originE, cellOriginN_ = cells.originN;
    cellColumns_ = cells.columns, cellRows_ = cells.rows;
    cellStart_ = std::move(cells.start);
    cellSegments_ = std::move(cells.items);
}

bool WalkNetwork::Nearest(GridMetres point, double within, NetworkPlace& place) const
{
    if (cellColumns_ == 0)
        return false;
    SegmentCells cells;
    cells.originE = cellOriginE_, cells.originN = cellOriginN_;
    cells.columns = cellColumns_, cells.rows = cellRows_;
    // The grid's own lists are borrowed rather than copied.
    const auto column = [&](double e) { return cells.Column(e); };
    const auto row = [&](double n) { return cells.Row(n); };
    // Returns at once when the square of side 2 × within around the point misses the grid's
    // extent.
    if (point.easting + within < cellOriginE_ || point.northing + within < cellOriginN_ ||
        point.easting - within > cellOriginE_ + cellColumns_ * kCellMetres ||
        point.northing - within > cellOriginN_ + cellRows_ * kCellMetres)
        return false;
    bool found = false;
    double best = within;
    for (int32_t r = row(point.northing - within); r <= row(point.northing + within); ++r)
        for (int32_t c = column(point.easting - within); c <= column(point.easting + within); ++c) {
            const size_t cell = static_cast<size_t>(r) * cellColumns_ + c;
            for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                const uint32_t i = cellSegments_[k];
                double t = 0;
                const double d = NearestOnSegment(point, points_[i], points_[i + 1], t);
                // best starts at within, so a place exactly within away is accepted only while
                // none has been found. A later tie keeps the earlier place.
                if (d > best || (found && d == best))
                    continue;
                const int32_t edge = pointEdge_[i];
                best = d;
                found = true;
                place.edge = edge;
                // segment counts from the edge's first point, and t runs along that segment.
                place.segment = static_cast<int32_t>(i - edges_[static_cast<size_t>(edge)].firstPoint);
                place.t = t;
                place.point = {points_[i].easting + t * (points_[i + 1].easting - points_[i].easting),
                               points_[i].northing + t * (points_[i + 1].northing - points_[i].northing)};
                place.distance = d;
            }
        }
    return found;
}

std::vector<NetworkPlace> WalkNetwork::NearestPlaces(GridMetres point, double within, size_t count) const
{
    std::vector<NetworkPlace> places;
    if (cellColumns_ == 0 || count == 0)
        return places;
    if (point.easting + within < cellOriginE_ || point.northing + within < cellOriginN_ ||
        point.easting - within > cellOriginE_ + cellColumns_ * kCellMetres ||
        point.northing - within > cellOriginN_ + cellRows_ * kCellMetres)
        return places;
    SegmentCells cells;
    cells.originE = cellOriginE_, cells.originN = cellOriginN_;
    cells.columns = cellColumns_, cells.rows = cellRows_;
    // The nearest place of every edge near the point, then the nearest edges.
    std::unordered_map<int32_t, NetworkPlace> byEdge;
    for (int32_t r = cells.Row(point.northing - within); r <= cells.Row(point.northing + within); ++r)
        for (int32_t c = cells.Column(point.easting - within); c <= cells.Column(point.easting + within); ++c) {
            const size_t cell = static_cast<size_t>(r) * cellColumns_ + c;
            for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                const uint32_t i = cellSegments_[k];
                double t = 0;
                const double d = NearestOnSegment(point, points_[i], points_[i + 1], t);
                if (d > within)
                    continue;
                const int32_t edge = pointEdge_[i];
                const auto at = byEdge.find(edge);
                if (at != byEdge.end() && at->second.distance <= d)
                    continue;
                NetworkPlace place;
                place.edge = edge;
                place.segment = static_cast<int32_t>(i - edges_[static_cast<size_t>(edge)].firstPoint);
                place.t = t;
                place.point = {points_[i].easting + t * (points_[i + 1].easting - points_[i].easting),
                               points_[i].northing + t * (points_[i + 1].northing - points_[i].northing)};
                place.distance = d;
                byEdge[edge] = place;
            }
        }
    for (const auto& [edge, place] : byEdge)
        places.push_back(place);
    // Ties in distance are ordered by edge index, so the result does not depend on the hash map's
    // order.
    std::sort(places.begin(), places.end(), [](const NetworkPlace& x, const NetworkPlace& y) {
        return x.distance != y.distance ? x.distance < y.distance : x.edge < y.edge;
    });
    if (places.size() > count)
        places.resize(count);
    return places;
}

size_t WalkNetwork::MemoryBytes() const
{
    // Each int32 or uint32 array is counted at 4 bytes an entry, from capacities rather than
    // sizes.
    return points_.capacity() * sizeof(GridMetres) + junctionPoints_.capacity() * sizeof(GridMetres) +
           edges_.capacity() * sizeof(Edge) + (adjacencyStart_.capacity() + adjacency_.capacity()) * 4 +
           (cellStart_.capacity() + cellSegments_.capacity() + pointEdge_.capacity()) * 4;
}
