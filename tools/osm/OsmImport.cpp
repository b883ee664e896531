// The importer's stages: which features of the OpenMapTiles layers a walker's map keeps, the
// merging of duplicated tiles, clipping, the move onto the National Grid and simplification.
#include "OsmImport.h"

#include "grid/Osgb.h"
#include "grid/SegmentClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace {

// Used by the inverse Web Mercator in TileToLonLat and by the degree-to-radian turn in
// TileUnitMetres.
constexpr double kPi = 3.14159265358979323846;

// Adds to runs the stretches of a line that keep their segments: each run of two or more points
// whose segments dropped(from, to) does not take out.
template <typename Point, typename Dropped>
void KeepRuns(const std::vector<Point>& line, std::vector<std::vector<Point>>& runs, Dropped dropped)
{
    // Holds the stretch being built. It is pushed to runs only once it has two or more points. For
    // example, with A B C D where B-C is dropped, the result is [A,B] and [C,D].
    std::vector<Point> run;
    for (size_t i = 1; i < line.size(); ++i) {
        if (dropped(line[i - 1], line[i])) {
            if (run.size() >= 2)
                runs.push_back(run);
            run.clear();
            continue;
        }
        // A new run starts with its segment's first point, so the kept segments that follow one
        // another share their points instead of repeating them.
        if (run.empty())
            run.push_back(line[i - 1]);
        run.push_back(line[i]);
    }
    if (run.size() >= 2)
        runs.push_back(run);
}

// A missing tag reads as "", so a feature without "brunnel", or with any other value, gets no
// flag.
uint8_t BrunnelFlags(const MvtFeature& f)
{
    const std::string& b = f.Tag("brunnel");
    return b == "tunnel" ? kOsmTunnel : b == "bridge" ? kOsmBridge : 0;
}

// The text key of a line's class and geometry, to find its twin in transportation_name.
std::string LineKey(const std::string& cls, const std::vector<std::vector<MvtXY>>& parts)
{
    // Two lines give the same key only when their class and every point of every part match in
    // order. The coordinates go in as raw int32 bytes, so the key is exact and may hold zero
    // bytes, which std::string keeps.
    std::string key = cls;
    for (const auto& part : parts) {
        key += '|';
        for (const MvtXY& p : part) {
            key.append(reinterpret_cast<const char*>(&p.x), sizeof p.x);
            key.append(reinterpret_cast<const char*>(&p.y), sizeof p.y);
        }
    }
    return key;
}

// transportation carries no subclass; its twin in transportation_name (same class, same
// geometry) does: footway, steps, bridleway, cycleway, residential...
std::map<std::string, std::string> Subclasses(const std::vector<MvtLayer>& layers)
{
    // Maps a line's key to its subclass. emplace keeps the first subclass seen when two twins
    // share a key.
    std::map<std::string, std::string> out;
    for (const MvtLayer& layer : layers) {
        if (layer.name != "transportation_name")
            continue;
        for (const MvtFeature& f : layer.features) {
            const std::string& sub = f.Tag("subclass");
            if (!sub.empty())
                out.emplace(LineKey(f.Tag("class"), f.parts), sub);
        }
    }
    return out;
}

// Returns false, leaving kind untouched, for classes not in the table. The subclass overrides the
// class: "track" with subclass "bridleway" gives Bridleway, and "minor" with subclass "footway"
// gives Path.
bool RoadKind(const std::string& cls, const std::string& sub, const std::string& service, OsmKind& kind)
{
    static const std::map<std::string, OsmKind> roads = {
        {"motorway", OsmKind::Motorway}, {"trunk", OsmKind::Trunk},         {"primary", OsmKind::Primary},
        {"secondary", OsmKind::Secondary}, {"tertiary", OsmKind::Tertiary}, {"minor", OsmKind::Minor},
        {"service", OsmKind::Service},   {"pedestrian", OsmKind::Service}, {"track", OsmKind::Track},
        {"path", OsmKind::Path}};
    const auto it = roads.find(cls);
    if (it == roads.end())
        return false;
    // Drives to houses and the aisles of car parks crowd a walker's map and cost much.
    if (cls == "service" && (service == "driveway" || service == "parking_aisle" || service == "drive-through"))
        return false;
    kind = it->second;
    // These checks come after the table lookup, so only features whose class is a known road can
    // become Bridleway, Steps or Path.
    if (sub == "bridleway")
        kind = OsmKind::Bridleway;
    else if (sub == "steps")
        kind = OsmKind::Steps;
    else if (sub == "cycleway" || sub == "footway")
        kind = OsmKind::Path;
    return true;
}

// Ditches are folded into Drain. Every other class, an empty one included, is left out.
bool WaterwayKind(const std::string& cls, OsmKind& kind)
{
    static const std::map<std::string, OsmKind> ways = {{"river", OsmKind::River},
                                                        {"stream", OsmKind::Stream},
                                                        {"canal", OsmKind::Canal},
                                                        {"drain", OsmKind::Drain},
                                                        {"ditch", OsmKind::Drain}};
    const auto it = ways.find(cls);
    if (it == ways.end())
        return false;
    kind = it->second;
    return true;
}

