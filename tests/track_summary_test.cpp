// An imported track summed up as a planned route is: the points' times as the GPX file gives them,
// the moving time with its rests left out, the summary of the same line, a file holding both a
// recorded track and a route, tracks in several segments, and the companion's route --track.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "CliRun.h"
#include "TempDir.h"
#include "grid/Osgb.h"
#include "log/GpxTrack.h"
#include "log/MovingTime.h"
#include "route/RouteGpx.h"
#include "route/RouteSummary.h"

namespace {

// A timed point of a made-up track: National Grid metres and the time's text (none when empty).
struct TimedPoint {
    double easting, northing;
    std::string time;
};

// The text of a time s seconds after 09:00 on 17 June 2023, UTC.
std::string TimeAfterNine(int s)
{
    char text[32];
    std::snprintf(text, sizeof text, "2023-06-17T%02d:%02d:%02dZ", 9 + s / 3600, s / 60 % 60, s % 60);
    return text;
}

// A GPX 1.1 file with one track segment per line.
std::string TrackGpx(const std::vector<std::vector<TimedPoint>>& lines)
{
    static const COsgbTransform transform;
    std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk>\n";
    for (const auto& line : lines) {
        std::vector<double> x, y;
        for (const TimedPoint& p : line) {
            x.push_back(p.easting);
            y.push_back(p.northing);
        }
        EXPECT_TRUE(transform.Inverse(x, y));
        gpx += "<trkseg>\n";
        char point[128];
        for (size_t i = 0; i < line.size(); ++i) {
            std::snprintf(point, sizeof point, "<trkpt lat=\"%.9f\" lon=\"%.9f\">", y[i], x[i]);
            gpx += point;
            if (!line[i].time.empty())
                gpx += "<time>" + line[i].time + "</time>";
            gpx += "</trkpt>\n";
        }
        gpx += "</trkseg>\n";
    }
    return gpx + "</trk></gpx>\n";
}

GpxTrack Parse(const std::string& gpx)
{
    GpxTrack track;
    std::string error;
    EXPECT_TRUE(ParseGpxTrack(gpx.data(), gpx.size(), "test.gpx", track, error)) << error;
    return track;
}

// The ridge of Helvellyn from Dollywaggon Pike to Helvellyn, its three summits within 50 m.
const std::vector<GridMetres> kRidge = {
    {334636, 513068}, {334396, 513500}, {334396, 514900}, {334245, 515156}, {334755, 515823}};

// A cone 600 m high about Nethermost Pike, falling 1 m in 10.
const HeightAt kCone = [](double e, double n) { return std::max(0.0, 900.0 - 0.1 * std::hypot(e - 334400, n - 514200)); };

std::vector<TimedPoint> Untimed(const std::vector<GridMetres>& line)
{
    std::vector<TimedPoint> points;
    for (const GridMetres& p : line)
        points.push_back({p.easting, p.northing, ""});
    return points;
}

void ExpectSameSummary(const RouteSummary& track, const RouteSummary& route)
{
    EXPECT_NEAR(track.distance, route.distance, 0.01);
    EXPECT_NEAR(track.ascent, route.ascent, 0.05);
    EXPECT_NEAR(track.descent, route.descent, 0.05);
    EXPECT_EQ(track.naismithMinutes, route.naismithMinutes);
    ASSERT_EQ(track.hills.size(), route.hills.size());
    for (size_t i = 0; i < track.hills.size(); ++i)
        EXPECT_EQ(track.hills[i].hill, route.hills[i].hill) << i;
    ASSERT_EQ(track.profile.size(), route.profile.size());
    EXPECT_NEAR(track.profile.back().height, route.profile.back().height, 0.05);
}

} // namespace

