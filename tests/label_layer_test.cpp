// The live label layer: markers on summit pixels, climbed against unclimbed, hill and place labels
// without overlaps in order of importance that keep their places across a move, the found hill
// marked whatever the list, the legend and the attribution, and a map without hills or places
// left untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <cstring>
#include <set>

#include "CliRun.h"
#include "MapViewFixture.h"
#include "data/HillTable.h"
#include "data/PlaceTable.h"
#include "grid/NationalGrid.h"
#include "lists/HillLists.h"
#include "search/Find.h"

namespace {

// Text boxes of six pixels a character and eleven lines high (larger for towns and cities);
// records what it was asked to draw.
class FakePainter : public HillPainter {
public:
    void MeasureText(const std::string& text, TextStyle style, int& width, int& height) override
    {
        const int size = style == TextStyle::City ? 10 : style == TextStyle::Town ? 8 : 6;
        width = size * static_cast<int>(text.size());
        height = 2 * size - 1;
    }
    void DrawTexts(CMyBitMap&, const std::vector<HillText>& texts) override { drawn = texts; }
    const HillText* Find(const std::string& text) const
    {
        for (const HillText& t : drawn)
            if (t.text == text)
                return &t;
        return nullptr;
    }
    std::vector<HillText> drawn;
};

struct Rect {
    int x, y, w, h;
    bool Overlaps(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

Rect BoxOf(const LabelLayer::Label& l) { return {l.x, l.y, l.width, l.height}; }
Rect BoxOf(const LabelBox& b) { return {b.x, b.y, b.w, b.h}; }
// A label's hill number, or its place as a negative number.
int KeyOf(const LabelLayer::Label& l) { return l.place >= 0 ? -(l.place + 1) : l.number; }

int HillIndex(int number)
{
    for (int i = 0; g_Hills[i].number != 0; ++i)
        if (g_Hills[i].number == number)
            return i;
    return -1;
}

int PlaceIndex(const char* name, const char* county)
{
    for (int i = 0; g_Places[i].name[0] != '\0'; ++i)
        if (std::strcmp(g_Places[i].name, name) == 0 && std::strcmp(g_Places[i].county, county) == 0)
            return i;
    return -1;
}
Rect MarkerRect(const LabelLayer::Marker& m) { return {m.x - 5, m.y - 5, 11, 9}; }

const LabelLayer::Marker* MarkerOf(const LabelLayer& layer, int number)
{
    for (const LabelLayer::Marker& m : layer.Markers())
        if (m.number == number)
            return &m;
    return nullptr;
}

class LabelLayerTest : public MapViewTest {
protected:

    // White tiles for the 10 km squares NN 1 7 (Ben Nevis's) and its neighbours.
    void WriteWhiteTiles() { WriteWhiteTiles("NN", 0, 3, 6, 8); }
    void WriteWhiteTiles(const char* letters, int east0, int east1, int north0, int north1)
    {
        for (int e = east0; e <= east1; ++e)
            for (int n = north0; n <= north1; ++n)
                ASSERT_TRUE(fixtures::WriteRgbTiff(TilePath(letters, e, n), 400, 400, [](int, int) { return 0x00FFFFFFu; }));
    }
    // Every label's box inside the map, apart from every other label, every marker, the legend,
    // the attribution and the print stamp's corner.
    void ExpectNoOverlaps(int width, int height)
    {
        const auto& labels = view.labelLayer.Labels();
        std::vector<Rect> covers = {BoxOf(view.labelLayer.LegendBox()), BoxOf(view.labelLayer.AttributionBox()),
                                    Rect{0, 0, 143, 23}};
        for (size_t i = 0; i < labels.size(); ++i) {
            const Rect a = BoxOf(labels[i]);
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= width && a.y + a.h <= height) << KeyOf(labels[i]);
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(a.Overlaps(BoxOf(labels[j]))) << KeyOf(labels[i]) << " " << KeyOf(labels[j]);
            for (const LabelLayer::Marker& m : view.labelLayer.Markers())
                EXPECT_FALSE(a.Overlaps(MarkerRect(m))) << KeyOf(labels[i]) << " covers " << m.number;
            for (const Rect& c : covers)
                EXPECT_FALSE(a.Overlaps(c)) << KeyOf(labels[i]);
        }
    }
    std::string Composed(const std::string& letters, int east, int north)
    {
        view.ComposeTileMap(letters, east, north);
        return TempDir::Read(view.MapBitmapPath);
    }
};

} // namespace

TEST_F(LabelLayerTest, MarkerLandsOnTheSummitPixelFilledWhenClimbedHollowWhenNot)
{
    WriteWhiteTiles();
    SetMapSize(400, 400);
    view.labelLayer.selection = kMunro;
    // Ben Nevis, NN 16666 71288: tile NN 1 7, pixel 6666 / 25 = 266 across, 1288 / 25 = 51 up.
    const int x = 266, y = 400 - 51;
    std::string bmp = Composed("NN", 1, 7);
    const LabelLayer::Marker* nevis = MarkerOf(view.labelLayer, 278);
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
    EXPECT_EQ(MarkerOf(view.labelLayer, 280), nullptr);

    std::vector<int32_t> climbed(20000, 0);
    climbed[278] = 20190512;
    view.ClimbedDates = &climbed;
    bmp = Composed("NN", 1, 7);
    ASSERT_NE(MarkerOf(view.labelLayer, 278), nullptr);
    EXPECT_TRUE(MarkerOf(view.labelLayer, 278)->climbed);
    // Filled: the summit and the inside in the climbed fill, the same outline.
    EXPECT_EQ(MapPixel(bmp, x, y), kClimbedFill);
    EXPECT_EQ(MapPixel(bmp, x, y + 1), kClimbedFill);
    EXPECT_EQ(MapPixel(bmp, x, y + 3), kHillInk);
    // Told apart without colour: the hollow marker's inside is far brighter than the filled one's.
    auto brightness = [](uint32_t c) { return 0.299 * (c & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c >> 16); };
    EXPECT_GT(brightness(kUnclimbedFill) - brightness(kClimbedFill), 150.0);
    EXPECT_NE(hollow, bmp);

    // Every hill: the Munro Top appears too.
    view.labelLayer.selection = kAllHills;
    Composed("NN", 1, 7);
    EXPECT_NE(MarkerOf(view.labelLayer, 280), nullptr);
}

// A walk runs over the labels' light grounds (it would vanish under them beside every summit it
// passes) and under the markers.
TEST_F(LabelLayerTest, TheTrackShowsOverLabelGroundsAndUnderTheMarkers)
{
    WriteWhiteTiles();
    SetMapSize(400, 400);
    FakePainter painter;
    view.labelLayer.painter = &painter;
    view.labelLayer.selection = kMunro;
    Composed("NN", 1, 7);
    const auto& labels = view.labelLayer.Labels();
    const auto nevis = std::find_if(labels.begin(), labels.end(), [](const LabelLayer::Label& l) { return l.number == 278; });
    ASSERT_NE(nevis, labels.end());
    const LabelLayer::Label label = *nevis;
    // Pixel (x, y) of the map NN 1 7 at its bottom-left: the centre of its 25 m cell in metres.
    const double originEast = 210000, originNorth = 770000;
    auto at = [&](int x, int y) { return GridMetres{originEast + x * 25 + 12.5, originNorth + (400 - y) * 25 - 12.5}; };
    const int row = label.y + label.height / 2;
    view.trackLayer.lines = {{at(label.x - 20, row), at(label.x + label.width + 20, row)},
                             {at(266 - 30, 349), at(266 + 30, 349)}};  // through Ben Nevis's summit pixel
    const std::string bmp = Composed("NN", 1, 7);
    ASSERT_EQ(view.labelLayer.Labels().size(), labels.size());
    EXPECT_EQ(MapPixel(bmp, label.x + label.width / 2, row), kTrackColour);
    EXPECT_EQ(MapPixel(bmp, label.x + 1, row), kTrackColour);
    // The marker's ink dot and white inside stay on top.
    EXPECT_EQ(MapPixel(bmp, 266, 349), kHillInk);
    EXPECT_EQ(MapPixel(bmp, 266 - 1, 349), kUnclimbedFill);
    EXPECT_EQ(MapPixel(bmp, 266 - 20, 349), kTrackColour);
}

TEST_F(LabelLayerTest, NoHillsAndNoPlacesLeaveTheCompositionByteIdentical)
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
    drawn.labelLayer.painter = &painter;
    drawn.labelLayer.selection = kAllHills;
    drawn.ComposeTileMap("NN", 1, 7);
    EXPECT_TRUE(TempDir::Read(drawn.MapBitmapPath) != plain);
    EXPECT_FALSE(drawn.labelLayer.Markers().empty());
    drawn.labelLayer.places = true;
    drawn.ChooseHillList(kNoHills);
    EXPECT_TRUE(drawn.labelLayer.Markers().empty());
    EXPECT_FALSE(drawn.labelLayer.Labels().empty());  // Fort William and the places around it
    drawn.labelLayer.places = false;
    drawn.ChooseHillList(kNoHills);
    EXPECT_TRUE(TempDir::Read(drawn.MapBitmapPath) == plain);
    EXPECT_TRUE(drawn.labelLayer.Labels().empty());

