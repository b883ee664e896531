// One real run of brackwold-mkdata on three 100 km squares (NN: mountains, lochs, Ben Nevis;
// SV: the Isles of Scilly and open sea; OV: the North Sea, no hill or place in it) into a
// temporary folder; the results are read back with the program's own CImage.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

#include "Heights.h"
#include "Inputs.h"
#include "ManPage.h"
#include "OsmExtract.h"
#include "render/DetailFolder.h"
#include "render/LiveMap.h"
#include "render/MapGeometry.h"
#include "render/OsmLayers.h"
#include "Relief.h"
#include "render/LevelTiles.h"
#include "render/SquareRenderer.h"
#include "render/Style.h"
#include "TempDir.h"
#include "render/Terrain.h"
#include "map/CImage.h"
#include "map/CImagePixels.h"

namespace fs = std::filesystem;

namespace {

uint32_t ColorRef(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

constexpr uint32_t kGround = 0x1000000; // stands for the painted ground: no style colour

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command, its output (both streams) into output; returns its exit status.
int RunCommand(const std::string& command, std::string& output)
{
    TempDir logDir;
    const std::string log = logDir / "out.txt";
    const int status = std::system((command + " >" + Quoted(log) + " 2>&1").c_str());
    output = TempDir::Read(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunTool(const std::string& args, std::string* output = nullptr)
{
    TempDir logDir;
    const std::string log = logDir / "out.txt";
    const std::string cmd = Quoted(BRACKWOLD_MKDATA) + " " + args + " >" + Quoted(log) + " 2>&1";
    const int status = std::system(cmd.c_str());
    if (output != nullptr)
        *output = TempDir::Read(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class BuiltFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        status_ = RunTool("--out " + Quoted(dir_->path()) + " --only NN SV OV --jobs 2", &output_);
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(status_, 0) << output_; }

    static std::string Tile(const std::string& letters, int e, int n)
    {
        char name[64];
        std::snprintf(name, sizeof name, "/10kSquaresOutput/%s_%03d_%03d.tif", letters.c_str(), e, n);
        return dir_->path() + name;
    }
    // Share of the pixels of a block of the tile that hold the colour.
    static double Share(CImagePixels& px, int x0, int y0, int size, uint32_t rgb)
    {
        int hits = 0;
        for (int y = y0; y < y0 + size; ++y) {
            for (int x = x0; x < x0 + size; ++x)
                hits += px.ReadPixel(x, y) == ColorRef(rgb);
        }
        return static_cast<double>(hits) / (size * size);
    }
    // Share of the pixels of a block that hold painted ground: none of the plain colours of land,
    // water or the grid.
    static double GroundShare(CImagePixels& px, int x0, int y0, int size)
    {
        double other = 0;
        for (uint32_t rgb : {Style::kLand, Style::kSea, Style::kLake, Style::kRiver, Style::kGrid})
            other += Share(px, x0, y0, size, rgb);
        return 1 - other;
    }

    static TempDir* dir_;
    static int status_;
    static std::string output_;
};

TempDir* BuiltFolder::dir_ = nullptr;
int BuiltFolder::status_ = -1;
std::string BuiltFolder::output_;

TEST_F(BuiltFolder, EveryTenKilometreSquareOfTheChosenSquaresHasA400Pixel24BitTile)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir_->path() + "/10kSquaresOutput")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("NN_", 0) == 0 || name.rfind("SV_", 0) == 0 || name.rfind("OV_", 0) == 0) << name;
        ++count;
    }
    EXPECT_EQ(count, 300);
    for (const char* letters : {"NN", "SV", "OV"}) {
        for (int e = 0; e <= 900; e += 100) {
            for (int n = 0; n <= 900; n += 100) {
                CImage image;
                ASSERT_EQ(image.Load(Tile(letters, e, n)), kImageOk) << Tile(letters, e, n);
                EXPECT_EQ(image.GetWidth(), 400);
                EXPECT_EQ(image.GetHeight(), 400);
                EXPECT_EQ(image.GetBPP(), 24);
            }
        }
    }
}