// Only the layer decides which class table applies. In the water layer every class but "ocean" is
// kept, an empty class included.
bool AreaKind(const std::string& layer, const std::string& cls, OsmKind& kind)
{
    if (layer == "landcover") {
        if (cls == "wood")
            kind = OsmKind::Wood;
        else if (cls == "wetland")
            kind = OsmKind::Wetland;
        else
            return false;
        return true;
    }
    if (layer == "landuse") {
        if (cls == "residential" || cls == "commercial" || cls == "retail")
            kind = OsmKind::BuiltUp;
        else if (cls == "industrial")
            kind = OsmKind::Industrial;
        else
            return false;
        return true;
    }
    // The sea comes from the shorelines, not from the tiles.
    if (layer == "water" && cls != "ocean") {
        kind = OsmKind::Water;
        return true;
    }
    return false;
}

// Both the class and the subclass must match. A "parking" class with any other subclass is left
// out.
bool PointKind(const std::string& cls, const std::string& sub, OsmKind& kind)
{
    if (cls == "parking" && sub == "parking")
        kind = OsmKind::Parking;
    else if (cls == "railway" && (sub == "station" || sub == "halt"))
        kind = OsmKind::Station;
    else
        return false;
    return true;
}

// The kind and flags of one feature of a layer; false when the map leaves it out.
bool ClassifyFeature(const std::string& layer, const MvtFeature& f, const std::map<std::string, std::string>& subs,
                     TileFeature& out)
{
    // An absent tag reads as "", so cls may be empty and then matches no table.
    const std::string& cls = f.Tag("class");
    out.flags = 0;
    // Only line features of transportation are taken as roads. A transportation polygon falls
    // through to the polygon branch, where AreaKind refuses its layer.
    if (layer == "transportation" && f.type == MvtGeomType::Line) {
        // Tiles of the full OpenMapTiles schema carry the subclass on the line itself.
        std::string sub = f.Tag("subclass");
        // The feature's own subclass wins; the twin's is looked up only when it has none. No twin
        // leaves sub empty, so the class alone decides.
        if (sub.empty()) {
            const auto twin = subs.find(LineKey(cls, f.parts));
            sub = twin == subs.end() ? std::string() : twin->second;
        }
        out.flags = BrunnelFlags(f);
        return RoadKind(cls, sub, f.Tag("service"), out.kind);
    }
    if (layer == "waterway" && f.type == MvtGeomType::Line) {
        // The intermittent tag is compared with the text "1". Tunnel or bridge bits are combined
        // with it by or.
        out.flags = BrunnelFlags(f) | (f.Tag("intermittent") == "1" ? kOsmIntermittent : 0);
        return WaterwayKind(cls, out.kind);
    }
    if (layer == "poi" && f.type == MvtGeomType::Point)
        return PointKind(cls, f.Tag("subclass"), out.kind);
    // Polygons of any layer reach AreaKind, which decides by layer name. Water polygons may carry
    // the intermittent flag even when AreaKind then refuses them.
    if (f.type == MvtGeomType::Polygon) {
        if (layer == "water" && f.Tag("intermittent") == "1")
            out.flags = kOsmIntermittent;
        return AreaKind(layer, cls, out.kind);
    }
    return false;
}

// Orders parts lexicographically, each part compared point by point on (x, y). A shorter prefix
// comes first, which gives a strict weak order for std::set.
bool LexLess(const std::vector<std::vector<MvtXY>>& a, const std::vector<std::vector<MvtXY>>& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const auto& pa, const auto& pb) {
        return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end(),
                                            [](const MvtXY& p, const MvtXY& q) {
                                                return std::tie(p.x, p.y) < std::tie(q.x, q.y);
                                            });
    });
}

using SegmentKey = std::tuple<int, int32_t, int32_t, int32_t, int32_t>;

// Kind and flags are packed as kind << 8 | flags. The endpoints are stored smaller-first, so a
// segment drawn the other way round in another copy gets the same key. For example, (5,3)-(2,7)
// becomes (kf, 2, 7, 5, 3).
SegmentKey KeyOf(const TileFeature& f, const MvtXY& a, const MvtXY& b)
{
    const int kf = static_cast<int>(f.kind) << 8 | f.flags;
    if (std::tie(a.x, a.y) < std::tie(b.x, b.y))
        return {kf, a.x, a.y, b.x, b.y};
    return {kf, b.x, b.y, a.x, a.y};
}

} // namespace

// Agrees with operator== (kind, flags, parts), so std::set in MergeTileCopies treats exactly equal
// features as one.
bool operator<(const TileFeature& a, const TileFeature& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.flags != b.flags)
        return a.flags < b.flags;
    return LexLess(a.parts, b.parts);
}

