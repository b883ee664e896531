// The walkable network a route follows: the extract's footpaths, steps, bridleways, tracks, minor
// and service roads, and the larger roads at a cost (never motorways or railways), joined where a
// walker can step from one line to the next, with the time each stretch takes on foot each way.
//
// Joining: lines meeting at one point are joined there; two lines that cross are joined at the
// crossing unless one of them is a bridge or a tunnel (a bridge or tunnel joins only at its ends);
// an end lying within kJoinEndMetres of another line is joined onto it, so that a path that stops
// a few metres short of a track still leads onto it; a wider gap is never bridged.
//
// Time on foot is Naismith's rule: 5 km/h on the level plus one minute for every 10 m of ascent
// (descent costs nothing). The larger roads count as longer than they are, so that a route takes
// them only where there is no other way.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grid/GridMetres.h"

// The distance within which a line's end joins another line, in metres.
constexpr double kJoinEndMetres = 5.0;
// Naismith's rule: seconds per metre on the level (5 km/h) and per metre of ascent (1 min per 10 m).
constexpr double kSecondsPerMetre = 3600.0 / 5000.0;
constexpr double kSecondsPerMetreClimbed = 6.0;

// What a line of the network is, as far as walking on it goes.
enum class WalkKind : uint8_t {
    Path, Steps, Bridleway, Track, Minor, Service, Tertiary, Secondary, Primary, Trunk, Link,
};

// One line of the source: its kind, whether it is a bridge or tunnel, and its points (whole metres).
struct WalkWay {
    WalkKind kind = WalkKind::Path;
    bool bridgeOrTunnel = false;
    std::vector<GridMetres> points;
};

// The height of the ground at a point in metres, or NaN where none is known.
using HeightAt = std::function<double(double easting, double northing)>;

// A place on the network: a point on one edge, t of the way along its segment `segment`.
struct NetworkPlace {
    int32_t edge = -1;
    int32_t segment = 0;  // index of the segment's first point within the edge's points
    double t = 0;         // 0 .. 1 along the segment
    GridMetres point;     // the place itself
    double distance = 0;  // from the point asked about
};

class WalkNetwork {
public:
    // Builds the network from the ways (duplicated segments, as neighbouring squares' files both
    // hold along their common edge, count once). heights may be empty: every stretch is then level.
    void Build(const std::vector<WalkWay>& ways, const HeightAt& heights);

    struct Edge {
        int32_t from = 0, to = 0;        // junctions
        uint32_t firstPoint = 0;         // the edge's points in Points(), from `from` to `to`
        uint32_t pointCount = 0;
        float length = 0;                // metres
        float ascent = 0, descent = 0;   // metres, going from `from` to `to`
        float costForward = 0, costBack = 0;  // seconds
        WalkKind kind = WalkKind::Path;
    };

    int32_t JunctionCount() const { return static_cast<int32_t>(junctionPoints_.size()); }
    const std::vector<Edge>& Edges() const { return edges_; }
    const GridMetres* EdgePoints(const Edge& e) const { return points_.data() + e.firstPoint; }
    GridMetres Junction(int32_t j) const { return junctionPoints_[static_cast<size_t>(j)]; }
    // The edges at junction j: (edge index, true when the edge leaves from j).
    template <class F> void ForEachEdgeAt(int32_t j, F f) const
    {
        for (uint32_t k = adjacencyStart_[static_cast<size_t>(j)]; k < adjacencyStart_[static_cast<size_t>(j) + 1]; ++k)
            f(static_cast<int32_t>(adjacency_[k] >> 1), (adjacency_[k] & 1) == 0);
    }

    // The nearest place on the network to the point, within `within` metres; false when none is.
    bool Nearest(GridMetres point, double within, NetworkPlace& place) const;
    // The nearest place on each of the `count` nearest edges within `within` metres, nearest
    // first: a click beside a car park or a road may be meant for the path that starts a few
    // metres further off.
    std::vector<NetworkPlace> NearestPlaces(GridMetres point, double within, size_t count) const;

    // The cost factor of a kind: 1 for paths, tracks, minor and service roads, more for larger roads.
    static double KindFactor(WalkKind kind);
    // Naismith's seconds for a stretch of a kind: its length and the ascent along it.
    static double Seconds(WalkKind kind, double length, double ascent)
    {
        return KindFactor(kind) * (length * kSecondsPerMetre + ascent * kSecondsPerMetreClimbed);
    }

    // Memory held, in bytes (for the benchmarks' figures).
    size_t MemoryBytes() const;
    bool Empty() const { return edges_.empty(); }

    const HeightAt& Heights() const { return heights_; }

private:
    void IndexSegments();

    std::vector<GridMetres> points_;
    std::vector<GridMetres> junctionPoints_;
    std::vector<Edge> edges_;
    std::vector<uint32_t> adjacencyStart_;
    std::vector<uint32_t> adjacency_;  // edge << 1 | (1 when the edge arrives at the junction)
    // Segments by 100 m cell, for finding the nearest place.
    double cellOriginE_ = 0, cellOriginN_ = 0;
    int32_t cellColumns_ = 0, cellRows_ = 0;
    std::vector<uint32_t> cellStart_;
    std::vector<uint32_t> cellSegments_;  // global point index of a segment's first point
    std::vector<int32_t> pointEdge_;      // the edge each point (but an edge's last) starts a segment of
    HeightAt heights_;
};

// The ascent and descent along a line: the ground's height sampled every kSampleMetres or closer,
// smoothed over a few samples against the height model's noise. Used for the network's stretches
// and the route's summary alike.
constexpr double kSampleMetres = 20.0;
struct HeightSample {
    double along = 0;   // metres from the line's start
    double height = 0;  // smoothed metres; NaN where the model has no height
};
std::vector<HeightSample> SampleHeights(const GridMetres* points, size_t count, const HeightAt& heights);
void AscentDescent(const std::vector<HeightSample>& samples, double& ascent, double& descent);
