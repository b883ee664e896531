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

namespace {

// One search between the places near two points: A* over the network's junctions, with one more
// node for the goal. Its stages: Seed (the ways off the starts' edges), Run, then Trace (the line
// back from the goal).
class LegSearch {
public:
    LegSearch(const WalkNetwork& net, std::vector<NetworkPlace> starts, std::vector<NetworkPlace> goals)
        : net_(net), edges_(net.Edges()), starts_(std::move(starts)), goals_(std::move(goals)),
          target_(net.JunctionCount()), best_(static_cast<size_t>(target_) + 1, INFINITY),
          viaEdge_(best_.size(), kNone), viaNode_(best_.size(), kNone), startOf_(best_.size(), kNone),
          done_(best_.size(), 0)
    {
    }

    void Seed();
    // False when no way joins the two.
    bool Run();
    // The points from a along the way found to b.
    RouteLeg Trace(GridMetres a, GridMetres b) const;

private:
    // The goal's edge entered from either end, and the seconds to the goal's point that way.
    struct GoalWays {
        std::vector<GridMetres> fromEnd, fromStart;
        double fromEndSeconds = 0, fromStartSeconds = 0;
    };
    static double OffPath(const NetworkPlace& p) { return p.distance * kSecondsPerMetre * kOffPathFactor; }
    double Estimate(int32_t node) const;
    void Reach(int32_t node, double cost, int32_t from, int32_t edge, int32_t start, int32_t goal);