bool operator==(const TileFeature& a, const TileFeature& b)
{
    return a.kind == b.kind && a.flags == b.flags && a.parts == b.parts;
}

// transportation_name is decoded only to give transportation lines their subclasses; ClassifyTile
// never turns it into features.
const std::set<std::string>& ImportedLayers()
{
    static const std::set<std::string> layers = {"transportation", "transportation_name", "waterway", "landcover",
                                                 "landuse", "water", "poi"};
    return layers;
}

// The subclass map is built from all layers before any feature is classified, so the order of the
// layers in the tile does not matter.
std::vector<TileFeature> ClassifyTile(const std::vector<MvtLayer>& layers)
{
    const auto subs = Subclasses(layers);
    std::vector<TileFeature> out;
    for (const MvtLayer& layer : layers) {
        if (layer.name == "transportation_name")
            continue;
        for (const MvtFeature& f : layer.features) {
            TileFeature t;
            // Features without geometry are skipped before classification.
            if (f.parts.empty() || !ClassifyFeature(layer.name, f, subs, t))
                continue;
            // Each point of each part becomes its own one-point feature, matching the file's rule
            // of one part of one point.
            if (ShapeOf(t.kind) == OsmShape::Point) {
                // A multipoint becomes one feature per point.
                for (const auto& part : f.parts)
                    for (const MvtXY& p : part)
                        out.push_back(TileFeature{t.kind, t.flags, {{p}}});
                continue;
            }
            t.parts = f.parts;
            out.push_back(std::move(t));
        }
    }
    return out;
}

// The first copy is kept whole. Later copies add only areas and points not exactly equal to one
// kept before, and the runs of line segments that no earlier copy has. For example, copy 0 holds
// A-B-C and copy 1 holds A-B-C-D with the same kind and flags: only C-D is added.
std::vector<TileFeature> MergeTileCopies(const std::vector<std::vector<TileFeature>>& copies)
{
    std::vector<TileFeature> out;
    std::set<SegmentKey> segments;
    std::set<TileFeature> wholes;
    for (size_t c = 0; c < copies.size(); ++c) {
        std::vector<TileFeature> kept;
        for (const TileFeature& f : copies[c]) {
            if (c == 0) {
                kept.push_back(f);
                continue;
            }
            // Areas and points are compared whole, including flags and point order, so a ring
            // starting at another point counts as new.
            if (ShapeOf(f.kind) != OsmShape::Line) {
                if (wholes.count(f) == 0)
                    kept.push_back(f);
                continue;
            }
            // The runs of segments that no earlier copy has.
            TileFeature rest{f.kind, f.flags, {}};
            // A part whose segments are all known adds nothing. A part with a new stretch in its
            // middle adds only that stretch.
            for (const auto& part : f.parts) {
                KeepRuns(part, rest.parts, [&](const MvtXY& from, const MvtXY& to) {
                    return segments.count(KeyOf(f, from, to)) != 0;
                });
            }
            if (!rest.parts.empty())
                kept.push_back(std::move(rest));
        }
        // What this copy brings counts against the copies after it.
        for (const TileFeature& f : kept) {
            // Segments and wholes are recorded only after the whole copy is filtered, so a copy's
            // own features are never checked against each other.
            if (ShapeOf(f.kind) != OsmShape::Line) {
                wholes.insert(f);
                continue;
            }
            for (const auto& part : f.parts)
                for (size_t i = 1; i < part.size(); ++i)
                    segments.insert(KeyOf(f, part[i - 1], part[i]));
        }
        out.insert(out.end(), kept.begin(), kept.end());
    }
    return out;
}

