// GPX tracks: reading tracks and routes, hostile and broken files, and the hills a track went over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "CliRun.h"
#include "TempDir.h"
#include "grid/Osgb.h"
#include "log/GpxTrack.h"
#include "lists/HillLists.h"
#include "log/TrackHills.h"

namespace {

struct GridPoint {
    double easting, northing;
};

// "<trkpt lat=.. lon=..>" texts of National Grid points, positioned by the fixed transformation.
std::vector<std::string> PointAttributes(const std::vector<GridPoint>& points)
{
    std::vector<double> x, y;
    for (const GridPoint& p : points) {
        x.push_back(p.easting);
        y.push_back(p.northing);
    }
    static const COsgbTransform transform;
    EXPECT_TRUE(transform.Inverse(x, y));
    std::vector<std::string> texts;
    char text[96];
    for (size_t i = 0; i < x.size(); ++i) {
        std::snprintf(text, sizeof text, "lat=\"%.9f\" lon=\"%.9f\"", y[i], x[i]);
        texts.push_back(text);
    }
    return texts;
}

std::string TrackGpx(const std::vector<GridPoint>& points, bool withTime)
{
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                      " <wpt lat=\"56.79\" lon=\"-5.0\"><time>1999-01-01T00:00:00Z</time></wpt>\n"
                      " <trk><name>Helvellyn</name><trkseg>\n";
    int minute = 0;
    for (const std::string& at : PointAttributes(points)) {
        gpx += "  <trkpt " + at + "><ele>800</ele>";
        if (withTime)
            gpx += "<time>2023-06-1" + std::to_string(minute == 0 ? 7 : 8) + "T09:0" + std::to_string(minute % 10) +
                   ":00Z</time>";
        gpx += "</trkpt>\n";
        ++minute;
    }
    return gpx + " </trkseg></trk>\n</gpx>\n";
}

// Up the Helvellyn ridge from Dollywaggon Pike: the line from the second to the third point passes
// 30 m from Nethermost Pike with both points some 700 m from it; High Crag is 63 m off the line
// and Catstye Cam 55 m beyond its end.
const std::vector<GridPoint> kRidge = {
    {334636, 513068}, {334396, 513500}, {334396, 514900}, {334245, 515156}, {334755, 515823}};

std::string Found(const std::vector<TrackHill>& hills)
{
    std::string text;
    for (const TrackHill& h : hills)
        text += std::to_string(h.hill->number) + " " + h.hill->name + " " + std::to_string(std::lround(h.distance)) + "\n";
    return text;
}

TEST(GpxTrack, ARidgeWalkFindsExactlyTheSummitsWithinFiftyMetres)
{
    GpxTrack track;
    std::string error;
    const std::string gpx = TrackGpx(kRidge, true);
    ASSERT_TRUE(ParseGpxTrack(gpx.data(), gpx.size(), "ridge.gpx", track, error)) << error;
    ASSERT_EQ(track.lines.size(), 1u);
    ASSERT_EQ(track.points, 5u);
    EXPECT_EQ(track.skipped, 0u);
    EXPECT_NEAR(track.lines[0][2].easting, 334396, 0.01);
    EXPECT_NEAR(track.lines[0][2].northing, 514900, 0.01);
    EXPECT_EQ(track.firstDate, 20230617);  // the first point's, not the waypoint's

    EXPECT_EQ(Found(HillsNearTrack(track, 50)),
              "2524 Dollywaggon Pike 9\n2517 Nethermost Pike 30\n2515 Helvellyn 23\n");
    // A wider look takes in the two just beyond, in their places along the track.
    EXPECT_EQ(Found(HillsNearTrack(track, 70)), "2524 Dollywaggon Pike 9\n2519 High Crag 63\n"
                                                "2517 Nethermost Pike 30\n2515 Helvellyn 23\n2518 Catstye Cam 55\n");
    EXPECT_EQ(Found(HillsNearTrack(track, 5)), "");

    const std::string untimed = TrackGpx(kRidge, false);
    ASSERT_TRUE(ParseGpxTrack(untimed.data(), untimed.size(), "ridge.gpx", track, error)) << error;
    EXPECT_EQ(track.firstDate, 0);
}

TEST(GpxTrack, RoutesAndSegmentsAreLinesOfTheirOwnAndForeignPointsAreSkipped)
{
    const std::vector<std::string> at = PointAttributes({{334636, 513068}, {334396, 513500}, {334245, 515156}});
    // GPX 1.0, a route, two track segments; a point in France and one without a longitude.
    const std::string gpx = "<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
                            "<rte><rtept " + at[0] + "/><rtept " + at[1] + "/></rte>"
                            "<trk><trkseg><trkpt " + at[1] + "/><trkpt lat=\"48.85\" lon=\"2.35\"/><trkpt " + at[2] +
                            "/></trkseg><trkseg><trkpt lat=\"54.5\"/><trkpt " + at[2] + "/></trkseg></trk></gpx>";
    GpxTrack track;
    std::string error;
    ASSERT_TRUE(ParseGpxTrack(gpx.data(), gpx.size(), "mixed.gpx", track, error)) << error;
    EXPECT_EQ(track.points, 5u);
    EXPECT_EQ(track.skipped, 2u);
    ASSERT_EQ(track.lines.size(), 4u);
    EXPECT_EQ(track.lines[0].size(), 2u);
    EXPECT_EQ(track.lines[1].size(), 1u);  // the foreign point breaks the segment in two
    EXPECT_EQ(track.lines[2].size(), 1u);
    EXPECT_EQ(track.lines[3].size(), 1u);
    // No line is drawn through France: Nethermost Pike, between the broken ends, is not found.
    EXPECT_EQ(Found(HillsNearTrack(track, 50)), "2524 Dollywaggon Pike 9\n2515 Helvellyn 45\n");
}

// Points count only where GPX puts them: by namespace, not by prefix, and never inside extensions,
// waypoints or elements of another namespace.
TEST(GpxTrack, PointsAreReadByTheirNamespaceAndExtensionsAreSkipped)
{
    const std::vector<std::string> at = PointAttributes({{334636, 513068}, {334396, 513500}, {334396, 514900}});
    // Scafell Pike's summit: a decoy that must never be taken for part of the walk.
    const std::string decoy = PointAttributes({{321549, 507207}})[0];
    const std::string ridge = "<trkpt " + at[0] + "/><trkpt " + at[1] + "/><trkpt " + at[2] + "/>";
    const std::string gpx11 = "xmlns=\"http://www.topografix.com/GPX/1/1\"";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a point of another namespace in the segment",
         "<gpx " + gpx11 + " xmlns:x=\"http://example.com/x\"><trk><trkseg>" + ridge + "<x:trkpt " + decoy +
             "/></trkseg></trk></gpx>"},
        {"a track point in a waypoint's extensions",
         "<gpx " + gpx11 + "><wpt " + decoy + "><extensions><trkseg><trkpt " + decoy + "/></trkseg><trkpt " + decoy +
             "/></extensions></wpt><trk><trkseg>" + ridge + "</trkseg></trk></gpx>"},
        {"a segment in a track's extensions",
         "<gpx " + gpx11 + "><trk><extensions><trkseg><trkpt " + decoy + "/></trkseg></extensions><trkseg>" + ridge +
             "</trkseg></trk></gpx>"},
        {"a point put in no namespace",
         "<gpx " + gpx11 + "><trk><trkseg>" + ridge + "<trkpt xmlns=\"\" " + decoy + "/></trkseg></trk></gpx>"},
        {"a GPX 1.0 point in a GPX 1.1 file",
         "<gpx " + gpx11 + " xmlns:old=\"http://www.topografix.com/GPX/1/0\"><trk><trkseg>" + ridge + "<old:trkpt " +
             decoy + "/></trkseg></trk></gpx>"},
        {"a track inside a point and a route point in a track",
         "<gpx " + gpx11 + "><trk><trkseg>" + ridge.substr(0, ridge.size() - 2) + "><trk><trkseg><trkpt " + decoy +
             "/></trkseg></trk></trkpt><rtept " + decoy + "/></trkseg></trk></gpx>"},
        {"GPX under a prefix of its own",
         "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\" xmlns:x=\"http://example.com/x\"><g:trk><g:trkseg>"
         "<g:trkpt " + at[0] + "/><g:trkpt " + at[1] + "/><x:trkpt " + decoy + "/><g:trkpt " + at[2] +
             "/></g:trkseg></g:trk></g:gpx>"},
    };
    for (const Case& c : cases) {
        GpxTrack track;
        std::string error;
        ASSERT_TRUE(ParseGpxTrack(c.bytes.data(), c.bytes.size(), "ridge.gpx", track, error)) << c.name << ": " << error;
        EXPECT_EQ(track.points, 3u) << c.name;
        EXPECT_EQ(track.skipped, 0u) << c.name;
        EXPECT_EQ(track.lines.size(), 1u) << c.name;
        EXPECT_EQ(Found(HillsNearTrack(track, 50)), "2524 Dollywaggon Pike 9\n2517 Nethermost Pike 30\n") << c.name;
    }

    // A <gpx> of another namespace is not GPX.
    const std::string foreign =
        "<gpx xmlns=\"http://example.com/gpx\"><trk><trkseg>" + ridge + "</trkseg></trk></gpx>";
    GpxTrack track;
    std::string error;
    EXPECT_FALSE(ParseGpxTrack(foreign.data(), foreign.size(), "walk.gpx", track, error));
    EXPECT_NE(error.find("belongs to http://example.com/gpx, not to GPX 1.0 or 1.1"), std::string::npos) << error;
}

