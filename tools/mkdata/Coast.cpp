// GSHHG through gmt: parse the dumped pieces, join them into rings, close the ones cut by the
// region's edge and move everything onto the National Grid.
#include "Coast.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "grid/Osgb.h"
#include "RunCommand.h"

// Splits gmt's multi-segment text into pieces. A line starting with '>' opens a new piece, and its
// level is read from the number right after "Level" (0 when absent). The other lines give x then
// y. Lines before the first header, and lines whose two numbers do not both parse, are skipped.
std::vector<ShorePiece> ParseGmtSegments(const std::string& text)
{
    std::vector<ShorePiece> pieces;
    std::istringstream in(text);
    std::string line;
    bool open = false;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        if (line[0] == '>') {
            ShorePiece piece;
            const size_t at = line.find("Level");
            if (at != std::string::npos)
                piece.level = std::atoi(line.c_str() + at + 5);
            // Two headers in a row leave an empty piece; it is overwritten rather than kept, so no
            // returned piece is empty.
            if (open && pieces.back().points.empty())
                pieces.back() = piece;
            else
                pieces.push_back(piece);
            open = true;
            continue;
        }
        if (!open)
            continue;
        char* end = nullptr;
        GeoPoint p;
        p.x = std::strtod(line.c_str(), &end);
        char* end2 = nullptr;
        p.y = std::strtod(end, &end2);
        // end equal to the line start means x did not parse; end2 equal to end means y did not.
        if (end == line.c_str() || end2 == end)
            continue;
        pieces.back().points.push_back(p);
    }
    // A header on the last line leaves an empty piece behind; it is dropped here.
    if (open && pieces.back().points.empty())
        pieces.pop_back();
    return pieces;
}

namespace {

using Key = std::pair<double, double>;
// Points are matched by exact coordinates, so pieces join only where gmt wrote identical numbers.
Key KeyOf(const GeoPoint& p) { return {p.x, p.y}; }

// Position of a point of the region's edge along its perimeter, counter-clockwise from the
// south-west corner; -1 when the point is not on the edge.
double EdgeParameter(const GeoPoint& p, const GeoRegion& r)
{
    // The south side is tested first, so the south-west corner gives 0 and the south-east corner
    // gives w. With w=2 and h=1, the point (east, south+0.5) gives 2.5.
    const double w = r.east - r.west, h = r.north - r.south;
    const double eps = 1e-9;
    if (std::fabs(p.y - r.south) < eps)
        return p.x - r.west;
    if (std::fabs(p.x - r.east) < eps)
        return w + (p.y - r.south);
    if (std::fabs(p.y - r.north) < eps)
        return w + h + (r.east - p.x);
    if (std::fabs(p.x - r.west) < eps)
        return 2 * w + h + (r.north - p.y);
    return -1;
}

// This is the inverse of EdgeParameter for t in [0, perimeter); callers reduce t with fmod first.
GeoPoint EdgePoint(double t, const GeoRegion& r)
{
    const double w = r.east - r.west, h = r.north - r.south;
    if (t < w)
        return {r.west + t, r.south};
    if (t < w + h)
        return {r.east, r.south + (t - w)};
    if (t < 2 * w + h)
        return {r.east - (t - w - h), r.north};
    return {r.west, r.north - (t - 2 * w - h)};
}

// Appends the edge walk from parameter a to b (counter-clockwise), with a point every 0.25
// degrees so that the projection bends it properly.
void WalkEdge(double a, double b, const GeoRegion& r, std::vector<GeoPoint>& out)
{
    const double w = r.east - r.west, h = r.north - r.south;
    const double perimeter = 2 * (w + h);
    // A walk that passes the south-west corner wraps. For example, a=5.5 and b=0.5 with perimeter
    // 6 give len 1.
    double len = b - a;
    if (len < 0)
        len += perimeter;
    const double corners[4] = {w, w + h, 2 * w + h, perimeter};
    double t = a;
    const double stop = a + len;
    while (t < stop) {
        double next = std::min(stop, t + 0.25);
        for (double c : corners) {
            // Corners are also tested one perimeter on, so a wrapped walk still stops exactly at
            // the south-west corner. In the example it emits 5.75, 6 (printed as 0, the corner)
            // and 6.25, then stops at 6.5.
            for (double k : {c, c + perimeter}) {
                if (k > t && k < next)
                    next = k;
            }
        }
        t = next;
        // Neither end of the walk is emitted, because the chains being joined supply those points.
        if (t < stop)
            out.push_back(EdgePoint(std::fmod(t, perimeter), r));
    }
}

} // namespace

