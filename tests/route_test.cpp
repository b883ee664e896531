// The route planner on small made-up networks: the quickest way by Naismith's rule, the joining
// rules, straight legs, the climb, the time, a route over two squares' files, the GPX file and the
// plan's edits.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "CliRun.h"
#include "OsmExtract.h"
#include "TempDir.h"
#include "lists/HillLists.h"
#include "log/GpxTrack.h"
#include "route/RouteData.h"
#include "route/RouteGpx.h"
#include "route/RoutePlan.h"
#include "route/RouteSearch.h"
#include "route/RouteSummary.h"

namespace {

// A place in NY, well inside Great Britain, that the made-up networks start from.
constexpr double kE = 330000, kN = 520000;

GridMetres At(double e, double n) { return {kE + e, kN + n}; }

WalkWay Way(std::vector<GridMetres> points, WalkKind kind = WalkKind::Path, bool bridge = false)
{
    return WalkWay{kind, bridge, std::move(points)};
}

double LineLength(const std::vector<GridMetres>& line)
{
    double total = 0;
    for (size_t i = 1; i < line.size(); ++i)
        total += std::hypot(line[i].easting - line[i - 1].easting, line[i].northing - line[i - 1].northing);
    return total;
}

bool PassesNear(const std::vector<GridMetres>& line, GridMetres p, double within)
{
    for (const GridMetres& q : line)
        if (std::hypot(q.easting - p.easting, q.northing - p.northing) <= within)
            return true;
    return false;
}

TEST(RouteSearch, QuickestWayWeighsClimbAgainstDistanceByNaismith)
{
    // A direct path over a 100 m ridge (1,000 m and 100 m up: 12 + 10 = 22 minutes) against a
    // level way round at a distance north: round is quicker only while it is under about 1,830 m.
    const HeightAt ridge = [](double e, double n) {
        if (n - kN > 100)
            return 0.0;
        return 100.0 * std::max(0.0, 1.0 - std::fabs(e - kE - 500) / 500.0);
    };
    struct Case {
        double detour;
        bool roundIsQuicker;
    } cases[] = {{250, true}, {350, true}, {500, false}, {700, false}};
    for (const Case& c : cases) {
        WalkNetwork net;
        net.Build({Way({At(0, 0), At(250, 0), At(500, 0), At(750, 0), At(1000, 0)}),
                   Way({At(0, 0), At(0, c.detour), At(1000, c.detour), At(1000, 0)})},
                  ridge);
        const RouteLeg leg = QuickestLeg(net, At(0, 0), At(1000, 0));
        ASSERT_TRUE(leg.followsPaths) << c.detour;
        EXPECT_EQ(PassesNear(leg.points, At(0, c.detour), 1), c.roundIsQuicker) << c.detour;
        EXPECT_EQ(PassesNear(leg.points, At(500, 0), 1), !c.roundIsQuicker) << c.detour;
    }
}

TEST(RouteSearch, LargerRoadsOnlyWhereThereIsNoOtherWay)
{
    // A straight primary road against a path 40 % longer: the path is taken; alone, the road is.
    const std::vector<GridMetres> path{At(0, 0), At(0, 700), At(1000, 700), At(1000, 0)};
    WalkNetwork both, roadOnly;
    both.Build({Way({At(0, 0), At(1000, 0)}, WalkKind::Primary), Way(path)}, {});
    roadOnly.Build({Way({At(0, 0), At(1000, 0)}, WalkKind::Primary)}, {});
    EXPECT_TRUE(PassesNear(QuickestLeg(both, At(0, 0), At(1000, 0)).points, At(0, 700), 1));
    const RouteLeg alone = QuickestLeg(roadOnly, At(0, 0), At(1000, 0));
    EXPECT_TRUE(alone.followsPaths);
    EXPECT_NEAR(LineLength(alone.points), 1000, 1);
}

TEST(RouteSearch, JoinsEndsCrossingsAndSharedPointsButNoGapsOrBridges)
{
    // A path east-west, and one north-south meeting or crossing it; the route goes from the north
    // end of the second to the west end of the first (1,500 m when they are joined).
    const GridMetres start = At(500, 1000), end = At(0, 0);
    struct Case {
        const char* what;
        std::vector<WalkWay> ways;
        bool joined;
    } cases[] = {
        {"an end on the line", {Way({At(0, 0), At(1000, 0)}), Way({At(500, 0), start})}, true},
        {"an end 4.9 m short", {Way({At(0, 0), At(1000, 0)}), Way({At(500, 4.9), start})}, true},
        {"an end 5 m past", {Way({At(0, 0), At(1000, 0)}), Way({At(500, -5), start})}, true},
        {"a gap of 20 m", {Way({At(0, 0), At(1000, 0)}), Way({At(500, 20), start})}, false},
        {"a crossing without a shared point", {Way({At(0, 0), At(1000, 0)}), Way({At(500, -1000), start})}, true},
        {"a shared point", {Way({At(0, 0), At(500, 0), At(1000, 0)}), Way({At(500, -1000), At(500, 0), start})}, true},
        {"a bridge over it", {Way({At(0, 0), At(1000, 0)}, WalkKind::Minor, true), Way({At(500, -1000), start})}, false},
        {"a tunnel under it", {Way({At(0, 0), At(1000, 0)}), Way({At(500, -1000), start}, WalkKind::Path, true)}, false},
        {"a bridge's point over it",
         {Way({At(0, 0), At(500, 0), At(1000, 0)}, WalkKind::Minor, true), Way({At(500, -1000), At(500, 0), start})},
         false},
        {"a bridge's end", {Way({At(0, 0), At(500, 0)}, WalkKind::Minor, true), Way({At(500, -1000), At(500, 0), start})},
         true},
    };
    for (const Case& c : cases) {
        WalkNetwork net;
        net.Build(c.ways, {});
        const RouteLeg leg = QuickestLeg(net, start, end);
        EXPECT_EQ(leg.followsPaths, c.joined) << c.what;
        if (c.joined) {
            EXPECT_NEAR(LineLength(leg.points), 1500, 12) << c.what;
        } else {
            EXPECT_FALSE(leg.why.empty()) << c.what;
            EXPECT_EQ(leg.points.size(), 2u) << c.what;
        }
    }
}

TEST(RouteSearch, FarPointJoinsStraightNearPointJoinsTheNearestLine)
{
    WalkNetwork net;
    net.Build({Way({At(0, 0), At(1000, 0)})}, {});
    const RouteLeg far = QuickestLeg(net, At(0, 150), At(1000, 0));
    EXPECT_FALSE(far.followsPaths);
    EXPECT_EQ(far.why, "no path or track within 100 m");
    // A click 60 m off (a car park beside the lane): straight onto the line, then along it.
    const RouteLeg near = QuickestLeg(net, At(200, 60), At(1000, 0));
    ASSERT_TRUE(near.followsPaths);
    ASSERT_GE(near.points.size(), 3u);
    EXPECT_NEAR(near.points[1].easting, kE + 200, 1e-6);
    EXPECT_NEAR(near.points[1].northing, kN, 1e-6);
    EXPECT_NEAR(LineLength(near.points), 860, 1e-6);
    // Both on one edge, the second behind the first.
    const RouteLeg back = QuickestLeg(net, At(800, 10), At(300, -10));
    EXPECT_NEAR(LineLength(back.points), 520, 1e-6);
}

TEST(RouteSearch, AClickOnARoadReachesThePathThatLeavesItAFewMetresAway)
{
    // A car park on a road (the click lies on the road) and a footpath that starts 30 m off it and
    // goes straight to the goal; the road reaches the goal only by a long way round. Joining only
    // the nearest way (the road) would walk the whole way round.
    WalkNetwork net;
    net.Build({Way({At(-2000, 0), At(2000, 0), At(2000, 3000), At(0, 3000)}, WalkKind::Secondary),
               Way({At(0, 30), At(0, 1000), At(0, 2000), At(0, 2900)})},
              {});
    const RouteLeg leg = QuickestLeg(net, At(0, 0), At(0, 2950));
    ASSERT_TRUE(leg.followsPaths);
    EXPECT_TRUE(PassesNear(leg.points, At(0, 1000), 1));
    EXPECT_FALSE(PassesNear(leg.points, At(2000, 0), 1));
    EXPECT_LT(LineLength(leg.points), 3100);
}

TEST(RouteSummary, ConeGivesItsHeightUpAndDown)
{
    // A cone 500 m high and 5 km in radius on level ground, sampled like the height model.
    const HeightAt cone = [](double e, double n) {
        return std::max(0.0, 500.0 - 0.1 * std::hypot(e - kE, n - kN));
    };
    struct Case {
        double offset;  // of the line from the summit
        double climb;
    } cases[] = {{0, 500}, {3000, 200}};
    for (const Case& c : cases) {
        const std::vector<GridMetres> line{At(-6000, c.offset), At(6000, c.offset)};
        const RouteSummary s = SummariseLine(line, cone, nullptr);
        EXPECT_NEAR(s.distance, 12000, 1e-6);
        EXPECT_NEAR(s.ascent, c.climb, c.climb * 0.01) << c.offset;
        EXPECT_NEAR(s.descent, c.climb, c.climb * 0.01) << c.offset;
        // Sampled every 20 m at most, from end to end.
        ASSERT_FALSE(s.profile.empty());
        EXPECT_NEAR(s.profile.back().along, 12000, 1e-6);
        for (size_t i = 1; i < s.profile.size(); ++i)
            ASSERT_LE(s.profile[i].along - s.profile[i - 1].along, 25.0);
    }
}

TEST(RouteSummary, NaismithTime)
{
    EXPECT_EQ(NaismithMinutes(5000, 0), 60);
    EXPECT_EQ(NaismithMinutes(10000, 600), 180);
    EXPECT_EQ(NaismithMinutes(7600, 840), 175);
    // Level ground without heights: distance alone.
    EXPECT_EQ(SummariseLine({At(0, 0), At(2500, 0)}, {}, nullptr).naismithMinutes, 30);
    // The planned time of a leg up a slope is the network's time up it.
    const HeightAt slope = [](double e, double) { return (e - kE) * 0.1; };
    WalkNetwork net;
    net.Build({Way({At(0, 0), At(3000, 0)})}, slope);
    EXPECT_NEAR(net.Edges()[0].costForward / 60, NaismithMinutes(3000, 300), 1);
    EXPECT_NEAR(net.Edges()[0].costBack / 60, NaismithMinutes(3000, 0), 1);
}

TEST(RouteSummary, HillsTextCountsTheListAndTheClimbed)
{
    std::vector<RouteHill> hills;
    for (int i = 0; g_Hills[i].number != 0 && hills.size() < 4; ++i)
        if (g_Hills[i].classes[kWainwright])
            hills.push_back({&g_Hills[i], 0, 0, hills.size() % 2 == 0});
    ASSERT_EQ(hills.size(), 4u);
    EXPECT_EQ(RouteHillsText(hills, kWainwright), "4 Wainwrights, 2 not yet climbed");
    EXPECT_EQ(RouteHillsText({hills[0]}, kWainwright), "1 Wainwright, climbed");
    EXPECT_EQ(RouteHillsText({hills[0], hills[2]}, kAllHills), "2 hills, all climbed");
    EXPECT_EQ(RouteHillsText({}, kWainwright), "");
    // Lists whose names take no plural s.
    std::vector<RouteHill> tumps;
    for (int i = 0; g_Hills[i].number != 0 && tumps.size() < 2; ++i)
        if (g_Hills[i].classes[kTump400])
            tumps.push_back({&g_Hills[i], 0, 0, false});
    ASSERT_EQ(tumps.size(), 2u);
    EXPECT_EQ(RouteHillsText(tumps, kTump400), "2 Tump 400-499m hills, 2 not yet climbed");
}

// One square's file holding a line clipped to the square grown by the margin.
void WriteSquare(const std::string& path, const std::vector<OsmPoint>& points)
{
    OsmSquare square;
    square.features.push_back({OsmKind::Path, 0, {points}});
    std::string error;
    ASSERT_TRUE(WriteOsmSquare(path, square, error)) << error;
}

TEST(RouteData, RouteAcrossTwoSquares)
{
    // A path north across the edge between SD and NY (northing 500,000), each file holding its
    // part and 100 m beyond, cut between two of the path's points.
    TempDir dir;
    const std::string osm = dir / "Detail/osm";
    std::filesystem::create_directories(osm);
    WriteSquare(osm + "/" + OsmSquareFileName("SD"), {{330000, 495000}, {330040, 499950}, {330020, 500100}});
    WriteSquare(osm + "/" + OsmSquareFileName("NY"), {{330027, 499900}, {330040, 499950}, {330000, 505000}});
    RouteData data;
    data.Open(dir.path());
    ASSERT_TRUE(data.HasNetwork()) << data.Why();
    const RouteLeg leg = data.Leg({330000, 495000}, {330000, 505000}, false);
    EXPECT_TRUE(leg.followsPaths) << leg.why;
    EXPECT_NEAR(LineLength(leg.points), 10000.5, 2);
    EXPECT_EQ(data.NetworkSquares(), (std::set<std::string>{"NY", "SD"}));
    // Without the network: straight, saying why.
    RouteData none;
    none.Open((dir / "nothing"));
    const RouteLeg straight = none.Leg({330000, 495000}, {330000, 505000}, false);
    EXPECT_FALSE(straight.followsPaths);
    EXPECT_NE(straight.why.find("no path network"), std::string::npos);
}

TEST(RouteGpx, WrittenAndReadBackGivesTheSamePoints)
{
    TempDir dir;
    const std::vector<GridMetres> planned{At(0, 0), At(700, 300), At(1500, -200)};
    const std::vector<GridMetres> line{At(0, 0),     At(120.5, 40.25), At(400, 200), At(700, 300),
                                       At(900, 250), At(1200, 0),      At(1500, -200)};
    const HeightAt heights = [](double e, double) { return 300 + (e - kE) * 0.05; };
    const std::string path = dir / "walk.gpx";
    std::string error;
    ASSERT_TRUE(WriteRouteGpx(path, planned, line, heights, error)) << error;
    const std::string text = TempDir::Read(path);
    EXPECT_NE(text.find("<gpx version=\"1.1\""), std::string::npos);
    EXPECT_NE(text.find("<ele>306.0</ele>"), std::string::npos);
    RouteFile route;
    ASSERT_TRUE(ReadRouteGpx(path, route, error)) << error;
    ASSERT_EQ(route.planned.size(), planned.size());
    for (size_t i = 0; i < planned.size(); ++i) {
        EXPECT_NEAR(route.planned[i].easting, planned[i].easting, 0.05);
        EXPECT_NEAR(route.planned[i].northing, planned[i].northing, 0.05);
    }
    ASSERT_EQ(route.legs.size(), 2u);
    RoutePlan plan([](GridMetres a, GridMetres b, bool) { return StraightLeg(a, b); });
    plan.Load(route);
    const std::vector<GridMetres> back = plan.Line();
    ASSERT_EQ(back.size(), line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        EXPECT_NEAR(back[i].easting, line[i].easting, 0.05);
        EXPECT_NEAR(back[i].northing, line[i].northing, 0.05);
    }
}

TEST(RouteGpx, HostileFilesGetTheGpxReadersMessages)
{
    TempDir dir;
    const std::string files[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY x \"y\">]><gpx version=\"1.1\"></gpx>",
        "<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><rte><rtept lat=\"54.4\"",
        "not a GPX file at all",
        "<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><rte>"
        "<rtept lat=\"40.0\" lon=\"-74.0\"/></rte></gpx>",
    };
    for (const std::string& bytes : files) {
        const std::string path = dir / "hostile.gpx";
        TempDir::Write(path, bytes);
        RouteFile route;
        GpxTrack track;
        std::string routeError, trackError;
        EXPECT_FALSE(ReadRouteGpx(path, route, routeError));
        EXPECT_FALSE(ReadGpxTrack(path, track, trackError));
        EXPECT_FALSE(routeError.empty());
        EXPECT_EQ(routeError, trackError);
    }
    std::string error;
    RouteFile route;
    EXPECT_FALSE(ReadRouteGpx(dir / "missing.gpx", route, error));
    EXPECT_FALSE(error.empty());
}

TEST(RoutePlan, EditsRouteOnlyWhatChangesAndUndo)
{
    int found = 0;
    RoutePlan plan([&](GridMetres a, GridMetres b, bool straight) {
        ++found;
        RouteLeg leg = StraightLeg(a, b);
        leg.followsPaths = !straight;
        return leg;
    });
    plan.Add(At(0, 0), false);
    plan.Add(At(1000, 0), false);
    plan.Add(At(1000, 1000), true);
    EXPECT_EQ(found, 2);
    EXPECT_FALSE(plan.Legs()[1].followsPaths);
    EXPECT_NEAR(LineLength(plan.Line()), 2000, 1e-9);
    plan.Move(1, At(500, 0));  // both its legs again
    EXPECT_EQ(found, 4);
    plan.Remove(1);  // one new leg, straight as the point after it was added
    EXPECT_EQ(found, 5);
    ASSERT_EQ(plan.Legs().size(), 1u);
    EXPECT_FALSE(plan.Legs()[0].followsPaths);
    plan.RemoveLast();
    EXPECT_EQ(plan.Points().size(), 1u);
    EXPECT_TRUE(plan.Undo());
    EXPECT_TRUE(plan.Undo());
    EXPECT_TRUE(plan.Undo());
    EXPECT_EQ(plan.Points().size(), 3u);
    EXPECT_NEAR(LineLength(plan.Line()), 2000, 1e-9);
    EXPECT_EQ(found, 5);  // undo routes nothing
}

TEST(RouteCli, PrintsTheSummaryLinesAndWritesTheGpx)
{
    TempDir dir;
    const std::string osm = dir / "Detail/osm";
    std::filesystem::create_directories(osm);
    WriteSquare(osm + "/" + OsmSquareFileName("NY"), {{330000, 520000}, {333000, 520000}, {333000, 524000}});
    const std::string gpx = dir / "r.gpx";
    const CliRun run = RunCliProgram({"route", "NY 30000 20000", "NY3300024000", "--data", dir.path(), "--gpx", gpx});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "distance_m 7000\nascent_m 0\ndescent_m 0\nnaismith_min 84\nhill 3833\tThrelkeld Knotts\t514\n");
    RouteFile route;
    std::string error;
    ASSERT_TRUE(ReadRouteGpx(gpx, route, error)) << error;
    EXPECT_EQ(route.planned.size(), 2u);
    // Straight, and a data folder without the network.
    const CliRun straight = RunCliProgram({"route", "NY300200", "NY330240", "--straight", "--data", dir.path()});
    EXPECT_EQ(straight.out,
              "distance_m 5000\nascent_m 0\ndescent_m 0\nnaismith_min 60\nhill 18699\tHigh Rigg SE Top\t339\n");
    const CliRun none = RunCliProgram({"route", "NY300200", "NY330240", "--data", dir / "none"});
    EXPECT_EQ(none.status, 0);
    EXPECT_NE(none.err.find("no path network"), std::string::npos);
    EXPECT_EQ(RunCliProgram({"route", "NY300200", "--data", dir.path()}).status, 2);
    EXPECT_EQ(RunCliProgram({"route", "NY30", "NY330240", "--data", dir.path()}).status, 2);
}

} // namespace
