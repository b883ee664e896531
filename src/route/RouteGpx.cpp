// Writing a route as GPX 1.1 and reading one back.
#include "route/RouteGpx.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "grid/Osgb.h"
#include "log/GpxTrack.h"
#include "platform/SafeFiles.h"
#include "platform/Text.h"

namespace {

// Closer than this, a track point is the planned point (the file's seven decimals keep a centimetre).
constexpr double kSamePointMetres = 0.5;

// Eastings go into lon and northings into lat, and Inverse turns them into degrees in place. The
// two outputs stay index-aligned with the input points.
bool LongitudesLatitudes(const std::vector<GridMetres>& points, std::vector<double>& lon, std::vector<double>& lat,
                         std::string& error)
{
    lon.clear();
    lat.clear();
    for (const GridMetres& p : points) {
        lon.push_back(p.easting);
        lat.push_back(p.northing);
    }
    const COsgbTransform transform;
    if (!transform.Valid() || !transform.Inverse(lon, lat)) {
        error = "The route's points cannot be turned into latitudes and longitudes: " + transform.Error();
        return false;
    }
    return true;
}

void AppendPoint(std::string& gpx, const char* element, double lat, double lon, double ele, const char* indent)
{
    // Coordinates are written to seven decimals. A NaN height writes no ele element at all.
    gpx += FormatText("%s<%s lat=\"%.7f\" lon=\"%.7f\">", indent, element, lat, lon);
    if (!std::isnan(ele))
        gpx += FormatText("<ele>%.1f</ele>", ele);
    gpx += FormatText("</%s>\n", element);
}

double Distance(GridMetres a, GridMetres b) { return std::hypot(b.easting - a.easting, b.northing - a.northing); }

// Splits the line at the planned points, which it must pass through in order; false when it does not.
bool SplitAtPlanned(const std::vector<GridMetres>& planned, const std::vector<GridMetres>& line,
                    std::vector<std::vector<GridMetres>>& legs)
{
    legs.clear();
    if (planned.size() < 2 || line.empty() || Distance(line.front(), planned.front()) > kSamePointMetres)
        return false;
    size_t at = 0;
    for (size_t i = 1; i < planned.size(); ++i) {
        std::vector<GridMetres> leg{line[at]};
        size_t k = at + 1;
        while (k < line.size() && Distance(line[k], planned[i]) > kSamePointMetres)
            leg.push_back(line[k++]);
        if (k == line.size())
            return false;
        leg.push_back(line[k]);
        legs.push_back(std::move(leg));
        at = k;
    }
    return at + 1 == line.size();
}

} // namespace

bool RouteGpxText(const std::vector<GridMetres>& planned, const std::vector<GridMetres>& line,
                  const HeightAt& heights, std::string& gpx, std::string& error)
{
    std::vector<double> planLon, planLat, lineLon, lineLat;
    // Both point lists are converted before gpx is set, so a failure leaves gpx as it was.
    if (!LongitudesLatitudes(planned, planLon, planLat, error) || !LongitudesLatitudes(line, lineLon, lineLat, error))
        return false;
    gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<gpx version=\"1.1\" creator=\"Brackwold\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
          "  <rte>\n";
    for (size_t i = 0; i < planned.size(); ++i)
        AppendPoint(gpx, "rtept", planLat[i], planLon[i], std::nan(""), "    ");
    gpx += "  </rte>\n  <trk>\n    <trkseg>\n";
    for (size_t i = 0; i < line.size(); ++i) {
        // An empty heights function, or a NaN it returns, leaves that track point without ele.
        const double ele = heights ? heights(line[i].easting, line[i].northing) : std::nan("");
        AppendPoint(gpx, "trkpt", lineLat[i], lineLon[i], ele, "      ");
    }
    gpx += "    </trkseg>\n  </trk>\n</gpx>\n";
    return true;
}

bool WriteRouteGpx(const std::string& path, const std::vector<GridMetres>& planned,
                   const std::vector<GridMetres>& line, const HeightAt& heights, std::string& error)
{
    std::string gpx;
    // The whole text is built before the file is touched. ReplaceFileContent's error code is then
    // passed to strerror for the message.
    if (!RouteGpxText(planned, line, heights, gpx, error))
        return false;
    int code = 0;
    if (ReplaceFileContent(path, gpx, code) != ReplaceResult::Ok) {
        error = FormatText("The route cannot be saved as %s: %s", path.c_str(), std::strerror(code));
        return false;
    }
    return true;
}

bool ReadRouteGpx(const std::string& path, RouteFile& route, std::string& error)
{
    GpxTrack track;
    if (!ReadGpxTrack(path, track, error))
        return false;
    route = RouteFile{};
    // The first two lines are only taken as a planned route and its line when the second passes
    // through the first's points in order.
    if (track.lines.size() >= 2 && SplitAtPlanned(track.lines[0], track.lines[1], route.legs)) {
        route.planned = track.lines[0];
        return true;
    }
    // A failed split may have left some legs filled in, so they are cleared before the fallback.
    route.legs.clear();
    route.planned = track.lines.front();
    // The fallback joins each pair of points with a two-point straight leg. A single point gives
    // no legs.
    for (size_t i = 1; i < route.planned.size(); ++i)
        route.legs.push_back({route.planned[i - 1], route.planned[i]});
    return true;
}
