// The route planner's side of the side-by-side with Routino (bench/compare_route):
//   route_peer export DATADIR MINE MINN MAXE MAXN FILE.osm   the network of the box as OpenStreetMap XML
//   route_peer route DATADIR MINE MINN MAXE MAXN E1 N1 E2 N2 RUNS
//                                   our route on the same network, level (no heights), as the peer
//                                   has none: prints "length_m L ms T follows F lat1 .. lon1 .. lat2 ..
//                                   lon2 .." (T the median of RUNS, the points in WGS 84 for the peer)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OsmExtract.h"
#include "grid/NationalGrid.h"
#include "grid/Osgb.h"
#include "route/RouteData.h"

namespace {

// Reads each 100 km square that the box touches and builds the network from the ways lying wholly
// inside the box. The loops start at the box's corner rounded down to a multiple of 100000; for
// example, minE 324000 and maxE 329000 give the single column at 300000. A square with no file is
// skipped, but a file that fails to read fails the whole build.
bool BuildBox(const std::string& data, double minE, double minN, double maxE, double maxN, WalkNetwork& net)
{
    std::vector<WalkWay> inBox;
    for (double n = std::floor(minN / 100000) * 100000; n <= maxN; n += 100000)
        for (double e = std::floor(minE / 100000) * 100000; e <= maxE; e += 100000) {
            // Looks the square up one metre in from its south-west corner. A negative cell or an
            // unnamed square is skipped.
            const int cell = SquareCellAt(e + 1, n + 1);
            if (cell < 0 || !IsNamedSquare(g_SquareLetters[cell]))
                continue;
            std::vector<WalkWay> ways;
            std::string error;
            const std::string path = data + "/Detail/osm/" + OsmSquareFileName(g_SquareLetters[cell]);
            if (!std::filesystem::exists(path))
                continue;
            if (!ReadWalkWays(path, ways, error)) {
                std::fprintf(stderr, "route_peer: %s\n", error.c_str());
                return false;
            }
            // A way is kept only if every point lies in the box, edges included; a way crossing
            // the edge is dropped whole.
            for (WalkWay& way : ways)
                if (std::all_of(way.points.begin(), way.points.end(), [&](const GridMetres& p) {
                        return p.easting >= minE && p.easting <= maxE && p.northing >= minN && p.northing <= maxN;
                    }))
                    inBox.push_back(std::move(way));
        }
    net.Build(inBox, {});
    return true;
}

// Maps a way's kind to an OpenStreetMap highway value for the peer. Path and Link both become
// footway, as does any value the switch does not name.
const char* Highway(WalkKind kind)
{
    switch (kind) {
    case WalkKind::Path: return "footway";
    case WalkKind::Steps: return "steps";
    case WalkKind::Bridleway: return "bridleway";
    case WalkKind::Track: return "track";
    case WalkKind::Minor: return "unclassified";
    case WalkKind::Service: return "service";
    case WalkKind::Tertiary: return "tertiary";
    case WalkKind::Secondary: return "secondary";
    case WalkKind::Primary: return "primary";
    case WalkKind::Trunk: return "trunk";
    case WalkKind::Link: return "footway";
    }
    return "footway";
}

// Writes the network as OpenStreetMap XML. Node ids run 1 to JunctionCount for the junctions, then
// on through each edge's inner points in edge order. Each edge becomes one way through its two
// junctions and its inner points. Returns 1 if the coordinates can't be converted or the file
// can't be written.
int Export(const WalkNetwork& net, const std::string& file)
{
    // Junctions keep their numbers (1 ...); an edge's inner points follow them.
    std::vector<double> lon, lat;
    // lon and lat hold eastings and northings here; Inverse overwrites them in place with WGS 84
    // longitudes and latitudes.
    for (int32_t j = 0; j < net.JunctionCount(); ++j)
        lon.push_back(net.Junction(j).easting), lat.push_back(net.Junction(j).northing);
    // An edge's first and last points are its junctions, so only points 1 to pointCount-2 are
    // added.
    for (const auto& e : net.Edges())
        for (uint32_t k = 1; k + 1 < e.pointCount; ++k)
            lon.push_back(net.EdgePoints(e)[k].easting), lat.push_back(net.EdgePoints(e)[k].northing);
    const COsgbTransform transform;
    if (!transform.Inverse(lon, lat)) {
        std::fprintf(stderr, "route_peer: %s\n", transform.Error().c_str());
        return 1;
    }
    std::ofstream out(file);
    out << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='route_peer'>\n";
    char line[160];
    for (size_t i = 0; i < lon.size(); ++i) {
        std::snprintf(line, sizeof line, " <node id='%zu' lat='%.7f' lon='%.7f' version='1'/>\n", i + 1, lat[i], lon[i]);
        out << line;
    }
    // Both edge loops walk Edges() in the same order, so pre-incrementing from JunctionCount
    // numbers inner points as the nodes were written. For example, with 3 junctions, an edge of 4
    // points gets refs from+1, 4, 5, to+1.
    size_t inner = static_cast<size_t>(net.JunctionCount());
    size_t way = 1;
    for (const auto& e : net.Edges()) {
        out << " <way id='" << way++ << "' version='1'>\n  <nd ref='" << e.from + 1 << "'/>\n";
        for (uint32_t k = 1; k + 1 < e.pointCount; ++k)
            out << "  <nd ref='" << ++inner << "'/>\n";
        out << "  <nd ref='" << e.to + 1 << "'/>\n  <tag k='highway' v='" << Highway(e.kind) << "'/>\n </way>\n";
    }
    out << "</osm>\n";
    return out ? 0 : 1;
}

} // namespace