    // The companion: --hills none --places none is the composition without the options, byte for byte.
    const std::vector<std::string> base = {"compose", "NN", "1", "7", "--width", "700", "--height", "500", "--data",
                                           dir / "data"};
    std::vector<std::string> withNone = base, without = base;
    withNone.insert(withNone.end(), {"--out", dir / "none.bmp", "--hills", "none", "--places", "none"});
    without.insert(without.end(), {"--out", dir / "plain.bmp"});
    ASSERT_EQ(RunCliProgram(without).status, 0);
    ASSERT_EQ(RunCliProgram(withNone).status, 0);
    EXPECT_TRUE(TempDir::Read(dir / "none.bmp") == TempDir::Read(dir / "plain.bmp"));
    std::vector<std::string> withAll = base, withPlaces = base;
    withAll.insert(withAll.end(), {"--out", dir / "all.bmp", "--hills", "Munro"});
    withPlaces.insert(withPlaces.end(), {"--out", dir / "places.bmp", "--places", "all"});
    // Drawing labels starts Qt, whose font caches live to the end of the process: the leak checker
    // of a sanitizer build is not asked about them.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string oldAsan = asan != nullptr ? asan : "";
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const CliRun all = RunCliProgram(withAll);
    const CliRun places = RunCliProgram(withPlaces);
    if (asan != nullptr)
        ::setenv("ASAN_OPTIONS", oldAsan.c_str(), 1);
    else
        ::unsetenv("ASAN_OPTIONS");
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_TRUE(TempDir::Read(dir / "all.bmp") != TempDir::Read(dir / "plain.bmp"));
    ASSERT_EQ(places.status, 0) << places.err;
    EXPECT_TRUE(TempDir::Read(dir / "places.bmp") != TempDir::Read(dir / "plain.bmp"));
    EXPECT_TRUE(TempDir::Read(dir / "places.bmp") != TempDir::Read(dir / "all.bmp"));
    std::vector<std::string> badPlaces = base;
    badPlaces.insert(badPlaces.end(), {"--out", dir / "bad.bmp", "--places", "some"});
    const CliRun bad = RunCliProgram(badPlaces);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--places needs none or all"), std::string::npos) << bad.err;
}

