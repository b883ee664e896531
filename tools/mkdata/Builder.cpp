// The steps of a build: the plan (what the folder lacks), the inputs and shorelines, the summits
// (for the islets under those in the water), then the documents, the detail (DetailData.h), the
// relief map (on a thread beside the tiles) and the tiles and levels of every square on --jobs
// threads.
#include "Builder.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "BuildPlan.h"
#include "data/LandmarkTable.h"
#include "platform/PlainFiles.h"
#include "platform/SafeFiles.h"
#include "Coast.h"
#include "DetailData.h"
#include "Documents.h"
#include "Heights.h"
#include "InputStamp.h"
#include "Inputs.h"
#include "Labels.h"
#include "Lakes.h"
#include "Levels.h"
#include "render/MapGeometry.h"
#include "render/OsmLayers.h"
#include "Pictures.h"
#include "Progress.h"
#include "Relief.h"
#include "RunCommand.h"
#include "render/SquareRenderer.h"
#include "SquareTiles.h"
#include "Palette.h"
#include "render/Terrain.h"
#include "TiffWriter.h"
#include "grid/NationalGrid.h"
#include "platform/Folders.h"

#ifndef BRACKWOLD_MKDATA_VERSION
#define BRACKWOLD_MKDATA_VERSION "0"
#endif

namespace fs = std::filesystem;

const char* UsageText()
{
    return "Usage: brackwold-mkdata [--out DIR] [--jobs N] [--only SQ ...] [--force] [--report FILE]\n"
           "       brackwold-mkdata --res DIR\n"
           "       brackwold-mkdata --legend FILE\n"
           "Builds Brackwold's map data folder (10 km tiles, the map's coarse scales, relief map,\n"
           "documents, the detail for closer views) from open data:\n"
           "GSHHG shorelines and rivers (through gmt), OS Terrain 50 heights, the hill, place and\n"
           "OpenStreetMap extracts of the project.\n"
           "  --out DIR      the data folder to build (default: the folder the program reads)\n"
           "  --jobs N       squares rendered at the same time (default: the number of cores)\n"
           "  --only SQ ...  build only these 100 km squares (for example NN NG)\n"
           "  --force        build even when the stamp says nothing changed\n"
           "  --if-missing   do nothing when the folder holds a complete build, even from other inputs\n"
           "  --report FILE  list the summits and places that fall on water\n"
           "  --inputs DIR   folder holding data/hills.csv, data/places.csv, data/terrain50 and docs/\n"
           "  --res DIR      write the compiled-in pictures start.tif and stamp.bmp into DIR\n"
           "  --legend FILE  draw the legend of the map's symbols as a PNG picture (docs/legend.png)\n";
}

bool ParseArguments(int argc, char** argv, BuildOptions& o, bool& help, std::string& error)
{
    help = false;
    const unsigned cores = std::thread::hardware_concurrency();
    o.jobs = cores > 0 ? static_cast<int>(cores) : 2;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            help = true;
            return true;
        } else if (a == "--out") {
            if (!value(o.out))
                return false;
        } else if (a == "--inputs") {
            if (!value(o.inputs))
                return false;
        } else if (a == "--res") {
            if (!value(o.resFolder))
                return false;
        } else if (a == "--legend") {
            if (!value(o.legend))
                return false;
        } else if (a == "--report") {
            if (!value(o.report))
                return false;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--if-missing") {
            o.ifMissing = true;
        } else if (a == "--jobs" || a == "-j") {
            std::string n;
            if (!value(n))
                return false;
            char* end = nullptr;
            const long v = std::strtol(n.c_str(), &end, 10);
            if (end == n.c_str() || *end != '\0' || v < 1 || v > 64) {
                error = "--jobs needs a number from 1 to 64";
                return false;
            }
            o.jobs = static_cast<int>(v);
        } else if (a == "--only") {
            while (i + 1 < argc && argv[i + 1][0] != '-') {
                const std::string sq = argv[++i];
                if (FindSquare(sq) < 0) {
                    error = "no 100 km square is called " + sq;
                    return false;
                }
                o.only.push_back(sq);
            }
            if (o.only.empty()) {
                error = "--only needs one or more 100 km squares";
                return false;
            }
        } else {
            error = "unknown argument " + a;
            return false;
        }
    }
    while (o.out.size() > 1 && o.out.back() == '/')
        o.out.pop_back();
    return true;
}

