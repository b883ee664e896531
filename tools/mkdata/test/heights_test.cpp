// The height extract: rounding to metres, writing squares from a synthetic decimetre model and
// reading windows back across squares and the model's edges, from several threads, the
// committed extract at known places, and missing or damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Heights.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// The synthetic model: decimetres in bands along the places the tests read (so that the squares
// compress quickly), a hole of no data in NN, and nothing anywhere else.
int16_t SyntheticDecimetres(int column, int row)
{
    if (column < 0 || row < 0 || column >= kHeightColumns || row >= kHeightRows)
        return kNoHeight;
    if (column >= 4100 && column < 4110 && row >= 9000 && row < 9010)
        return kNoHeight; // a hole inside NN
    const bool nnNo = column >= 5900 && column < 6100 && row >= 8600 && row < 8800;    // NN | NO
    const bool top = column >= 8000 && column < 8100 && row < 50;                       // HP, north edge
    const bool east = column >= 13100 && row >= 16600 && row < 16700;                   // TG, east edge
    const bool south = column >= 4000 && column < 4100 && row >= 10500 && row < 10700;  // NN | NS
    if (!nnNo && !top && !east && !south)
        return kNoHeight;
    return static_cast<int16_t>((column * 37 + row * 101) % 26000 - 600);
}

bool SyntheticSource(int firstColumn, int firstRow, int columns, int rows, std::vector<int16_t>& out, std::string&)
{
    out.resize(static_cast<size_t>(columns) * rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            out[static_cast<size_t>(r) * columns + c] = SyntheticDecimetres(firstColumn + c, firstRow + r);
    return true;
}

void ExpectWindowMatches(const HeightWindow& w)
{
    for (int r = w.firstRow; r < w.firstRow + w.rows; ++r)
        for (int c = w.firstColumn; c < w.firstColumn + w.columns; ++c)
            ASSERT_EQ(w.At(c, r), MetresFromDecimetres(SyntheticDecimetres(c, r))) << "column " << c << " row " << r;
}

const std::vector<std::string> kSquares = {"NN", "NO", "NS", "HP", "TG", "SC"};

} // namespace

TEST(Heights, DecimetresRoundToTheNearestMetreHalvesAwayFromZero)
{
    const struct {
        int16_t decimetres, metres;
    } cases[] = {{13449, 1345}, {13444, 1344}, {10805, 1081}, {5, 1}, {4, 0}, {0, 0}, {-4, 0}, {-5, -1},
                 {-15, -2}, {32767, 3277}, {-32767, -3277}, {kNoHeight, kNoHeight}};
    for (const auto& c : cases)
        EXPECT_EQ(MetresFromDecimetres(c.decimetres), c.metres) << c.decimetres;
}

TEST(Heights, SquareOriginsFollowTheGrid)
{
    int c = 0, r = 0;
    ASSERT_TRUE(HeightSquareOrigin("NN", c, r));
    EXPECT_EQ(c, 4000);
    EXPECT_EQ(r, 8600);
    ASSERT_TRUE(HeightSquareOrigin("HP", c, r)); // reaches 70 km past the model's northern edge
    EXPECT_EQ(c, 8000);
    EXPECT_EQ(r, -1400);
    ASSERT_TRUE(HeightSquareOrigin("SV", c, r));
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, kHeightRows - kHeightSquareSamples);
    EXPECT_FALSE(HeightSquareOrigin("QQ", c, r));
    EXPECT_FALSE(HeightSquareOrigin("  ", c, r));
}