TEST_F(BuiltFolder, OpenSeaTileHoldsSeaAndTheOneKilometreGridOnEveryFortiethLine)
{
    // SV_000_000, far west of Scilly: nothing but sea. Grid lines are pixel columns 0, 40, ...
    // and lines 0, 40, ... counted from the bottom (picture rows 399, 359, ...).
    CImage image;
    ASSERT_EQ(image.Load(Tile("SV", 0, 0)), kImageOk);
    CImagePixels px(image);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const bool grid = x % 40 == 0 || (399 - y) % 40 == 0;
            ASSERT_EQ(px.ReadPixel(x, y), ColorRef(grid ? Style::kGrid : Style::kSea)) << x << "," << y;
        }
    }
}

TEST_F(BuiltFolder, GridLinesRunThroughLandTilesToo)
{
    // Across the Ben Nevis tile the grid lines are grid-coloured except where a marker or a
    // label sits on them; the columns between them hardly ever are.
    CImage image;
    ASSERT_EQ(image.Load(Tile("NN", 100, 700)), kImageOk);
    CImagePixels px(image);
    int onLine = 0, offLine = 0, lineTotal = 0, offTotal = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x : {0, 200, 360, 20, 221, 399}) {
            const bool line = x % 40 == 0;
            const bool hit = px.ReadPixel(x, y) == ColorRef(Style::kGrid);
            (line ? onLine : offLine) += hit;
            (line ? lineTotal : offTotal)++;
        }
    }
    EXPECT_GT(onLine, lineTotal * 8 / 10);
    EXPECT_LT(offLine, offTotal / 10 + 1);
    int rowHits = 0;
    for (int x = 0; x < 400; ++x)
        rowHits += px.ReadPixel(x, 399 - 80) == ColorRef(Style::kGrid);
    EXPECT_GT(rowHits, 320);
}

TEST_F(BuiltFolder, KnownLandAndSeaPlaces)
{
    struct Case {
        const char* what;
        int e, n;      // tile digits x 100
        int x, y, size; // block inside the tile, y from the top
        uint32_t rgb;
        double least;
    };
    const Case cases[] = {
        // Loch Etive, a sea loch, around NN 075 385: salt water.
        {"Loch Etive", 0, 300, 285, 45, 12, Style::kSea, 0.5},
        // Rannoch Moor east of Loch Ba, around NN 33 50: land, painted from the heights.
        {"Rannoch Moor", 300, 500, 100, 150, 40, kGround, 0.8},
        // Loch Rannoch, NN 61 58, mid-loch west of Carie: a lake.
        {"Loch Rannoch", 600, 500, 40, 62, 10, Style::kLake, 0.5},
        // Scilly, St Mary's (SV 91 11).
        {"St Mary's", 900, 100, 150, 250, 20, kGround, 0.5},
    };
    for (const Case& c : cases) {
        CImage image;
        ASSERT_EQ(image.Load(Tile(c.what[0] == 'S' ? "SV" : "NN", c.e, c.n)), kImageOk) << c.what;
        CImagePixels px(image);
        if (c.rgb != kGround) {
            EXPECT_GE(Share(px, c.x, c.y, c.size, c.rgb), c.least) << c.what;
            continue;
        }
        EXPECT_GE(GroundShare(px, c.x, c.y, c.size), c.least) << c.what;
    }
}

// The program draws the summits live over the tiles; the tiles keep the ground under them, with no
// patch of plain land at a summit on tinted ground.
TEST_F(BuiltFolder, NoSummitOfTheSquareStandsOnAPatchOfPlainLand)
{
    std::vector<HillInput> hills;
    std::string error;
    ASSERT_TRUE(LoadHills(std::string(BRACKWOLD_SOURCE_DIR) + "/data/hills.csv", hills, error)) << error;
    int summits = 0;
    for (const HillInput& h : hills) {
        if (h.metres < 300 || h.gridRef6.rfind("NN", 0) != 0)
            continue;
        ++summits;
        // Tile pixel (x, t) covers 25x..25x+25 east and 25t..25t+25 north of the tile's corner.
        const int east = static_cast<int>(h.east) - 200000, north = static_cast<int>(h.north) - 700000;
        const int e = east / 10000, n = north / 10000;
        const int x = (east % 10000) / 25, t = (north % 10000) / 25;
        CImage image;
        ASSERT_EQ(image.Load(Tile("NN", e * 100, n * 100)), kImageOk);
        CImagePixels px(image);
        int plain = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                plain += px.ReadPixel(std::clamp(x + dx, 0, 399), std::clamp(399 - t + dy, 0, 399)) ==
                         ColorRef(Style::kLand);
        EXPECT_EQ(plain, 0) << h.name << " " << h.gridRef6;
    }
    EXPECT_GT(summits, 500);
}

