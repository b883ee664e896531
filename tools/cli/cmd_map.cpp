// brackwold-cli subcommands over the map: compose (the map bitmap of a square from a tile folder)
// and locate (where a reference lands on a map of a given size).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <QGuiApplication>
#include <memory>

#include "Cli.h"
#include "lists/HillLists.h"
#include "map/MapView.h"
#include "map/qt/QtHillPainter.h"
#include "map/StartPicture.h"
#include "platform/Folders.h"
#include "platform/SafeFiles.h"
#include "platform/SilentShell.h"
#include "render/MapSources.h"
#include "search/Suggest.h"

namespace {

// The window as the command line plays it: messages on standard error, the pointer only recorded,
// no waiting.
class CliShell : public SilentShell {
public:
    // EndProgram throws this instead of exiting, so the stack unwinds to the Run function's catch.
    // RunFolder's destructor then removes the temporary folder, and the status is returned
    // normally.
    struct Ended {
        int status;
    };
    // This is the last position the view moved the pointer to, and RunLocate reports it as the
    // located pixel.
    int cursorX = 0, cursorY = 0;

    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                             bool) override
    {
        if (caption.empty())
            std::fprintf(stderr, "%s\n", text.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    }
    void EndProgram(int status) override { throw Ended{status}; }
    void SetCursorPos(int x, int y) override
    {
        cursorX = x;
        cursorY = y;
    }
    // Opening a file with another program does nothing here; the fixed value is handed back to the
    // view.
    int OpenWithDefaultProgramRaw(const std::string&) override { return 31; }
};

// A private temporary folder for the run (the last-used file and the map bitmap), so that the
// user's own last-used square is never touched; removed with its files at the end.
class RunFolder {
public:
    // mkdtemp replaces the XXXXXX in place and creates the folder, and /tmp is used when no
    // temporary folder is found. On failure path_ stays empty, which every caller checks before
    // use.
    RunFolder()
    {
        std::error_code ec;
        std::string base = std::filesystem::temp_directory_path(ec).string();
        if (ec || base.empty())
            base = "/tmp";
        std::string pattern = base + "/brackwold-cli-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    // remove_all takes an error_code so the destructor never throws, and nothing is removed when
    // creation failed.
    ~RunFolder()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    // Copying is forbidden so two objects never remove the same folder.
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// These are the parsed options of compose, locate and render. A width or height of -1 means not
// given; ParseOptions refuses that, so render presets its defaults before parsing.
struct MapOptions {
    long width = -1, height = -1;
    std::string data, out;
    bool haveOrigin = false;
    // kNoHills draws no hill layer; otherwise this holds the list set by ParseCliHillList from
    // --hills.
    int hills = kNoHills;
    bool places = false;
    bool haveLog = false;
    std::string log;
    std::string labels;  // where to list the labels drawn
    std::string originLetters;
    // The origin's digits, each 0 to 9, are meaningful only when haveOrigin is set.
    long originEast = 0, originNorth = 0;
};

// Only the length is checked, so the empty text and any one or two characters pass.
bool ParseLetters(const std::string& text) { return text.size() <= 2; }

// Lists what the label layer lettered where, one label a line: TEXT, LEFT, TOP, WIDTH and HEIGHT in
// pixels of the picture (top from the picture's top edge), separated by tabs.
bool WriteLabelList(const LabelLayer& layer, const std::string& path)
{
    // There is one tab-separated line per label, in the layer's order, and an empty layer writes
    // an empty file.
    std::string list;
    for (const LabelLayer::Label& label : layer.Labels()) {
        list += label.text + '\t' + std::to_string(label.x) + '\t' + std::to_string(label.y) + '\t' +
                std::to_string(label.width) + '\t' + std::to_string(label.height) + '\n';
    }
    std::string error;
    // A failure to write is reported with its reason and makes the command fail.
    if (!WriteFileAtomically(path, std::vector<uint8_t>(list.begin(), list.end()), error)) {
        std::fprintf(stderr, "brackwold-cli: cannot write the label list %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Reads the options after the positional words; returns 0 or the usage error's status.
int ParseOptions(const char* command, const CliArgs& args, size_t first, MapOptions& options, bool allowOrigin,
                 bool allowOut)
{
    // first skips the positional words. An option a command doesn't allow, such as --origin for
    // compose, falls through to the unknown-option error. Success returns 0, which equals kCliOk,
    // so callers test the status for nonzero.
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& word = args[i];
        // value captures i by reference and advances it past the word it reads, so the loop's own
        // ++i moves to the next option. It fails when the option is the last word.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        std::string text;
        if (word == "--width" || word == "--height") {
            long& target = word == "--width" ? options.width : options.height;
            // ParseCliInteger writes target only on success, so a bad value leaves -1 and the
            // error is returned at once.
            if (!value(text) || !ParseCliInteger(text, 1, 20000, target))
                return CliUsageError(command, word + " needs a whole number of pixels from 1 to 20000");
        } else if (word == "--data") {
            if (!value(options.data) || options.data.empty())
                return CliUsageError(command, "--data needs a folder");
            // Every data folder ends in a slash, as relief's --data does.
            if (options.data.back() != '/')
                options.data += '/';
        } else if (word == "--out" && allowOut) {
            if (!value(options.out) || options.out.empty())
                return CliUsageError(command, "--out needs a file name");
        } else if (word == "--hills" && allowOut) {
            if (!value(text))
                return CliUsageError(command, "--hills needs none, all or a list's name");
            // "none" is handled here because it is no list name. Anything else, "all" included,
            // goes to ParseCliHillList, which prints the names itself on failure.
            if (text == "none")
                options.hills = kNoHills;
            else if (!ParseCliHillList(command, text, options.hills))
                return kCliBadArguments;
        } else if (word == "--places" && allowOut) {
            if (!value(text) || (text != "none" && text != "all"))
                return CliUsageError(command, "--places needs none or all");
            options.places = text == "all";
        } else if (word == "--labels" && allowOut) {
            if (!value(options.labels) || options.labels.empty())
                return CliUsageError(command, "--labels needs a file name");
        } else if (word == "--log" && allowOut) {
            // --log is accepted only where output options are allowed. haveLog makes the drawing
            // commands pass this file to LoadCliClimbingLog instead of null.
            if (!value(options.log))
                return CliUsageError(command, "--log needs a file name");
            options.haveLog = true;
        } else if (word == "--origin" && allowOrigin) {
            // Three more words are needed after --origin, and i then skips them, with the loop's
            // ++i moving past the last. Example: --origin NM 9 7 sets letters NM, east 9 and north
            // 7.
            if (i + 3 >= args.size())
                return CliUsageError(command, "--origin needs LETTERS EAST NORTH");
            options.originLetters = args[i + 1];
            if (!ParseLetters(options.originLetters) || !ParseCliInteger(args[i + 2], 0, 9, options.originEast) ||
                !ParseCliInteger(args[i + 3], 0, 9, options.originNorth))
                return CliUsageError(command, "--origin needs two letters and two digits from 0 to 9");
            options.haveOrigin = true;
            i += 3;
        } else {
            return CliUsageError(command, "unknown option \"" + word + "\"");
        }
    }
    // This is checked after the loop, so --width and --height may appear anywhere.
    if (options.width < 0 || options.height < 0)
        return CliUsageError(command, "--width and --height are required");
    return 0;
}

// The label layer draws its texts with Qt, which needs an application object but no display.
std::unique_ptr<QGuiApplication> MakeGuiApplication()
{
    // The offscreen platform lets the run work without a display, and a platform the user set is
    // kept. argc and argv are static because QGuiApplication keeps referring to them for its whole
    // life.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "brackwold-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// The map view of a drawing command: the run's folder as TEMP (the last-used file and the map
// bitmap go there, never to the user's), the data folder, the picture written to --out, its size.
void SetUpView(MapView& view, const MapOptions& options, const RunFolder& run)
{
    ::setenv("TEMP", run.path().c_str(), 1);
    // TEMP and the view's temporary folder both point at the run folder, so the last-used file is
    // written there.
    view.SetFolders(options.data, run.path());
    // The map bitmap is written straight to the --out file.
    view.MapBitmapPath = options.out;
    view.MapWidth = static_cast<int>(options.width);
    view.MapHeight = static_cast<int>(options.height);
}

int RunCompose(const CliArgs& args)
{
    // Three positional words come first, and options are read from index 3.
    if (args.size() < 3)
        return CliUsageError("compose", "compose needs LETTERS EAST_DIGIT NORTH_DIGIT");
    long east = 0, north = 0;
    if (!ParseLetters(args[0]))
        return CliUsageError("compose", "LETTERS must be two letters (or \"\" for none), not \"" + args[0] + "\"");
    // EAST_DIGIT and NORTH_DIGIT pick the 10 km square within LETTERS, each from 0 to 9.
    if (!ParseCliInteger(args[1], 0, 9, east) || !ParseCliInteger(args[2], 0, 9, north))
        return CliUsageError("compose", "EAST_DIGIT and NORTH_DIGIT must be digits from 0 to 9");
    MapOptions options;
    // allowOrigin is false and allowOut true, so compose takes the drawing options but not
    // --origin.
    if (const int status = ParseOptions("compose", args, 3, options, false, true))
        return status;
    // ParseOptions leaves --data optional, but compose needs both it and --out.
    if (options.data.empty() || options.out.empty())
        return CliUsageError("compose", "--data and --out are required");

    // The folder is declared before the drawing, so its destructor removes it on every return
    // below, the caught Ended included.
    RunFolder run;
    if (run.path().empty()) {
        std::fprintf(stderr, "brackwold-cli: cannot make a temporary folder\n");
        return kCliFailed;
    }
    CliShell shell;
    MapView view(shell);
    SetUpView(view, options, run);
    // The label layer draws its texts with Qt, which needs an application object but no display.
    std::unique_ptr<QGuiApplication> application;
    // The painter and the dates are declared outside the if so they outlive the drawing in the try
    // block, because the view keeps raw pointers to them.
    std::unique_ptr<CQtHillPainter> painter;
    std::unique_ptr<std::vector<int32_t>> climbed;
    // Without hills or places, no Qt application is made and no log is read.
    if (options.hills != kNoHills || options.places) {
        application = MakeGuiApplication();
        painter = std::make_unique<CQtHillPainter>();
        climbed = LoadCliClimbingLog(options.haveLog ? &options.log : nullptr);
        view.ClimbedDates = climbed.get();
        view.labelLayer.selection = options.hills;
        view.labelLayer.places = options.places;
        view.labelLayer.painter = painter.get();
    }
    // The start picture is written first so ComposeTileMap draws the tiles over that background.
    // An EndProgram during either step is caught as Ended and its status returned.
    try {
        WriteStartPicture(view);  // the background, as at start-up
        view.ComposeTileMap(args[0], static_cast<int>(east), static_cast<int>(north));
    } catch (const CliShell::Ended& ended) {
        return ended.status;
    }
    // ComposeTileMap returns nothing, so the output file's existence is the sign that the map was
    // written.
    if (!std::filesystem::exists(options.out))
        return kCliFailed;
    if (!options.labels.empty() && !WriteLabelList(view.labelLayer, options.labels))
        return kCliFailed;
    // The map was written, but tiles that failed show no ground: a script must not take it as whole.
    return view.tilesNotLoaded > 0 ? kCliTilesNotLoaded : kCliOk;
}

int RunLocate(const CliArgs& args)
{
    // REF stays at index 0, and options are read from index 1.
    if (args.empty())
        return CliUsageError("locate", "locate needs REF");
    MapOptions options;
    // locate takes --origin but none of the output options, --out and --hills among them.
    if (const int status = ParseOptions("locate", args, 1, options, true, false))
        return status;
    if (!options.haveOrigin)
        return CliUsageError("locate", "--origin LETTERS EAST NORTH is required");

    RunFolder run;
    if (run.path().empty()) {
        std::fprintf(stderr, "brackwold-cli: cannot make a temporary folder\n");
        return kCliFailed;
    }
    ::setenv("TEMP", run.path().c_str(), 1);
    CliShell shell;
    MapView view(shell);
    // Without --data, the program's data folder is used.
    view.SetFolders(options.data.empty() ? DataFolder() : options.data, run.path());
    view.MapWidth = static_cast<int>(options.width);
    view.MapHeight = static_cast<int>(options.height);
    try {
        // The bitmap starts blank in the background colour at the requested size before the tiles
        // are composed onto it.
        view.mapBitmap.CreateBlank(view.MapWidth, view.MapHeight, BackgroundColour);
        view.ComposeTileMap(options.originLetters, static_cast<int>(options.originEast),
                            static_cast<int>(options.originNorth));
        // LocateGridRef moves the pointer through SetCursorPos, which the shell records, and a
        // false return means the text is no reference.
        if (!view.LocateGridRef(args[0])) {
            std::printf("not a reference\n");
            return kCliFailed;
        }
    } catch (const CliShell::Ended& ended) {
        return ended.status;
    }
    // The origin is read after locating, from the first tile of the layout, so it reports the
    // layout as locating left it.
    const TileCell& origin = view.TileLayout.at(0);
    // The y printed is measured up from the bottom edge: a map 600 high with the pointer at row
    // 576 prints 24.
    std::printf("%s %d %d %d %d\n", origin.letters, origin.eastDigit, origin.northDigit, shell.cursorX,
                view.MapHeight - shell.cursorY);
    return kCliOk;
}

// The view centred on REF at one of the map's scales, as the window draws it, with its scale bar and
// the grid's numbers along its edges.
int RunRender(const CliArgs& args)
{
    if (args.empty())
        return CliUsageError("render", "render needs REF");
    Suggestion reference;
    ReferencePoint point;
    // REF may be in any form ReadAnyGridReference accepts, and its locate text must then read as a
    // grid reference to give the point.
    if (!ReadAnyGridReference(args[0], reference) || !ReadGridReference(reference.locate, point))
        return CliUsageError("render", "REF must be a grid reference, not \"" + args[0] + "\"");
    CliArgs rest;
    std::string scaleText;
    // --scale is taken out here, and every other word goes to rest for ParseOptions.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--scale") {
            if (i + 1 >= args.size())
                return CliUsageError("render", "--scale needs metres a pixel");
            scaleText = args[++i];
        } else {
            rest.push_back(args[i]);
        }
    }
    char* end = nullptr;
    const double metresPerPixel = std::strtod(scaleText.c_str(), &end);
    // The number must use the whole text: "25m" leaves end on the m and is refused, as is an empty
    // text. A negative result from MapScaleIndex is refused as well.
    const int scale = scaleText.empty() || *end != '\0' ? -1 : MapScaleIndex(metresPerPixel);
    if (scale < 0)
        return CliUsageError("render", "--scale needs one of 3.125, 6.25, 12.5, 25, 50, 100, 200, 400, 800, 1600");
    MapOptions options;
    // These defaults are set before parsing, so --width and --height are optional for render even
    // though ParseOptions requires them.
    options.width = 1920;
    options.height = 905;
    if (const int status = ParseOptions("render", rest, 0, options, false, true))
        return status;
    if (options.data.empty() || options.out.empty())
        return CliUsageError("render", "--data and --out are required");

    RunFolder run;
    if (run.path().empty()) {
        std::fprintf(stderr, "brackwold-cli: cannot make a temporary folder\n");
        return kCliFailed;
    }
    // The application is made first so it is destroyed last, after the painter and view that use
    // Qt.
    const std::unique_ptr<QGuiApplication> application = MakeGuiApplication();
    CQtHillPainter painter;
    CliShell shell;
    MapView view(shell);
    SetUpView(view, options, run);
    const std::unique_ptr<std::vector<int32_t>> climbed = LoadCliClimbingLog(options.haveLog ? &options.log : nullptr);
    view.ClimbedDates = climbed.get();
    view.labelLayer.selection = options.hills;
    view.labelLayer.places = options.places;
    view.labelLayer.painter = &painter;
    view.scaleBar = true;
    view.gridNumbers = true;
    CGroundDrawer ground;
    CMapSources sources;
    // The map sources are opened on the data folder, and the ground drawer they fill is handed to
    // the view.
    sources.Open(options.data, ground);
    view.drawer = &ground;
    int64_t east = 0, north = 0;
    // The letters and the metres within their square are turned into full coordinates for ShowAt.
    FullCoordinatesMetres(point.letters, point.eastMetres, point.northMetres, east, north);
    // A scale the folder can't draw is said before anything is written.
    std::string why;
    // At the tile scale the tiles are drawn and CanDraw is not asked. Any other scale must be
    // drawable from this folder, which is checked before anything is written.
    if (scale != kTileScaleIndex && !ground.CanDraw(kMapScales[scale], why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return kCliFailed;
    }
    try {
        if (scale == kTileScaleIndex)
            WriteStartPicture(view);  // the background of the tiles' map, as at start-up
        // ShowAt draws the view centred on the point, and SaveMapBitmap then writes it to --out.
        if (!view.ShowAt(scale, static_cast<double>(east), static_cast<double>(north)))
            return kCliFailed;
        if (!view.SaveMapBitmap())
            return kCliFailed;
    } catch (const CliShell::Ended& ended) {
        return ended.status;
    }
    if (!std::filesystem::exists(options.out))
        return kCliFailed;
    if (!options.labels.empty() && !WriteLabelList(view.labelLayer, options.labels))
        return kCliFailed;
    // Missing tiles give status 3 only at the tile scale, and other scales return 0 once the file
    // exists.
    return view.AtTileScale() && view.tilesNotLoaded > 0 ? kCliTilesNotLoaded : kCliOk;
}

// render, compose and locate register here, and their help texts are the user-facing description
// of every option.
const CliRegistrar renderCommand{{
    "render",
    "render REF --scale M --data DIR --out FILE.bmp [--width W] [--height H] [--hills none|all|NAME [--log FILE]] "
    "[--places none|all] [--labels FILE]",
    "Draws the map of W x H pixels (1920 x 905 unless given) centred on the grid reference REF (any "
    "form Find reads) at M metres a pixel, one of 3.125, 6.25, 12.5, 25, 50, 100, 200, 400, 800 and "
    "1600, as the window draws it: at 25 the tiles whose squares put REF nearest the middle, at "
    "the finer scales live from the data folder's detail, at the coarser ones from its overview "
    "pictures; with the hills, places, attribution and scale bar. Writes a 24-bit BMP like "
    "compose. A data folder that can't draw the scale (one made by an older builder) is said on "
    "standard error and the run fails. --hills, --places, --log and --labels as for compose.",
    RunRender}};

const CliRegistrar composeCommand{{
    "compose",
    "compose LETTERS EAST_DIGIT NORTH_DIGIT --width W --height H --data DIR --out FILE.bmp "
    "[--hills none|all|NAME [--log FILE]] [--places none|all] [--labels FILE]",
    "Composes the map of W x H pixels whose bottom-left tile is the 10 km square LETTERS "
    "EAST_DIGIT NORTH_DIGIT from the tiles in DIR/10kSquaresOutput, exactly as the program does "
    "(the built-in start picture, when the program carries one, scaled as the background), and "
    "writes the map bitmap to FILE.bmp. Messages (missing tiles and the like) go to standard "
    "error; a map written with tiles that could not be loaded (shown as empty cells) exits with "
    "status 3. The user's own last-used square is not touched. --hills all or --hills NAME draws the "
    "hill layer over the tiles, as the program does: every hill or the hills of the list NAME, "
    "filled when climbed in the climbing log (FILE, or the one the program reads), with labels "
    "and a legend; the default, none, draws no hills. --places all names the gazetteer's places "
    "with them, placed by the same rules; the default, none, names none. With either, the map "
    "carries the attribution of its data in the bottom-left corner. --labels FILE lists the labels "
    "drawn, one a line: TEXT, LEFT, TOP, WIDTH and HEIGHT in pixels of the picture (top from its "
    "top edge), separated by tabs.",
    RunCompose}};

const CliRegistrar locateCommand{{
    "locate", "locate REF --width W --height H --origin LETTERS EAST NORTH [--data DIR]",
    "Composes a map of W x H pixels with the 10 km square LETTERS EAST NORTH at its bottom-left "
    "corner, locates the six-figure reference REF on it as the search box does, and prints the "
    "origin's letters, east digit and north digit afterwards, then the pointer's resting pixel x "
    "and its height above the map's bottom edge, for example \"NM 9 7 700 24\". Prints \"not a "
    "reference\" (exit status 1) for a text that is none. Tiles come from DIR (default: the data "
    "folder); missing ones are reported on standard error and the run goes on.",
    RunLocate}};

} // namespace
