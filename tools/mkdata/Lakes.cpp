// The lake file's outlines, smoothed and merged into the shorelines.
#include "Lakes.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

struct Box {
    double west = 1e30, east = -1e30, south = 1e30, north = -1e30;
    bool Contains(double x, double y) const { return x >= west && x <= east && y >= south && y <= north; }
};

Box BoxOf(const std::vector<GeoPoint>& pts)
{
    Box b;
    for (const GeoPoint& p : pts) {
        b.west = std::min(b.west, p.x);
        b.east = std::max(b.east, p.x);
        b.south = std::min(b.south, p.y);
        b.north = std::max(b.north, p.y);
    }
    return b;
}

bool InsideRing(const std::vector<GeoPoint>& ring, double x, double y)
{
    bool in = false;
    for (size_t i = 1; i < ring.size(); ++i) {
        const GeoPoint& p = ring[i - 1];
        const GeoPoint& q = ring[i];
        if ((p.y > y) != (q.y > y) && x < p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y))
            in = !in;
    }
    return in;
}

struct Ring {
    const ShorePiece* piece;
    Box box;
};

bool InAny(const std::vector<Ring>& rings, double x, double y)
{
    for (const Ring& r : rings) {
        if (r.box.Contains(x, y) && InsideRing(r.piece->points, x, y))
            return true;
    }
    return false;
}

// Centres of the lake's water cells, at most about 200 of them spread over the lake.
std::vector<GeoPoint> WaterSamples(const std::vector<GeoPoint>& shore, const std::vector<std::vector<GeoPoint>>& islands,
                                   int cells)
{
    const Box b = BoxOf(shore);
    const double cell = 50;
    int stride = 1;
    while (cells / (stride * stride) > 200)
        ++stride;
    std::vector<GeoPoint> samples;
    // Cell centres lie half a cell inside the corners the outline started from.
    for (double y = b.south + cell / 2; y < b.north; y += cell * stride) {
        for (double x = b.west + cell / 2; x < b.east; x += cell * stride) {
            if (!InsideRing(shore, x, y))
                continue;
            bool onIsland = false;
            for (const auto& i : islands)
                onIsland = onIsland || InsideRing(i, x, y);
            if (!onIsland)
                samples.push_back({x, y});
        }
    }
    return samples;
}

} // namespace

std::vector<GeoPoint> SmoothOutline(const MetreRing& corners)
{
    std::vector<GeoPoint> ring;
    if (corners.size() < 4)
        return ring;
    // Midpoints of the edges (the first corner is repeated at the end).
    for (size_t i = 1; i < corners.size(); ++i)
        ring.push_back({(corners[i - 1].first + corners[i].first) / 2, (corners[i - 1].second + corners[i].second) / 2});
    for (int round = 0; round < 2; ++round) {
        std::vector<GeoPoint> cut;
        cut.reserve(ring.size() * 2 + 1);
        for (size_t i = 0; i < ring.size(); ++i) {
            const GeoPoint& p = ring[i];
            const GeoPoint& q = ring[(i + 1) % ring.size()];
            cut.push_back({0.75 * p.x + 0.25 * q.x, 0.75 * p.y + 0.25 * q.y});
            cut.push_back({0.25 * p.x + 0.75 * q.x, 0.25 * p.y + 0.75 * q.y});
        }
        ring.swap(cut);
    }
    ring.push_back(ring.front());
    return ring;
}

int AddLakes(const std::vector<LakeOutlines>& lakes, CoastData& coast)
{
    std::vector<Ring> shoreLakes, shoreIslands;
    for (const ShorePiece& r : coast.rings) {
        if (r.level == 2)
            shoreLakes.push_back({&r, BoxOf(r.points)});
        else if (r.level == 3)
            shoreIslands.push_back({&r, BoxOf(r.points)});
    }
    std::vector<Ring> islands = shoreIslands;
    // The lakes' own islands, for ponds on them.
    std::vector<ShorePiece> ownIslands;
    for (const LakeOutlines& l : lakes) {
        for (const MetreRing& i : l.islands)
            ownIslands.push_back({3, SmoothOutline(i)});
    }
    for (const ShorePiece& i : ownIslands)
        islands.push_back({&i, BoxOf(i.points)});

    std::vector<ShorePiece> added;
    int count = 0;
    for (const LakeOutlines& l : lakes) {
        ShorePiece shore{2, SmoothOutline(l.shore)};
        std::vector<std::vector<GeoPoint>> own;
        for (const MetreRing& i : l.islands)
            own.push_back(SmoothOutline(i));
        const std::vector<GeoPoint> samples = WaterSamples(shore.points, own, l.cells);
        if (samples.empty())
            continue;
        size_t inShoreLake = 0;
        for (const GeoPoint& s : samples)
            inShoreLake += InAny(shoreLakes, s.x, s.y) && !InAny(shoreIslands, s.x, s.y) ? 1 : 0;
        if (2 * inShoreLake >= samples.size())
            continue;
        const bool pond = InAny(islands, samples.front().x, samples.front().y);
        shore.level = pond ? 4 : 2;
        added.push_back(std::move(shore));
        for (auto& i : own)
            added.push_back({pond ? 5 : 3, std::move(i)});
        ++count;
    }
    coast.rings.insert(coast.rings.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    return count;
}

bool LoadLakes(const std::string& path, CoastData& coast, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the lakes in " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<LakeOutlines> lakes;
    if (!ParseLakes(text.str(), 50, lakes, error)) {
        error = path + ": " + error;
        return false;
    }
    AddLakes(lakes, coast);
    return true;
}