TEST_F(BuiltFolder, SeaStacksTooSmallForTheShorelinesStandOnAnIslet)
{
    // Scilly's stacks and islets lie in GSHHG's sea; each summit gets a 5 x 5 islet in the ground's
    // colour, whose centre is the summit pixel and whose bottom row lies two below it.
    std::vector<HillInput> hills;
    std::string error;
    ASSERT_TRUE(LoadHills(std::string(BRACKWOLD_SOURCE_DIR) + "/data/hills.csv", hills, error)) << error;
    int checked = 0;
    for (const HillInput& h : hills) {
        if (h.number != 17891 && h.number != 17916 && h.number != 17910) // Round Island, Gweal, Great Ganilly
            continue;
        ++checked;
        const int east = static_cast<int>(h.east), north = static_cast<int>(h.north);
        const int e = east / 10000, n = north / 10000;
        const int x = (east % 10000) / 25, y = 399 - (north % 10000) / 25;
        CImage image;
        ASSERT_EQ(image.Load(Tile("SV", e * 100, n * 100)), kImageOk);
        CImagePixels px(image);
        const uint32_t islet = ColorRef(GroundTint(h.metres));
        EXPECT_EQ(px.ReadPixel(x, y + 2), islet) << h.name;
        EXPECT_EQ(px.ReadPixel(x, y), islet) << h.name;
        EXPECT_EQ(px.ReadPixel(x - 2, y), islet) << h.name;
    }
    EXPECT_EQ(checked, 3);
}

TEST_F(BuiltFolder, ClimbedHillMarksOfTheReliefMapLandOnLand)
{
    CImage relief;
    ASSERT_EQ(relief.Load(dir_->path() + "/ReliefMap/ReliefMap.tif"), kImageOk);
    CImagePixels px(relief);
    const int H = px.Height();
    EXPECT_EQ(px.Width(), 1622);
    EXPECT_EQ(H, 2950);
    // The mark's formula: E and N in 100 m units from the false origin, x = E*100/500 + 111,
    // y = H - N*100/500 - 175.
    struct Case {
        const char* name;
        int E, N;
        bool land;
    };
    const Case cases[] = {
        {"Ben Nevis NN166712", 2166, 7712, true},       {"Snowdon SH609543", 2609, 3543, true},
        {"Scafell Pike NY215072", 3215, 5072, true},     {"Ben Macdui NN988989", 2988, 7989, true},
        {"Cross Fell NY687343", 3687, 5343, true},       {"High Willhays SX580892", 2580, 892, true},
        {"Kinder Scout SK085875", 4085, 3875, true},     {"Ronas Hill HU305835", 4305, 11835, true},
        {"Atlantic NL300300", 300, 7300, false},           {"North Sea NZ900500", 4900, 5500, false},
        {"English Channel SZ500500", 4500, 500, false},
    };
    // The ground comes from the model: Ben Nevis is tinted and shaded, the Isle of Man (which the
    // model leaves out) is plain land.
    auto at = [&](int E, int N) { return px.ReadPixel((E * 100) / 500 + 111, H - (N * 100) / 500 - 175); };
    EXPECT_NE(at(2166, 7712), ColorRef(Style::kLand));
    EXPECT_EQ(at(2397, 4881), ColorRef(Style::kLand)); // Snaefell SC397881
    for (const Case& c : cases) {
        const int x = (c.E * 100) / 500 + 111, y = H - (c.N * 100) / 500 - 175;
        for (int dx = -2; dx <= 1; ++dx) {
            for (int dy = -2; dy <= 1; ++dy) {
                const uint32_t colour = px.ReadPixel(x + dx, y + dy);
                const bool water = colour == ColorRef(kReliefSea) || colour == ColorRef(kReliefLake);
                EXPECT_EQ(!water, c.land) << c.name << " at " << x + dx << "," << y + dy;
            }
        }
    }
}