// Every form the tool can write reads back the same, including tiles that do not divide the
// square and a short last strip.
TEST(Heights, ExtractRoundTripsAcrossSquaresAndTheModelsEdges)
{
    const struct {
        const char* name;
        HeightFileForm form;
    } forms[] = {{"default", HeightFileForm{}},
                 {"deflate strips of 48", HeightFileForm{HeightCodec::Deflate, 0, 48}},
                 {"zstd tiles of 400", HeightFileForm{HeightCodec::Zstd, 400, 0}}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        std::vector<std::string> written;
        std::string error;
        ASSERT_TRUE(MakeHeightExtract(SyntheticSource, dir.path(), f.form, kSquares, 2, written, error)) << error;
        // SC holds no data: no file, and not in the index.
        EXPECT_EQ(written, (std::vector<std::string>{"HP", "NN", "NO", "NS", "TG"}));
        EXPECT_FALSE(fs::exists(dir / "SC.tif"));
        EXPECT_EQ(TempDir::Read(dir / "squares.txt"), "HP\nNN\nNO\nNS\nTG\n");

        CHeightModel model;
        ASSERT_TRUE(model.Open(dir.path(), error)) << error;
        const struct {
            const char* what;
            int column, row, columns, rows;
        } windows[] = {
            {"across NN and NO", 5950, 8600, 100, 100},
            {"across NN, NO and the squares south of them", 5990, 10590, 20, 20},
            {"across NN and NS", 4000, 10500, 100, 100},
            {"a hole inside NN", 4095, 8995, 20, 20},
            {"past the northern edge in HP", 7990, -30, 120, 80},
            {"past the eastern edge in TG", 13150, 16650, 100, 30},
            {"into NM, which has no file", 3990, 8600, 20, 10},
            {"one sample", 6000, 8600, 1, 1},
            {"wholly outside the model", -500, -500, 100, 100},
            {"empty", 6000, 8600, 0, 0},
        };
        for (const auto& w : windows) {
            SCOPED_TRACE(w.what);
            HeightWindow out;
            ASSERT_TRUE(model.Read(w.column, w.row, w.columns, w.rows, out, error)) << error;
            EXPECT_EQ(out.firstColumn, w.column);
            EXPECT_EQ(out.firstRow, w.row);
            EXPECT_EQ(out.columns, w.columns);
            EXPECT_EQ(out.rows, w.rows);
            ASSERT_EQ(out.metres.size(), static_cast<size_t>(w.columns) * w.rows);
            ExpectWindowMatches(out);
        }
        // The edges hold real heights, not just no data.
        HeightWindow edge;
        ASSERT_TRUE(model.Read(8000, 0, 1, 1, edge, error));
        EXPECT_EQ(edge.metres[0], MetresFromDecimetres(SyntheticDecimetres(8000, 0)));
        EXPECT_NE(edge.metres[0], kNoHeight);
    }
}

TEST(Heights, RerunWritesTheSameBytesWhateverTheNumberOfJobs)
{
    TempDir a, b;
    std::vector<std::string> written;
    std::string error;
    const std::vector<std::string> squares = {"HP", "NN", "NO"};
    ASSERT_TRUE(MakeHeightExtract(SyntheticSource, a.path(), HeightFileForm{}, squares, 1, written, error));
    ASSERT_TRUE(MakeHeightExtract(SyntheticSource, b.path(), HeightFileForm{}, squares, 3, written, error));
    for (const char* f : {"HP.tif", "NN.tif", "NO.tif", "squares.txt"})
        EXPECT_EQ(TempDir::Read(a / f), TempDir::Read(b / f)) << f;
}

TEST(Heights, SquaresLeftWithoutDataLoseTheirOldFilesOnEveryThread)
{
    // An extract made before held files for squares where the model now has nothing; the
    // threads that find them empty remove them at the same time.
    TempDir dir;
    const std::vector<std::string> empty = {"SC", "SD", "SE", "SH", "SJ", "SK", "SM", "SN", "SO", "SP"};
    for (const std::string& letters : empty)
        TempDir::Write(dir / (letters + ".tif"), "old");
    std::vector<std::string> squares = empty;
    squares.push_back("NN");
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(MakeHeightExtract(SyntheticSource, dir.path(), HeightFileForm{}, squares, 4, written, error)) << error;
    EXPECT_EQ(written, std::vector<std::string>{"NN"});
    for (const std::string& letters : empty)
        EXPECT_FALSE(fs::exists(dir / (letters + ".tif"))) << letters;
    EXPECT_EQ(TempDir::Read(dir / "squares.txt"), "NN\n");
}