namespace {

// The part of segment a-b inside the rectangle as parameters t0 <= t1.
bool ClipSegment(const GridPoint& a, const GridPoint& b, const GridRect& r, double& t0, double& t1)
{
    // The rectangle is passed as west, south, east, north. The parameters t0 and t1 are read only
    // when the call returns true.
    return ClipSegmentParameters(a.east, a.north, b.east, b.north, r.west, r.south, r.east, r.north, t0, t1);
}

// At or beyond the ends it returns the endpoint itself, so a vertex inside the rectangle keeps its
// exact value instead of a + (b - a) with its rounding.
GridPoint Along(const GridPoint& a, const GridPoint& b, double t)
{
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    return GridPoint{a.east + (b.east - a.east) * t, a.north + (b.north - a.north) * t};
}

// With a rectangle of 0..10 on both axes, the line (-5,5), (5,5), (15,5) gives one part: the first
// segment (t0 = 0.5) starts [(0,5), (5,5)], and the second (t0 = 0, t1 = 0.5) adds (10,5) and
// closes it.
void ClipLine(const std::vector<GridPoint>& line, const GridRect& r, std::vector<std::vector<GridPoint>>& out)
{
    std::vector<GridPoint> run;
    auto close = [&] {
        if (run.size() >= 2)
            out.push_back(run);
        run.clear();
    };
    for (size_t i = 1; i < line.size(); ++i) {
        double t0 = 0, t1 = 1;
        // A segment missing the rectangle, or touching it in one point only, ends the current run.
        if (!ClipSegment(line[i - 1], line[i], r, t0, t1) || t0 == t1) {
            close();
            continue;
        }
        // A fresh run begins when there is none or the segment enters from outside. Otherwise its
        // start is already the run's last point.
        if (run.empty() || t0 > 0) {
            close();
            run.push_back(Along(line[i - 1], line[i], t0));
        }
        run.push_back(Along(line[i - 1], line[i], t1));
        // The segment leaves the rectangle here, so the run ends. The next entry starts a new
        // part.
        if (t1 < 1)
            close();
    }
    close();
}

// Sutherland-Hodgman against one edge: inside(p) and the crossing of a-b with the edge.
template <typename Inside, typename Cross>
std::vector<GridPoint> ClipRingEdge(const std::vector<GridPoint>& ring, Inside inside, Cross cross)
{
    // One pass keeps the points on the inside and adds a crossing at each change of side. An empty
    // ring gives an empty ring without dividing by its size.
    std::vector<GridPoint> out;
    for (size_t i = 0; i < ring.size(); ++i) {
        // The previous point wraps to the last one, so the ring's closing edge is clipped too.
        const GridPoint& a = ring[(i + ring.size() - 1) % ring.size()];
        const GridPoint& b = ring[i];
        const bool ina = inside(a), inb = inside(b);
        if (inb) {
            if (!ina)
                out.push_back(cross(a, b));
            out.push_back(b);
        } else if (ina) {
            out.push_back(cross(a, b));
        }
    }
    return out;
}

// Clips against the west, east, south and north edges in turn. A crossing is computed only when a
// and b lie on different sides of an edge, so its divisor is never zero. The result may have fewer
// than three points, and ClipFeature drops those.
std::vector<GridPoint> ClipRing(std::vector<GridPoint> ring, const GridRect& r)
{
    auto atEast = [](const GridPoint& a, const GridPoint& b, double x) {
        return GridPoint{x, a.north + (b.north - a.north) * (x - a.east) / (b.east - a.east)};
    };
    auto atNorth = [](const GridPoint& a, const GridPoint& b, double y) {
        return GridPoint{a.east + (b.east - a.east) * (y - a.north) / (b.north - a.north), y};
    };
    ring = ClipRingEdge(ring, [&](const GridPoint& p) { return p.east >= r.west; },
                        [&](const GridPoint& a, const GridPoint& b) { return atEast(a, b, r.west); });
    ring = ClipRingEdge(ring, [&](const GridPoint& p) { return p.east <= r.east; },
                        [&](const GridPoint& a, const GridPoint& b) { return atEast(a, b, r.east); });
    ring = ClipRingEdge(ring, [&](const GridPoint& p) { return p.north >= r.south; },
                        [&](const GridPoint& a, const GridPoint& b) { return atNorth(a, b, r.south); });
    ring = ClipRingEdge(ring, [&](const GridPoint& p) { return p.north <= r.north; },
                        [&](const GridPoint& a, const GridPoint& b) { return atNorth(a, b, r.north); });
    return ring;
}

// Distance to the segment, not to its infinite line. For example, a (0,0), b (10,0) and p (15,3)
// give t = 1.5, clamped to 1, so the distance is hypot(5, 3), about 5.83. When a and b coincide, t
// is 0 and the distance is to a.
double SegmentDistance(const GridPoint& p, const GridPoint& a, const GridPoint& b)
{
    const double dx = b.east - a.east, dy = b.north - a.north;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.east - a.east) * dx + (p.north - a.north) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.east - (a.east + t * dx), p.north - (a.north + t * dy));
}