TEST_F(BuiltFolder, ShadingOfBenNevisIsLitFromTheNorthWest)
{
    // In the Ben Nevis tile (NN 10 70), ground that the model says faces north-west is lighter
    // on the map than ground facing south-east.
    CHeightModel model;
    std::string error;
    ASSERT_TRUE(model.Open(std::string(BRACKWOLD_SOURCE_DIR) + "/data/terrain50", error)) << error;
    const int left = 210000 / kMetresPerPixel, top = (1300000 - 780000) / kMetresPerPixel;
    int column = 0, row = 0, columns = 0, rows = 0;
    ModelWindowFor(left - 1, top - 1, 402, 402, column, row, columns, rows);
    HeightWindow window;
    ASSERT_TRUE(model.Read(column, row, columns, rows, window, error)) << error;
    const GroundHeights g = PixelHeights(window, left - 1, top - 1, 402, 402);
    CImage image;
    ASSERT_EQ(image.Load(Tile("NN", 100, 700)), kImageOk);
    CImagePixels px(image);
    double sum[2] = {0, 0};
    int count[2] = {0, 0};
    for (int y = 1; y < 399; ++y) {
        for (int x = 1; x < 399; ++x) {
            // Rises to the east and the north over two pixels.
            const double east = g.At(x + 2, y + 1) - g.At(x, y + 1), north = g.At(x + 1, y) - g.At(x + 1, y + 2);
            if (std::hypot(east, north) < 15)
                continue;
            // Facing north-west: rising to the south-east.
            const double towardsNorthWest = (east - north) / std::sqrt(2.0) / std::hypot(east, north);
            const int side = towardsNorthWest > 0.9 ? 0 : (towardsNorthWest < -0.9 ? 1 : -1);
            if (side < 0)
                continue;
            const uint32_t c = px.ReadPixel(x, y);
            sum[side] += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
            ++count[side];
        }
    }
    ASSERT_GT(count[0], 500);
    ASSERT_GT(count[1], 500);
    EXPECT_GT(sum[0] / count[0], sum[1] / count[1] + 60);
}

TEST_F(BuiltFolder, TheDetailHoldsTheExtractsAndTheShorelinesTheTilesWereDrawnWith)
{
    const std::string source = BRACKWOLD_SOURCE_DIR;
    for (const char* letters : {"NN", "SV"}) {
        const std::string from = source + "/data/osm/" + letters + ".osmx";
        if (fs::exists(from)) {
            // The same features, in the plain form that reads quickly.
            const std::string copy = DetailOsmFolder(dir_->path()) + "/" + letters + ".osmx";
            const std::string bytes = TempDir::Read(copy);
            ASSERT_GT(bytes.size(), 8u);
            EXPECT_EQ(bytes[7], 2);
            OsmSquare original, copied;
            std::string error;
            ASSERT_TRUE(ReadOsmSquare(from, original, error)) << error;
            ASSERT_TRUE(ReadOsmSquare(copy, copied, error)) << error;
            std::vector<uint8_t> a, b;
            ASSERT_TRUE(EncodeOsmPayload(original, a, error));
            ASSERT_TRUE(EncodeOsmPayload(copied, b, error));
            EXPECT_TRUE(a == b) << letters;
        }
    }
    const std::string heights = HeightExtractFolder(source);
    EXPECT_EQ(TempDir::Read(DetailHeightsFolder(dir_->path()) + "/squares.txt"), TempDir::Read(heights + "/squares.txt"));
    EXPECT_EQ(TempDir::Read(DetailHeightsFolder(dir_->path()) + "/NN.tif"), TempDir::Read(heights + "/NN.tif"));
    CoastData coast;
    std::string error;
    ASSERT_TRUE(ReadShoreFile(DetailShoresPath(dir_->path()), coast, error)) << error;
    EXPECT_GT(coast.rings.size(), 1000u);
    EXPECT_GT(coast.rivers.size(), 100u);
    const bool lake = std::any_of(coast.rings.begin(), coast.rings.end(), [](const ShorePiece& p) { return p.level == 2; });
    EXPECT_TRUE(lake);
    CLiveMap map;
    EXPECT_TRUE(map.Open(dir_->path(), error)) << error;
}

