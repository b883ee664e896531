// The landmarks' importer: what each layer's features become (a table of cases), real tiles
// committed as fixtures (Red Tarn below Helvellyn in tiles/14/8054/5219 and 8055/5219, whose
// buffers both hold it; Pen-y-Pass in Wales's tiles/14/8009/5331), the merging of one feature met
// several times, and a whole run writing a table that reads back.
#include "LandmarkImport.h"
#include "grid/Osgb.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = BRACKWOLD_OSM_FIXTURES;

std::vector<MvtLayer> TileLayers(const std::string& name)
{
    std::vector<MvtLayer> layers;
    std::string error;
    EXPECT_TRUE(DecodeMvt(TempDir::Read(kFixtures + "/" + name), LandmarkLayers(), layers, error)) << error;
    return layers;
}

std::vector<Landmark> OnGrid(const std::string& name, int x, int y)
{
    const std::vector<MvtLayer> layers = TileLayers(name);
    const COsgbTransform grid;
    std::vector<Landmark> out;
    EXPECT_TRUE(TileLandmarksToGrid({14, x, y}, layers.at(0).extent, LandmarksOfTile(layers), grid, out));
    return out;
}

const Landmark* Named(const std::vector<Landmark>& all, const std::string& name)
{
    const auto it = std::find_if(all.begin(), all.end(), [&](const Landmark& l) { return l.name == name; });
    return it == all.end() ? nullptr : &*it;
}

MvtLayer OneFeature(const std::string& layer, const std::string& cls, const std::string& subclass,
                    const std::string& name)
{
    MvtFeature f;
    f.type = MvtGeomType::Point;
    if (!cls.empty())
        f.tags.emplace_back("class", cls);
    if (!subclass.empty())
        f.tags.emplace_back("subclass", subclass);
    if (!name.empty())
        f.tags.emplace_back("name:latin", name);
    f.parts = {{MvtXY{100, 100}}};
    MvtLayer l;
    l.name = layer;
    l.features.push_back(f);
    return l;
}

} // namespace