// Marks the points Douglas-Peucker keeps between first and last (both kept).
void MarkKept(const std::vector<GridPoint>& pts, size_t first, size_t last, double tolerance, std::vector<char>& keep)
{
    // An explicit stack of index ranges takes the place of recursion. Each range is split at its
    // farthest point.
    std::vector<std::pair<size_t, size_t>> stack = {{first, last}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        // Starting below zero, a range with no points between its ends finds nothing and pushes
        // nothing.
        double worst = -1;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i) {
            const double d = SegmentDistance(pts[i], pts[a], pts[b]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        // Strictly greater: a point exactly at the tolerance is dropped. With a tolerance of 0,
        // points lying on the chord are still removed.
        if (worst > tolerance) {
            keep[at] = 1;
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }
}

// A ring of three points or fewer is returned as it is.
std::vector<GridPoint> SimplifyRing(const std::vector<GridPoint>& ring, double tolerance)
{
    if (ring.size() < 4)
        return ring;
    // Closed: anchor at the first point and at the point farthest from it.
    std::vector<GridPoint> closed = ring;
    // The repeated first point closes the ring, so the second MarkKept covers the way back to the
    // start.
    closed.push_back(ring.front());
    // The farthest point is a second anchor that splits the ring into two open chains. When
    // distances tie, the earliest point wins.
    size_t far = 0;
    double farDist = -1;
    for (size_t i = 1; i < ring.size(); ++i) {
        const double d = std::hypot(ring[i].east - ring[0].east, ring[i].north - ring[0].north);
        if (d > farDist) {
            farDist = d;
            far = i;
        }
    }
    std::vector<char> keep(closed.size(), 0);
    keep[0] = keep[far] = 1;
    MarkKept(closed, 0, far, tolerance, keep);
    MarkKept(closed, far, closed.size() - 1, tolerance, keep);
    std::vector<GridPoint> out;
    // The loop stops before the repeated closing point, so the ring leaves unclosed, as the file
    // keeps it. It may come out with fewer than three points.
    for (size_t i = 0; i + 1 < closed.size(); ++i)
        if (keep[i])
            out.push_back(closed[i]);
    return out;
}

} // namespace

// out is overwritten even when false is returned. A line may split into several parts; a ring
// stays one part or goes.
bool ClipFeature(const GridFeature& in, const GridRect& rect, GridFeature& out)
{
    out.kind = in.kind;
    out.flags = in.flags;
    out.parts.clear();
    const OsmShape shape = ShapeOf(in.kind);
    for (const auto& part : in.parts) {
        if (shape == OsmShape::Line) {
            ClipLine(part, rect, out.parts);
        } else if (shape == OsmShape::Area) {
            auto ring = ClipRing(part, rect);
            if (ring.size() >= 3)
                out.parts.push_back(std::move(ring));
        } else {
            // Points use a half-open test, west and south inclusive, east and north exclusive, so
            // a point on the edge shared by two rectangles lands in only one of them.
            for (const GridPoint& p : part)
                if (p.east >= rect.west && p.east < rect.east && p.north >= rect.south && p.north < rect.north)
                    out.parts.push_back({p});
        }
    }
    return !out.parts.empty();
}

// Inverse Web Mercator. gx and gy run 0..1 across the world, and y runs downwards. At zoom 0, tile
// 0,0, with tx = ty = extent / 2, gx = gy = 0.5, giving longitude 0 and latitude atan(sinh 0) = 0.
void TileToLonLat(const TileId& tile, uint32_t extent, double tx, double ty, double& lon, double& lat)
{
    const double n = std::ldexp(1.0, tile.z);
    const double gx = (tile.x + tx / extent) / n, gy = (tile.y + ty / extent) / n;
    lon = gx * 360.0 - 180.0;
    lat = std::atan(std::sinh(kPi * (1 - 2 * gy))) * 180.0 / kPi;
}

bool TileFeaturesToGrid(const TileId& tile, uint32_t extent, const std::vector<TileFeature>& features,
                        const COsgbTransform& grid, std::vector<GridFeature>& out)
{
    out.clear();
    // In the tile's coordinates (north standing for the tile's y, which runs downwards).
    const GridRect own{0, 0, static_cast<double>(extent), static_cast<double>(extent)};
    // Clipping to the tile's own square, in tile units, first drops the buffer that neighbouring
    // tiles also carry.
    for (const TileFeature& f : features) {
        GridFeature raw{f.kind, f.flags, {}};
        for (const auto& part : f.parts) {
            std::vector<GridPoint> pts;
            pts.reserve(part.size());
            for (const MvtXY& p : part)
                pts.push_back(GridPoint{static_cast<double>(p.x), static_cast<double>(p.y)});
            raw.parts.push_back(std::move(pts));
        }
        GridFeature clipped;
        if (ClipFeature(raw, own, clipped))
            out.push_back(std::move(clipped));
    }
    // All points are gathered into flat arrays for one transform call. The write-back loops below
    // must walk features, parts and points in the same order.
    std::vector<double> xs, ys;
    for (const GridFeature& f : out)
        for (const auto& part : f.parts)
            for (const GridPoint& p : part) {
                double lon = 0, lat = 0;
                TileToLonLat(tile, extent, p.east, p.north, lon, lat);
                xs.push_back(lon);
                ys.push_back(lat);
            }
    // On failure, out still holds the clipped features in tile units.
    if (!grid.Transform(xs, ys))
        return false;
    size_t i = 0;
    for (GridFeature& f : out)
        for (auto& part : f.parts)
            for (GridPoint& p : part) {
                p = GridPoint{xs[i], ys[i]};
                ++i;
            }
    return true;
}

// A line of fewer than three points is returned unchanged. Both ends are always kept.
std::vector<GridPoint> SimplifyLine(const std::vector<GridPoint>& line, double tolerance)
{
    if (line.size() < 3)
        return line;
    std::vector<char> keep(line.size(), 0);
    keep.front() = keep.back() = 1;
    MarkKept(line, 0, line.size() - 1, tolerance, keep);
    std::vector<GridPoint> out;
    for (size_t i = 0; i < line.size(); ++i)
        if (keep[i])
            out.push_back(line[i]);
    return out;
}

// Points pass untouched. A line part left with fewer than 2 points, or a ring with fewer than 3,
// is removed, and false means nothing is left.
bool SimplifyFeature(GridFeature& feature, double tolerance)
{
    const OsmShape shape = ShapeOf(feature.kind);
    if (shape == OsmShape::Point)
        return !feature.parts.empty();
    std::vector<std::vector<GridPoint>> parts;
    for (const auto& part : feature.parts) {
        auto simple = shape == OsmShape::Line ? SimplifyLine(part, tolerance) : SimplifyRing(part, tolerance);
        if (simple.size() >= (shape == OsmShape::Line ? 2u : 3u))
            parts.push_back(std::move(simple));
    }
    feature.parts = std::move(parts);
    return !feature.parts.empty();
}

// Only areas are filtered, and only when minArea is positive; otherwise the result is just whether
// any parts exist. Areas are measured in squared tile units.
bool DropSmallRings(TileFeature& feature, uint32_t extent, double minArea)
{
    if (ShapeOf(feature.kind) != OsmShape::Area || minArea <= 0)
        return !feature.parts.empty();
    // Rings with any point on or beyond 0 or extent are kept whatever their size.
    const int32_t last = static_cast<int32_t>(extent);
    auto small = [&](const std::vector<MvtXY>& ring) {
        double twice = 0;
        for (size_t i = 0; i < ring.size(); ++i) {
            const MvtXY& p = ring[i];
            const MvtXY& q = ring[(i + 1) % ring.size()];
            if (p.x <= 0 || p.y <= 0 || p.x >= last || p.y >= last)
                return false;  // cut by the tile's edge, or reaching beyond it
            // Shoelace sum. The ring (10,10), (20,10), (20,20), (10,20) gives twice = 200 and an
            // area of 100, so it is dropped when minArea is 150. A ring with no points has area 0
            // and is dropped.
            twice += double(p.x) * q.y - double(q.x) * p.y;
        }
        return std::abs(twice) / 2 < minArea;
    };
    feature.parts.erase(std::remove_if(feature.parts.begin(), feature.parts.end(), small), feature.parts.end());
    return !feature.parts.empty();
}

// The ground length of one tile unit at the latitude of the tile's centre: the equatorial
// circumference times cos(lat), divided by 2^z * extent. At zoom 14 with an extent of 4096 and a
// centre latitude of 54 degrees, this is about 0.35 m.
double TileUnitMetres(const TileId& tile, uint32_t extent)
{
    double lon = 0, lat = 0;
    TileToLonLat(tile, extent, extent / 2.0, extent / 2.0, lon, lat);
    return 40075016.686 * std::cos(lat * kPi / 180) / (std::ldexp(1.0, tile.z) * extent);
}

// Clips to the square's rectangle and rounds to whole metres. The minimum point counts match the
// ones the payload encoder checks, so every feature it returns can be written.
bool ToSquareFeature(const GridFeature& in, const GridRect& rect, OsmFeature& out)
{
    GridFeature clipped;
    if (!ClipFeature(in, rect, clipped))
        return false;
    const OsmShape shape = ShapeOf(in.kind);
    const size_t least = shape == OsmShape::Area ? 3 : shape == OsmShape::Line ? 2 : 1;
    out.kind = in.kind;
    out.flags = in.flags;
    out.parts.clear();
    for (const auto& part : clipped.parts) {
        std::vector<OsmPoint> pts;
        for (const GridPoint& p : part) {
            // Rounding can merge neighbouring points; a point equal to the one before is skipped.
            const OsmPoint q{static_cast<int32_t>(std::lround(p.east)), static_cast<int32_t>(std::lround(p.north))};
            if (pts.empty() || q != pts.back())
                pts.push_back(q);
        }
        // Trailing points equal to the first are removed, because the file keeps rings without the
        // closing point repeated.
        if (shape == OsmShape::Area)
            while (pts.size() > 1 && pts.back() == pts.front())
                pts.pop_back();
        // For points, ClipFeature gives one point per part, and resize(1) keeps it that way.
        if (pts.size() >= least) {
            if (shape == OsmShape::Point)
                pts.resize(1);
            out.parts.push_back(std::move(pts));
        }
    }
    return !out.parts.empty();
}

// Areas and points keep their input order, followed by the joined lines. Lines are keyed by kind
// << 8 | flags, so only lines of the same kind and flags are joined.
void JoinLines(OsmSquare& square)
{
    using Key = std::tuple<int, int32_t, int32_t>;  // kind and flags, point
    std::vector<OsmFeature> kept;
    std::vector<std::pair<int, std::vector<OsmPoint>>> lines;  // kind << 8 | flags, points
    for (OsmFeature& f : square.features) {
        if (ShapeOf(f.kind) != OsmShape::Line) {
            kept.push_back(std::move(f));
            continue;
        }
        // Each part becomes its own line. The parts are moved out, so square.features holds
        // emptied features until it is replaced at the end.
        for (auto& part : f.parts)
            lines.emplace_back(static_cast<int>(f.kind) << 8 | f.flags, std::move(part));
    }
    // How many line ends touch each point, and which line starts there.
    std::map<Key, int> ends;
    std::map<Key, size_t> startsAt;
    auto keyOf = [](int kf, const OsmPoint& p) { return Key{kf, p.east, p.north}; };
    // ends counts the line ends at each point. When several lines start at one point, startsAt
    // keeps the last of them.
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& [kf, pts] = lines[i];
        ++ends[keyOf(kf, pts.front())];
        ++ends[keyOf(kf, pts.back())];
        startsAt[keyOf(kf, pts.front())] = i;
    }
    // Line i continues into the line starting where i ends, but only when exactly two ends meet
    // there, the line is another one and i is not closed. For A-B and B-C this joins them into
    // A-B-C; with a third line B-D, the count at B is 3 and nothing is joined. Lines are never
    // reversed, so A-B and C-B stay apart.
    auto next = [&](size_t i) -> size_t {
        const auto& [kf, pts] = lines[i];
        const Key k = keyOf(kf, pts.back());
        const auto s = startsAt.find(k);
        if (ends[k] != 2 || s == startsAt.end() || s->second == i || pts.front() == pts.back())
            return SIZE_MAX;
        return s->second;
    };
    // hasPrevious marks the lines that another line continues into; chains are started from the
    // others.
    std::vector<char> hasPrevious(lines.size(), 0), used(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t n = next(i);
        if (n != SIZE_MAX)
            hasPrevious[n] = 1;
    }
    // Follows next until a line has no successor or was already used, which stops a loop of lines
    // at its start.
    auto emit = [&](size_t first) {
        OsmFeature f{static_cast<OsmKind>(lines[first].first >> 8), static_cast<uint8_t>(lines[first].first & 0xff), {{}}};
        auto& out = f.parts[0];
        for (size_t i = first; i != SIZE_MAX && !used[i]; i = next(i)) {
            used[i] = 1;
            const auto& pts = lines[i].second;
            // Each later line's first point equals the chain's last point and is skipped.
            out.insert(out.end(), pts.begin() + (out.empty() ? 0 : 1), pts.end());
        }
        kept.push_back(std::move(f));
    };
    // Chains from their first line, then what is left (closed loops of lines).
    for (size_t i = 0; i < lines.size(); ++i)
        if (!hasPrevious[i] && !used[i])
            emit(i);
    // What is left here are loops where every line has a predecessor. Each is emitted from its
    // lowest index.
    for (size_t i = 0; i < lines.size(); ++i)
        if (!used[i])
            emit(i);
    square.features = std::move(kept);
}