TEST(Heights, ManyThreadsReadTheSameAsOneThroughATinyCache)
{
    TempDir dir;
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(MakeHeightExtract(SyntheticSource, dir.path(), HeightFileForm{HeightCodec::Deflate, 0, 16}, kSquares,
                                  2, written, error));
    CHeightModel model;
    ASSERT_TRUE(model.Open(dir.path(), error)) << error;
    model.SetCacheLimit(3 * kHeightSquareSamples * 16 * 2); // three strips: blocks are dropped all the time
    std::vector<std::string> failures(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t]() {
            for (int i = 0; i < 40; ++i) {
                const int column = 5900 + (i * 7 + t * 13) % 150, row = 8600 + (i * 11 + t * 5) % 150;
                HeightWindow w;
                std::string e;
                if (!model.Read(column, row, 50, 50, w, e)) {
                    failures[t] = e;
                    return;
                }
                for (int r = row; r < row + 50; ++r)
                    for (int c = column; c < column + 50; ++c)
                        if (w.At(c, r) != MetresFromDecimetres(SyntheticDecimetres(c, r))) {
                            failures[t] = "wrong height at " + std::to_string(c) + "," + std::to_string(r);
                            return;
                        }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (const auto& f : failures)
        EXPECT_EQ(f, "");
}

TEST(Heights, CommittedExtractGivesKnownHeights)
{
    CHeightModel model;
    std::string error;
    ASSERT_TRUE(model.Open(HeightExtractFolder(BRACKWOLD_SOURCE_DIR), error)) << error;
    // Full National Grid metres of a reference, and the metres of the sample under it.
    const struct {
        const char* place;
        int east, north;
        int16_t metres;
    } places[] = {
        {"Ben Nevis, NN1666671288", 216666, 771288, 1345},
        {"Snowdon, SH6098654376", 260986, 354376, 1081},
        {"Scafell Pike, NY2154007217", 321540, 507217, 973},
        {"Snaefell, Isle of Man, SC3977188088", 239771, 488088, kNoHeight},
        {"open sea west of the Isles of Scilly", 1000, 1000, kNoHeight},
    };
    for (const auto& p : places) {
        const int column = p.east / kHeightSpacing;
        const int row = static_cast<int>((kHeightTopNorthing - p.north) / kHeightSpacing);
        HeightWindow w;
        ASSERT_TRUE(model.Read(column - 1, row - 1, 3, 3, w, error)) << error;
        EXPECT_EQ(w.At(column, row), p.metres) << p.place;
    }
    // Ben Nevis's sample is the highest within 150 m.
    HeightWindow ben;
    ASSERT_TRUE(model.Read(216666 / 50 - 3, (1230000 - 771288) / 50 - 3, 7, 7, ben, error)) << error;
    EXPECT_EQ(*std::max_element(ben.metres.begin(), ben.metres.end()), 1345);
}

TEST(Heights, MissingOrDamagedExtractIsAClearError)
{
    TempDir dir;
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(MakeHeightExtract(SyntheticSource, dir / "good", HeightFileForm{}, {"NN"}, 1, written, error));
    const std::string good = TempDir::Read(dir / "good/NN.tif");

    const auto extract = [&](const std::string& name, const std::string& index, const std::string& nn) {
        fs::create_directories(dir / name);
        if (!index.empty())
            TempDir::Write(dir / name + "/squares.txt", index);
        if (!nn.empty())
            TempDir::Write(dir / name + "/NN.tif", nn);
        return dir / name;
    };
    // Faults found when the extract is opened, and words the message must hold.
    const struct {
        const char* what;
        std::string folder;
        const char* says;
    } atOpen[] = {
        {"no folder", dir / "nowhere", "missing"},
        {"no index", extract("noindex", "", good), "missing"},
        {"a file named in the index is missing", extract("nofile", "NN\n", ""), "no such file"},
        {"the index names no square", extract("badname", "NN\nQX\n", good), "QX"},
        {"a file of garbage", extract("garbage", "NN\n", std::string(5000, 'x')), "NN.tif"},
        {"a cut file", extract("cut", "NN\n", good.substr(0, good.size() / 2)), "NN.tif"},
        {"an empty file", extract("empty", "NN\n", std::string()), "NN.tif"},
    };
    for (const auto& c : atOpen) {
        SCOPED_TRACE(c.what);
        CHeightModel model;
        error.clear();
        EXPECT_FALSE(model.Open(c.folder, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        HeightWindow w;
        EXPECT_FALSE(model.Read(6000, 8600, 2, 2, w, error));
    }

    // The compressed samples, between the header and the directory written after them,
    // overwritten: found when the damaged blocks are read.
    std::string damaged = good;
    uint32_t directory = 0;
    std::memcpy(&directory, damaged.data() + 4, 4); // a little-endian TIFF: this machine's order
    ASSERT_LT(directory, damaged.size());
    for (size_t i = 8; i < directory; ++i)
        damaged[i] = static_cast<char>(i * 7919 % 251);
    CHeightModel model;
    ASSERT_TRUE(model.Open(extract("damaged", "NN\n", damaged), error)) << error;
    HeightWindow w;
    error.clear();
    EXPECT_FALSE(model.Read(5900, 8600, 100, 100, w, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;

    // A window no caller can mean.
    ASSERT_TRUE(model.Open(dir / "good", error));
    EXPECT_FALSE(model.Read(0, 0, -1, 10, w, error));
    EXPECT_FALSE(model.Read(0, 0, 1 << 30, 1 << 30, w, error));
}