// The map at the coarse scales: tiles of the chosen squares at every level, none of open sea, and
// the program's reader shows Ben Nevis on land and the Atlantic west of Scilly as sea.
TEST_F(BuiltFolder, EveryLevelHasTilesOfTheChosenSquaresAndTheReaderShowsThem)
{
    CLevelTiles levels;
    std::string error;
    ASSERT_TRUE(levels.Open(dir_->path(), error)) << error;
    for (int scale : kLevelScales) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(levels.Has(scale));
        // Ben Nevis, NN 166 712; the Atlantic at SV 100 100; the tile over the Atlantic is left out.
        const int benColumn = MapFrame::LatticeColumn(216600, scale), benRow = MapFrame::LatticeRow(771200, scale);
        const int seaColumn = MapFrame::LatticeColumn(10000, scale), seaRow = MapFrame::LatticeRow(10000, scale);
        const std::string tile = LevelFolder(dir_->path(), scale) + "/" +
                                 LevelTileName(LevelTileOf(benColumn), LevelTileOf(benRow));
        CImage image;
        ASSERT_EQ(image.Load(tile), kImageOk) << tile;
        EXPECT_EQ(image.GetWidth(), 400);
        EXPECT_EQ(image.GetHeight(), 400);
        EXPECT_EQ(image.GetBPP(), 24);
        if (scale <= 100) {
            EXPECT_FALSE(fs::exists(LevelFolder(dir_->path(), scale) + "/" +
                                    LevelTileName(LevelTileOf(seaColumn), LevelTileOf(seaRow))));
        }
        RenderView view;
        view.metresPerPixel = scale;
        view.left = benColumn - 2;
        view.top = benRow - 2;
        view.width = view.height = 5;
        QImage ben, sea;
        ASSERT_TRUE(levels.Draw(view, ben, error)) << error;
        EXPECT_NE(ben.pixel(2, 2) & 0xFFFFFFu, Style::kSea);
        view.left = seaColumn;
        view.top = seaRow;
        ASSERT_TRUE(levels.Draw(view, sea, error)) << error;
        EXPECT_EQ(sea.pixel(2, 2) & 0xFFFFFFu, Style::kSea);
    }
    EXPECT_NE(output_.find("the levels ("), std::string::npos) << output_;
}

TEST_F(BuiltFolder, DocumentsArePdfFiles)
{
    for (const char* name : {"/Documentation/About.pdf", "/Documentation/Help Text.pdf"}) {
        const std::string bytes = TempDir::Read(dir_->path() + name);
        ASSERT_GT(bytes.size(), 1000u) << name;
        EXPECT_EQ(bytes.compare(0, 5, "%PDF-"), 0) << name;
    }
}

// Each document's text, page by page, as pdftotext reads it: every page carries text, the first
// page the title, and the document its last section; the guide runs to several pages with its
// pictures on them.
TEST_F(BuiltFolder, DocumentsHaveTheirTextOnEveryPage)
{
    const struct {
        const char* name;
        int minPages;
        const char* title;
        const char* lastSection;
    } documents[] = {
        {"About.pdf", 1, "About Brackwold", "No warranty"},
        {"Help Text.pdf", 4, "Brackwold user guide", "9. The map data"},
    };
    for (const auto& d : documents) {
        const std::string pdf = dir_->path() + "/Documentation/" + d.name;
        std::string info;
        ASSERT_EQ(RunCommand("pdfinfo " + Quoted(pdf), info), 0) << d.name << ": " << info;
        std::smatch pages;
        ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages: +([0-9]+)"))) << info;
        const int count = std::stoi(pages[1]);
        EXPECT_GE(count, d.minPages) << d.name;
        std::string whole;
        for (int page = 1; page <= count; ++page) {
            std::string text;
            const std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page) + " ";
            ASSERT_EQ(RunCommand("pdftotext" + range + Quoted(pdf) + " -", text), 0) << text;
            EXPECT_GT(std::count_if(text.begin(), text.end(), ::isalpha), 20) << d.name << " page " << page;
            if (page == 1) {
                EXPECT_NE(text.find(d.title), std::string::npos) << d.name << " page 1:\n" << text;
            }
            whole += text;
        }
        EXPECT_NE(whole.find(d.lastSection), std::string::npos) << d.name << ":\n" << whole;
    }
}

TEST_F(BuiltFolder, ASecondRunWithTheSameInputsDoesNothing)
{
    const std::string tile = Tile("NN", 100, 700);
    const auto before = fs::last_write_time(tile);
    const auto reliefBefore = fs::last_write_time(dir_->path() + "/ReliefMap/ReliefMap.tif");
    std::string out;
    ASSERT_EQ(RunTool("--out " + Quoted(dir_->path()) + " --only NN SV", &out), 0) << out;
    EXPECT_NE(out.find("up to date"), std::string::npos) << out;
    EXPECT_EQ(fs::last_write_time(tile), before);
    EXPECT_EQ(fs::last_write_time(dir_->path() + "/ReliefMap/ReliefMap.tif"), reliefBefore);

    // --if-missing looks only at the stamp: complete for these squares, incomplete for all.
    ASSERT_EQ(RunTool("--if-missing --out " + Quoted(dir_->path()) + " --only SV", &out), 0) << out;
    EXPECT_NE(out.find("is there"), std::string::npos) << out;
    EXPECT_EQ(fs::last_write_time(tile), before);
}

