// A* over the network's junctions from the place nearest the start to the place nearest the end,
// both of which lie part-way along an edge.
#include "route/RouteSearch.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>

namespace {

double Distance(GridMetres a, GridMetres b) { return std::hypot(b.easting - a.easting, b.northing - a.northing); }

void Append(std::vector<GridMetres>& line, GridMetres p)
{
    if (line.empty() || Distance(line.back(), p) > 1e-6)
        line.push_back(p);
}

// The points of an edge from a place on it to its `to` end (forward) or its `from` end.
std::vector<GridMetres> PartToEnd(const WalkNetwork& net, const NetworkPlace& place, bool forward)
{
    const WalkNetwork::Edge& e = net.Edges()[static_cast<size_t>(place.edge)];
    const GridMetres* p = net.EdgePoints(e);
    std::vector<GridMetres> out{place.point};
    if (forward) {
        for (uint32_t k = static_cast<uint32_t>(place.segment) + 1; k < e.pointCount; ++k)
            Append(out, p[k]);
    } else {
        for (int32_t k = place.segment; k >= 0; --k)
            Append(out, p[k]);
    }
    return out;
}

// The points of one edge between two places on it, from a to b.
std::vector<GridMetres> PartBetween(const WalkNetwork& net, const NetworkPlace& a, const NetworkPlace& b)
{
    const GridMetres* p = net.EdgePoints(net.Edges()[static_cast<size_t>(a.edge)]);
    std::vector<GridMetres> out{a.point};
    const bool forward = a.segment < b.segment || (a.segment == b.segment && a.t <= b.t);
    if (forward) {
        for (int32_t k = a.segment + 1; k <= b.segment; ++k)
            Append(out, p[k]);
    } else {
        for (int32_t k = a.segment; k > b.segment; --k)
            Append(out, p[k]);
    }
    Append(out, b.point);
    return out;
}

double PartSeconds(const WalkNetwork& net, WalkKind kind, const std::vector<GridMetres>& line)
{
    double length = 0;
    for (size_t i = 1; i < line.size(); ++i)
        length += Distance(line[i - 1], line[i]);
    double ascent = 0, descent = 0;
    if (net.Heights())
        AscentDescent(SampleHeights(line.data(), line.size(), net.Heights()), ascent, descent);
    return WalkNetwork::Seconds(kind, length, ascent);
}

constexpr int32_t kFromStart = -2;
constexpr int32_t kNone = -1;

} // namespace

RouteLeg StraightLeg(GridMetres a, GridMetres b)
{
    RouteLeg leg;
    leg.points.push_back(a);
    Append(leg.points, b);
    if (leg.points.size() == 1)
        leg.points.push_back(b);
    return leg;
}