namespace {

// A private working folder for gmt's files, removed at the end.
class CWorkFolder {
public:
    CWorkFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "brackwold-mkdata-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~CWorkFolder()
    {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct Inputs {
    std::vector<HillInput> hills;
    std::vector<PlaceInput> places;
    CoastData coast;
    CHeightModel heights;
};

CSquareRenderer::HeightReader HeightsOf(const Inputs& in)
{
    return [&in](int column, int row, int columns, int rows, HeightWindow& out, std::string& error) {
        return in.heights.Read(column, row, columns, rows, out, error);
    };
}

std::string OsmFolder(const std::string& inputs) { return inputs + "/data/osm"; }

std::string InputsFolder(const BuildOptions& o)
{
    if (!o.inputs.empty())
        return o.inputs;
    // The inputs installed beside the tool (wherever the installation was moved), then the
    // source tree it was built from, then where the configured installation puts them. An
    // installed tool thus reads its own inputs even where its source tree is still there.
    std::error_code ec;
    const fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "share" /
                            "brackwold-mkdata";
    for (const fs::path& candidate :
         {beside, fs::path(BRACKWOLD_MKDATA_SOURCE_DIR), fs::path(BRACKWOLD_MKDATA_INSTALLED_INPUTS)}) {
        if (fs::exists(candidate / "data" / "hills.csv", ec))
            return candidate.string();
    }
    return BRACKWOLD_MKDATA_SOURCE_DIR;
}

bool LoadInputs(const std::string& folder, const std::string& work, Inputs& in, std::string& error)
{
    if (!ProgramOnPath("gmt")) {
        error = "gmt is not installed (Debian packages gmt and gmt-gshhg-full)";
        return false;
    }
    return LoadHills(folder + "/data/hills.csv", in.hills, error) &&
           LoadPlaces(folder + "/data/places.csv", in.places, error) &&
           in.heights.Open(HeightExtractFolder(folder), error) && LoadCoast(work, in.coast, error) &&
           LoadLakes(folder + "/data/lakes/lakes.txt", in.coast, error);
}

std::string InputsHash(const std::string& folder, const std::string& work)
{
    CHash h;
    h.Add(std::string(BRACKWOLD_MKDATA_VERSION));
    h.AddFile("/proc/self/exe");
    for (const char* f :
         {"/data/hills.csv", "/data/places.csv", "/data/lakes/lakes.txt", "/docs/about.html", "/docs/user-guide.html",
          "/docs/index.html"}) {
        if (!h.AddFile(folder + f))
            h.Add(std::string("missing"));
    }
    // The documents' pictures, whichever they are (the README's screenshot is none of them).
    std::error_code ec;
    std::vector<std::string> pictures;
    for (const auto& entry : fs::directory_iterator(folder + "/docs", ec)) {
        if (entry.path().extension() == ".png" && entry.path().filename() != "screenshot.png")
            pictures.push_back(entry.path().filename().string());
    }
    std::sort(pictures.begin(), pictures.end());
    for (const std::string& f : pictures) {
        h.Add(f);
        h.AddFile(folder + "/docs/" + f);
    }
    // The height extract: its index and its square files, so that a remade extract rebuilds.
    const std::string heights = HeightExtractFolder(folder);
    std::vector<std::string> heightFiles;
    for (const auto& entry : fs::directory_iterator(heights, ec)) {
        const std::string name = entry.path().filename().string();
        if (name == kHeightIndexName || entry.path().extension() == ".tif")
            heightFiles.push_back(name);
    }
    std::sort(heightFiles.begin(), heightFiles.end());
    for (const std::string& f : heightFiles) {
        h.Add(f);
        h.AddFile(heights + "/" + f);
    }
    // The OpenStreetMap extract, square by square.
    std::vector<std::string> osmFiles;
    for (const auto& entry : fs::directory_iterator(OsmFolder(folder), ec))
        osmFiles.push_back(entry.path().filename().string());
    std::sort(osmFiles.begin(), osmFiles.end());
    for (const std::string& f : osmFiles) {
        h.Add(f);
        h.AddFile(OsmFolder(folder) + "/" + f);
    }
    h.AddFile(work + "/shore.txt");
    h.AddFile(work + "/rivers.txt");
    return h.Hex();
}

double FolderMegabytes(const std::string& folder)
{
    std::error_code ec;
    uintmax_t total = 0;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec))
            total += it->file_size(ec);
    }
    return static_cast<double>(total) / 1e6;
}

