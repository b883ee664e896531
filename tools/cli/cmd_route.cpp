// brackwold-cli route: plans a walk between grid references along the paths and prints its summary.
#include <cmath>
#include <cstdio>

#include "Cli.h"
#include "grid/NationalGrid.h"
#include "log/GpxTrack.h"
#include "log/MovingTime.h"
#include "route/RouteData.h"
#include "route/RouteGpx.h"
#include "route/RoutePlan.h"
#include "route/RouteSummary.h"
#include "search/Suggest.h"

namespace {

// This one name is used both in usage errors and in the registration, so the two stay the same.
constexpr const char* kCommand = "route";

// A reference as Find reads it (six to ten figures, in any common form) in full grid metres.
bool ReadReference(const std::string& text, GridMetres& point)
{
    Suggestion s;
    ReferencePoint ref;
    // Returns false for text that is no grid reference, whose suggestion name is shorter than
    // eight characters, or whose locate text does not read. RunRoute reports each of these as not
    // a reference of six to ten figures.
    if (!ReadAnyGridReference(text, s) || s.name.size() < 8 || !ReadGridReference(s.locate, ref))
        return false;
    int64_t e = 0, n = 0;
    // Converts the square letters and offsets into full grid metres; a reference the grid cannot
    // place gives false.
    if (!FullCoordinatesMetres(ref.letters, ref.eastMetres, ref.northMetres, e, n))
        return false;
    point = {static_cast<double>(e), static_cast<double>(n)};
    return true;
}

void PrintSummary(const RouteSummary& summary)
{
    // Prints one key and value per line, with distances and heights rounded to whole metres, so
    // 1234.5 prints as 1235.
    std::printf("distance_m %ld\nascent_m %ld\ndescent_m %ld\nnaismith_min %d\n", std::lround(summary.distance),
                std::lround(summary.ascent), std::lround(summary.descent), summary.naismithMinutes);
    // Each hill line carries the hill's number, name and height in metres, separated by tabs.
    for (const RouteHill& h : summary.hills)
        std::printf("hill %d\t%s\t%d\n", h.hill->number, h.hill->name, h.hill->heightMetres);
}

// route --track FILE.gpx: the imported track's summary, and its moving time when it has times.
int SumUpTrack(const std::string& path, RouteData& routeData)
{
    GpxTrack track;
    std::string error;
    if (!ReadGpxTrack(path, track, error)) {
        std::fprintf(stderr, "brackwold-cli: %s\n", error.c_str());
        return kCliFailed;
    }
    // The track is reduced to its walked lines before the moving time and the summary are taken,
    // so both see the same points.
    KeepWalkedLines(track);
    const int64_t moving = MovingSeconds(track);
    // The climbing log's owner is a temporary that lives until the end of this statement, long
    // enough for SummariseTrack to use its pointer.
    PrintSummary(SummariseTrack(track, routeData.Heights().Function(), LoadCliClimbingLog(nullptr).get()));
    // A negative value means the track has no usable times, so moving_min is left out. Otherwise
    // the minutes are rounded, so 5430 seconds prints as 91.
    if (moving >= 0)
        std::printf("moving_min %lld\n", static_cast<long long>(std::llround(static_cast<double>(moving) / 60.0)));
    return kCliOk;
}

int RunRoute(const CliArgs& args)
{
    std::vector<GridMetres> points;
    bool straight = false;
    const std::string* gpx = nullptr;
    const std::string* data = nullptr;
    const std::string* trackFile = nullptr;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--straight") {
            straight = true;
        } else if (args[i] == "--gpx" || args[i] == "--data" || args[i] == "--track") {
            if (i + 1 >= args.size())
                return CliUsageError(kCommand, args[i] + (args[i] == "--data" ? " needs a folder" : " needs a file"));
            (args[i] == "--gpx" ? gpx : args[i] == "--data" ? data : trackFile) = &args[i + 1];
            ++i;
        } else {
            // Any other word, an unknown option included, must be a reference.
            GridMetres p;
            if (!ReadReference(args[i], p))
                return CliUsageError(kCommand, "\"" + args[i] + "\" is not a grid reference of six to ten figures");
            points.push_back(p);
        }
    }
    // --track sums up an existing walk, so references, --straight and --gpx have no meaning with
    // it.
    if (trackFile != nullptr && (!points.empty() || straight || gpx != nullptr))
        return CliUsageError(kCommand, "--track takes no references, --straight or --gpx");
    if (trackFile == nullptr && points.size() < 2)
        return CliUsageError(kCommand, "a route needs two references or more");
    // The data folder is required even for --track, because its summary takes heights from the
    // folder.
    if (data == nullptr)
        return CliUsageError(kCommand, "--data is needed");
    RouteData routeData;
    // The outcome of Open is read only through HasNetwork and Why; without a network, legs are
    // joined straight.
    routeData.Open(*data);
    if (trackFile != nullptr)
        return SumUpTrack(*trackFile, routeData);
    // When the network is missing, one warning covers the whole route. That is why the per-leg
    // notes below are written only when the network exists.
    if (!straight && !routeData.HasNetwork())
        std::fprintf(stderr, "brackwold-cli: straight lines only: %s\n", routeData.Why().c_str());
    RoutePlan plan([&](GridMetres a, GridMetres b, bool s) { return routeData.Leg(a, b, s); });
    for (const GridMetres& p : points)
        plan.Add(p, straight);
    // Legs are numbered from 1 in the messages. A leg with a why was joined straight even though
    // the network exists.
    for (size_t i = 0; i < plan.Legs().size(); ++i)
        if (!plan.Legs()[i].why.empty() && routeData.HasNetwork())
            std::fprintf(stderr, "brackwold-cli: leg %zu is a straight line: %s\n", i + 1, plan.Legs()[i].why.c_str());
    const std::vector<GridMetres> line = plan.Line();
    const HeightAt heights = routeData.Heights().Function();
    // The line is computed once, and the same line is both summarised and written to the GPX, so
    // the printed figures and the file agree.
    PrintSummary(SummariseLine(line, heights, LoadCliClimbingLog(nullptr).get()));
    if (gpx != nullptr) {
        std::string error;
        // The summary has already been printed when writing fails, and the status is then
        // kCliFailed.
        if (!WriteRouteGpx(*gpx, plan.Points(), line, heights, error)) {
            std::fprintf(stderr, "brackwold-cli: %s\n", error.c_str());
            return kCliFailed;
        }
    }
    return kCliOk;
}

const CliRegistrar routeCommand{{
    kCommand, "route REF REF [REF...] [--straight] [--gpx FILE] --data DIR | route --track FILE.gpx --data DIR",
    "Plans a walk through the grid references in turn, each leg the quickest way on foot along the "
    "paths, tracks and lanes of the data folder DIR (by Naismith's rule), or straight lines with "
    "--straight. A point more than 100 m from a path is joined straight. Prints distance_m, "
    "ascent_m, descent_m and naismith_min, one a line, then for each hill within 50 m of the route, "
    "in order, hill NUMBER, NAME and METRES separated by tabs. With --gpx, also writes the route "
    "as a GPX 1.1 file: its points as a route, the line followed as a track with heights. With "
    "--track, sums up the walk of a GPX file instead (its track segments one after the other, or its "
    "routes when it has no track) and adds moving_min, the minutes spent moving, when its points have "
    "times.",
    RunRoute}};

} // namespace