RouteLeg QuickestLeg(const WalkNetwork& net, GridMetres a, GridMetres b)
{
    NetworkPlace start, goal;
    if (!net.Nearest(a, kSnapMetres, start) || !net.Nearest(b, kSnapMetres, goal)) {
        RouteLeg leg = StraightLeg(a, b);
        leg.why = "no path or track within 100 m";
        return leg;
    }
    const auto& edges = net.Edges();
    const WalkNetwork::Edge& se = edges[static_cast<size_t>(start.edge)];
    const WalkNetwork::Edge& ge = edges[static_cast<size_t>(goal.edge)];
    const int32_t n = net.JunctionCount();
    const int32_t target = n;  // the goal's place, one more node than the junctions
    std::vector<double> best(static_cast<size_t>(n) + 1, INFINITY);
    std::vector<int32_t> viaEdge(static_cast<size_t>(n) + 1, kNone), viaNode(static_cast<size_t>(n) + 1, kNone);
    std::vector<char> done(static_cast<size_t>(n) + 1, 0);
    using Entry = std::pair<double, int32_t>;  // estimate, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const auto estimate = [&](int32_t node) {
        return node == target ? 0.0 : Distance(net.Junction(node), goal.point) * kSecondsPerMetre;
    };
    const auto reach = [&](int32_t node, double cost, int32_t from, int32_t edge) {
        if (cost >= best[static_cast<size_t>(node)])
            return;
        best[static_cast<size_t>(node)] = cost;
        viaNode[static_cast<size_t>(node)] = from;
        viaEdge[static_cast<size_t>(node)] = edge;
        open.push({cost + estimate(node), node});
    };
    // The two ways off the start's edge, and straight along it when the goal is on the same edge.
    const auto startToEnd = PartToEnd(net, start, true), startToFrom = PartToEnd(net, start, false);
    reach(se.to, PartSeconds(net, se.kind, startToEnd), kFromStart, start.edge);
    reach(se.from, PartSeconds(net, se.kind, startToFrom), kFromStart, start.edge);
    if (start.edge == goal.edge)
        reach(target, PartSeconds(net, se.kind, PartBetween(net, start, goal)), kFromStart, start.edge);
    // The goal's edge entered from either end.
    auto goalFromEnd = PartToEnd(net, goal, true), goalFromStart = PartToEnd(net, goal, false);
    std::reverse(goalFromEnd.begin(), goalFromEnd.end());
    std::reverse(goalFromStart.begin(), goalFromStart.end());
    const double goalFromEndSeconds = PartSeconds(net, ge.kind, goalFromEnd);
    const double goalFromStartSeconds = PartSeconds(net, ge.kind, goalFromStart);

    while (!open.empty()) {
        const auto [estimated, node] = open.top();
        open.pop();
        if (done[static_cast<size_t>(node)])
            continue;
        done[static_cast<size_t>(node)] = 1;
        if (node == target)
            break;
        const double cost = best[static_cast<size_t>(node)];
        if (node == ge.from)
            reach(target, cost + goalFromStartSeconds, node, goal.edge);
        if (node == ge.to)
            reach(target, cost + goalFromEndSeconds, node, goal.edge);
        net.ForEachEdgeAt(node, [&](int32_t edge, bool leaving) {
            const WalkNetwork::Edge& e = edges[static_cast<size_t>(edge)];
            const int32_t other = leaving ? e.to : e.from;
            reach(other, cost + (leaving ? e.costForward : e.costBack), node, edge);
        });
    }
    if (!done[static_cast<size_t>(target)]) {
        RouteLeg leg = StraightLeg(a, b);
        leg.why = "no way along the paths joins the two points";
        return leg;
    }
    // Back from the goal to the start, then the points forward.
    std::vector<int32_t> chain;  // junctions from the first reached to the last
    for (int32_t node = viaNode[static_cast<size_t>(target)]; node != kFromStart;
         node = viaNode[static_cast<size_t>(node)])
        chain.push_back(node);
    std::reverse(chain.begin(), chain.end());
    RouteLeg leg;
    leg.followsPaths = true;
    Append(leg.points, a);
    if (chain.empty()) {
        for (const GridMetres& p : PartBetween(net, start, goal))
            Append(leg.points, p);
    } else {
        for (const GridMetres& p : chain.front() == se.to ? startToEnd : startToFrom)
            Append(leg.points, p);
        for (size_t i = 1; i < chain.size(); ++i) {
            const int32_t edge = viaEdge[static_cast<size_t>(chain[i])];
            const WalkNetwork::Edge& e = edges[static_cast<size_t>(edge)];
            const GridMetres* p = net.EdgePoints(e);
            const bool forward = e.from == chain[i - 1] && e.to == chain[i];
            for (uint32_t k = 0; k < e.pointCount; ++k)
                Append(leg.points, p[forward ? k : e.pointCount - 1 - k]);
        }
        for (const GridMetres& p : chain.back() == ge.from ? goalFromStart : goalFromEnd)
            Append(leg.points, p);
    }
    Append(leg.points, b);
    if (leg.points.size() == 1)
        leg.points.push_back(b);
    return leg;
}