// Ireland, Northern Ireland included, is outside Great Britain though the grid's squares reach over
// its east coast; the Scottish and Welsh coasts across the water stay in.
TEST(GpxTrack, IrelandIsOutsideGreatBritain)
{
    struct Place {
        const char* name;
        double latitude, longitude;
        bool inBritain;
    };
    const Place places[] = {
        {"Belfast", 54.597, -5.930, false},          {"Burr Point", 54.483, -5.438, false},
        {"Copeland Island", 54.670, -5.530, false},  {"Rathlin Island", 55.290, -6.200, false},
        {"Fair Head", 55.223, -6.155, false},        {"Dublin", 53.350, -6.260, false},
        {"Carnsore Point", 52.172, -6.366, false},   {"Slieve Donard", 54.180, -5.921, false},
        {"Portpatrick", 54.842, -5.117, true},       {"Mull of Kintyre", 55.310, -5.800, true},
        {"Port Ellen, Islay", 55.628, -6.190, true}, {"Holyhead", 53.309, -4.633, true},
        {"St David's", 51.882, -5.266, true},        {"Mull of Galloway", 54.635, -4.858, true},
    };
    for (const Place& place : places) {
        char gpx[256];
        std::snprintf(gpx, sizeof gpx, "<gpx><trk><trkseg><trkpt lat=\"%.4f\" lon=\"%.4f\"/></trkseg></trk></gpx>",
                      place.latitude, place.longitude);
        GpxTrack track;
        std::string error;
        EXPECT_EQ(ParseGpxTrack(gpx, std::strlen(gpx), "walk.gpx", track, error), place.inBritain)
            << place.name << ": " << error;
        if (!place.inBritain) {
            EXPECT_NE(error.find("has no points in Great Britain (1 points"), std::string::npos)
                << place.name << ": " << error;
        }
    }
}