// Sorts by kind, flags and then parts, compared point by point on (east, north), and removes exact
// duplicates, so the result does not depend on the order the features came in.
void SortSquare(OsmSquare& square)
{
    auto pointLess = [](const OsmPoint& a, const OsmPoint& b) {
        return std::tie(a.east, a.north) < std::tie(b.east, b.north);
    };
    auto partsLess = [&](const std::vector<std::vector<OsmPoint>>& a, const std::vector<std::vector<OsmPoint>>& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](const auto& pa, const auto& pb) {
            return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end(), pointLess);
        });
    };
    auto& fs = square.features;
    std::sort(fs.begin(), fs.end(), [&](const OsmFeature& a, const OsmFeature& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.flags != b.flags)
            return a.flags < b.flags;
        return partsLess(a.parts, b.parts);
    });
    // std::unique removes only neighbours, which the sort has brought together.
    fs.erase(std::unique(fs.begin(), fs.end(),
                         [](const OsmFeature& a, const OsmFeature& b) {
                             return a.kind == b.kind && a.flags == b.flags && a.parts == b.parts;
                         }),
             fs.end());
}

namespace {

// The cells of a rectangle, kFillCell metres a side, that lines cross.
class CoverMask {
public:
    // Cells are counted upwards and at least one is made: a width of 2.5 cells gives 3 columns,
    // and a width of 0 gives 1.
    explicit CoverMask(const GridRect& rect)
        : rect_(rect), columns_(Cells(rect.east - rect.west)), rows_(Cells(rect.north - rect.south)),
          covered_(static_cast<size_t>(columns_) * rows_, false)
    {
    }
    // A line's first point is marked on its own and each segment is sampled, so every cell the
    // line passes through is marked.
    void Cover(const OsmFeature& f)
    {
        for (const auto& part : f.parts) {
            Mark(part.front());
            for (size_t i = 1; i < part.size(); ++i)
                MarkSegment(part[i - 1], part[i]);
        }
    }
    // Points outside the rectangle read as uncovered.
    bool Covered(double east, double north) const
    {
        const int c = static_cast<int>(std::floor((east - rect_.west) / kFillCell));
        const int r = static_cast<int>(std::floor((north - rect_.south) / kFillCell));
        return c >= 0 && r >= 0 && c < columns_ && r < rows_ && covered_[static_cast<size_t>(r) * columns_ + c];
    }
    // The mask grown by reach cells on every side.
    CoverMask Grown(int reach) const
    {
        // A copy of the same size. Each covered cell spreads to a square of 2 * reach + 1 cells a
        // side, cut off at the mask's edges.
        CoverMask out(rect_);
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < columns_; ++c) {
                if (!covered_[static_cast<size_t>(r) * columns_ + c])
                    continue;
                for (int y = std::max(0, r - reach); y <= std::min(rows_ - 1, r + reach); ++y)
                    for (int x = std::max(0, c - reach); x <= std::min(columns_ - 1, c + reach); ++x)
                        out.covered_[static_cast<size_t>(y) * columns_ + x] = true;
            }
        return out;
    }

private:
    // Used for both axes of the rectangle.
    static int Cells(double metres) { return std::max(1, static_cast<int>(std::ceil(metres / kFillCell))); }
    void Mark(const OsmPoint& p)
    {
        const int c = static_cast<int>(std::floor((p.east - rect_.west) / kFillCell));
        const int r = static_cast<int>(std::floor((p.north - rect_.south) / kFillCell));
        if (c >= 0 && r >= 0 && c < columns_ && r < rows_)
            covered_[static_cast<size_t>(r) * columns_ + c] = true;
    }
    // Points a quarter of a cell apart along the segment, so that no cell it crosses is missed.
    void MarkSegment(const OsmPoint& a, const OsmPoint& b)
    {
        const double length = std::hypot(double(b.east) - a.east, double(b.north) - a.north);
        // The + 1 gives a segment of length 0 one step; t runs from 0 to 1 inclusive, so both ends
        // are marked. Samples are rounded to whole metres.
        const int steps = static_cast<int>(std::ceil(length / (kFillCell / 4))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            Mark(OsmPoint{static_cast<int32_t>(std::lround(a.east + t * (double(b.east) - a.east))),
                          static_cast<int32_t>(std::lround(a.north + t * (double(b.north) - a.north)))});
        }
    }