// The subfolders of the data folder, and one clear message for a folder we may not write (a
// system-wide data folder, say) rather than one per square.
bool PrepareFolder(const std::string& out, std::string& error)
{
    std::error_code ec;
    for (const char* sub : {"/10kSquaresOutput", "/ReliefMap", "/Documentation"}) {
        fs::create_directories(out + sub, ec);
        if (ec) {
            error = "cannot make " + out + sub + ": " + ec.message();
            return false;
        }
    }
    const std::string probe = out + "/10kSquaresOutput/.brackwold-mkdata-probe";
    std::string err;
    if (!WriteFileAtomically(probe, {0}, err)) {
        error = "cannot write into " + out + " (" + err + ")";
        return false;
    }
    ::unlink(probe.c_str());
    return true;
}

bool WriteDocuments(const std::string& inputs, const std::string& out, std::string& error)
{
    const std::map<std::string, std::string> vars = {{"VERSION", BRACKWOLD_MKDATA_VERSION}};
    return RenderDocument(inputs + "/docs/about.html", out + "/Documentation/About.pdf", vars, error) &&
           RenderDocument(inputs + "/docs/user-guide.html", out + "/Documentation/Help Text.pdf", vars, error) &&
           WritePage(inputs + "/docs/index.html", out + "/Documentation/index.html", vars, error);
}

// The walker's landmarks (data/landmarks/landmarks.brkl) into the data folder, where the program's
// suggestions read them; checked first, so that a damaged table is named here rather than in the
// window. Inputs without a table leave the data folder without one (the suggestions then name
// hills and places only).
bool CopyLandmarks(const std::string& inputs, const std::string& out, std::string& error)
{
    const std::string from = inputs + "/data/landmarks/landmarks.brkl";
    std::error_code ec;
    if (!fs::exists(from, ec)) {
        std::fprintf(stderr, "brackwold-mkdata: no landmark table in %s; the suggestions will name hills and places only\n",
                     (inputs + "/data/landmarks").c_str());
        return true;
    }
    std::string bytes, why, present;
    std::vector<Landmark> landmarks;
    if (!ReadWholeFile(from, bytes, why) || !ReadLandmarkTable(bytes, landmarks, why)) {
        error = "the landmark table " + from + " can't be used: " + why;
        return false;
    }
    const std::string to = LandmarkTablePath(out + "/");
    if (ReadWholeFile(to, present, why) && present == bytes)
        return true;
    fs::create_directories(out, ec);
    if (!WriteFileAtomically(to, std::vector<uint8_t>(bytes.begin(), bytes.end()), why)) {
        error = "cannot write the landmark table " + to + ": " + why;
        return false;
    }
    return true;
}

// A square whose OpenStreetMap extract could not be read, and the reader's message.
struct UnreadExtract {
    std::string letters, error;
};

// Draws the relief map and writes it. A square whose extract cannot be read is drawn without its
// layers and listed in unread, so that one damaged file costs that square's towns and roads only.
bool WriteReliefMap(const Inputs& in, const std::string& inputs, const std::string& path,
                    std::vector<UnreadExtract>& unread, std::string& error)
{
    std::vector<uint8_t> rgb, bytes;
    const OsmSquareLoader osm = [&](const std::string& letters, OsmSquare& square, std::string&) {
        bool present = false;
        std::string why;
        if (!LoadSquareExtract(OsmFolder(inputs), letters, square, present, why))
            unread.push_back({letters, why});
        return true;
    };
    const bool ok = BuildRelief(in.heights, in.hills, in.coast, osm, rgb, error) &&
                    EncodeRgbTiff(rgb.data(), kReliefWidth, kReliefHeight, bytes) &&
                    WriteFileAtomically(path, bytes, error);
    if (!ok && error.empty())
        error = "cannot encode the relief map";
    return ok;
}

// A hill or a place whose ground is checked.
struct Probe {
    bool hill;
    size_t index;
};