TEST(LandmarkImport, EachLayersFeaturesBecomeTheirKinds)
{
    struct Case {
        const char *layer, *cls, *subclass, *name;
        bool kept;
        LandmarkKind kind;
        LandmarkWord word;
    };
    using K = LandmarkKind;
    using W = LandmarkWord;
    const Case cases[] = {
        {"water_name", "lake", "", "Red Tarn", true, K::Water, W::Tarn},
        {"water_name", "lake", "", "Llyn Idwal", true, K::Water, W::Llyn},
        {"water_name", "lake", "", "Haweswater Reservoir", true, K::Water, W::Reservoir},
        {"water_name", "lake", "", "Loch Ness", true, K::Water, W::Loch},
        {"water_name", "lake", "", "Wast Water", true, K::Water, W::Water},
        {"water_name", "lake", "", "Windermere", true, K::Water, W::Lake},
        {"water_name", "lake", "", "River Eden", false, K::Water, W::Lake},   // a river's own area
        {"water_name", "river", "", "River Kent", false, K::Water, W::Lake},  // rivers are no landmarks
        {"water_name", "lake", "", "", false, K::Water, W::Lake},             // unnamed
        {"place", "locality", "", "Honister Hause", true, K::Pass, W::Hause},
        {"place", "locality", "", "Bwlch y Groes", true, K::Pass, W::Bwlch},
        {"place", "locality", "", "Kirkstone Pass", true, K::Pass, W::Pass},
        {"place", "locality", "", "Pen-y-Pass", true, K::Locality, W::Locality},  // the head of a pass
        {"place", "locality", "", "Low Force", true, K::Waterfall, W::Force},
        {"place", "village", "", "Edale", false, K::Locality, W::Locality},  // the gazetteer has it
        {"place", "locality", "", "", false, K::Locality, W::Locality},
        {"poi", "attraction", "attraction", "Aira Force", true, K::Waterfall, W::Force},
        {"poi", "attraction", "attraction", "Falls of Glomach", true, K::Waterfall, W::Falls},
        {"poi", "attraction", "attraction", "Pistyll Rhaeadr", true, K::Waterfall, W::Pistyll},
        {"poi", "", "", "Parcel Force", false, K::Waterfall, W::Force},  // a building, no waterfall
        {"poi", "attraction", "attraction", "Army Cadet Force", false, K::Waterfall, W::Force},
        {"poi", "attraction", "attraction", "Alston Railway Station", true, K::Station, W::Station},
        {"poi", "station", "station", "Llanuwchllyn", true, K::Station, W::Station},
        {"poi", "railway", "halt", "Dolgoch", true, K::Station, W::Halt},
        {"poi", "bus", "bus_station", "Keswick Bus Station", false, K::Station, W::Station},
        {"poi", "fire_station", "fire_station", "Ambleside Fire Station", false, K::Station, W::Station},
        {"poi", "parking", "parking", "Pen y Pass", true, K::Parking, W::CarPark},
        {"poi", "parking", "parking", "Pay and Display Car Park", false, K::Parking, W::CarPark},
        {"poi", "parking", "parking", "", false, K::Parking, W::CarPark},
        {"poi", "lodging", "alpine_hut", "Bishop's Scale Hut", true, K::Hut, W::Hut},
        {"poi", "lodging", "hostel", "Edale Youth Hostel", true, K::Hut, W::Hostel},
        {"poi", "lodging", "hostel", "Bents Camping Barn", true, K::Hut, W::Bunkhouse},
        {"poi", "lodging", "hotel", "Wasdale Head Inn", false, K::Hut, W::Hut},
        {"poi", "shelter", "shelter", "Corrour Bothy", true, K::Hut, W::Bothy},
        {"poi", "shelter", "shelter", "Market Place Shelter", false, K::Hut, W::Hut},
        {"poi", "", "", "Storey Arms Outdoor Centre", true, K::Locality, W::Centre},
        {"poi", "", "", "Shenavall Bothy", true, K::Hut, W::Bothy},
        {"poi", "", "", "Edale Signal Box", false, K::Locality, W::Locality},  // any other building
        {"mountain_peak", "peak", "", "Helvellyn", false, K::Pass, W::Pass},  // the hill table has them
        {"mountain_peak", "saddle", "", "Bealach na Ba", true, K::Pass, W::Pass},
    };
    for (const Case& c : cases) {
        const std::vector<TileLandmark> got = LandmarksOfTile({OneFeature(c.layer, c.cls, c.subclass, c.name)});
        ASSERT_EQ(got.size(), c.kept ? 1u : 0u) << c.layer << " " << c.cls << " " << c.name;
        if (!c.kept)
            continue;
        EXPECT_EQ(got[0].kind, c.kind) << c.name;
        EXPECT_EQ(got[0].word, c.word) << c.name;
        EXPECT_EQ(got[0].name, c.name);
    }
}

TEST(LandmarkImport, ANameInTwoLanguagesKeepsBoth)
{
    MvtLayer l = OneFeature("water_name", "lake", "", "Llyn Padarn  /  Padarn Lake");
    std::vector<TileLandmark> got = LandmarksOfTile({l});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "Llyn Padarn/Padarn Lake");
    // A twin in a tag of its own is kept beside the name.
    l.features[0].tags = {{"class", "lake"}, {"name", "Llyn Tegid"}, {"name_en", "Bala Lake"}};
    got = LandmarksOfTile({l});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "Llyn Tegid/Bala Lake");
}

// Red Tarn lies in both tiles' data (one holds it in its buffer); only the tile whose own extent
// holds it gives it, at NY348152 below Helvellyn.
TEST(LandmarkImport, RedTarnFromARealTileLandsOnce)
{
    const std::vector<Landmark> west = OnGrid("cumbria-14-8054-5219.pbf", 8054, 5219);
    const std::vector<Landmark> east = OnGrid("cumbria-14-8055-5219.pbf", 8055, 5219);
    const Landmark* inWest = Named(west, "Red Tarn");
    const Landmark* inEast = Named(east, "Red Tarn");
    ASSERT_TRUE((inWest == nullptr) != (inEast == nullptr));
    const Landmark& tarn = inWest != nullptr ? *inWest : *inEast;
    EXPECT_EQ(tarn.kind, LandmarkKind::Water);
    EXPECT_EQ(tarn.word, LandmarkWord::Tarn);
    EXPECT_EQ(LandmarkReference(tarn.east, tarn.north), "NY348152");
    for (const auto* tile : {&west, &east})
        for (const Landmark& l : *tile)
            EXPECT_FALSE(l.name.empty());
}