    GridRect rect_;
    int columns_, rows_;
    // Row-major: the cell in row r and column c is at r * columns_ + c.
    std::vector<bool> covered_;
};

// A line's runs of segments whose middles lie in uncovered cells.
bool UncoveredRuns(const OsmFeature& f, const CoverMask& mask, OsmFeature& out)
{
    // A segment is left out when its midpoint falls in a covered cell. The remaining segments are
    // kept as runs of two or more points.
    out = OsmFeature{f.kind, f.flags, {}};
    for (const auto& part : f.parts) {
        KeepRuns(part, out.parts, [&](const OsmPoint& from, const OsmPoint& to) {
            return mask.Covered((double(from.east) + to.east) / 2, (double(from.north) + to.north) / 2);
        });
    }
    return !out.parts.empty();
}

// Whether most of the points of an area or a point feature lie in uncovered cells.
bool MostlyUncovered(const OsmFeature& f, const CoverMask& mask)
{
    // Counts over all parts, so a ring of many points weighs more than a short one.
    size_t inside = 0, all = 0;
    for (const auto& part : f.parts)
        for (const OsmPoint& p : part) {
            ++all;
            inside += mask.Covered(p.east, p.north) ? 0 : 1;
        }
    // A strict majority is needed. A feature with no points returns false.
    return 2 * inside > all;
}

} // namespace