TEST_F(LabelLayerTest, LabelsNeitherOverlapNorCoverMarkersAndTheHighestComesFirst)
{
    WriteWhiteTiles();
    SetMapSize(1200, 800);
    FakePainter painter;
    view.labelLayer.painter = &painter;
    view.labelLayer.selection = kAllHills;
    Composed("NN", 0, 6);
    const auto& labels = view.labelLayer.Labels();
    const auto& markers = view.labelLayer.Markers();
    ASSERT_GT(markers.size(), 50u);
    ASSERT_GT(labels.size(), 30u);
    for (size_t i = 0; i < labels.size(); ++i) {
        const Rect a = BoxOf(labels[i]);
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= 1200 && a.y + a.h <= 800);
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(a.Overlaps(BoxOf(labels[j]))) << labels[i].number << " " << labels[j].number;
        for (const LabelLayer::Marker& m : markers)
            EXPECT_FALSE(a.Overlaps(MarkerRect(m))) << labels[i].number << " covers " << m.number;
    }
    // Ben Nevis, the highest hill, has its label with its name and height.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const LabelLayer::Label& l) { return l.number == 278; }));
    auto drawn = [&](const std::string& text) {
        return std::any_of(painter.drawn.begin(), painter.drawn.end(), [&](const HillText& t) { return t.text == text; });
    };
    EXPECT_TRUE(drawn("Ben Nevis 1344 m"));
    // The legend names the list and the two styles.
    EXPECT_TRUE(drawn("All hills"));
    EXPECT_TRUE(drawn("climbed"));
    EXPECT_TRUE(drawn("not yet climbed"));
    int lx, ly, lw, lh;
    view.labelLayer.LegendBox(lx, ly, lw, lh);
    EXPECT_GT(lw, 0);
    EXPECT_EQ(lx + lw, 1200 - 6);
}