TEST_F(BuiltFolder, TheHomePageTellsWhatBrackwoldIsAndWhereItsDataComesFrom)
{
    const std::string page = TempDir::Read(dir_->path() + "/Documentation/index.html");
    ASSERT_FALSE(page.empty());
    for (const char* part : {"<title>Brackwold " BRACKWOLD_TEST_VERSION "</title>", "version " BRACKWOLD_TEST_VERSION,
                             "desktop program for hill walkers", "The Database of British and Irish Hills v18.4",
                             "CC BY 4.0", "Open Government Licence v3.0", "GSHHG", "brackwold-mkdata --force",
                             "href=\"Help%20Text.pdf\"", "href=\"About.pdf\""})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    EXPECT_EQ(page.find('@'), std::string::npos) << "a placeholder left unreplaced";
}

TEST_F(BuiltFolder, AMissingHomePageIsWrittenAgainEvenIfTheRestIsThere)
{
    const std::string page = dir_->path() + "/Documentation/index.html";
    const std::string before = TempDir::Read(page);
    const auto tileBefore = fs::last_write_time(Tile("NN", 100, 700));
    ASSERT_TRUE(fs::remove(page));
    std::string out;
    ASSERT_EQ(RunTool("--if-missing --out " + Quoted(dir_->path()) + " --only NN SV", &out), 0) << out;
    EXPECT_EQ(out.find("is there"), std::string::npos) << out;
    EXPECT_EQ(TempDir::Read(page), before);
    EXPECT_EQ(fs::last_write_time(Tile("NN", 100, 700)), tileBefore);  // only the documents were made
}

// The walker's landmarks are copied beside the maps, where the program's suggestions read them.
TEST_F(BuiltFolder, TheLandmarkTableIsCopiedIntoTheFolder)
{
    const std::string copied = dir_->path() + "/landmarks.brkl";
    ASSERT_TRUE(fs::exists(copied));
    EXPECT_EQ(TempDir::Read(copied), TempDir::Read(std::string(BRACKWOLD_SOURCE_DIR) + "/data/landmarks/landmarks.brkl"));
}

// A damaged landmark table in the inputs stops the run with a message naming it; nothing is drawn.
TEST(MkdataCommandLine, ADamagedLandmarkTableIsNamed)
{
    TempDir inputs;
    fs::create_directories(inputs / "data/landmarks");
    for (const char* part : {"data/hills.csv", "data/places.csv", "data/terrain50", "data/lakes", "docs"})
        fs::create_symlink(fs::path(BRACKWOLD_SOURCE_DIR) / part, inputs / part);
    const std::string whole = TempDir::Read(std::string(BRACKWOLD_SOURCE_DIR) + "/data/landmarks/landmarks.brkl");
    const std::string cut = inputs / "data/landmarks/landmarks.brkl";
    TempDir::Write(cut, whole.substr(0, whole.size() / 2));
    TempDir out;
    std::string output;
    EXPECT_EQ(RunTool("--inputs " + Quoted(inputs.path()) + " --out " + Quoted(out / "data") + " --only SV", &output), 1);
    EXPECT_NE(output.find("the landmark table " + cut + " can't be used: it is cut short"), std::string::npos)
        << output;
    EXPECT_FALSE(fs::exists(out / "data/landmarks.brkl"));
    EXPECT_FALSE(fs::exists(out / "data/ReliefMap/ReliefMap.tif"));
}

TEST(MkdataCommandLine, AFolderThatCannotBeWrittenGivesOneMessage)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write anywhere";
    TempDir dir;
    fs::create_directories(dir / "data/10kSquaresOutput");
    fs::permissions(dir / "data/10kSquaresOutput", fs::perms::owner_read | fs::perms::owner_exec);
    std::string out;
    EXPECT_EQ(RunTool("--out " + Quoted(dir / "data") + " --only SV", &out), 1);
    EXPECT_NE(out.find("cannot write into"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "data/ReliefMap/ReliefMap.tif"));
    fs::permissions(dir / "data/10kSquaresOutput", fs::perms::owner_all);
}

