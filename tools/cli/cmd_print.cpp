// brackwold-cli print: the map at true scale on A4 or A3 as a one-page PDF, centred on a reference.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Cli.h"
#include "grid/NationalGrid.h"
#include "lists/HillLists.h"
#include "log/GpxTrack.h"
#include "print/PageLayout.h"
#include "print/qt/PageMapSource.h"
#include "print/qt/PdfPage.h"
#include "route/RoutePlan.h"
#include "search/Suggest.h"

namespace {

// These are the command-line choices of print, filled by ParsePrintOptions. After parsing, where,
// data and out are non-empty, data ends with a slash, and scale is only 25000 or 50000.
struct PrintOptions {
    std::string where, data, out, title, track, route;
    // With no options, the page is at 1:25 000 on A4 portrait with all hills marked.
    long scale = 25000;
    Paper paper = Paper::A4;
    bool landscape = false;
    int hills = kAllHills;
};

// The page's centre: a grid reference in any form the search box takes, or else the best
// suggestion for the text (a hill or a place by name).
bool CentreOf(const std::string& text, double& east, double& north, std::string& name)
{
    // A typed grid reference leaves name empty, so the page title falls back to the text as typed.
    // Only a found hill or place supplies a name.
    Suggestion s;
    if (!ReadAnyGridReference(text, s)) {
        // Only the single best suggestion is asked for. No match means the text names nothing, and
        // the caller reports it.
        const std::vector<Suggestion> found = SuggestionIndex::Shared().Suggest(text, 1, kAllHills);
        if (found.empty())
            return false;
        s = found.front();
        name = s.name;
    }
    ReferencePoint point;
    int64_t e = 0, n = 0;
    // The suggestion's locate text is preferred, and its reference is used when locate is empty.
    // Failing either to read it or to convert it to full metres gives false.
    if (!ReadGridReference(s.locate.empty() ? s.reference : s.locate, point) ||
        !FullCoordinatesMetres(point.letters, point.eastMetres, point.northMetres, e, n))
        return false;
    east = static_cast<double>(e);
    north = static_cast<double>(n);
    return true;
}

// A route file as the route planner writes it (its points and the line followed), or any GPX
// route or track (its points joined straight), onto the page.
bool ReadPlannedRoute(const std::string& path, PageContent& content, std::string& error)
{
    RouteFile file;
    if (!ReadRouteGpx(path, file, error))
        return false;
    // The leg function joins any two points straight, so loading the route here needs no path
    // data.
    RoutePlan plan([](GridMetres from, GridMetres to, bool) { return StraightLeg(from, to); });
    plan.Load(file);
    content.route = plan.Line();
    content.routePoints = plan.Points();
    return true;
}

int ParsePrintOptions(const CliArgs& args, PrintOptions& options)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Copies the next word into into and steps past it. It returns false when there is no next
        // word or the word is empty, so options that take a value never accept an empty one.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return !into.empty();
        };
        std::string text;
        if (word == "--scale") {
            if (!value(text) || (text != "25000" && text != "50000"))
                return CliUsageError("print", "--scale needs 25000 or 50000");
            options.scale = text == "25000" ? 25000 : 50000;
        } else if (word == "--paper") {
            if (!value(text) || (text != "A4" && text != "A3" && text != "a4" && text != "a3"))
                return CliUsageError("print", "--paper needs A4 or A3");
            options.paper = (text == "A3" || text == "a3") ? Paper::A3 : Paper::A4;
        } else if (word == "--landscape") {
            options.landscape = true;
        } else if (word == "--hills") {
            if (!value(text))
                return CliUsageError("print", "--hills needs none, all or a list's name");
            // "none" is tested before ParseCliHillList. A list name it refuses returns
            // kCliBadArguments, and no message is written here.
            if (text == "none")
                options.hills = kNoHills;
            else if (!ParseCliHillList("print", text, options.hills))
                return kCliBadArguments;
        } else if (word == "--track") {
            if (!value(options.track))
                return CliUsageError("print", "--track needs a GPX file");
        } else if (word == "--route") {
            if (!value(options.route))
                return CliUsageError("print", "--route needs a GPX file");
        } else if (word == "--title") {
            // Unlike the other options, the title may be empty. An empty title then falls back to
            // the place's name, as if none were given.
            if (i + 1 >= args.size())
                return CliUsageError("print", "--title needs a text");
            options.title = args[++i];
        } else if (word == "--data") {
            if (!value(options.data))
                return CliUsageError("print", "--data needs a folder");
            // value() refused an empty folder, so back() always has a character to read. The slash
            // makes "maps" and "maps/" give the same folder.
            if (options.data.back() != '/')
                options.data += '/';
        } else if (word == "--out") {
            if (!value(options.out))
                return CliUsageError("print", "--out needs a file name");
        } else if (!word.empty() && word[0] == '-' && word.size() > 1) {
            return CliUsageError("print", "unknown option \"" + word + "\"");
        } else if (options.where.empty()) {
            options.where = word;
        } else {
            return CliUsageError("print", "print takes one REF; \"" + word + "\" is one too many");
        }
    }
    // Required options are checked only after every word is read, so their order on the command
    // line does not matter.
    if (options.where.empty())
        return CliUsageError("print", "no REF given");
    if (options.data.empty() || options.out.empty())
        return CliUsageError("print", "--data and --out are required");
    // Zero means the options are complete. RunPrint returns any other value as the exit status.
    return 0;
}