TEST_F(LabelLayerTest, LabelsOfHillsAndPlacesKeepTheirPlacesAcrossAMove)
{
    WriteWhiteTiles();
    SetMapSize(1200, 800);
    FakePainter painter;
    view.labelLayer.painter = &painter;
    view.labelLayer.selection = kAllHills;
    view.labelLayer.places = true;
    Composed("NN", 0, 6);
    const std::vector<LabelLayer::Label> before = view.labelLayer.Labels();

    // One square east: everything moves 400 pixels left; the new column is x >= 800.
    Composed("NN", 1, 6);
    std::map<int, LabelLayer::Label> after;
    for (const LabelLayer::Label& l : view.labelLayer.Labels())
        after[KeyOf(l)] = l;
    int kept = 0, keptPlaces = 0;
    std::vector<int> stayed;
    for (const LabelLayer::Label& l : before) {
        const Rect moved{l.x - 400, l.y, l.width, l.height};
        if (moved.x < 0 || moved.x + moved.w > 800 - 20 || moved.y + moved.h > 800 - 60)
            continue;  // off the map now, or close to what came into view and to the legend
        const int key = KeyOf(l);
        ASSERT_EQ(after.count(key), 1u) << "label " << key << " lost";
        EXPECT_EQ(after[key].slot, l.slot) << "label " << key;
        EXPECT_EQ(after[key].x, moved.x);
        EXPECT_EQ(after[key].y, moved.y);
        stayed.push_back(key);
        ++kept;
        keptPlaces += l.place >= 0 ? 1 : 0;
    }
    EXPECT_GT(kept, 20);
    EXPECT_GT(keptPlaces, 3);

    // Placed afresh, the same view puts some of those labels elsewhere: the places were kept, not
    // merely found again.
    view.labelLayer.ForgetLabels();
    Composed("NN", 1, 6);
    std::map<int, int> fresh;
    for (const LabelLayer::Label& l : view.labelLayer.Labels())
        fresh[KeyOf(l)] = l.slot;
    int moved = 0;
    for (int number : stayed)
        moved += fresh.count(number) == 0 || fresh[number] != after[number].slot ? 1 : 0;
    EXPECT_GT(moved, 0);
}

// Around Ullswater and Helvellyn (NY31), with every hill and every place: the densest labels of
// England.
TEST_F(LabelLayerTest, DenseViewOfHillsAndPlacesHasNoOverlapsAndLettersPlacesByKind)
{
    WriteWhiteTiles("NY", 2, 6, 1, 3);
    SetMapSize(1920, 905);
    FakePainter painter;
    view.labelLayer.painter = &painter;
    view.labelLayer.selection = kAllHills;
    view.labelLayer.places = true;
    Composed("NY", 2, 1);
    ASSERT_GT(view.labelLayer.Markers().size(), 300u);
    int hillLabels = 0, placeLabels = 0;
    for (const LabelLayer::Label& l : view.labelLayer.Labels())
        (l.place >= 0 ? placeLabels : hillLabels)++;
    EXPECT_GT(hillLabels, 50);
    EXPECT_GT(placeLabels, 30);
    ExpectNoOverlaps(1920, 905);

    // Places are lettered by kind, with a rim; hills on their light box.
    const HillText* penrith = painter.Find("Penrith");
    ASSERT_NE(penrith, nullptr);
    EXPECT_EQ(penrith->style, TextStyle::Town);
    EXPECT_TRUE(penrith->halo);
    const HillText* glenridding = painter.Find("Glenridding");
    ASSERT_NE(glenridding, nullptr);
    EXPECT_EQ(glenridding->style, TextStyle::Village);
    const HillText* helvellyn = painter.Find("Helvellyn 949 m");
    ASSERT_NE(helvellyn, nullptr);
    EXPECT_EQ(helvellyn->style, TextStyle::HillName);
    EXPECT_FALSE(helvellyn->halo);
    // The attribution of the map data in the bottom-left corner.
    const HillText* attribution = painter.Find(kMapAttribution);
    ASSERT_NE(attribution, nullptr);
    EXPECT_EQ(attribution->style, TextStyle::Attribution);
    const LabelBox a = view.labelLayer.AttributionBox();
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y + a.h, 905);
}