// One damaged extract costs its own square and nothing else: the other square's tiles and the
// relief map (with the other squares' layers) are made, the file is named once, and the summary
// says what was not made.
TEST(MkdataCommandLine, ADamagedOpenStreetMapExtractStopsOnlyItsSquare)
{
    // The project's inputs, with an extract folder holding the real NY and an SV that is not an
    // extract.
    TempDir inputs;
    fs::create_directories(inputs / "data/osm");
    for (const char* part : {"data/hills.csv", "data/places.csv", "data/terrain50", "data/lakes", "docs"})
        fs::create_symlink(fs::path(BRACKWOLD_SOURCE_DIR) / part, inputs / part);
    fs::create_symlink(fs::path(BRACKWOLD_SOURCE_DIR) / "data/osm/NY.osmx", inputs / "data/osm/NY.osmx");
    const std::string damaged = inputs / "data/osm/SV.osmx";
    TempDir::Write(damaged, std::string(300, 'x'));
    TempDir out;
    std::string output;
    EXPECT_EQ(RunTool("--inputs " + Quoted(inputs.path()) + " --out " + Quoted(out / "data") + " --only SV OV --jobs 2",
                      &output),
              1);
    EXPECT_NE(output.find("the OpenStreetMap extract cannot be read: " + damaged +
                          ": it is not a Brackwold OpenStreetMap extract file"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find(damaged), output.rfind(damaged)) << "the damaged file is named more than once:\n" << output;
    EXPECT_NE(output.find("100 tiles of 1 square, the relief map without the OpenStreetMap layers of SV, the documents"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("not made: the tiles of SV.\n"), std::string::npos) << output;

    EXPECT_FALSE(fs::exists(out / "data/10kSquaresOutput/SV_000_000.tif"));
    int ovTiles = 0;
    for (const auto& entry : fs::directory_iterator(out / "data/10kSquaresOutput"))
        ovTiles += entry.path().filename().string().rfind("OV_", 0) == 0;
    EXPECT_EQ(ovTiles, 100);
    // The relief map, with NY's motorway (the M6 from Shap to Carlisle) drawn in its square.
    CImage relief;
    ASSERT_EQ(relief.Load(out / "data/ReliefMap/ReliefMap.tif"), kImageOk) << output;
    CImagePixels px(relief);
    int motorway = 0;
    for (int y = ReliefRow(600000); y < ReliefRow(500000); ++y)
        for (int x = ReliefColumn(300000); x < ReliefColumn(400000); ++x)
            motorway += px.ReadPixel(x, y) == ColorRef(OsmStyle::kMotorway);
    EXPECT_GT(motorway, 40);
}

TEST(MkdataCommandLine, WrongArgumentsAreRefusedWithTheUsage)
{
    for (const char* args : {"--only", "--only XX", "--jobs 0", "--jobs many", "--frobnicate", "--out"}) {
        std::string out;
        EXPECT_EQ(RunTool(args, &out), 2) << args;
        EXPECT_NE(out.find("Usage: brackwold-mkdata"), std::string::npos) << args << ": " << out;
    }
}

TEST(MkdataCommandLine, EveryOptionOfTheUsageHasItsEntryInTheManualPage)
{
    std::string usage;
    ASSERT_EQ(RunTool("--help", &usage), 0);
    std::vector<std::string> options;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it)
        options.push_back(it->str());
    ASSERT_GE(options.size(), 5u) << usage;
    EXPECT_EQ(WordsMissingFromManPage(options, "brackwold-mkdata"), std::vector<std::string>{});
}

} // namespace

TEST_F(BuiltFolder, LakesFromTheHeightModelAreDrawnAsLakes)
{
    // Loch Tay, which the shorelines draw narrow and out of place, around NN 671 370 (tile
    // NN_600_300): lake coloured where the height model puts it; the slopes of Ben Lawers above
    // it stay land.
    const struct {
        const char* what;
        int x, y;
        uint32_t rgb;
    } cases[] = {
        {"Loch Tay", 280, 111, Style::kLake},
        {"Ben Lawers' southern slope, NN 640 390", 155, 35, kGround},
    };
    CImage image;
    ASSERT_EQ(image.Load(Tile("NN", 600, 300)), kImageOk);
    CImagePixels px(image);
    for (const auto& c : cases)
        EXPECT_GE(c.rgb == kGround ? GroundShare(px, c.x, c.y, 10) : Share(px, c.x, c.y, 10, c.rgb), 0.5) << c.what;
}