    const WalkNetwork& net_;
    const std::vector<WalkNetwork::Edge>& edges_;
    const std::vector<NetworkPlace> starts_, goals_;
    const int32_t target_;
    std::vector<double> best_;
    std::vector<int32_t> viaEdge_, viaNode_, startOf_;  // startOf_: the start place a node was reached from
    std::vector<char> done_;
    int32_t goalOfTarget_ = kNone;
    std::vector<GoalWays> goalWays_;
    std::vector<std::vector<GridMetres>> toEnd_, toFrom_;  // from each start along its edge
    using Entry = std::pair<double, int32_t>;              // estimate, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open_;
};

double LegSearch::Estimate(int32_t node) const
{
    if (node == target_)
        return 0.0;
    double nearest = INFINITY;
    for (const NetworkPlace& g : goals_)
        nearest = std::min(nearest, Distance(net_.Junction(node), g.point));
    return nearest * kSecondsPerMetre;
}

void LegSearch::Reach(int32_t node, double cost, int32_t from, int32_t edge, int32_t start, int32_t goal)
{
    const size_t i = static_cast<size_t>(node);
    if (cost >= best_[i])
        return;
    best_[i] = cost;
    viaNode_[i] = from;
    viaEdge_[i] = edge;
    startOf_[i] = start;
    if (node == target_)
        goalOfTarget_ = goal;
    open_.push({cost + Estimate(node), node});
}

void LegSearch::Seed()
{
    goalWays_.resize(goals_.size());
    for (size_t j = 0; j < goals_.size(); ++j) {
        const WalkNetwork::Edge& ge = edges_[static_cast<size_t>(goals_[j].edge)];
        GoalWays& w = goalWays_[j];
        w.fromEnd = PartToEnd(net_, goals_[j], true);
        w.fromStart = PartToEnd(net_, goals_[j], false);
        std::reverse(w.fromEnd.begin(), w.fromEnd.end());
        std::reverse(w.fromStart.begin(), w.fromStart.end());
        w.fromEndSeconds = PartSeconds(net_, ge.kind, w.fromEnd) + OffPath(goals_[j]);
        w.fromStartSeconds = PartSeconds(net_, ge.kind, w.fromStart) + OffPath(goals_[j]);
    }
    // The two ways off each start's edge, and along it to a goal on the same edge.
    toEnd_.resize(starts_.size());
    toFrom_.resize(starts_.size());
    for (size_t i = 0; i < starts_.size(); ++i) {
        const NetworkPlace& st = starts_[i];
        const WalkNetwork::Edge& se = edges_[static_cast<size_t>(st.edge)];
        toEnd_[i] = PartToEnd(net_, st, true);
        toFrom_[i] = PartToEnd(net_, st, false);
        const int32_t index = static_cast<int32_t>(i);
        Reach(se.to, OffPath(st) + PartSeconds(net_, se.kind, toEnd_[i]), kFromStart, st.edge, index, kNone);
        Reach(se.from, OffPath(st) + PartSeconds(net_, se.kind, toFrom_[i]), kFromStart, st.edge, index, kNone);
        for (size_t j = 0; j < goals_.size(); ++j) {
            if (goals_[j].edge == st.edge)
                Reach(target_,
                      OffPath(st) + PartSeconds(net_, se.kind, PartBetween(net_, st, goals_[j])) + OffPath(goals_[j]),
                      kFromStart, st.edge, index, static_cast<int32_t>(j));
        }
    }
}

bool LegSearch::Run()
{
    while (!open_.empty()) {
        const int32_t node = open_.top().second;
        open_.pop();
        if (done_[static_cast<size_t>(node)])
            continue;
        done_[static_cast<size_t>(node)] = 1;
        if (node == target_)
            break;
        const double cost = best_[static_cast<size_t>(node)];
        for (size_t j = 0; j < goals_.size(); ++j) {
            const WalkNetwork::Edge& ge = edges_[static_cast<size_t>(goals_[j].edge)];
            const int32_t goal = static_cast<int32_t>(j);
            if (node == ge.from)
                Reach(target_, cost + goalWays_[j].fromStartSeconds, node, goals_[j].edge, kNone, goal);
            if (node == ge.to)
                Reach(target_, cost + goalWays_[j].fromEndSeconds, node, goals_[j].edge, kNone, goal);
        }
        net_.ForEachEdgeAt(node, [&](int32_t edge, bool leaving) {
            const WalkNetwork::Edge& e = edges_[static_cast<size_t>(edge)];
            Reach(leaving ? e.to : e.from, cost + (leaving ? e.costForward : e.costBack), node, edge, kNone, kNone);
        });
    }
    return done_[static_cast<size_t>(target_)] && goalOfTarget_ != kNone;
}

RouteLeg LegSearch::Trace(GridMetres a, GridMetres b) const
{
    // Back from the goal to the start: the junctions from the first reached to the last.
    std::vector<int32_t> chain;
    for (int32_t node = viaNode_[static_cast<size_t>(target_)]; node != kFromStart;
         node = viaNode_[static_cast<size_t>(node)])
        chain.push_back(node);
    std::reverse(chain.begin(), chain.end());
    const NetworkPlace& goal = goals_[static_cast<size_t>(goalOfTarget_)];
    const GoalWays& goalWay = goalWays_[static_cast<size_t>(goalOfTarget_)];
    RouteLeg leg;
    leg.followsPaths = true;
    Append(leg.points, a);
    if (chain.empty()) {
        const NetworkPlace& st = starts_[static_cast<size_t>(startOf_[static_cast<size_t>(target_)])];
        for (const GridMetres& p : PartBetween(net_, st, goal))
            Append(leg.points, p);
    } else {
        const size_t first = static_cast<size_t>(startOf_[static_cast<size_t>(chain.front())]);
        const WalkNetwork::Edge& se = edges_[static_cast<size_t>(starts_[first].edge)];
        for (const GridMetres& p : chain.front() == se.to ? toEnd_[first] : toFrom_[first])
            Append(leg.points, p);
        for (size_t i = 1; i < chain.size(); ++i) {
            const WalkNetwork::Edge& e = edges_[static_cast<size_t>(viaEdge_[static_cast<size_t>(chain[i])])];
            const GridMetres* p = net_.EdgePoints(e);
            const bool forward = e.from == chain[i - 1] && e.to == chain[i];
            for (uint32_t k = 0; k < e.pointCount; ++k)
                Append(leg.points, p[forward ? k : e.pointCount - 1 - k]);
        }
        const WalkNetwork::Edge& ge = edges_[static_cast<size_t>(goal.edge)];
        for (const GridMetres& p : chain.back() == ge.from ? goalWay.fromStart : goalWay.fromEnd)
            Append(leg.points, p);
    }
    Append(leg.points, b);
    if (leg.points.size() == 1)
        leg.points.push_back(b);
    return leg;
}

} // namespace

RouteLeg QuickestLeg(const WalkNetwork& net, GridMetres a, GridMetres b)
{
    // Each end joins the nearest places of the few nearest ways, over the ground between at a
    // walker's pace: the search takes the one that gives the quickest way, so that a click on a
    // car park or a road reaches the path that leaves it a few metres away.
    std::vector<NetworkPlace> starts = net.NearestPlaces(a, kSnapMetres, kSnapChoices);
    std::vector<NetworkPlace> goals = net.NearestPlaces(b, kSnapMetres, kSnapChoices);
    if (starts.empty() || goals.empty()) {
        RouteLeg leg = StraightLeg(a, b);
        leg.why = "no path or track within 100 m";
        return leg;
    }
    LegSearch search(net, std::move(starts), std::move(goals));
    search.Seed();
    if (!search.Run()) {
        RouteLeg leg = StraightLeg(a, b);
        leg.why = "no way along the paths joins the two points";
        return leg;
    }
    return search.Trace(a, b);
}