// Cities and towns first, then the villages and hamlets within 2.5 km of a hill on the map (where
// walks start), then the list's hills from the highest, then the other villages, hamlets and the rest.
TEST_F(LabelLayerTest, ItemsComeInOrderOfImportanceAndATownWinsTheRoomOfASmallHill)
{
    std::vector<TileCell> layout;
    for (int r = 1; r <= 3; ++r)
        for (int c = 2; c <= 6; ++c)
            layout.push_back({{'N', 'Y', '\0'}, c, r});
    const MapFrame frame(layout, 5, 3, 1920, 905);
    const auto items = LabelLayer::ItemsInView(frame, kAllHills, true, {}, nullptr);
    std::vector<std::pair<int64_t, int64_t>> summits;
    for (const LabelLayer::Item& i : items) {
        int64_t east = 0, north = 0;
        if (i.what.kind == ResultItem::Hill && SummitMetres(g_Hills[i.what.index], east, north))
            summits.emplace_back(east, north);
    }
    auto nearAHill = [&](const PlaceRecord& p) {
        return std::any_of(summits.begin(), summits.end(), [&](const std::pair<int64_t, int64_t>& s) {
            const double de = double(s.first - p.east), dn = double(s.second - p.north);
            return de * de + dn * dn <= 2500.0 * 2500.0;
        });
    };
    auto rankOf = [&](const LabelLayer::Item& i) {
        if (i.what.kind == ResultItem::Hill)
            return 3;
        const PlaceRecord& place = g_Places[i.what.index];
        switch (place.kind) {
        case PlaceKind::City: return 0;
        case PlaceKind::Town: return 1;
        case PlaceKind::Village: return nearAHill(place) ? 2 : 4;
        case PlaceKind::Hamlet: return nearAHill(place) ? 2 : 5;
        case PlaceKind::OtherSettlement: break;
        }
        return 6;
    };
    int towns = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        towns += rankOf(items[i]) == 1 ? 1 : 0;
        if (i == 0)
            continue;
        ASSERT_LE(rankOf(items[i - 1]), rankOf(items[i])) << i;
        if (rankOf(items[i]) == 3 && rankOf(items[i - 1]) == 3) {
            EXPECT_GE(g_Hills[items[i - 1].what.index].heightMetres, g_Hills[items[i].what.index].heightMetres);
        }
    }
    EXPECT_GE(towns, 2);  // Penrith, Keswick

    // For the same room, what comes first wins: a town's name over a small hill's label, whose
    // every place beside its marker the town's name covers.
    const std::vector<LabelRequest> requests = {
        {400, 300, LabelAnchor::Point, 120, 17, -1},
        {400, 300, LabelAnchor::Marker, 40, 11, -1},
    };
    const auto placed = PlaceLabels(requests, {}, 1000, 1000);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].request, 0);
    const auto reversed = PlaceLabels({requests[1], requests[0]}, {}, 1000, 1000);
    ASSERT_FALSE(reversed.empty());
    EXPECT_EQ(reversed[0].request, 0);  // the hill, when it comes first
}