// The hills and places of each square to render, in the squares' order: made before the
// threads start, so that they only read it.
std::vector<std::vector<Probe>> ProbesOfSquares(const Inputs& in, const std::vector<std::string>& squares)
{
    auto squareOf = [](double e, double n) -> std::string {
        if (e < 0 || n < 0 || e >= 700000 || n >= 1300000)
            return "";
        const int col = static_cast<int>(e / 100000), row = 12 - static_cast<int>(n / 100000);
        const char* l = g_SquareLetters[row * kSquareColumns + col];
        return l[0] == ' ' ? "" : l;
    };
    std::map<std::string, std::vector<Probe>> bySquare;
    for (size_t i = 0; i < in.hills.size(); ++i)
        bySquare[squareOf(in.hills[i].east, in.hills[i].north)].push_back({true, i});
    for (size_t i = 0; i < in.places.size(); ++i)
        bySquare[squareOf(in.places[i].east, in.places[i].north)].push_back({false, i});
    std::vector<std::vector<Probe>> probes;
    for (const std::string& letters : squares) {
        const auto found = bySquare.find(letters);
        probes.push_back(found != bySquare.end() ? found->second : std::vector<Probe>());
    }
    return probes;
}

// Whether the shorelines put land under the hills and places: the counts, and those on water.
struct LandCheck {
    int hillsChecked = 0, hillsOnLand = 0, placesChecked = 0, placesOnLand = 0;
    std::vector<std::string> wet;

    void Add(const Inputs& in, const std::vector<Probe>& probes, const std::vector<bool>& onLand)
    {
        for (size_t i = 0; i < probes.size(); ++i) {
            const Probe& p = probes[i];
            (p.hill ? hillsChecked : placesChecked)++;
            if (onLand[i]) {
                (p.hill ? hillsOnLand : placesOnLand)++;
            } else if (p.hill) {
                const HillInput& h = in.hills[p.index];
                wet.push_back("hill " + std::to_string(h.number) + " " + h.name + " " + h.gridRef6);
            } else {
                const PlaceInput& pl = in.places[p.index];
                wet.push_back("place " + pl.name + " " + std::to_string(static_cast<long>(pl.east)) + " " +
                              std::to_string(static_cast<long>(pl.north)));
            }
        }
    }
};

// What the threads drawing the squares give back.
struct SquaresDone {
    std::vector<std::string> squares;  // every tile written
    std::vector<std::string> failed;   // the others
    std::vector<std::string> failures; // their messages
    LandCheck land;
    bool levelsFailed = false;              // a square's part of the levels was not drawn in full
    std::vector<std::string> levelsWithoutOsm; // squares drawn into the levels without their extract
    double levelSeconds = 0;                // spent drawing the levels, over all threads
};

// One square of the build: its tiles, its part of the levels, or both.
struct SquareJob {
    std::string letters;
    bool tiles = false, levels = false;
};

// The squares to draw in the grid's table order, from the plan.
std::vector<SquareJob> SquareJobs(const BuildPlan& plan)
{
    std::vector<std::string> all = plan.squares;
    if (plan.levels)
        all.insert(all.end(), plan.levelSquares.begin(), plan.levelSquares.end());
    std::vector<SquareJob> jobs;
    for (const std::string& letters : ChosenSquares(all)) {
        SquareJob job{letters};
        job.tiles = std::find(plan.squares.begin(), plan.squares.end(), letters) != plan.squares.end();
        job.levels = plan.levels &&
                     std::find(plan.levelSquares.begin(), plan.levelSquares.end(), letters) != plan.levelSquares.end();
        jobs.push_back(job);
    }
    return jobs;
}