struct BadCase {
    const char* name;
    std::string bytes;
    const char* says;
};

TEST(GpxTrack, BrokenAndHostileFilesGetAMessage)
{
    const std::string point = PointAttributes({{334636, 513068}})[0];
    const std::string good = "<gpx><trk><trkseg><trkpt " + point + "><time>2023-06-17T09:00:00Z</time></trkpt>"
                             "<trkpt " + point + "/></trkseg></trk></gpx>";
    std::string garbage(4096, '\0');
    std::mt19937 random(21);
    for (char& c : garbage)
        c = static_cast<char>(random());
    garbage[0] = '\x89';
    const BadCase cases[] = {
        {"billion laughs",
         "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
         "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
         "<gpx><trk><name>&h;</name></trk></gpx>",
         "document type"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><gpx><trk><name>&x;</name>"
         "</trk></gpx>",
         "document type"},
        {"external DTD", "<!DOCTYPE gpx SYSTEM \"http://example.com/gpx.dtd\"><gpx/>", "document type"},
        {"undeclared entity", "<gpx><trk><name>&x;</name></trk></gpx>", "not well-formed GPX (line 1"},
        {"binary garbage", garbage, "is not a GPX file (line 1"},
        {"empty file", "", "is not a GPX file"},
        {"another kind of XML", "<kml><Placemark/></kml>", "its first element is <kml>, not <gpx>"},
        {"cut short", good.substr(0, good.size() - 20), "is cut short"},
        {"cut inside a tag", good.substr(0, good.find("<time>") + 3), "is cut short"},
        {"waypoints only", "<gpx><wpt lat=\"54.5\" lon=\"-3.0\"/></gpx>", "has no track or route points"},
        {"points abroad", "<gpx><trk><trkseg><trkpt lat=\"48.85\" lon=\"2.35\"/><trkpt lat=\"0\" lon=\"0\"/>"
                          "<trkpt lat=\"nan\" lon=\"inf\"/><trkpt lat=\"91\" lon=\"-3\"/></trkseg></trk></gpx>",
         "has no points in Great Britain (4 points"},
    };
    for (const BadCase& c : cases) {
        GpxTrack track;
        std::string error;
        EXPECT_FALSE(ParseGpxTrack(c.bytes.data(), c.bytes.size(), "walk.gpx", track, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find("walk.gpx"), std::string::npos) << c.name << ": " << error;
    }
    GpxTrack track;
    std::string error;
    EXPECT_TRUE(ParseGpxTrack(good.data(), good.size(), "walk.gpx", track, error)) << error;
}

TEST(GpxTrack, FilesTooLargeOrNotFilesAreRefusedWithoutWaiting)
{
    TempDir dir;
    // 200 MB, made sparse so the test costs no disk: refused by its size before a byte is read.
    const std::string big = dir / "big.gpx";
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{200} * 1024 * 1024), 0);
    ::close(fd);
    GpxTrack track;
    std::string error;
    EXPECT_FALSE(ReadGpxTrack(big, track, error));
    EXPECT_NE(error.find("larger than 100 MB"), std::string::npos) << error;

    // A pipe with no writer would block a plain read for ever.
    const std::string pipe = dir / "pipe.gpx";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(ReadGpxTrack(pipe, track, error));
    EXPECT_NE(error.find("is not a file"), std::string::npos) << error;

    EXPECT_FALSE(ReadGpxTrack(dir / "missing.gpx", track, error));
    // In the system's words, as the own log's messages are, not as a raw code.
    EXPECT_NE(error.find("cannot be opened: No such file or directory."), std::string::npos) << error;
    EXPECT_EQ(error.find("0x"), std::string::npos) << error;

    // A real file is read in pieces just as bytes in memory are.
    TempDir::Write(dir / "ridge.gpx", TrackGpx(kRidge, true));
    ASSERT_TRUE(ReadGpxTrack(dir / "ridge.gpx", track, error)) << error;
    EXPECT_EQ(track.points, 5u);
}