int RunPrint(const CliArgs& args)
{
    PrintOptions options;
    if (const int status = ParsePrintOptions(args, options))
        return status;
    PageRequest request;
    std::string name;
    // The centre is found before the page is laid out, so an unknown reference fails without
    // opening any map data.
    if (!CentreOf(options.where, request.centreEast, request.centreNorth, name)) {
        std::fprintf(stderr, "brackwold-cli: \"%s\" is neither a grid reference nor a hill or place\n",
                     options.where.c_str());
        return kCliFailed;
    }
    request.scale = static_cast<int>(options.scale);
    request.paper = options.paper;
    request.landscape = options.landscape;
    PageLayout layout;
    std::string error;
    if (!LayOutPage(request, layout, error)) {
        std::fprintf(stderr, "brackwold-cli: %s\n", error.c_str());
        return kCliFailed;
    }
    PageContent content;
    // The title is --title, else the found hill's or place's name, else REF as typed, such as
    // "NY215072" for a typed reference.
    content.title = !options.title.empty() ? options.title : !name.empty() ? name : options.where;
    content.hills = options.hills;
    // content keeps only the raw pointer, so climbed must live until WritePagePdf has run at the
    // end of this function.
    std::unique_ptr<std::vector<int32_t>> climbed = LoadCliClimbingLog(nullptr);
    content.climbedDates = climbed.get();
    if (!options.track.empty()) {
        GpxTrack track;
        if (!ReadGpxTrack(options.track, track, error)) {
            std::fprintf(stderr, "brackwold-cli: %s\n", error.c_str());
            return kCliFailed;
        }
        // Only the track's lines are moved into the page; the rest of the GpxTrack is dropped with
        // it.
        content.track = std::move(track.lines);
    }
    if (!options.route.empty() && !ReadPlannedRoute(options.route, content, error)) {
        std::fprintf(stderr, "brackwold-cli: %s\n", error.c_str());
        return kCliFailed;
    }
    // Drawing text needs an application object but no display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QGuiApplication needs its argc and argv to stay valid for as long as it exists. Static
    // storage keeps them valid for the whole run.
    static int argc = 1;
    static char program[] = "brackwold-cli";
    static char* argv[] = {program, nullptr};
    QGuiApplication application(argc, argv);
    content.date = PageDate();
    // The map data is opened only after the application exists, since drawing text needs it. A
    // failed open gives a drawing that tests false, with error set.
    const MapDrawing drawing = OpenPageMap(options.data, error);
    if (!drawing) {
        std::fprintf(stderr, "brackwold-cli: %s\n", error.c_str());
        return kCliFailed;
    }
    // The PDF is written last, after every input has been read, so a failure at any earlier step
    // leaves an existing FILE.pdf as it was.
    if (!WritePagePdf(options.out, true, layout, content, drawing, error)) {
        std::fprintf(stderr, "brackwold-cli: %s\n", error.c_str());
        return kCliFailed;
    }
    return kCliOk;
}

const CliRegistrar printCommand{{
    "print",
    "print REF --scale 25000|50000 --paper A4|A3 [--landscape] [--hills LIST|none] [--track FILE.gpx] "
    "[--route FILE.gpx] [--title TEXT] --data DIR --out FILE.pdf",
    "Writes a one-page PDF of the map at true scale centred on REF (a grid reference in any form the "
    "search box takes, or a hill's or place's name): 1:25 000 (the default) or 1:50 000, on A4 (the "
    "default) or A3, portrait or --landscape, drawn from the detail data in DIR. The page carries the "
    "1 km grid with its numbers on all four sides and the 100 km square letters, a scale bar, grid "
    "north, a key, the title (the place's name without --title), the corners as grid references, the "
    "date and the data's attributions. --hills names the list whose hills are marked (all by "
    "default; none for none), filled when climbed; --track draws a GPX walk; --route draws a planned route "
    "(as the route planner saves it: its points and the line followed) in its orange with its points. FILE.pdf is replaced "
    "when it exists; it is written whole or not at all.",
    RunPrint}};

} // namespace
