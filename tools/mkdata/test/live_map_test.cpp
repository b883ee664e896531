// The program's live map on a small data folder of its own: two neighbouring squares' extracts
// (NY and NZ), an empty height extract and a shorelines file.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "OsmExtract.h"
#include "TempDir.h"
#include "render/DetailFolder.h"
#include "render/HeightModel.h"
#include "render/LiveMap.h"
#include "render/OsmLayers.h"
#include "render/ShoreFile.h"
#include "render/SquareRenderer.h"
#include "render/Style.h"

namespace fs = std::filesystem;

namespace {

// NY and NZ meet at 400 km east.
constexpr int kEdge = 400000;
constexpr int kNorth = 548000;

CoastData Land()
{
    CoastData coast;
    coast.rings.push_back({1, {{380000, 530000}, {420000, 530000}, {420000, 570000}, {380000, 570000}, {380000, 530000}}});
    return coast;
}

OsmFeature Feature(OsmKind kind, std::vector<OsmPoint> points)
{
    OsmFeature f;
    f.kind = kind;
    f.parts.push_back(std::move(points));
    return f;
}

// A road and a wood across the edge, each square's file holding them up to 100 m past its edge
// as the extract does, and one feature of each square's own.
OsmSquare West()
{
    OsmSquare s;
    s.features.push_back(Feature(OsmKind::Primary, {{398000, kNorth}, {kEdge + 100, kNorth}}));
    s.features.push_back(Feature(OsmKind::Wood, {{399000, 549000}, {kEdge + 100, 549000}, {kEdge + 100, 550500},
                                                 {399000, 550500}}));
    s.features.push_back(Feature(OsmKind::Track, {{398500, 546000}, {399500, 547000}}));
    return s;
}
OsmSquare East()
{
    OsmSquare s;
    s.features.push_back(Feature(OsmKind::Primary, {{kEdge - 100, kNorth}, {402000, kNorth}}));
    s.features.push_back(Feature(OsmKind::Wood, {{kEdge - 100, 549000}, {401000, 549000}, {401000, 550500},
                                                 {kEdge - 100, 550500}}));
    s.features.push_back(Feature(OsmKind::Track, {{400500, 546000}, {401500, 547000}}));
    return s;
}
// What one extract over both squares would hold.
OsmSquare Both()
{
    OsmSquare s;
    s.features.push_back(Feature(OsmKind::Primary, {{398000, kNorth}, {402000, kNorth}}));
    s.features.push_back(Feature(OsmKind::Wood, {{399000, 549000}, {401000, 549000}, {401000, 550500},
                                                 {399000, 550500}}));
    s.features.push_back(West().features[2]);
    s.features.push_back(East().features[2]);
    return s;
}

class LiveMapFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        fs::create_directories(DetailOsmFolder(dir_.path()));
        fs::create_directories(DetailHeightsFolder(dir_.path()));
        TempDir::Write(DetailHeightsFolder(dir_.path()) + "/" + kHeightIndexName, "");
        ASSERT_TRUE(WriteOsmSquare(DetailOsmFolder(dir_.path()) + "/NY.osmx", West(), error)) << error;
        ASSERT_TRUE(WriteOsmSquare(DetailOsmFolder(dir_.path()) + "/NZ.osmx", East(), error)) << error;
        ASSERT_TRUE(WriteShoreFile(DetailShoresPath(dir_.path()), Land(), error)) << error;
    }

    // 4 km either side of the edge, 4 km high, at 6.25 m a pixel.
    static RenderView AcrossTheEdge()
    {
        RenderView v;
        v.metresPerPixel = 6.25;
        v.left = static_cast<int>((kEdge - 2000) / v.metresPerPixel);
        v.top = static_cast<int>((kGridTopMetres - 551000) / v.metresPerPixel);
        v.width = v.height = static_cast<int>(4000 / v.metresPerPixel);
        return v;
    }

    // The view drawn by the renderer with one extract over both squares.
    QImage Reference(const RenderView& view, const OsmSquare* osm)
    {
        CHeightModel heights;
        std::string error;
        EXPECT_TRUE(heights.Open(DetailHeightsFolder(dir_.path()), error)) << error;
        const MapFeatures summits = BuiltInSummits();
        const CSquareRenderer renderer(Land(), summits, [&](int c, int r, int w, int h, HeightWindow& out, std::string& e) {
            return heights.Read(c, r, w, h, out, e);
        });
        QImage image;
        renderer.Draw(view, image, error, {}, nullptr, osm);
        return image;
    }

    // Pixels of the columns [from, to) in neither the land's, the sea's nor the grid's colour.
    static int FeaturePixels(const QImage& image, int from, int to)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = from; x < to; ++x) {
                const uint32_t rgb = image.pixel(x, y) & 0xFFFFFF;
                count += rgb != Style::kLand && rgb != Style::kSea && rgb != Style::kGrid;
            }
        }
        return count;
    }

    TempDir dir_;
};

} // namespace

