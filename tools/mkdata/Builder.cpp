// The steps of a build: inputs, shorelines, label placement once for the country, then the
// documents, the relief map (on a thread beside the tiles) and the tiles of every square on
// --jobs threads.
#include "Builder.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "Coast.h"
#include "Documents.h"
#include "Heights.h"
#include "InputStamp.h"
#include "Inputs.h"
#include "Labels.h"
#include "Lakes.h"
#include "MapGeometry.h"
#include "OsmLayers.h"
#include "Pictures.h"
#include "Progress.h"
#include "Relief.h"
#include "RunCommand.h"
#include "SquareRenderer.h"
#include "Style.h"
#include "Terrain.h"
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
           "Builds Brackwold's map data folder (10 km tiles, relief map, documents) from open data:\n"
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

struct Square {
    std::string letters;
    int left = 0, top = 0; // global pixel of its top-left corner
};

std::vector<Square> NamedSquares()
{
    std::vector<Square> all;
    for (int cell = 0; cell < kSquareCells; ++cell) {
        if (g_SquareLetters[cell][0] == ' ' || g_SquareLetters[cell][0] == '\0')
            continue;
        Square s;
        s.letters = g_SquareLetters[cell];
        s.left = static_cast<int>(SquareFalseEastingMetres(cell) / kMetresPerPixel);
        s.top = static_cast<int>((kGridTopMetres - SquareFalseNorthingMetres(cell) - 100000) / kMetresPerPixel);
        all.push_back(s);
    }
    return all;
}

std::string TileName(const std::string& letters, int e, int n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s_%03d_%03d.tif", letters.c_str(), e * 100, n * 100);
    return buf;
}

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
    // The source tree it was built from, then the inputs installed beside the tool (wherever the
    // installation was moved), then where the configured installation puts them.
    std::error_code ec;
    const fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "share" /
                            "brackwold-mkdata";
    for (const fs::path& candidate :
         {fs::path(BRACKWOLD_MKDATA_SOURCE_DIR), beside, fs::path(BRACKWOLD_MKDATA_INSTALLED_INPUTS)}) {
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
          "/docs/index.html", "/docs/hill-lists.png", "/docs/legend.png"}) {
        if (!h.AddFile(folder + f))
            h.Add(std::string("missing"));
    }
    // The height extract: its index and its square files, so that a remade extract rebuilds.
    const std::string heights = HeightExtractFolder(folder);
    std::error_code ec;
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

bool SquareComplete(const std::string& out, const std::string& letters)
{
    for (int e = 0; e < 10; ++e) {
        for (int n = 0; n < 10; ++n) {
            if (!fs::exists(out + "/10kSquaresOutput/" + TileName(letters, e, n)))
                return false;
        }
    }
    return true;
}

// Which hills and places lie in a square, for the land check.
struct Probe {
    bool hill;
    size_t index;
};

} // namespace