// The closest approach of every summit to the track, found the slow, sure way: every summit against
// every piece, the first piece that comes closest winning.
struct Approach {
    const HillRecord* hill;
    double distance, along;
};
std::vector<Approach> EverySummitsApproach(const GpxTrack& track)
{
    std::vector<Approach> approaches;
    for (const HillRecord* hill = g_Hills; hill->number != 0; ++hill) {
        int64_t e = 0, n = 0;
        if (!SummitMetres(*hill, e, n))
            continue;
        Approach best{hill, -1, 0};
        double along = 0;
        for (const auto& line : track.lines)
            for (size_t i = 0; i + 1 < line.size() || (line.size() == 1 && i == 0); ++i) {
                const TrackPoint a = line[i], b = line.size() == 1 ? a : line[i + 1];
                const double dx = b.easting - a.easting, dy = b.northing - a.northing;
                const double px = static_cast<double>(e) - a.easting, py = static_cast<double>(n) - a.northing;
                const double length2 = dx * dx + dy * dy;
                const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
                const double distance = std::sqrt((px - t * dx) * (px - t * dx) + (py - t * dy) * (py - t * dy));
                if (best.distance < 0 || distance < best.distance)
                    best = {hill, distance, along + t * std::sqrt(length2)};
                along += std::sqrt(length2);
            }
        approaches.push_back(best);
    }
    std::stable_sort(approaches.begin(), approaches.end(),
                     [](const Approach& x, const Approach& y) { return x.along < y.along; });
    return approaches;
}