// Renders the squares' tiles into tileFolder and their parts of the levels (when levels is set) on
// jobs threads, each taking the next square and reading its extract once for both. A damaged
// extract fails the square's tiles; its part of the levels is drawn without the extract.
SquaresDone RenderSquares(const Inputs& in, const CSquareRenderer& renderer, const std::vector<SquareJob>& squares,
                          const std::string& osmFolder, const std::string& tileFolder, CLevelBuilder* levels, int jobs,
                          CProgress& progress)
{
    std::vector<std::string> letters;
    for (const SquareJob& job : squares)
        letters.push_back(job.letters);
    const std::vector<std::vector<Probe>> probesOf = ProbesOfSquares(in, letters);
    SquaresDone done;
    std::mutex doneMutex;
    std::atomic<size_t> next{0};
    auto worker = [&] {
        CSquareTiles tiles(renderer, tileFolder);
        std::vector<std::pair<int, int>> pixels;
        std::vector<bool> onLand;
        std::string error;
        for (size_t k = next++; k < squares.size(); k = next++) {
            const SquareJob& job = squares[k];
            OsmSquare osm;
            bool hasOsm = false;
            std::string osmError;
            const bool osmRead = LoadSquareExtract(osmFolder, job.letters, osm, hasOsm, osmError);
            if (job.tiles) {
                const std::vector<Probe>& probes = probesOf[k];
                pixels.clear();
                for (const Probe& p : probes) {
                    const double e = p.hill ? in.hills[p.index].east : in.places[p.index].east;
                    const double n = p.hill ? in.hills[p.index].north : in.places[p.index].north;
                    pixels.emplace_back(PixelColumn(e), PixelRow(n));
                }
                error = osmError;
                const bool written = osmRead && tiles.Write(job.letters, hasOsm ? &osm : nullptr, pixels, onLand, error);
                std::lock_guard<std::mutex> lock(doneMutex);
                // A square that failed checked no ground: its hills and places are not counted.
                if (written) {
                    done.squares.push_back(job.letters);
                    done.land.Add(in, probes, onLand);
                } else {
                    done.failed.push_back(job.letters);
                    done.failures.push_back(error);
                }
            }
            if (job.levels && levels != nullptr) {
                const auto start = std::chrono::steady_clock::now();
                std::string levelError;
                const bool drawn = levels->DrawSquare(job.letters, hasOsm ? &osm : nullptr, levelError);
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                std::lock_guard<std::mutex> lock(doneMutex);
                done.levelSeconds += took.count();
                if (!osmRead) {
                    done.levelsWithoutOsm.push_back(job.letters);
                    done.failures.push_back(osmError);
                }
                if (!drawn) {
                    done.levelsFailed = true;
                    done.failures.push_back(levelError);
                }
            }
            progress.Done(1, job.tiles ? 100 : 0);
        }
    };
    std::vector<std::thread> threads;
    const int threadCount = std::max(1, std::min<int>(jobs, static_cast<int>(squares.size())));
    for (int j = 0; j < threadCount; ++j)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
    return done;
}

void WriteReport(const std::string& path, const std::vector<std::string>& wet)
{
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        for (const std::string& w : wet)
            std::fprintf(f, "%s\n", w.c_str());
        std::fclose(f);
    }
}

// Letters of squares, in the grid's table order, as "HX, SV".
std::string LetterList(const std::vector<std::string>& squares)
{
    std::string list;
    for (const std::string& letters : ChosenSquares(squares))
        list += (list.empty() ? "" : ", ") + letters;
    return list;
}

// Each message once (the tiles of a square and the relief map meet the same damaged extract), then
// what was made and what was not.
void PrintSummary(const BuildPlan& plan, const SquaresDone& done, bool reliefOk, bool levelsOk, int levelTiles,
                  const std::vector<UnreadExtract>& unread, const std::string& out, double seconds)
{
    std::vector<std::string> said;
    for (const std::string& f : done.failures) {
        if (std::find(said.begin(), said.end(), f) != said.end())
            continue;
        said.push_back(f);
        std::fprintf(stderr, "brackwold-mkdata: %s\n", f.c_str());
    }
    const size_t squares = done.squares.size();
    std::string made = std::to_string(squares * 100) + " tiles of " + std::to_string(squares) +
                       (squares == 1 ? " square" : " squares");
    if (plan.relief && reliefOk) {
        std::vector<std::string> lacking;
        for (const UnreadExtract& u : unread)
            lacking.push_back(u.letters);
        made += ", the relief map";
        if (!lacking.empty())
            made += " without the OpenStreetMap layers of " + LetterList(lacking);
    }
    if (plan.documents)
        made += ", the documents";
    if (plan.levels && levelsOk) {
        made += ", the levels (" + std::to_string(levelTiles) + " tiles)";
        if (!done.levelsWithoutOsm.empty())
            made += " without the OpenStreetMap layers of " + LetterList(done.levelsWithoutOsm);
    }
    const LandCheck& land = done.land;
    auto share = [](int on, int all) { return all > 0 ? 100.0 * on / all : 100.0; };
    std::printf("brackwold-mkdata: %s in %s (%.1f MB) in %.0f s; summits on the shorelines' land %d/%d (%.2f%%; the "
                "others stand on islets), places on land %d/%d (%.2f%%).\n",
                made.c_str(), out.c_str(), FolderMegabytes(out), seconds, land.hillsOnLand, land.hillsChecked,
                share(land.hillsOnLand, land.hillsChecked), land.placesOnLand, land.placesChecked,
                share(land.placesOnLand, land.placesChecked));
    if (plan.levels)
        std::printf("brackwold-mkdata: drawing the levels took %.1f s of the threads' time.\n", done.levelSeconds);
    std::string missing;
    if (!done.failed.empty())
        missing = "the tiles of " + LetterList(done.failed);
    if (plan.relief && !reliefOk)
        missing += std::string(missing.empty() ? "" : "; ") + "the relief map";
    if (plan.levels && !levelsOk)
        missing += std::string(missing.empty() ? "" : "; ") + "the levels";
    if (!missing.empty())
        std::printf("brackwold-mkdata: not made: %s.\n", missing.c_str());
}

} // namespace