TEST(GpxTimes, EachPointKeepsItsTimeInTheFormsRecordersWrite)
{
    struct Case {
        const char* text;
        int32_t seconds;  // after the first point's 09:00:00Z; kNoTime for none
    } cases[] = {
        {"2023-06-17T09:00:30Z", 30},
        {"2023-06-17T09:01:00.750Z", 60},          // fractions of a second are dropped
        {"2023-06-17T10:02:00+01:00", 120},        // an offset from UTC
        {"2023-06-17T08:03:00-0100", 180},         // west of Greenwich, without the colon
        {"2023-06-17T09:04:00", 240},              // no zone: UTC
        {" 2023-06-18T09:00:00Z\n", 86400},       // the next day, with white space around
        {"2024-03-01T09:00:00Z", 258 * 86400},     // over 29 February 2024
        {"yesterday", kNoTime},
        {"2023-06-17T25:00:00Z", kNoTime},
        {"2023-02-30T09:00:00Z", kNoTime},
        {"2023-06-17T09:00:00+01", kNoTime},
        {"", kNoTime},
    };
    std::vector<TimedPoint> line = {{334000, 513000, ""}, {334010, 513000, "2023-06-17T09:00:00Z"}};
    for (size_t i = 0; i < std::size(cases); ++i)
        line.push_back({334020.0 + 10 * static_cast<double>(i), 513000, cases[i].text});
    const GpxTrack track = Parse(TrackGpx({line}));
    ASSERT_EQ(track.lines.size(), 1u);
    ASSERT_EQ(track.times.size(), 1u);
    ASSERT_EQ(track.times[0].size(), line.size());
    // The first point has no time; the second's starts the count.
    EXPECT_EQ(track.times[0][0], kNoTime);
    EXPECT_EQ(track.times[0][1], 0);
    EXPECT_EQ(track.timeBase, 1686992400);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(track.times[0][i + 2], cases[i].seconds) << cases[i].text;
    EXPECT_EQ(track.firstDate, 20230617);

    // A track without times keeps none.
    EXPECT_TRUE(Parse(TrackGpx({Untimed(kRidge)})).times.empty());
}

TEST(MovingTime, RestsAndGapsInTheRecordingAreLeftOut)
{
    // Ten minutes east at 1 m/s, a point every 10 s; twenty minutes' rest with the receiver
    // wandering up to 3 m about the stop; ten minutes north; a gap of fifteen minutes in the
    // recording while 50 m are covered; 20 m in 200 s (a shuffle at 0.36 km/h).
    std::vector<TimedPoint> line;
    int t = 0;
    double e = 330000, n = 510000;
    for (; t < 600; t += 10, e += 10)
        line.push_back({e, n, TimeAfterNine(t)});
    std::mt19937 random(7);
    std::uniform_real_distribution<double> wander(-3, 3);
    for (; t < 1800; t += 10)
        line.push_back({e + wander(random), n + wander(random), TimeAfterNine(t)});
    for (; t <= 2400; t += 10, n += 10)
        line.push_back({e, n, TimeAfterNine(t)});
    n -= 10;
    t -= 10;
    line.push_back({e, n + 50, TimeAfterNine(t + 900)});
    line.push_back({e, n + 70, TimeAfterNine(t + 1100)});
    const int64_t moving = MovingSeconds(Parse(TrackGpx({line})));
    // The walking's 1200 s, less the first step after the rest (which ends a stretch too long).
    EXPECT_GE(moving, 1180);
    EXPECT_LE(moving, 1200);

    // A track without times has no moving time; nor has one with a single timed point a line.
    EXPECT_EQ(MovingSeconds(Parse(TrackGpx({Untimed(kRidge)}))), -1);
    std::vector<TimedPoint> once = Untimed(kRidge);
    once[2].time = TimeAfterNine(0);
    EXPECT_EQ(MovingSeconds(Parse(TrackGpx({once}))), -1);
}