// Returns closed rings in the input's coordinates. Pieces that are already closed pass straight
// through. Open pieces are linked end-to-start into chains, and the level-1 chains whose ends
// touch the region's edge are closed along it. Other open chains are not returned.
std::vector<ShorePiece> JoinIntoRings(const std::vector<ShorePiece>& pieces, const GeoRegion& region)
{
    std::vector<ShorePiece> rings;
    std::vector<const ShorePiece*> open;
    for (const ShorePiece& p : pieces) {
        if (p.points.size() < 2)
            continue;
        if (p.points.front() == p.points.back())
            rings.push_back(p);
        else
            open.push_back(&p);
    }
    std::map<Key, size_t> byStart;
    std::map<Key, size_t> byEnd;
    for (size_t i = 0; i < open.size(); ++i) {
        // emplace keeps the first piece when two pieces share a start or an end point.
        byStart.emplace(KeyOf(open[i]->points.front()), i);
        byEnd.emplace(KeyOf(open[i]->points.back()), i);
    }
    std::vector<bool> used(open.size(), false);
    std::vector<ShorePiece> chains; // open chains, both ends on the region's edge
    auto follow = [&](size_t first) {
        ShorePiece chain;
        chain.level = open[first]->level;
        chain.points = open[first]->points;
        used[first] = true;
        for (;;) {
            auto it = byStart.find(KeyOf(chain.points.back()));
            if (it == byStart.end()) {
                chains.push_back(std::move(chain));
                return;
            }
            // A continuation that is already used means the chain has met itself (a loop) or run
            // into a piece taken by another chain.
            if (used[it->second]) {
                if (chain.points.back() == chain.points.front())
                    rings.push_back(std::move(chain));
                else
                    chains.push_back(std::move(chain));
                return;
            }
            used[it->second] = true;
            const auto& more = open[it->second]->points;
            // The joined piece's first point repeats the chain's last point, so it is skipped.
            chain.points.insert(chain.points.end(), more.begin() + 1, more.end());
        }
    };
    // Chains that begin where no piece ends start on the region's edge; follow them first.
    for (size_t i = 0; i < open.size(); ++i) {
        if (!used[i] && byEnd.find(KeyOf(open[i]->points.front())) == byEnd.end())
            follow(i);
    }
    // Whatever is still unused at this point forms loops that have no free start.
    for (size_t i = 0; i < open.size(); ++i) {
        if (!used[i])
            follow(i);
    }

    // Close the chains along the edge: from a chain's end, walk counter-clockwise to the next
    // chain start on the edge, follow that chain, and so on until the walk comes back.
    struct EdgeChain {
        size_t index;
        double start, end;
    };
    std::vector<EdgeChain> edge;
    for (size_t i = 0; i < chains.size(); ++i) {
        const double s = EdgeParameter(chains[i].points.front(), region);
        const double e = EdgeParameter(chains[i].points.back(), region);
        // Only level-1 chains with both ends on the edge are closed; other chains are dropped.
        if (s >= 0 && e >= 0 && chains[i].level == 1)
            edge.push_back({i, s, e});
    }
    const double perimeter = 2 * ((region.east - region.west) + (region.north - region.south));
    std::vector<bool> closed(edge.size(), false);
    for (size_t k = 0; k < edge.size(); ++k) {
        if (closed[k])
            continue;
        ShorePiece ring;
        ring.level = 1;
        size_t cur = k;
        // Each pass marks one chain closed, so the guard ends the search after at most
        // edge.size()+1 passes. A ring that never returns to k stays open and is rejected at 239.
        for (size_t guard = 0; guard <= edge.size(); ++guard) {
            closed[cur] = true;
            const auto& pts = chains[edge[cur].index].points;
            ring.points.insert(ring.points.end(), pts.begin(), pts.end());
            size_t best = cur;
            double bestGap = perimeter + 1;
            for (size_t j = 0; j < edge.size(); ++j) {
                // The gap is the counter-clockwise distance along the edge. For example, with
                // perimeter 6 and a chain ending at 1, starts at 3 and 0.5 give gaps of 2 and 5.5,
                // so the chain starting at 3 is taken.
                double gap = edge[j].start - edge[cur].end;
                if (gap < 0)
                    gap += perimeter;
                if (gap < bestGap && (j == k || !closed[j])) {
                    bestGap = gap;
                    best = j;
                }
            }
            WalkEdge(edge[cur].end, edge[best].start, region, ring.points);
            if (best == k) {
                // The ring is closed explicitly by repeating its first point, which the check at
                // 239 relies on.
                ring.points.push_back(ring.points.front());
                break;
            }
            cur = best;
        }
        if (ring.points.front() == ring.points.back())
            rings.push_back(std::move(ring));
    }
    return rings;
}