// Every hill label lies strictly nearer its own marker than any other marker, on the real hills of
// the Scafell massif (where Great Gable's label once stood against Napes Needle's triangle), and
// with the Wainwrights chosen the villages Helvellyn's walks start from are named.
TEST_F(LabelLayerTest, HillLabelsStandNearestTheirOwnMarkerAndStartVillagesAreNamed)
{
    WriteWhiteTiles("NY", 1, 6, 0, 2);
    SetMapSize(1920, 905);
    FakePainter painter;
    view.labelLayer.painter = &painter;
    view.labelLayer.places = true;
    auto gap = [](const Rect& a, const Rect& b) {
        const double dx = std::max({0, a.x - (b.x + b.w), b.x - (a.x + a.w)});
        const double dy = std::max({0, a.y - (b.y + b.h), b.y - (a.y + a.h)});
        return dx * dx + dy * dy;
    };
    for (int selection : {int(kAllHills), int(kWainwright)}) {
        view.labelLayer.selection = selection;
        view.labelLayer.ForgetLabels();
        Composed("NY", 1, 0);
        std::map<int, Rect> markers;
        for (const LabelLayer::Marker& m : view.labelLayer.Markers())
            markers[m.number] = MarkerRect(m);
        int hillLabels = 0;
        for (const LabelLayer::Label& label : view.labelLayer.Labels()) {
            if (label.number == 0)
                continue;
            ++hillLabels;
            ASSERT_EQ(markers.count(label.number), 1u) << label.text;
            const double own = gap(BoxOf(label), markers[label.number]);
            for (const auto& [number, box] : markers) {
                if (number != label.number) {
                    EXPECT_LT(own, gap(BoxOf(label), box)) << label.text << " beside " << g_Hills[HillIndex(number)].name;
                }
            }
        }
        EXPECT_GT(hillLabels, 60) << selection;
        ExpectNoOverlaps(1920, 905);
    }
    // The Wainwrights' view: Great Gable, Helvellyn, and the two villages at Helvellyn's foot.
    std::set<std::string> texts;
    for (const LabelLayer::Label& label : view.labelLayer.Labels())
        texts.insert(label.text);
    for (const char* text : {"Great Gable 898 m", "Helvellyn 949 m", "Glenridding", "Patterdale"})
        EXPECT_EQ(texts.count(text), 1u) << text;
}

TEST_F(LabelLayerTest, TheFoundHillIsMarkedAndLabelledFirstWithItsListHidden)
{
    WriteWhiteTiles("NY", 2, 7, 1, 3);
    SetMapSize(1920, 905);
    FakePainter painter;
    view.labelLayer.painter = &painter;
    view.labelLayer.selection = kMunro;  // no Munro in England
    view.labelLayer.places = true;
    Composed("NY", 2, 1);
    const int helvellyn = 2515;
    ASSERT_EQ(MarkerOf(view.labelLayer, helvellyn), nullptr);
    EXPECT_NE(painter.Find(kNoneInView), nullptr);  // the legend says the list has nothing here
    EXPECT_EQ(painter.Find("climbed"), nullptr);

    // Find "Helvellyn": two hills and no place; the double-click on Helvellyn's line marks it.
    shell.searchBox = "Helvellyn";
    Find(view);
    int line = -1;
    for (int i = 0; i < view.results.Count(); ++i)
        if (view.results.Text(i).rfind("Helvellyn (", 0) == 0)
            line = i;
    ASSERT_GE(line, 0);
    OnResultChosen(view, line);
    EXPECT_EQ(view.labelLayer.found, (ResultItem{ResultItem::Hill, HillIndex(helvellyn)}));
    // Its point was on the map already: the map is drawn again with the mark.
    const LabelLayer::Marker* marker = MarkerOf(view.labelLayer, helvellyn);
    ASSERT_NE(marker, nullptr);
    ASSERT_FALSE(view.labelLayer.Labels().empty());
    EXPECT_EQ(view.labelLayer.Labels().front().number, helvellyn);
    EXPECT_NE(painter.Find("Helvellyn 949 m"), nullptr);
    const std::string bmp = TempDir::Read(view.MapBitmapPath);
    EXPECT_EQ(MapPixel(bmp, marker->x + 8, marker->y), kFoundRing);
    EXPECT_EQ(MapPixel(bmp, marker->x, marker->y - 8), kFoundRing);
    ExpectNoOverlaps(1920, 905);

    // It stays marked across a move, and the next search forgets it.
    view.MoveMapEast();
    EXPECT_NE(MarkerOf(view.labelLayer, helvellyn), nullptr);
    shell.searchBox = "NY300200";
    Find(view);
    EXPECT_EQ(view.labelLayer.found, ResultItem{});
    EXPECT_EQ(MarkerOf(view.labelLayer, helvellyn), nullptr);

    // A place found is marked and named first too.
    const int glenridding = PlaceIndex("Glenridding", "CUMBRIA COUNTY");
    ASSERT_GE(glenridding, 0);
    view.MarkFound({ResultItem::Place, glenridding});
    Composed("NY", 2, 1);
    ASSERT_FALSE(view.labelLayer.Labels().empty());
    EXPECT_EQ(view.labelLayer.Labels().front().place, glenridding);
}