std::string FoundWithin(const std::vector<Approach>& approaches, double within)
{
    std::string text;
    for (const Approach& a : approaches)
        if (a.distance <= within)
            text += std::to_string(a.hill->number) + " " + a.hill->name + " " + std::to_string(std::lround(a.distance)) +
                    "\n";
    return text;
}

// The found hills' lines in number order, for tracks that pass a hill equally close more than once.
std::string ByNumber(const std::string& found)
{
    std::istringstream in(found);
    std::vector<std::pair<int, std::string>> lines;
    for (std::string line; std::getline(in, line);)
        lines.emplace_back(std::stoi(line), line);
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const auto& line : lines)
        text += line.second + "\n";
    return text;
}

// Tracks in grid metres of every kind the cells must not miss a summit on: a close wander over the
// Lake District fells, long pieces criss-crossing the country, pieces along a row or a column of
// cells, single points and pieces of no length.
GpxTrack TestTrack(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> turn(-0.6, 0.6), step(5, 400), east(80000, 650000), north(10000, 1200000);
    GpxTrack track;
    track.lines.emplace_back();
    double e = 332000, n = 510000, heading = 0;
    for (int i = 0; i < 160; ++i) {
        heading += turn(random);
        e = std::clamp(e + step(random) * std::cos(heading), 315000.0, 350000.0);
        n = std::clamp(n + step(random) * std::sin(heading), 500000.0, 525000.0);
        track.lines.back().push_back({e, n});
    }
    track.lines.emplace_back();
    for (int i = 0; i < 60; ++i)
        track.lines.back().push_back({east(random), north(random)});
    track.lines.push_back({{320000, 507210}, {345000, 507210}, {345000, 520000.5}, {345000, 520000.5}});
    track.lines.push_back({{321549, 507207}});
    track.lines.push_back({{265000, 780000}, {266000, 781000}, {255000, 775000}});
    for (const auto& line : track.lines)
        track.points += line.size();
    return track;
}

TEST(TrackHills, TheCellsAlongEachPieceFindWhatEverySummitAgainstEveryPieceFinds)
{
    for (unsigned seed : {1u, 2u}) {
        const GpxTrack track = TestTrack(seed);
        const std::vector<Approach> approaches = EverySummitsApproach(track);
        for (double within : {0.0, 50.0, 333.0, 1000.0, 2500.0, 10000.0})
            EXPECT_EQ(Found(HillsNearTrack(track, within)), FoundWithin(approaches, within))
                << "seed " << seed << ", within " << within;
    }
}