namespace {

bool ReadWhole(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Flattens every point into one pair of arrays, so a single Transform call handles them all. The
// results are written back in the same order, and only when Transform succeeds.
bool ToGrid(const COsgbTransform& t, std::vector<ShorePiece>& pieces)
{
    std::vector<double> x, y;
    for (const auto& p : pieces) {
        for (const auto& q : p.points) {
            x.push_back(q.x);
            y.push_back(q.y);
        }
    }
    if (!t.Transform(x, y))
        return false;
    size_t i = 0;
    for (auto& p : pieces) {
        for (auto& q : p.points) {
            q.x = x[i];
            q.y = y[i];
            ++i;
        }
    }
    return true;
}

} // namespace

bool LoadCoast(const std::string& workFolder, CoastData& coast, std::string& error)
{
    // One default region feeds both gmt's -R option and the edge closing, so the cut lines gmt
    // produces lie exactly on the edges that JoinIntoRings walks.
    const GeoRegion region;
    std::ostringstream r;
    r << "-R" << region.west << "/" << region.east << "/" << region.south << "/" << region.north;
    const std::string shorePath = workFolder + "/shore.txt";
    const std::string riverPath = workFolder + "/rivers.txt";
    // RunCommand is given the output path, and the text is read back from that file below.
    if (!RunCommand({"gmt", "coast", r.str(), "-Df", "-W", "-M", "--GMT_HISTORY=false"}, workFolder, shorePath, error))
        return false;
    if (!RunCommand({"gmt", "coast", r.str(), "-Df", "-Ia", "-M", "--GMT_HISTORY=false"}, workFolder, riverPath, error))
        return false;
    std::string shoreText, riverText;
    if (!ReadWhole(shorePath, shoreText) || !ReadWhole(riverPath, riverText)) {
        error = "cannot read gmt's output in " + workFolder;
        return false;
    }
    // Rings are joined and closed in degrees, before projection, because the edge walk follows the
    // region's longitude and latitude bounds. Rivers are kept as the loose pieces gmt gives.
    coast.rings = JoinIntoRings(ParseGmtSegments(shoreText), region);
    coast.rivers = ParseGmtSegments(riverText);
    // This check runs before PROJ is set up, so a missing shoreline package is reported on its
    // own.
    if (coast.rings.empty()) {
        error = "gmt gave no shorelines (is the full-resolution GSHHG package installed?)";
        return false;
    }
    COsgbTransform t;
    if (!t.Valid()) {
        error = t.Error();
        return false;
    }
    if (!ToGrid(t, coast.rings) || !ToGrid(t, coast.rivers)) {
        error = "PROJ failed to move the shorelines onto the National Grid";
        return false;
    }
    return true;
}
