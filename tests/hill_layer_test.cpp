// The live hill layer: markers on summit pixels, climbed against unclimbed, labels without overlaps
// that keep their places across a move, the legend, and a map without hills left untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "CliRun.h"
#include "MapViewFixture.h"
#include "lists/HillLists.h"

namespace {

// Text boxes of six pixels a character and eleven lines high; records what it was asked to draw.
class FakePainter : public HillPainter {
public:
    void MeasureText(const std::string& text, int& width, int& height) override
    {
        width = 6 * static_cast<int>(text.size());
        height = 11;
    }
    void DrawTexts(CMyBitMap&, const std::vector<HillText>& texts) override { drawn = texts; }
    std::vector<HillText> drawn;
};

struct Rect {
    int x, y, w, h;
    bool Overlaps(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

Rect BoxOf(const HillLayer::Label& l) { return {l.x, l.y, l.width, l.height}; }
Rect MarkerRect(const HillLayer::Marker& m) { return {m.x - 5, m.y - 5, 11, 9}; }

const HillLayer::Marker* MarkerOf(const HillLayer& layer, int number)
{
    for (const HillLayer::Marker& m : layer.Markers())
        if (m.number == number)
            return &m;
    return nullptr;
}

class HillLayerTest : public MapViewTest {
protected:
    HillLayerTest() { BuildSquareIndex(); }  // as start-up does

    // White tiles for the 10 km squares NN 1 7 (Ben Nevis's) and its neighbours.
    void WriteWhiteTiles()
    {
        for (int e = 0; e <= 3; ++e)
            for (int n = 6; n <= 8; ++n)
                ASSERT_TRUE(fixtures::WriteRgbTiff(TilePath("NN", e, n), 400, 400, [](int, int) { return 0x00FFFFFFu; }));
    }
    std::string Composed(const std::string& letters, int east, int north)
    {
        view.ComposeTileMap(letters, east, north);
        return TempDir::Read(view.MapBitmapPath);
    }
};

} // namespace

TEST_F(HillLayerTest, MarkerLandsOnTheSummitPixelFilledWhenClimbedHollowWhenNot)
{
    WriteWhiteTiles();
    SetMapSize(400, 400);
    view.hillLayer.selection = kMunro;
    // Ben Nevis, NN 16666 71288: tile NN 1 7, pixel 6666 / 25 = 266 across, 1288 / 25 = 51 up.
    const int x = 266, y = 400 - 51;
    std::string bmp = Composed("NN", 1, 7);
    const HillLayer::Marker* nevis = MarkerOf(view.hillLayer, 278);
    ASSERT_NE(nevis, nullptr);
    EXPECT_EQ(nevis->x, x);
    EXPECT_EQ(nevis->y, y);
    EXPECT_FALSE(nevis->climbed);
    // Hollow: an ink dot on the summit inside a white triangle with an ink outline.
    EXPECT_EQ(MapPixel(bmp, x, y), kHillInk);
    EXPECT_EQ(MapPixel(bmp, x, y + 1), kUnclimbedFill);
    EXPECT_EQ(MapPixel(bmp, x, y + 3), kHillInk);
    const std::string hollow = bmp;
    // A Munro Top beside it is not a Munro.
    EXPECT_EQ(MarkerOf(view.hillLayer, 280), nullptr);

    view.ClimbedDates = std::make_unique<std::vector<int32_t>>(20000, 0);
    (*view.ClimbedDates)[278] = 20190512;
    bmp = Composed("NN", 1, 7);
    ASSERT_NE(MarkerOf(view.hillLayer, 278), nullptr);
    EXPECT_TRUE(MarkerOf(view.hillLayer, 278)->climbed);
    // Filled: the summit and the inside in the climbed fill, the same outline.
    EXPECT_EQ(MapPixel(bmp, x, y), kClimbedFill);
    EXPECT_EQ(MapPixel(bmp, x, y + 1), kClimbedFill);
    EXPECT_EQ(MapPixel(bmp, x, y + 3), kHillInk);
    // Told apart without colour: the hollow marker's inside is far brighter than the filled one's.
    auto brightness = [](uint32_t c) { return 0.299 * (c & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c >> 16); };
    EXPECT_GT(brightness(kUnclimbedFill) - brightness(kClimbedFill), 150.0);
    EXPECT_NE(hollow, bmp);

    // Every hill: the Munro Top appears too.
    view.hillLayer.selection = kAllHills;
    Composed("NN", 1, 7);
    EXPECT_NE(MarkerOf(view.hillLayer, 280), nullptr);
}

TEST_F(HillLayerTest, NoHillsLeavesTheCompositionByteIdentical)
{
    WriteWhiteTiles();
    SetMapSize(700, 500);
    const std::string plain = Composed("NN", 1, 7);

    FakePainter painter;
    MapView drawn(shell);
    drawn.SetFolders(dir / "data/", dir / "temp");
    drawn.MapWidth = 700;
    drawn.MapHeight = 500;
    ASSERT_TRUE(drawn.mapBitmap.CreateBlank(700, 500, 0x00112233));
    drawn.hillLayer.painter = &painter;
    drawn.hillLayer.selection = kAllHills;
    drawn.ComposeTileMap("NN", 1, 7);
    EXPECT_NE(TempDir::Read(drawn.MapBitmapPath), plain);
    EXPECT_FALSE(drawn.hillLayer.Markers().empty());
    drawn.ChooseHillList(kNoHills);
    EXPECT_EQ(TempDir::Read(drawn.MapBitmapPath), plain);
    EXPECT_TRUE(drawn.hillLayer.Markers().empty());

    // The companion: --hills none is the composition without the option, byte for byte.
    const std::vector<std::string> base = {"compose", "NN", "1", "7", "--width", "700", "--height", "500", "--data",
                                           dir / "data"};
    std::vector<std::string> withNone = base, without = base;
    withNone.insert(withNone.end(), {"--out", dir / "none.bmp", "--hills", "none"});
    without.insert(without.end(), {"--out", dir / "plain.bmp"});
    ASSERT_EQ(RunCliProgram(without).status, 0);
    ASSERT_EQ(RunCliProgram(withNone).status, 0);
    EXPECT_EQ(TempDir::Read(dir / "none.bmp"), TempDir::Read(dir / "plain.bmp"));
    std::vector<std::string> withAll = base;
    withAll.insert(withAll.end(), {"--out", dir / "all.bmp", "--hills", "Munro"});
    // Drawing labels starts Qt, whose font caches live to the end of the process: the leak checker
    // of a sanitizer build is not asked about them.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string oldAsan = asan != nullptr ? asan : "";
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const CliRun all = RunCliProgram(withAll);
    if (asan != nullptr)
        ::setenv("ASAN_OPTIONS", oldAsan.c_str(), 1);
    else
        ::unsetenv("ASAN_OPTIONS");
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_NE(TempDir::Read(dir / "all.bmp"), TempDir::Read(dir / "plain.bmp"));
}

TEST_F(HillLayerTest, LabelsNeitherOverlapNorCoverMarkersAndTheHighestComesFirst)
{
    WriteWhiteTiles();
    SetMapSize(1200, 800);
    FakePainter painter;
    view.hillLayer.painter = &painter;
    view.hillLayer.selection = kAllHills;
    Composed("NN", 0, 6);
    const auto& labels = view.hillLayer.Labels();
    const auto& markers = view.hillLayer.Markers();
    ASSERT_GT(markers.size(), 50u);
    ASSERT_GT(labels.size(), 30u);
    for (size_t i = 0; i < labels.size(); ++i) {
        const Rect a = BoxOf(labels[i]);
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= 1200 && a.y + a.h <= 800);
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(a.Overlaps(BoxOf(labels[j]))) << labels[i].number << " " << labels[j].number;
        for (const HillLayer::Marker& m : markers)
            EXPECT_FALSE(a.Overlaps(MarkerRect(m))) << labels[i].number << " covers " << m.number;
    }
    // Ben Nevis, the highest hill, has its label with its name and height.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const HillLayer::Label& l) { return l.number == 278; }));
    auto drawn = [&](const std::string& text) {
        return std::any_of(painter.drawn.begin(), painter.drawn.end(), [&](const HillText& t) { return t.text == text; });
    };
    EXPECT_TRUE(drawn("Ben Nevis 1344 m"));
    // The legend names the list and the two styles.
    EXPECT_TRUE(drawn("All hills"));
    EXPECT_TRUE(drawn("climbed"));
    EXPECT_TRUE(drawn("not yet climbed"));
    int lx, ly, lw, lh;
    view.hillLayer.LegendBox(lx, ly, lw, lh);
    EXPECT_GT(lw, 0);
    EXPECT_EQ(lx + lw, 1200 - 6);
}

TEST_F(HillLayerTest, LabelsKeepTheirPlacesAcrossAMove)
{
    WriteWhiteTiles();
    SetMapSize(1200, 800);
    FakePainter painter;
    view.hillLayer.painter = &painter;
    view.hillLayer.selection = kAllHills;
    Composed("NN", 0, 6);
    const std::vector<HillLayer::Label> before = view.hillLayer.Labels();

    // One square east: everything moves 400 pixels left; the new column is x >= 800.
    Composed("NN", 1, 6);
    std::map<int, HillLayer::Label> after;
    for (const HillLayer::Label& l : view.hillLayer.Labels())
        after[l.number] = l;
    int kept = 0;
    std::vector<int> stayed;
    for (const HillLayer::Label& l : before) {
        const Rect moved{l.x - 400, l.y, l.width, l.height};
        if (moved.x < 0 || moved.x + moved.w > 800 - 20)
            continue;  // off the map now, or close to the hills that came into view
        ASSERT_EQ(after.count(l.number), 1u) << "hill " << l.number << " lost its label";
        EXPECT_EQ(after[l.number].slot, l.slot) << "hill " << l.number;
        EXPECT_EQ(after[l.number].x, moved.x);
        EXPECT_EQ(after[l.number].y, moved.y);
        stayed.push_back(l.number);
        ++kept;
    }
    EXPECT_GT(kept, 20);

    // Placed afresh, the same view puts some of those labels elsewhere: the places were kept, not
    // merely found again.
    view.hillLayer.ForgetLabels();
    Composed("NN", 1, 6);
    std::map<int, int> fresh;
    for (const HillLayer::Label& l : view.hillLayer.Labels())
        fresh[l.number] = l.slot;
    int moved = 0;
    for (int number : stayed)
        moved += fresh.count(number) == 0 || fresh[number] != after[number].slot ? 1 : 0;
    EXPECT_GT(moved, 0);
}