// The network is built before the mode is checked, so both modes need the box to read. Export
// takes exactly 7 arguments and route exactly 11; anything else returns 2.
int main(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() < 6)
        return 2;
    const double minE = std::atof(a[2].c_str()), minN = std::atof(a[3].c_str());
    const double maxE = std::atof(a[4].c_str()), maxN = std::atof(a[5].c_str());
    WalkNetwork net;
    if (!BuildBox(a[1], minE, minN, maxE, maxN, net))
        return 1;
    if (a[0] == "export" && a.size() == 7)
        return Export(net, a[6]);
    if (a[0] != "route" || a.size() != 11)
        return 2;
    const GridMetres from{std::atof(a[6].c_str()), std::atof(a[7].c_str())};
    const GridMetres to{std::atof(a[8].c_str()), std::atof(a[9].c_str())};
    std::vector<double> times;
    RouteLeg leg;
    // RUNS is parsed on each pass. Zero or a non-number gives no runs, an empty leg, length 0 and
    // ms 0.
    for (int run = 0; run < std::atoi(a[10].c_str()); ++run) {
        const auto start = std::chrono::steady_clock::now();
        leg = QuickestLeg(net, from, to);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Sorted so that times[size/2] is the median; for an even count it is the upper middle, so 4
    // runs give index 2.
    std::sort(times.begin(), times.end());
    double length = 0;
    for (size_t i = 1; i < leg.points.size(); ++i)
        length += std::hypot(leg.points[i].easting - leg.points[i - 1].easting,
                             leg.points[i].northing - leg.points[i - 1].northing);
    // Converts the requested end points to WGS 84, not the leg's own ends, so the peer routes
    // between the same two places.
    std::vector<double> lon{from.easting, to.easting}, lat{from.northing, to.northing};
    const COsgbTransform transform;
    transform.Inverse(lon, lat);
    std::printf("length_m %.0f ms %.3f follows %d lat1 %.7f lon1 %.7f lat2 %.7f lon2 %.7f\n", length,
                times.empty() ? 0 : times[times.size() / 2], leg.followsPaths ? 1 : 0, lat[0], lon[0], lat[1], lon[1]);
    return 0;
}