// The cover is made from the square's current lines, rail excluded. Older rail is never added,
// older lines add only their stretches through uncovered cells, and older areas and points are
// added whole when most of their points lie outside the grown mask. Added features go at the end,
// unsorted.
void FillFromOlder(OsmSquare& square, const std::vector<OsmFeature>& older, const GridRect& rect)
{
    // Areas are left out of the cover: a region's areas are cut at every tile's edge, and one that
    // straddles the region's boundary reaches far into the hole.
    CoverMask lines(rect);
    for (const OsmFeature& f : square.features)
        if (f.kind != OsmKind::Rail && ShapeOf(f.kind) != OsmShape::Area)
            lines.Cover(f);
    // Areas and points are tested against the grown mask, so an older area close to current lines
    // is not brought back; lines are tested against the exact mask.
    const CoverMask near = lines.Grown(kFillAreaReach);
    for (const OsmFeature& f : older) {
        if (f.kind == OsmKind::Rail)
            continue;
        // Areas and points are all-or-nothing: they are never cut to the uncovered cells.
        if (ShapeOf(f.kind) != OsmShape::Line) {
            if (MostlyUncovered(f, near))
                square.features.push_back(f);
            continue;
        }
        OsmFeature runs;
        if (UncoveredRuns(f, lines, runs))
            square.features.push_back(std::move(runs));
    }
}