TEST(LiveMap, AFolderWithoutDetailIsRefusedWithAPlainMessage)
{
    TempDir dir;
    fs::create_directories(dir / "10kSquaresOutput");
    CLiveMap map;
    std::string error;
    EXPECT_FALSE(map.Open(dir.path(), error));
    EXPECT_EQ(error, CLiveMap::kNoDetailMessage);
    EXPECT_NE(error.find("older brackwold-mkdata"), std::string::npos);
    EXPECT_NE(error.find("Run brackwold-mkdata again"), std::string::npos);

    // Nothing open: sea, and a message.
    RenderView view;
    view.metresPerPixel = 6.25;
    view.width = view.height = 20;
    QImage image;
    EXPECT_FALSE(map.Draw(view, image, error));
    EXPECT_EQ(image.size(), QSize(20, 20));
}

TEST_F(LiveMapFolder, ADamagedShorelinesFileIsRefusedWithItsReason)
{
    std::string bytes = TempDir::Read(DetailShoresPath(dir_.path()));
    bytes[bytes.size() - 2] ^= 0x40; // in the last point
    TempDir::Write(DetailShoresPath(dir_.path()), bytes);
    CLiveMap map;
    std::string error;
    EXPECT_FALSE(map.Open(dir_.path(), error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_NE(error.find("Run brackwold-mkdata again"), std::string::npos) << error;
}

TEST_F(LiveMapFolder, AViewAcrossTwoSquaresDrawsBothSquaresFeaturesWithoutASeam)
{
    CLiveMap map;
    std::string error;
    ASSERT_TRUE(map.Open(dir_.path(), error)) << error;
    const RenderView view = AcrossTheEdge();
    QImage image;
    ASSERT_TRUE(map.Draw(view, image, error)) << error;
    ASSERT_EQ(image.size(), QSize(view.width, view.height));
    const int edge = static_cast<int>(kEdge / view.metresPerPixel) - view.left;
    EXPECT_GT(FeaturePixels(image, 0, edge), 1000);
    EXPECT_GT(FeaturePixels(image, edge, view.width), 1000);
    // Pixel for pixel what one extract over both squares gives.
    const OsmSquare both = Both();
    EXPECT_TRUE(image == Reference(view, &both).convertToFormat(image.format()));

    // Closer and farther, over the corner of four squares, and beyond the grid.
    for (double scale : {3.125, 12.5, 37.0}) {
        RenderView v;
        v.metresPerPixel = scale;
        v.left = static_cast<int>((kEdge - 1000) / scale);
        v.top = static_cast<int>((kGridTopMetres - 501000) / scale);
        v.width = v.height = static_cast<int>(2000 / scale);
        EXPECT_TRUE(map.Draw(v, image, error)) << scale << ": " << error;
        EXPECT_EQ(image.size(), QSize(v.width, v.height));
    }
    // Views that cannot be drawn are refused with a message.
    for (double scale : {0.0, -6.25, std::nan("")}) {
        RenderView v = AcrossTheEdge();
        v.metresPerPixel = scale;
        error.clear();
        EXPECT_FALSE(map.Draw(v, image, error)) << scale;
        EXPECT_FALSE(error.empty());
    }
    RenderView beyond;
    beyond.metresPerPixel = 6.25;
    beyond.left = -100;
    beyond.top = -50;
    beyond.width = beyond.height = 200;
    EXPECT_TRUE(map.Draw(beyond, image, error)) << error;
    EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, Style::kSea);
}

TEST_F(LiveMapFolder, ADamagedExtractCostsOnlyItsSquareAndIsToldOnce)
{
    std::string bytes = TempDir::Read(DetailOsmFolder(dir_.path()) + "/NZ.osmx");
    bytes.resize(bytes.size() / 2);
    TempDir::Write(DetailOsmFolder(dir_.path()) + "/NZ.osmx", bytes);
    CLiveMap map;
    std::string error;
    ASSERT_TRUE(map.Open(dir_.path(), error)) << error;
    const RenderView view = AcrossTheEdge();
    QImage image;
    EXPECT_FALSE(map.Draw(view, image, error));
    EXPECT_NE(error.find("square NZ"), std::string::npos) << error;
    EXPECT_EQ(error.find("square NY"), std::string::npos) << error;
    const int edge = static_cast<int>(kEdge / view.metresPerPixel) - view.left;
    const QImage west = Reference(view, nullptr);
    const OsmSquare ny = West();
    const QImage reference = Reference(view, &ny);
    EXPECT_TRUE(image.copy(0, 0, edge, view.height) == reference.copy(0, 0, edge, view.height).convertToFormat(image.format()));
    EXPECT_EQ(FeaturePixels(image, edge, view.width), 0);
    EXPECT_EQ(image.copy(edge, 0, view.width - edge, view.height),
              west.copy(edge, 0, view.width - edge, view.height).convertToFormat(image.format()));

    // Once told, the square is drawn the same way without a word.
    error.clear();
    QImage again;
    EXPECT_TRUE(map.Draw(view, again, error)) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(again == image);
}

TEST_F(LiveMapFolder, ConcurrentDrawsWithATinyCacheDrawWhatOneDrawDoes)
{
    CLiveMap map;
    std::string error;
    ASSERT_TRUE(map.Open(dir_.path(), error)) << error;
    const RenderView view = AcrossTheEdge();
    RenderView west = view, east = view;
    west.left -= view.width / 2;
    east.left += view.width / 2;
    QImage expected[2];
    ASSERT_TRUE(map.Draw(west, expected[0], error)) << error;
    ASSERT_TRUE(map.Draw(east, expected[1], error)) << error;
    // Every square read again at every draw: the cache holds nothing.
    map.SetCacheLimit(1);
    bool same[2] = {true, true};
    auto draw = [&](int k) {
        for (int i = 0; i < 3; ++i) {
            QImage image;
            std::string err;
            same[k] = same[k] && map.Draw(k == 0 ? west : east, image, err) && image == expected[k];
        }
    };
    std::thread other(draw, 1);
    draw(0);
    other.join();
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

namespace {

// One feature of every kind around (x, y), lines and areas a few hundred metres across, some
// intermittent, bridged or in tunnels.
void AddEveryKind(OsmSquare& s, int x, int y)
{
    for (int k = 0; k < kOsmKindCount; ++k) {
        const OsmKind kind = static_cast<OsmKind>(k);
        const int e = x + (k % 6) * 900, n = y + (k / 6) * 900;
        OsmFeature f;
        f.kind = kind;
        f.flags = static_cast<uint8_t>(k % 3 == 0 ? kOsmIntermittent : k % 3 == 1 ? kOsmBridge : kOsmTunnel);
        switch (ShapeOf(kind)) {
        case OsmShape::Line: f.parts.push_back({{e, n}, {e + 700, n + 300}, {e + 800, n + 800}}); break;
        case OsmShape::Area: f.parts.push_back({{e, n}, {e + 800, n}, {e + 800, n + 800}, {e, n + 800}}); break;
        case OsmShape::Point: f.parts.push_back({{e + 400, n + 400}}); break;
        }
        s.features.push_back(std::move(f));
    }
}

OsmSquare EveryKind()
{
    OsmSquare s;
    AddEveryKind(s, kEdge - 6000, kNorth - 2000);
    AddEveryKind(s, kEdge + 500, kNorth - 2000);
    return s;
}

} // namespace

TEST(LiveMap, CoarserThanTheTilesOnlyTheKindsDrawnAreRead)
{
    // At the tiles' scale and finer, everything.
    for (double scale : {3.125, 6.25, 12.5, 25.0})
        EXPECT_EQ(OsmKindsUsedAt(scale), kAllOsmKinds) << scale;
    auto has = [](OsmKindSet set, OsmKind kind) { return (set & OsmKindBit(kind)) != 0; };
    // Coarser, what the style shows there and every waterway (they tell where the shorelines'
    // rivers stand in for the extract's).
    const OsmKindSet at50 = OsmKindsUsedAt(50);
    for (OsmKind kind : {OsmKind::Path, OsmKind::Track, OsmKind::Bridleway, OsmKind::Steps, OsmKind::Service,
                         OsmKind::Parking})
        EXPECT_FALSE(has(at50, kind)) << OsmKindName(kind);
    for (OsmKind kind : {OsmKind::Motorway, OsmKind::Trunk, OsmKind::Primary, OsmKind::Secondary, OsmKind::Tertiary,
                         OsmKind::Minor, OsmKind::Rail, OsmKind::River, OsmKind::Stream, OsmKind::Canal,
                         OsmKind::Drain, OsmKind::Wood, OsmKind::Wetland, OsmKind::BuiltUp, OsmKind::Industrial,
                         OsmKind::Water, OsmKind::Station})
        EXPECT_TRUE(has(at50, kind)) << OsmKindName(kind);
    const OsmKindSet at400 = OsmKindsUsedAt(400);
    for (OsmKind kind : {OsmKind::Minor, OsmKind::Tertiary, OsmKind::Secondary, OsmKind::Station, OsmKind::Wetland,
                         OsmKind::Industrial})
        EXPECT_FALSE(has(at400, kind)) << OsmKindName(kind);
    for (OsmKind kind : {OsmKind::Motorway, OsmKind::Primary, OsmKind::Rail, OsmKind::Stream, OsmKind::Wood,
                         OsmKind::BuiltUp, OsmKind::Water})
        EXPECT_TRUE(has(at400, kind)) << OsmKindName(kind);
}

TEST_F(LiveMapFolder, ACoarseViewReadWithTheKindsItDrawsGivesThePixelsOfTheWholeExtract)
{
    const OsmSquare every = EveryKind();
    std::string error;
    for (const char* name : {"/NY.osmx", "/NZ.osmx"})
        ASSERT_TRUE(WriteOsmSquare(DetailOsmFolder(dir_.path()) + name, every, error)) << error;
    CLiveMap map;
    ASSERT_TRUE(map.Open(dir_.path(), error)) << error;
    // Coarse first, so that a finer view after it must not make do with the kinds read for it.
    for (double scale : {50.0, 37.0, 100.0, 400.0, 6.25}) {
        RenderView v;
        v.metresPerPixel = scale;
        v.left = static_cast<int>((kEdge - 8000) / scale);
        v.top = static_cast<int>((kGridTopMetres - kNorth - 4000) / scale);
        v.width = static_cast<int>(16000 / scale);
        v.height = static_cast<int>(8000 / scale);
        QImage image;
        ASSERT_TRUE(map.Draw(v, image, error)) << scale << ": " << error;
        const QImage whole = Reference(v, &every).convertToFormat(image.format());
        EXPECT_TRUE(image == whole) << scale;
        // The extract does show at these scales.
        EXPECT_FALSE(whole == Reference(v, nullptr).convertToFormat(image.format())) << scale;
    }
}