TEST_F(LabelLayerTest, LegendSaysWhenNoneOfTheListIsInView)
{
    WriteWhiteTiles();
    SetMapSize(1200, 800);
    FakePainter painter;
    view.labelLayer.painter = &painter;
    view.labelLayer.selection = kWainwright;
    Composed("NN", 0, 6);
    EXPECT_TRUE(view.labelLayer.Markers().empty());
    EXPECT_NE(painter.Find("Wainwright"), nullptr);
    EXPECT_NE(painter.Find(kNoneInView), nullptr);
    EXPECT_EQ(painter.Find("not yet climbed"), nullptr);
    EXPECT_GT(view.labelLayer.LegendBox().w, 0);

    view.ChooseHillList(kMunro);
    EXPECT_EQ(painter.Find(kNoneInView), nullptr);
    EXPECT_NE(painter.Find("not yet climbed"), nullptr);
}

// The grid's numbers along the edges of a free view: two figures for each line's kilometres, clear
// of the legend, the attribution, the scale bar and every label; none when not asked for (the
// companion's compose) and none where only the 100 km grid is drawn.
TEST_F(LabelLayerTest, GridNumbersStandClearOfTheMapsOtherTextsAndFollowTheScalesGrid)
{
    FakePainter painter;
    LabelLayer layer;
    layer.painter = &painter;
    layer.selection = kAllHills;
    layer.places = true;
    layer.scaleBar = true;
    CMyBitMap picture;
    ASSERT_TRUE(picture.CreateBlank(1200, 700, 0x00FFFFFF));
    // Langdale at 6.25 m a pixel: every kilometre line, 160 pixels apart.
    layer.gridNumbers = true;
    layer.Draw(picture, MapFrame::Keeping(328000, 506000, 600, 350, 6.25, 1200, 700), nullptr);
    const std::vector<GridNumber>& numbers = layer.GridNumbers();
    std::set<int> edges;  // 0 top, 1 left, 2 bottom, 3 right
    for (const GridNumber& n : numbers) {
        SCOPED_TRACE(n.text);
        EXPECT_EQ(n.metres % 1000, 0);
        EXPECT_EQ(n.text, TwoFigureKilometres(n.metres / 1000));
        const Rect b = BoxOf(n.box);
        EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= 1200 && b.y + b.h <= 700);
        edges.insert(n.easting ? (b.y == 0 ? 0 : 2) : (b.x == 0 ? 1 : 3));
        for (const LabelBox& c : {layer.LegendBox(), layer.AttributionBox(), layer.ScaleBarBox(), LabelBox{0, 0, 143, 23}})
            EXPECT_FALSE(b.Overlaps(BoxOf(c)));
        for (const LabelLayer::Label& l : layer.Labels())
            EXPECT_FALSE(b.Overlaps(BoxOf(l))) << l.text;
        const HillText* text = painter.Find(n.text);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->halo);
    }
    EXPECT_EQ(edges, (std::set<int>{0, 1, 2, 3}));
    // 1200 pixels at 6.25 m: 7 or 8 easting lines, numbered at the top but in the print stamp's
    // corner, and again at the bottom but beside the legend and the attribution.
    EXPECT_GE(std::count_if(numbers.begin(), numbers.end(), [](const GridNumber& n) { return n.easting && n.box.y == 0; }), 6);
    ASSERT_NE(painter.Find("28"), nullptr);
    ASSERT_NE(painter.Find("06"), nullptr);

    // At 100 m a pixel the 10 km lines carry their kilometres; at 1600 nothing is numbered.
    layer.Draw(picture, MapFrame::Keeping(328000, 506000, 600, 350, 100, 1200, 700), nullptr);
    ASSERT_FALSE(layer.GridNumbers().empty());
    for (const GridNumber& n : layer.GridNumbers())
        EXPECT_EQ(n.metres % 10000, 0) << n.text;
    layer.Draw(picture, MapFrame::Keeping(328000, 506000, 600, 350, 1600, 1200, 700), nullptr);
    EXPECT_TRUE(layer.GridNumbers().empty());
    // Not asked for: none, and no label makes room for them.
    layer.gridNumbers = false;
    layer.Draw(picture, MapFrame::Keeping(328000, 506000, 600, 350, 6.25, 1200, 700), nullptr);
    EXPECT_TRUE(layer.GridNumbers().empty());
    EXPECT_EQ(painter.Find("28"), nullptr);
}