TEST(TrackSummary, ATrackIsSummedUpAsARouteAlongTheSameLine)
{
    const RouteSummary route = SummariseLine(kRidge, kCone, nullptr);
    ASSERT_EQ(route.hills.size(), 3u);
    ASSERT_GT(route.ascent, 50);
    ExpectSameSummary(SummariseTrack(Parse(TrackGpx({Untimed(kRidge)})), kCone, nullptr), route);

    // A route saved by the program holds its points as a route and its line as a track: read
    // back as a track, it is walked along the track once, not along the route's line as well.
    TempDir dir;
    const std::vector<GridMetres> planned = {kRidge.front(), kRidge[2], kRidge.back()};
    std::string error;
    ASSERT_TRUE(WriteRouteGpx(dir / "route.gpx", planned, kRidge, kCone, error)) << error;
    GpxTrack saved;
    ASSERT_TRUE(ReadGpxTrack(dir / "route.gpx", saved, error)) << error;
    ASSERT_EQ(saved.lines.size(), 2u);
    KeepWalkedLines(saved);
    ASSERT_EQ(saved.lines.size(), 1u);
    ExpectSameSummary(SummariseTrack(saved, kCone, nullptr), route);
    // A file of routes alone keeps them.
    const std::string routesOnly = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><rte>"
                                   "<rtept lat=\"54.5\" lon=\"-3.0\"/><rtept lat=\"54.51\" lon=\"-3.0\"/></rte></gpx>";
    GpxTrack routes = Parse(routesOnly);
    KeepWalkedLines(routes);
    EXPECT_EQ(routes.lines.size(), 1u);
}

TEST(TrackSummary, SegmentsAreWalkedOneAfterTheOtherWithoutTheGaps)
{
    // Two segments 1 km and 2 km long, the second starting 5 km from the first's end.
    const std::vector<GridMetres> first = {{330000, 510000}, {331000, 510000}};
    const std::vector<GridMetres> second = {{336000, 510000}, {336000, 512000}};
    const HeightAt rising = [](double, double n) { return (n - 510000) * 0.1; };
    const RouteSummary s = SummariseTrack(Parse(TrackGpx({Untimed(first), Untimed(second)})), rising, nullptr);
    EXPECT_NEAR(s.distance, 3000, 0.01);
    EXPECT_NEAR(s.ascent, 200, 6);  // the smoothing rounds the ends off a little
    EXPECT_NEAR(s.descent, 0, 0.5);
    EXPECT_EQ(s.naismithMinutes, NaismithMinutes(3000, s.ascent));
    ASSERT_FALSE(s.profile.empty());
    EXPECT_NEAR(s.profile.back().along, 3000, 0.01);
    // The profile's pointer 1.5 km along lies half a kilometre up the second segment.
    const GridMetres half = PointAlong(std::vector<std::vector<GridMetres>>{first, second}, 1500);
    EXPECT_NEAR(half.easting, 336000, 1e-6);
    EXPECT_NEAR(half.northing, 510500, 1e-6);
    EXPECT_EQ(PointAlong(std::vector<std::vector<GridMetres>>{first, second}, 9000).northing, 512000);
}

TEST(TrackSummary, CompanionSumsUpATrackWithItsMovingTime)
{
    TempDir dir;
    std::vector<TimedPoint> timed;
    for (int i = 0; i <= 60; ++i)
        timed.push_back({330000.0 + 20 * i, 510000, TimeAfterNine(15 * i)});  // 1.2 km in 15 minutes
    TempDir::Write(dir / "timed.gpx", TrackGpx({timed}));
    TempDir::Write(dir / "untimed.gpx", TrackGpx({Untimed(kRidge)}));
    const CliRun run = RunCliProgram({"route", "--track", dir / "timed.gpx", "--data", dir / "none"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "distance_m 1200\nascent_m 0\ndescent_m 0\nnaismith_min 14\nmoving_min 15\n");

    const CliRun ridge = RunCliProgram({"route", "--track", dir / "untimed.gpx", "--data", dir / "none"});
    EXPECT_EQ(ridge.status, 0) << ridge.err;
    EXPECT_EQ(ridge.out.find("moving_min"), std::string::npos) << ridge.out;
    EXPECT_NE(ridge.out.find("\nhill "), std::string::npos) << ridge.out;

    TempDir::Write(dir / "broken.gpx", "<gpx><trk><trkseg><trkpt lat=\"54.5\"");
    const CliRun broken = RunCliProgram({"route", "--track", dir / "broken.gpx", "--data", dir / "none"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("is cut short"), std::string::npos) << broken.err;
    EXPECT_TRUE(broken.out.empty());
    const CliRun mixed = RunCliProgram({"route", "NY345152", "NY346152", "--track", dir / "timed.gpx", "--data", dir / "none"});
    EXPECT_EQ(mixed.status, 2) << mixed.err;
}