TEST(LandmarkImport, PenYPassFromARealTile)
{
    const std::vector<Landmark> all = OnGrid("wales-14-8009-5331.pbf", 8009, 5331);
    const Landmark* park = Named(all, "Pen y Pass");
    ASSERT_NE(park, nullptr);
    EXPECT_EQ(park->kind, LandmarkKind::Parking);
    EXPECT_EQ(LandmarkReference(park->east, park->north), "SH647555");
    // The youth hostel's point lies in this tile's buffer only: its own tile gives it.
    EXPECT_EQ(Named(all, "Snowdon Pen-y-Pass Youth Hostel"), nullptr);
    // The tile's unnamed car parks and its named building "Pen-y-Pass" (a house, no landmark) are not.
    EXPECT_EQ(Named(all, "Pen-y-Pass"), nullptr);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Landmark& l) { return l.kind == LandmarkKind::Parking; }),
              1);
}

TEST(LandmarkImport, OneFeatureMetSeveralTimesBecomesOne)
{
    using K = LandmarkKind;
    using W = LandmarkWord;
    const std::vector<Landmark> merged = MergeLandmarks({
        // A lake whose parts lie in three tiles, each 2 km from the next: one, at its middle part.
        {K::Water, W::Lake, 340000, 500000, "Long Water"},
        {K::Water, W::Lake, 340000, 502000, "Long Water"},
        {K::Water, W::Lake, 340000, 504000, "Long Water"},
        // Two tarns of one name 12 km apart stay two.
        {K::Water, W::Tarn, 334805, 515257, "Red Tarn"},
        {K::Water, W::Tarn, 326799, 503724, "Red Tarn"},
        // Two car parks of one name 2 km apart stay two; a copy from another region 10 m off is one.
        {K::Parking, W::CarPark, 300000, 500000, "Village Car Park"},
        {K::Parking, W::CarPark, 300000, 502000, "Village Car Park"},
        {K::Parking, W::CarPark, 300010, 500000, "Village Car Park"},
        // A name of two kinds is two landmarks.
        {K::Hut, W::Hostel, 300000, 500000, "Red Tarn"},
        // Off the named squares: dropped.
        {K::Water, W::Lake, 690000, 1250000, "Nowhere Water"},
    });
    const auto count = [&](const std::string& name) {
        return std::count_if(merged.begin(), merged.end(), [&](const Landmark& l) { return l.name == name; });
    };
    EXPECT_EQ(count("Long Water"), 1);
    EXPECT_EQ(Named(merged, "Long Water")->north, 502000);
    EXPECT_EQ(count("Red Tarn"), 3);
    EXPECT_EQ(count("Village Car Park"), 2);
    EXPECT_EQ(count("Nowhere Water"), 0);
    EXPECT_EQ(merged.size(), 6u);
    EXPECT_TRUE(std::is_sorted(merged.begin(), merged.end(), [](const Landmark& a, const Landmark& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.name < b.name;
    }));
}

// Two regions, one holding both Red Tarn tiles, the other one of them again: the table holds Red
// Tarn once and reads back.
TEST(LandmarkImport, AWholeRunWritesATableThatReadsBack)
{
    TempDir dir;
    for (const auto& [region, x] : {std::pair<std::string, int>{"a", 8054}, {"a", 8055}, {"b", 8055}}) {
        fs::create_directories(dir / (region + "/tiles/14/" + std::to_string(x)));
        fs::copy_file(kFixtures + "/cumbria-14-" + std::to_string(x) + "-5219.pbf",
                      dir / (region + "/tiles/14/" + std::to_string(x) + "/5219.pbf"));
    }
    fs::create_directories(dir / "b/tiles/14/8009");
    TempDir::Write(dir / "b/tiles/14/8009/5331.pbf", "not a tile");
    LandmarkReport report;
    std::string error;
    std::ostringstream progress;
    ASSERT_TRUE(RunLandmarkImport({dir / "a", dir / "b"}, dir / "landmarks.brkl", report, error, progress)) << error;
    EXPECT_EQ(report.tiles, 3u);
    EXPECT_EQ(report.tileFiles, 4u);
    EXPECT_EQ(report.skipped.size(), 1u);
    std::vector<Landmark> back;
    ASSERT_TRUE(LoadLandmarkTable(dir / "landmarks.brkl", back, error)) << error;
    EXPECT_EQ(std::count_if(back.begin(), back.end(), [](const Landmark& l) { return l.name == "Red Tarn"; }), 1);
    size_t total = 0;
    for (size_t n : report.kinds)
        total += n;
    EXPECT_EQ(total, back.size());
}