int BuildDataFolder(const BuildOptions& options)
{
    BuildOptions o = options;
    if (o.out.empty()) {
        o.out = DataFolder();
        while (o.out.size() > 1 && o.out.back() == '/')
            o.out.pop_back();
    }
    const std::vector<std::string> chosen = ChosenSquares(o.only);
    const FolderState folder = ReadFolderState(o.out, chosen);
    if (o.ifMissing && !o.force && HoldsCompleteBuild(folder, chosen) && DetailPresent(o.out)) {
        std::printf("brackwold-mkdata: the map data in %s is there.\n", o.out.c_str());
        return 0;
    }
    const std::string inputs = InputsFolder(o);
    CWorkFolder work;
    if (work.Path().empty()) {
        std::fprintf(stderr, "brackwold-mkdata: cannot make a working folder: %s\n", std::strerror(errno));
        return 1;
    }
    Inputs in;
    std::string error;
    if (!LoadInputs(inputs, work.Path(), in, error)) {
        std::fprintf(stderr, "brackwold-mkdata: %s\n", error.c_str());
        return 1;
    }

    const BuildPlan plan = PlanBuild(o, InputsHash(inputs, work.Path()), folder, chosen);
    // The landmarks are copied whatever else is up to date: they cost a moment.
    if (!CopyLandmarks(inputs, o.out, error)) {
        std::fprintf(stderr, "brackwold-mkdata: %s\n", error.c_str());
        return 1;
    }
    // A folder from a builder that wrote no detail gets it, even when the rest is up to date.
    if (plan.upToDate && DetailPresent(o.out)) {
        std::printf("brackwold-mkdata: the map data in %s is up to date.\n", o.out.c_str());
        return 0;
    }
    if (!PrepareFolder(o.out, error)) {
        std::fprintf(stderr, "brackwold-mkdata: %s\n", error.c_str());
        return 1;
    }
    const std::string stampPath = o.out + "/" + kBuildStampName;
    WriteInputStamp(stampPath, plan.pending);
    InputStamp stamp = plan.stamp;

    if (plan.documents) {
        if (!WriteDocuments(inputs, o.out, error)) {
            std::fprintf(stderr, "brackwold-mkdata: %s\n", error.c_str());
            return 1;
        }
        stamp.documents = true;
    }
    if (!WriteDetailData(inputs, o.out, chosen, in.coast, error)) {
        std::fprintf(stderr, "brackwold-mkdata: %s\n", error.c_str());
        return 1;
    }

    const MapFeatures features = SummitFeatures(in.hills);
    const CSquareRenderer renderer(in.coast, features, HeightsOf(in));

    // The relief map on its own thread, beside the squares.
    std::string reliefError;
    std::vector<UnreadExtract> unread;
    bool reliefOk = true;
    std::thread reliefThread;
    if (plan.relief)
        reliefThread = std::thread(
            [&] { reliefOk = WriteReliefMap(in, inputs, o.out + "/ReliefMap/ReliefMap.tif", unread, reliefError); });

    // The levels, drawn square by square beside the tiles.
    std::unique_ptr<CLevelBuilder> levels;
    std::string levelsError;
    if (plan.levels) {
        levels = std::make_unique<CLevelBuilder>(renderer, o.out, plan.levelSquares);
        if (!levels->Prepare(levelsError))
            levels.reset();
    }

    const std::vector<SquareJob> jobs = SquareJobs(plan);
    const int squareCount = static_cast<int>(jobs.size());
    CProgress progress(squareCount, static_cast<int>(plan.squares.size()) * 100);
    SquaresDone done = RenderSquares(in, renderer, jobs, OsmFolder(inputs), o.out + "/10kSquaresOutput", levels.get(),
                                     o.jobs, progress);
    if (reliefThread.joinable())
        reliefThread.join();
    progress.Finish();
    const bool levelsOk = plan.levels && levels != nullptr && !done.levelsFailed;
    if (!levelsError.empty())
        done.failures.push_back(levelsError);
    // Levels without some square's layers are written but not counted as made, as the relief map.
    if (plan.levels)
        stamp.levels.clear();
    if (levelsOk && done.levelsWithoutOsm.empty())
        stamp.levels.insert(plan.levelSquares.begin(), plan.levelSquares.end());

    stamp.squares.insert(done.squares.begin(), done.squares.end());
    // A relief map without some square's layers is written but not counted as made, so that the
    // next run draws it again.
    if (plan.relief && reliefOk && unread.empty())
        stamp.relief = true;
    if (!reliefOk)
        done.failures.push_back(reliefError);
    for (const UnreadExtract& u : unread)
        done.failures.push_back(u.error);
    WriteInputStamp(stampPath, stamp);
    if (!o.report.empty())
        WriteReport(o.report, done.land.wet);
    PrintSummary(plan, done, reliefOk, levelsOk, levels ? levels->TilesWritten() : 0, unread, o.out,
                 progress.Seconds());
    return done.failures.empty() ? 0 : 1;
}