// Back and forth across the country many times along one line: as many pieces as a long day's
// recording, each some 350 km long, find the hills of one crossing.
TEST(TrackHills, ALongZigzagAcrossTheCountryFindsTheHillsOfOneCrossing)
{
    const TrackPoint west{200000, 300000}, east{520000, 440000};
    GpxTrack once;
    once.lines.push_back({west, east});
    GpxTrack zigzag;
    zigzag.lines.emplace_back();
    for (int i = 0; i < 40000; ++i)
        zigzag.lines.back().push_back(i % 2 == 0 ? west : east);
    const std::string expected = Found(HillsNearTrack(once, 200));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ByNumber(Found(HillsNearTrack(zigzag, 200))), ByNumber(expected));
}

TEST(TrackHills, TheSearchTellsItsProgressAndStopsWhenAsked)
{
    GpxTrack zigzag;
    zigzag.lines.emplace_back();
    for (int i = 0; i < 30000; ++i)
        zigzag.lines.back().push_back(i % 2 == 0 ? TrackPoint{300000, 400000} : TrackPoint{330000, 520000});
    std::vector<double> told;
    EXPECT_FALSE(HillsNearTrack(zigzag, 50, [&](double done) {
                     told.push_back(done);
                     return true;
                 }).empty());
    ASSERT_GE(told.size(), 3u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GT(told.front(), 0.0);
    EXPECT_LE(told.back(), 1.0);

    told.clear();
    EXPECT_TRUE(HillsNearTrack(zigzag, 50, [&](double done) {
                    told.push_back(done);
                    return false;
                }).empty());
    EXPECT_EQ(told.size(), 1u);  // stopped at the first telling
}

TEST(GpxTrack, ReadingTellsItsProgressAndStopsWhenAsked)
{
    TempDir dir;
    // Some 3 MB of points, so that the file is read in several pieces.
    std::string gpx = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    const std::string point = "<trkpt " + PointAttributes({{334636, 513068}})[0] + "/>\n";
    while (gpx.size() < 3000000)
        gpx += point;
    gpx += "</trkseg></trk></gpx>\n";
    TempDir::Write(dir / "long.gpx", gpx);

    std::vector<double> told;
    GpxTrack track;
    std::string error;
    ASSERT_TRUE(ReadGpxTrack(dir / "long.gpx", track, error, [&](double done) {
        told.push_back(done);
        return true;
    })) << error;
    EXPECT_GT(track.points, 30000u);
    ASSERT_GE(told.size(), 3u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_DOUBLE_EQ(told.back(), 1.0);

    // Stopped after the first piece: nothing is kept and there is nothing to tell the walker.
    int tellings = 0;
    EXPECT_FALSE(ReadGpxTrack(dir / "long.gpx", track, error, [&](double) { return ++tellings < 2; }));
    EXPECT_EQ(tellings, 2);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(track.lines.empty());
    EXPECT_EQ(track.points, 0u);
    tellings = 0;
    EXPECT_FALSE(ParseGpxTrack(gpx.data(), gpx.size(), "long.gpx", track, error, [&](double) { return ++tellings < 2; }));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(track.lines.empty());
}

TEST(GpxTrackCli, ListsTheHillsAlongTheTrack)
{
    TempDir dir;
    TempDir::Write(dir / "ridge.gpx", TrackGpx(kRidge, false));
    CliRun run = RunCliProgram({"gpx-hills", dir / "ridge.gpx"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "2524\tDollywaggon Pike\t9\n2517\tNethermost Pike\t30\n2515\tHelvellyn\t23\n");
    run = RunCliProgram({"gpx-hills", dir / "ridge.gpx", "--within", "56"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("2518\tCatstye Cam\t55\n"), std::string::npos) << run.out;

    TempDir::Write(dir / "bad.gpx", "<gpx><trk><trkseg><trkpt lat=\"54.5\" lon=\"-3.0\">");
    run = RunCliProgram({"gpx-hills", dir / "bad.gpx"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is cut short"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    run = RunCliProgram({"gpx-hills", dir / "ridge.gpx", "--within", "lots"});
    EXPECT_EQ(run.status, 2);
    run = RunCliProgram({"gpx-hills"});
    EXPECT_EQ(run.status, 2);
}

} // namespace