int BuildDataFolder(const BuildOptions& options)
{
    BuildOptions o = options;
    if (o.out.empty()) {
        o.out = DataFolder();
        while (o.out.size() > 1 && o.out.back() == '/')
            o.out.pop_back();
    }
    if (o.ifMissing && !o.force) {
        InputStamp existing;
        // The documents are looked for as well: a folder built before the home page existed lacks it.
        bool complete = ReadInputStamp(o.out + "/.brackwold-mkdata-stamp", existing) && existing.relief &&
                        existing.documents;
        for (const char* document : {"About.pdf", "Help Text.pdf", "index.html"})
            complete = complete && fs::exists(o.out + "/Documentation/" + document);
        for (const Square& s : NamedSquares()) {
            if (!complete)
                break;
            if (o.only.empty() || std::find(o.only.begin(), o.only.end(), s.letters) != o.only.end())
                complete = existing.squares.count(s.letters) != 0;
        }
        if (complete) {
            std::printf("brackwold-mkdata: the map data in %s is there.\n", o.out.c_str());
            return 0;
        }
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

    std::vector<Square> squares;
    for (const Square& s : NamedSquares()) {
        if (o.only.empty() || std::find(o.only.begin(), o.only.end(), s.letters) != o.only.end())
            squares.push_back(s);
    }

    const std::string stampPath = o.out + "/.brackwold-mkdata-stamp";
    const std::string hash = InputsHash(inputs, work.Path());
    InputStamp stamp;
    if (ReadInputStamp(stampPath, stamp) && stamp.hash != hash)
        stamp = InputStamp();
    stamp.hash = hash;
    const std::string reliefPath = o.out + "/ReliefMap/ReliefMap.tif";
    const std::string aboutPath = o.out + "/Documentation/About.pdf";
    const std::string helpPath = o.out + "/Documentation/Help Text.pdf";
    const std::string homePath = o.out + "/Documentation/index.html";
    const bool reliefNeeded = o.force || !stamp.relief || !fs::exists(reliefPath);
    const bool docsNeeded =
        o.force || !stamp.documents || !fs::exists(aboutPath) || !fs::exists(helpPath) || !fs::exists(homePath);
    std::vector<Square> todo;
    for (const Square& s : squares) {
        if (o.force || stamp.squares.count(s.letters) == 0 || !SquareComplete(o.out, s.letters))
            todo.push_back(s);
    }
    if (todo.empty() && !reliefNeeded && !docsNeeded && o.report.empty()) {
        std::printf("brackwold-mkdata: the map data in %s is up to date.\n", o.out.c_str());
        return 0;
    }

    std::error_code ec;
    for (const char* sub : {"/10kSquaresOutput", "/ReliefMap", "/Documentation"}) {
        fs::create_directories(o.out + sub, ec);
        if (ec) {
            std::fprintf(stderr, "brackwold-mkdata: cannot make %s%s: %s\n", o.out.c_str(), sub, ec.message().c_str());
            return 1;
        }
    }
    // One clear message for a folder we may not write (a system-wide data folder, say), rather
    // than one per square.
    {
        const std::string probe = o.out + "/10kSquaresOutput/.brackwold-mkdata-probe";
        std::string err;
        if (!WriteFileAtomically(probe, {0}, err)) {
            std::fprintf(stderr, "brackwold-mkdata: cannot write into %s (%s)\n", o.out.c_str(), err.c_str());
            return 1;
        }
        ::unlink(probe.c_str());
    }
    // Until this build completes, the stamp must not claim anything it is about to rewrite.
    {
        InputStamp pending = stamp;
        for (const Square& s : todo)
            pending.squares.erase(s.letters);
        pending.relief = pending.relief && !reliefNeeded;
        pending.documents = pending.documents && !docsNeeded;
        WriteInputStamp(stampPath, pending);
    }

    if (docsNeeded) {
        const std::map<std::string, std::string> vars = {{"VERSION", BRACKWOLD_MKDATA_VERSION}};
        if (!RenderDocument(inputs + "/docs/about.html", aboutPath, vars, error) ||
            !RenderDocument(inputs + "/docs/user-guide.html", helpPath, vars, error) ||
            !WritePage(inputs + "/docs/index.html", homePath, vars, error)) {
            std::fprintf(stderr, "brackwold-mkdata: %s\n", error.c_str());
            return 1;
        }
        stamp.documents = true;
    }

    const MapFeatures features = PlaceFeatures(in.hills, in.places, {});
    const CSquareRenderer renderer(in.coast, features, HeightsOf(in));

    // The relief map on its own thread.
    std::string reliefError;
    bool reliefOk = true;
    std::thread reliefThread;
    if (reliefNeeded) {
        reliefThread = std::thread([&] {
            std::vector<uint8_t> rgb, bytes;
            const OsmSquareLoader osm = [&](const std::string& letters, OsmSquare& square, std::string& err) {
                bool present = false;
                return LoadSquareExtract(OsmFolder(inputs), letters, square, present, err);
            };
            reliefOk = BuildRelief(in.heights, in.hills, in.coast, osm, rgb, reliefError) &&
                       EncodeRgbTiff(rgb.data(), kReliefWidth, kReliefHeight, bytes) &&
                       WriteFileAtomically(reliefPath, bytes, reliefError);
            if (!reliefOk && reliefError.empty())
                reliefError = "cannot encode the relief map";
        });
    }

    // Hills and places of each square, for the land check.
    std::map<std::string, std::vector<Probe>> probesOf;
    auto squareOf = [](double e, double n) -> std::string {
        if (e < 0 || n < 0 || e >= 700000 || n >= 1300000)
            return "";
        const int col = static_cast<int>(e / 100000), row = 12 - static_cast<int>(n / 100000);
        const char* l = g_SquareLetters[row * kSquareColumns + col];
        return l[0] == ' ' ? "" : l;
    };
    for (size_t i = 0; i < in.hills.size(); ++i)
        probesOf[squareOf(in.hills[i].east, in.hills[i].north)].push_back({true, i});
    for (size_t i = 0; i < in.places.size(); ++i)
        probesOf[squareOf(in.places[i].east, in.places[i].north)].push_back({false, i});

    CProgress progress(static_cast<int>(todo.size()), static_cast<int>(todo.size()) * 100);
    std::atomic<size_t> next{0};
    std::mutex resultMutex;
    std::vector<std::string> failures;
    int hillsChecked = 0, hillsOnLand = 0, placesChecked = 0, placesOnLand = 0;
    std::vector<std::string> wet;
    std::vector<uint8_t> seaBytes;
    EncodeRgbTiff(renderer.SeaTile().data(), kTilePixels, kTilePixels, seaBytes);

    auto worker = [&] {
        QImage picture;
        std::vector<uint8_t> tile, bytes;
        for (;;) {
            const size_t k = next.fetch_add(1);
            if (k >= todo.size())
                return;
            const Square& s = todo[k];
            const std::vector<Probe>& probes = probesOf[s.letters];
            std::vector<std::pair<int, int>> pixels;
            for (const Probe& p : probes) {
                const double e = p.hill ? in.hills[p.index].east : in.places[p.index].east;
                const double n = p.hill ? in.hills[p.index].north : in.places[p.index].north;
                pixels.emplace_back(PixelColumn(e), PixelRow(n));
            }
            std::vector<bool> onLand(probes.size(), false);
            std::string err;
            OsmSquare osm;
            bool hasOsm = false;
            if (LoadSquareExtract(OsmFolder(inputs), s.letters, osm, hasOsm, err))
                renderer.Render(s.left, s.top, picture, err, pixels, &onLand, hasOsm ? &osm : nullptr);
            for (int e = 0; e < 10 && err.empty(); ++e) {
                for (int n = 0; n < 10 && err.empty(); ++n) {
                    CutTile(picture, e, n, tile);
                    const std::string path = o.out + "/10kSquaresOutput/" + TileName(s.letters, e, n);
                    if (tile == renderer.SeaTile()) {
                        WriteFileAtomically(path, seaBytes, err);
                    } else if (!EncodeRgbTiff(tile.data(), kTilePixels, kTilePixels, bytes)) {
                        err = "cannot encode " + path;
                    } else {
                        WriteFileAtomically(path, bytes, err);
                    }
                }
            }
            {
                std::lock_guard<std::mutex> lock(resultMutex);
                if (!err.empty())
                    failures.push_back(err);
                else
                    stamp.squares.insert(s.letters);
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
            progress.Done(1, 100);
        }
    };
    std::vector<std::thread> threads;
    const int jobs = std::max(1, std::min<int>(o.jobs, static_cast<int>(todo.size())));
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
    if (reliefThread.joinable())
        reliefThread.join();
    progress.Finish();

    if (reliefNeeded && reliefOk)
        stamp.relief = true;
    if (!reliefOk)
        failures.push_back(reliefError);
    WriteInputStamp(stampPath, stamp);
    if (!o.report.empty()) {
        if (FILE* f = std::fopen(o.report.c_str(), "w")) {
            for (const std::string& w : wet)
                std::fprintf(f, "%s\n", w.c_str());
            std::fclose(f);
        }
    }
    for (const std::string& f : failures)
        std::fprintf(stderr, "brackwold-mkdata: %s\n", f.c_str());

    auto share = [](int on, int all) { return all > 0 ? 100.0 * on / all : 100.0; };
    std::printf("brackwold-mkdata: %d tiles of %zu squares%s%s in %s (%.1f MB) in %.0f s; summits on the shorelines' land "
                "%d/%d (%.2f%%; the others stand on islets), places on land %d/%d (%.2f%%); labels left out: %d hills, "
                "%d places.\n",
                static_cast<int>(todo.size()) * 100, todo.size(),
                reliefNeeded ? ", the relief map" : "", docsNeeded ? ", the documents" : "", o.out.c_str(),
                FolderMegabytes(o.out), progress.Seconds(), hillsOnLand, hillsChecked,
                share(hillsOnLand, hillsChecked), placesOnLand, placesChecked, share(placesOnLand, placesChecked),
                features.hillLabelsDropped, features.placeLabelsDropped);
    return failures.empty() ? 0 : 1;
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

    const MapFeatures features = PlaceFeatures(in.hills, in.places, {{QStringLiteral("NN500500"), 250000, 750000}});
    const CSquareRenderer renderer(in.coast, features, HeightsOf(in));
    const int cell = FindSquare("NN");
    QImage picture;
    std::vector<uint8_t> bytes;
    renderer.Render(static_cast<int>(SquareFalseEastingMetres(cell) / kMetresPerPixel),
                    static_cast<int>((kGridTopMetres - SquareFalseNorthingMetres(cell) - 100000) / kMetresPerPixel),
                    picture, error);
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
