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
// How many of the nearest ways each end of a leg may join.
constexpr size_t kSnapChoices = 6;
// Walking from a click to a way over whatever lies between (a car park, rough ground) is reckoned
// slower than along a path.
constexpr double kOffPathFactor = 1.5;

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
    // Each end joins the nearest places of the few nearest ways, over the ground between at a
    // walker's pace: the search takes the one that gives the quickest way, so that a click on a
    // car park or a road reaches the path that leaves it a few metres away.
    const std::vector<NetworkPlace> starts = net.NearestPlaces(a, kSnapMetres, kSnapChoices);
    const std::vector<NetworkPlace> goals = net.NearestPlaces(b, kSnapMetres, kSnapChoices);
    if (starts.empty() || goals.empty()) {
        RouteLeg leg = StraightLeg(a, b);
        leg.why = "no path or track within 100 m";
        return leg;
    }
    const auto& edges = net.Edges();
    const int32_t n = net.JunctionCount();
    const int32_t target = n;  // the goal's place, one more node than the junctions
    std::vector<double> best(static_cast<size_t>(n) + 1, INFINITY);
    std::vector<int32_t> viaEdge(static_cast<size_t>(n) + 1, kNone), viaNode(static_cast<size_t>(n) + 1, kNone);
    std::vector<int32_t> startOf(static_cast<size_t>(n) + 1, kNone);  // the start place a node was reached from
    int32_t goalOfTarget = kNone;
    std::vector<char> done(static_cast<size_t>(n) + 1, 0);
    using Entry = std::pair<double, int32_t>;  // estimate, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const auto estimate = [&](int32_t node) {
        if (node == target)
            return 0.0;
        double nearest = INFINITY;
        for (const NetworkPlace& g : goals)
            nearest = std::min(nearest, Distance(net.Junction(node), g.point));
        return nearest * kSecondsPerMetre;
    };
    const auto reach = [&](int32_t node, double cost, int32_t from, int32_t edge, int32_t start, int32_t goal) {
        if (cost >= best[static_cast<size_t>(node)])
            return;
        best[static_cast<size_t>(node)] = cost;
        viaNode[static_cast<size_t>(node)] = from;
        viaEdge[static_cast<size_t>(node)] = edge;
        startOf[static_cast<size_t>(node)] = start;
        if (node == target)
            goalOfTarget = goal;
        open.push({cost + estimate(node), node});
    };
    const auto offPath = [](const NetworkPlace& p) { return p.distance * kSecondsPerMetre * kOffPathFactor; };

    // The goal's edges entered from either end.
    struct GoalWays {
        std::vector<GridMetres> fromEnd, fromStart;
        double fromEndSeconds = 0, fromStartSeconds = 0;
    };
    std::vector<GoalWays> goalWays(goals.size());
    for (size_t j = 0; j < goals.size(); ++j) {
        const WalkNetwork::Edge& ge = edges[static_cast<size_t>(goals[j].edge)];
        GoalWays& w = goalWays[j];
        w.fromEnd = PartToEnd(net, goals[j], true);
        w.fromStart = PartToEnd(net, goals[j], false);
        std::reverse(w.fromEnd.begin(), w.fromEnd.end());
        std::reverse(w.fromStart.begin(), w.fromStart.end());
        w.fromEndSeconds = PartSeconds(net, ge.kind, w.fromEnd) + offPath(goals[j]);
        w.fromStartSeconds = PartSeconds(net, ge.kind, w.fromStart) + offPath(goals[j]);
    }
    // The two ways off each start's edge, and straight along it to a goal on the same edge.
    std::vector<std::vector<GridMetres>> toEnd(starts.size()), toFrom(starts.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        const NetworkPlace& st = starts[i];
        const WalkNetwork::Edge& se = edges[static_cast<size_t>(st.edge)];
        toEnd[i] = PartToEnd(net, st, true);
        toFrom[i] = PartToEnd(net, st, false);
        const int32_t index = static_cast<int32_t>(i);
        reach(se.to, offPath(st) + PartSeconds(net, se.kind, toEnd[i]), kFromStart, st.edge, index, kNone);
        reach(se.from, offPath(st) + PartSeconds(net, se.kind, toFrom[i]), kFromStart, st.edge, index, kNone);
        for (size_t j = 0; j < goals.size(); ++j) {
            if (goals[j].edge == st.edge)
                reach(target,
                      offPath(st) + PartSeconds(net, se.kind, PartBetween(net, st, goals[j])) + offPath(goals[j]),
                      kFromStart, st.edge, index, static_cast<int32_t>(j));
        }
    }

    while (!open.empty()) {
        const auto [estimated, node] = open.top();
        open.pop();
        if (done[static_cast<size_t>(node)])
            continue;
        done[static_cast<size_t>(node)] = 1;
        if (node == target)
            break;
        const double cost = best[static_cast<size_t>(node)];
        for (size_t j = 0; j < goals.size(); ++j) {
            const WalkNetwork::Edge& ge = edges[static_cast<size_t>(goals[j].edge)];
            if (node == ge.from)
                reach(target, cost + goalWays[j].fromStartSeconds, node, goals[j].edge, kNone, static_cast<int32_t>(j));
            if (node == ge.to)
                reach(target, cost + goalWays[j].fromEndSeconds, node, goals[j].edge, kNone, static_cast<int32_t>(j));
        }
        net.ForEachEdgeAt(node, [&](int32_t edge, bool leaving) {
            const WalkNetwork::Edge& e = edges[static_cast<size_t>(edge)];
            const int32_t other = leaving ? e.to : e.from;
            reach(other, cost + (leaving ? e.costForward : e.costBack), node, edge, kNone, kNone);
        });
    }
    if (!done[static_cast<size_t>(target)] || goalOfTarget == kNone) {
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
    const NetworkPlace& goal = goals[static_cast<size_t>(goalOfTarget)];
    const GoalWays& goalWay = goalWays[static_cast<size_t>(goalOfTarget)];
    RouteLeg leg;
    leg.followsPaths = true;
    Append(leg.points, a);
    if (chain.empty()) {
        const NetworkPlace& st = starts[static_cast<size_t>(startOf[static_cast<size_t>(target)])];
        for (const GridMetres& p : PartBetween(net, st, goal))
            Append(leg.points, p);
    } else {
        const size_t first = static_cast<size_t>(startOf[static_cast<size_t>(chain.front())]);
        const WalkNetwork::Edge& se = edges[static_cast<size_t>(starts[first].edge)];
        for (const GridMetres& p : chain.front() == se.to ? toEnd[first] : toFrom[first])
            Append(leg.points, p);
        for (size_t i = 1; i < chain.size(); ++i) {
            const int32_t edge = viaEdge[static_cast<size_t>(chain[i])];
            const WalkNetwork::Edge& e = edges[static_cast<size_t>(edge)];
            const GridMetres* p = net.EdgePoints(e);
            const bool forward = e.from == chain[i - 1] && e.to == chain[i];
            for (uint32_t k = 0; k < e.pointCount; ++k)
                Append(leg.points, p[forward ? k : e.pointCount - 1 - k]);
        }
        const WalkNetwork::Edge& ge = edges[static_cast<size_t>(goal.edge)];
        for (const GridMetres& p : chain.back() == ge.from ? goalWay.fromStart : goalWay.fromEnd)
            Append(leg.points, p);
    }
    Append(leg.points, b);
    if (leg.points.size() == 1)
        leg.points.push_back(b);
    return leg;
}
