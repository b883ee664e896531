// The lake file's outlines, smoothed and merged into the shorelines.
#include "Lakes.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "grid/BoundingBox.h"

namespace {

using Box = BoundingBox;

Box BoxOf(const std::vector<GeoPoint>& pts)
{
    Box b;
    for (const GeoPoint& p : pts)
        b.Add(p.x, p.y);
    return b;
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

// How far from the model's lakes the shorelines' lakes give way to them.
constexpr double kReach = 10000;

// A lake from the height model, smoothed.
struct ModelLake {
    ShorePiece shore;
    std::vector<ShorePiece> islands;
    Box box;
};

} // namespace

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
    std::vector<ModelLake> model;
    model.reserve(lakes.size());
    for (const LakeOutlines& l : lakes) {
        ModelLake m;
        m.shore = {2, SmoothOutline(l.shore)};
        if (m.shore.points.empty())
            continue;
        for (const MetreRing& i : l.islands)
            m.islands.push_back({3, SmoothOutline(i)});
        m.box = BoxOf(m.shore.points);
        model.push_back(std::move(m));
    }
    // The height model holds every sizeable lake of Great Britain where it is; the shorelines
    // draw some lochs out of place or leave them out. So wherever the model's lakes reach (within
    // 10 km of one), the shorelines' lakes give way to them, with the islands and ponds in them;
    // beyond (Ireland, the Isle of Man) they stay.
    std::vector<bool> drop(coast.rings.size(), false);
    for (size_t k = 0; k < coast.rings.size(); ++k) {
        const ShorePiece& lake = coast.rings[k];
        if (lake.level != 2)
            continue;
        const Box box = BoxOf(lake.points);
        bool reached = false;
        for (size_t m = 0; m < model.size() && !reached; ++m) {
            const Box& b = model[m].box;
            reached = b.west < box.east + kReach && b.east > box.west - kReach && b.south < box.north + kReach &&
                      b.north > box.south - kReach;
        }
        if (!reached)
            continue;
        drop[k] = true;
        for (size_t j = 0; j < coast.rings.size(); ++j) {
            const ShorePiece& r = coast.rings[j];
            if (r.level > 2 && !r.points.empty() && box.Contains(r.points[0].x, r.points[0].y) &&
                InsideRing(lake.points, r.points[0].x, r.points[0].y))
                drop[j] = true;
        }
    }
    std::vector<ShorePiece> kept;
    kept.reserve(coast.rings.size() + 2 * model.size());
    for (size_t k = 0; k < coast.rings.size(); ++k) {
        if (!drop[k])
            kept.push_back(std::move(coast.rings[k]));
    }
    coast.rings.swap(kept);

    // A lake on an island of another is a pond, drawn over the island.
    std::vector<Ring> islands;
    for (const ModelLake& m : model) {
        for (const ShorePiece& i : m.islands)
            islands.push_back({&i, BoxOf(i.points)});
    }
    std::vector<ShorePiece> added;
    for (const ModelLake& m : model) {
        const GeoPoint& p = m.shore.points.front();
        const bool pond = InAny(islands, p.x, p.y);
        added.push_back({pond ? 4 : 2, m.shore.points});
        for (const ShorePiece& i : m.islands)
            added.push_back({pond ? 5 : 3, i.points});
    }
    const int count = static_cast<int>(model.size());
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