int BuildResPictures(const BuildOptions& o)
{
    CWorkFolder work;
    Inputs in;
    std::string error;
    if (work.Path().empty() || !LoadInputs(InputsFolder(o), work.Path(), in, error)) {
        std::fprintf(stderr, "brackwold-mkdata: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    fs::create_directories(o.resFolder, ec);

    // The square NN drawn like its tiles, with its reference at its centre.
    MapFeatures features = SummitFeatures(in.hills);
    features.labels.push_back(HeadingLabel(QStringLiteral("NN500500"), 250000, 750000));
    const CSquareRenderer renderer(in.coast, features, HeightsOf(in));
    int left = 0, top = 0;
    SquareCorner("NN", left, top);
    QImage picture;
    std::vector<uint8_t> bytes;
    renderer.Render(left, top, picture, error);
    // A palette picture keeps the compiled-in picture small: the style's colours and the most
    // frequent colours of its ground.
    std::vector<uint8_t> indices;
    const CPalette palette(FrequentColours(picture, 160));
    Quantise(picture, palette, indices);
    if (!error.empty() || !EncodePaletteTiff(indices.data(), kSquarePixels, kSquarePixels, palette.Colours(), bytes) ||
        !WriteFileAtomically(o.resFolder + "/start.tif", bytes, error)) {
        std::fprintf(stderr, "brackwold-mkdata: %s\n", error.empty() ? "cannot encode start.tif" : error.c_str());
        return 1;
    }
    const std::vector<uint8_t> stamp = EncodeBmp24(DrawAttributionStamp());
    if (!WriteFileAtomically(o.resFolder + "/stamp.bmp", stamp, error)) {
        std::fprintf(stderr, "brackwold-mkdata: %s\n", error.c_str());
        return 1;
    }
    std::printf("brackwold-mkdata: wrote %s/start.tif (%zu bytes) and %s/stamp.bmp\n", o.resFolder.c_str(),
                bytes.size(), o.resFolder.c_str());
    return 0;
}

int BuildLegend(const BuildOptions& o)
{
    std::string error;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !DrawMapLegend().save(&buffer, "PNG") ||
        !WriteFileAtomically(o.legend, std::vector<uint8_t>(png.begin(), png.end()), error)) {
        std::fprintf(stderr, "brackwold-mkdata: cannot write %s%s%s\n", o.legend.c_str(), error.empty() ? "" : ": ",
                     error.c_str());
        return 1;
    }
    std::printf("brackwold-mkdata: wrote %s\n", o.legend.c_str());
    return 0;
}
