// Suggestions on the built-in tables and the committed landmark table: misspellings, blanks,
// accents and reference forms with the suggestion expected first, the order among equal matches,
// and the choice of one located and marked as a single match of Find is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "FakeShell.h"
#include "data/HillTable.h"
#include "data/LandmarkTable.h"
#include "data/PlaceTable.h"
#include "lists/HillLists.h"
#include "map/LabelLayer.h"
#include "map/MapFrame.h"
#include "map/MapView.h"
#include "search/Suggest.h"

namespace {

// The index the program builds from a data folder holding the committed landmark table.
const SuggestionIndex& Index()
{
    static const SuggestionIndex index([] {
        std::vector<Landmark> landmarks;
        std::string error;
        if (!LoadLandmarkTable(std::string(BRACKWOLD_SOURCE_DIR) + "/data/landmarks/landmarks.brkl", landmarks, error))
            ADD_FAILURE() << error;
        return landmarks;
    }());
    return index;
}

std::vector<Suggestion> Suggest(const std::string& text, int limit = 10, int list = kAllHills)
{
    return Index().Suggest(text, limit, list);
}

bool Offers(const std::vector<Suggestion>& suggestions, const std::string& name)
{
    return std::any_of(suggestions.begin(), suggestions.end(), [&](const Suggestion& s) { return s.name == name; });
}

std::string Names(const std::vector<Suggestion>& suggestions)
{
    std::string all;
    for (const Suggestion& s : suggestions)
        all += s.text + "; ";
    return all;
}

} // namespace

TEST(Suggest, TheExpectedNameComesFirst)
{
    struct Case {
        const char* typed;
        const char* first;
        SuggestionKind kind;
    };
    const Case cases[] = {
        {"Helvelyn", "Helvellyn", SuggestionKind::Hill},           // a letter left out
        {"helvel", "Helvellyn", SuggestionKind::Hill},             // the start of the name
        {"Cairngorm", "Cairn Gorm", SuggestionKind::Hill},         // a blank left out
        {"Scafel Pike", "Scafell Pike", SuggestionKind::Hill},     // a letter left out, blank kept
        {"scafell  pike", "Scafell Pike", SuggestionKind::Hill},   // two blanks
        {"sca fell", "Scafell", SuggestionKind::Hill},             // a blank too many
        {"SCAFELL PIKE", "Scafell Pike", SuggestionKind::Hill},    // capitals
        {"Ben Nevsi", "Ben Nevis", SuggestionKind::Hill},          // two letters swapped
        {"cairn grom", "Cairn Gorm", SuggestionKind::Hill},
        {"Blencartha", "Blencathra - Hallsfell Top", SuggestionKind::Hill},        // a letter moved: two changes
        {"Bne Nevis", "Ben Nevis", SuggestionKind::Hill},
        {"pen y ghent", "Pen-y-ghent", SuggestionKind::Hill},      // blanks for hyphens
        {"penyghent", "Pen-y-ghent", SuggestionKind::Hill},
        {"nevis", "Ben Nevis", SuggestionKind::Hill},              // the start of a later word
        {"yr wyddfa", "Snowdon - Yr Wyddfa", SuggestionKind::Hill},
        {"pant y dwr", "Pant-y-dŵr", SuggestionKind::Place},       // ŵ as w
        {"aberdar", "Aberdare/Aberdâr", SuggestionKind::Place},    // â as a, the Welsh twin
        {"crianlarich", "A' Chrìon Làraich/Crianlarich", SuggestionKind::Place},
        {"a chrion laraich", "A' Chrìon Làraich/Crianlarich", SuggestionKind::Place},  // ì, à, apostrophe
        {"aird mhighe", "Àird Mhìghe/Ardvey", SuggestionKind::Place},  // a hamlet before a settlement
        {"Keswik", "Keswick", SuggestionKind::Place},
        {"an gearasdan", "Fort William/An Gearasdan", SuggestionKind::Place},  // the second name whole
        {"Fort Wiliam", "Fort William/An Gearasdan", SuggestionKind::Place},
        // The walker's landmarks.
        {"red tarn", "Red Tarn", SuggestionKind::Water},
        {"Red Tarm", "Red Tarn", SuggestionKind::Water},                 // a letter changed
        {"llyn idwal", "Llyn Idwal", SuggestionKind::Water},
        {"Llyn Idwl", "Llyn Idwal", SuggestionKind::Water},              // a letter left out
        {"pen y pass", "Pen y Pass", SuggestionKind::Parking},
        {"Pen-y-Paas", "Pen y Pass", SuggestionKind::Parking},           // hyphens, a letter changed
        {"storey arms", "Storey Arms Outdoor Centre", SuggestionKind::Locality},
        {"Storie Arms", "Storey Arms Outdoor Centre", SuggestionKind::Locality},
        {"corrour", "Corrour Bothy", SuggestionKind::Hut},
        {"Corour Bothy", "Corrour Bothy", SuggestionKind::Hut},
        {"honister hause", "Honister Hause", SuggestionKind::Pass},
        {"Aira Froce", "Aira Force", SuggestionKind::Waterfall},         // two letters swapped
        {"haweswater res", "Haweswater Reservoir", SuggestionKind::Water},
        {"edale youth", "Edale Youth Hostel", SuggestionKind::Hut},
        {"windermere railway", "Windermere Railway Station", SuggestionKind::Station},
    };
    for (const Case& c : cases) {
        const std::vector<Suggestion> s = Suggest(c.typed);
        ASSERT_FALSE(s.empty()) << c.typed;
        EXPECT_EQ(s[0].name, c.first) << c.typed << ": " << Names(s);
        EXPECT_EQ(s[0].kind, c.kind) << c.typed;
    }
}

TEST(Suggest, ABlankTooManyOffersBothNames)
{
    const std::vector<Suggestion> s = Suggest("sca fell");
    EXPECT_TRUE(Offers(s, "Scafell")) << Names(s);
    EXPECT_TRUE(Offers(s, "Scafell Pike")) << Names(s);
    EXPECT_TRUE(Offers(s, "Great Sca Fell")) << Names(s);
}

TEST(Suggest, ShortWordsAreNotForgivenALetter)
{
    // Up to four letters allow no change; nothing is offered for what no name is near.
    EXPECT_FALSE(Offers(Suggest("Nevs"), "Ben Nevis"));
    EXPECT_TRUE(Suggest("xqzv").empty());
    EXPECT_TRUE(Suggest("Zzyzx Qwerty").empty());
}

TEST(Suggest, EachLineShowsKindNameAndReference)
{
    const std::vector<Suggestion> hill = Suggest("Scafell Pike", 1);
    ASSERT_EQ(hill.size(), 1u);
    EXPECT_EQ(hill[0].text, "Scafell Pike, hill 978 m, NY215072");
    EXPECT_EQ(hill[0].reference, "NY215072");
    EXPECT_EQ(hill[0].item.kind, ResultItem::Hill);
    EXPECT_STREQ(g_Hills[hill[0].item.index].name, "Scafell Pike");
    EXPECT_STREQ(SuggestionKindWord(hill[0].kind), "hill");

    const std::vector<Suggestion> place = Suggest("Keswick", 1);
    ASSERT_EQ(place.size(), 1u);
    EXPECT_EQ(place[0].text, std::string("Keswick, town, ") + place[0].reference);
    EXPECT_STREQ(g_Places[place[0].item.index].name, "Keswick");
    EXPECT_STREQ(SuggestionKindWord(place[0].kind), "place");
}

TEST(Suggest, EqualMatchesGoByProminence)
{
    // "ben": every match starts a name; the highest hills come first, Ben Nevis at the top.
    const std::vector<Suggestion> ben = Suggest("ben");
    ASSERT_EQ(ben.size(), 10u);
    EXPECT_EQ(ben[0].name, "Ben Nevis");
    for (size_t i = 1; i < ben.size(); ++i) {
        ASSERT_EQ(ben[i].kind, SuggestionKind::Hill) << Names(ben);
        EXPECT_GE(g_Hills[ben[i - 1].item.index].heightMetres, g_Hills[ben[i].item.index].heightMetres) << Names(ben);
    }

    // The chosen list's hills come before higher hills of other lists.
    const std::vector<Suggestion> wainwrights = Suggest("scafell", 10, kWainwright);
    ASSERT_GE(wainwrights.size(), 2u);
    int lastListHill = -1, firstOther = 100;
    for (size_t i = 0; i < wainwrights.size(); ++i) {
        const Suggestion& s = wainwrights[i];
        if (s.kind != SuggestionKind::Hill || i == 0)
            continue;  // the whole name comes first whatever its list
        if (InHillList(g_Hills[s.item.index], kWainwright))
            lastListHill = static_cast<int>(i);
        else
            firstOther = std::min(firstOther, static_cast<int>(i));
    }
    EXPECT_LT(lastListHill, firstOther) << Names(wainwrights);

    // Among places of the same name, towns before villages and hamlets.
    // (the gazetteer lists two hamlets named Luton before the town).
    const std::vector<Suggestion> luton = Suggest("luton", 10);
    ASSERT_GE(luton.size(), 3u);
    EXPECT_EQ(luton[0].text.find("Luton, town, "), 0u) << Names(luton);
    EXPECT_EQ(luton[1].text.find("Luton, hamlet, "), 0u) << Names(luton);
}

TEST(Suggest, ReferencesInAnyForm)
{
    struct Case {
        const char* typed;
        const char* name;
        const char* reference;
        const char* locate;
    };
    const Case cases[] = {
        {"ny 342 151", "NY342151", "NY342151", "NY342151"},
        {"NY342151", "NY342151", "NY342151", "NY342151"},
        {"NY 34258 15108", "NY3425815108", "NY342151", "NY3425815108"},
        {"ny34251510", "NY34251510", "NY342151", "NY34251510"},
        {"nn1671", "NN1671", "NN165715", "NN165715"},          // a 1 km square, by its centre
        {"NN 16 71", "NN1671", "NN165715", "NN165715"},
        {"  NY3415 ", "NY3415", "NY345155", "NY345155"},
    };
    for (const Case& c : cases) {
        const std::vector<Suggestion> s = Suggest(c.typed);
        ASSERT_FALSE(s.empty()) << c.typed;
        EXPECT_EQ(s[0].kind, SuggestionKind::Reference) << c.typed;
        EXPECT_EQ(s[0].name, c.name) << c.typed;
        EXPECT_EQ(s[0].reference, c.reference) << c.typed;
        EXPECT_EQ(s[0].locate, c.locate) << c.typed;
    }
    EXPECT_EQ(Suggest("NN 16 71")[0].text, "NN1671, 1 km square, NN165715");
    EXPECT_EQ(Suggest("ny 342 151")[0].text, "NY342151, grid reference, NY342151");

    // No reference: an unknown square, an odd count of figures, halves of different lengths,
    // letters among the figures, too many figures.
    for (const char* typed : {"QQ342151", "NY34215", "NY 342 15", "NY 3421 51", "NY34a151", "NY123456789012", "NY", "N"}) {
        Suggestion s;
        EXPECT_FALSE(ReadAnyGridReference(typed, s)) << typed;
    }
}

TEST(Suggest, FoldingAndTheLimit)
{
    std::vector<uint32_t> words;
    EXPECT_EQ(FoldName("A' Chrìon Làraich/Crianlarich", &words), "achrionlaraichcrianlarich");
    EXPECT_EQ(words, (std::vector<uint32_t>{0, 1, 7, 14}));
    EXPECT_EQ(FoldName("Pen-y-Pass"), "penypass");
    EXPECT_EQ(FoldName("Cae’r Ŵyn ÆSC ẁ ỳ"), "caerwynaescwy");
    EXPECT_EQ(FoldName("\xff\xfe bad \xc3"), "bad");  // broken UTF-8 is passed over

    EXPECT_TRUE(Suggest("ben", 0).empty());
    EXPECT_EQ(Suggest("ben", 3).size(), 3u);
    EXPECT_EQ(Suggest("a", 50).size(), 50u);
    EXPECT_TRUE(Suggest("").empty());
    EXPECT_TRUE(Suggest(" - ' ").empty());
}

TEST(Suggest, LandmarksComeAfterHillsAndPlacesAmongEquals)
{
    // "Edale" the village before the landmarks whose names start with the same word.
    const std::vector<Suggestion> edale = Suggest("edale");
    ASSERT_GE(edale.size(), 3u);
    EXPECT_EQ(edale[0].text, "Edale, village, SK123852") << Names(edale);
    EXPECT_TRUE(Offers(edale, "Edale Youth Hostel")) << Names(edale);
    // Helvellyn the hill before the hostel named after it.
    const std::vector<Suggestion> helvellyn = Suggest("helvellyn");
    ASSERT_GE(helvellyn.size(), 3u);
    EXPECT_EQ(helvellyn[0].kind, SuggestionKind::Hill);
    EXPECT_TRUE(Offers(helvellyn, "YHA Helvellyn")) << Names(helvellyn);
    // A landmark's line: its name, its finer word and its reference.
    const std::vector<Suggestion> tarn = Suggest("red tarn");
    ASSERT_GE(tarn.size(), 2u);
    EXPECT_TRUE(std::any_of(tarn.begin(), tarn.end(), [](const Suggestion& s) { return s.text == "Red Tarn, tarn, NY348152"; }))
        << Names(tarn);
    EXPECT_STREQ(SuggestionKindWord(tarn[0].kind), "water");
    EXPECT_EQ(tarn[0].item.kind, ResultItem::Landmark);
    const std::vector<Suggestion> bothy = Suggest("corrour bothy", 1);
    ASSERT_EQ(bothy.size(), 1u);
    EXPECT_EQ(bothy[0].text, "Corrour Bothy, bothy, NN981958");
}

TEST(Suggest, WithoutLandmarksOnlyHillsAndPlaces)
{
    const SuggestionIndex plain;
    EXPECT_EQ(plain.LandmarkCount(), 0);
    EXPECT_GT(Index().LandmarkCount(), 40000);
    EXPECT_EQ(plain.NameCount() + Index().LandmarkCount(), Index().NameCount());
    EXPECT_TRUE(plain.Suggest("corrour bothy", 10, kAllHills).empty());
}

TEST(Suggest, ATakenLandmarkIsRingedAndLocated)
{
    FakeShell shell;
    MapView view{shell};
    // A map of one tile, NY 3 1, in which Red Tarn lies.
    view.MapWidth = 400;
    view.MapHeight = 400;
    view.tilesAcross = 1;
    view.tilesDown = 1;
    TileCell cell{};
    std::snprintf(cell.letters, sizeof cell.letters, "NY");
    cell.eastDigit = 3;
    cell.northDigit = 1;
    view.TileLayout.assign(1, cell);

    const std::vector<Suggestion> tarns = Suggest("red tarn");
    const auto tarn = std::find_if(tarns.begin(), tarns.end(), [](const Suggestion& s) { return s.reference == "NY348152"; });
    ASSERT_NE(tarn, tarns.end());
    OnSuggestionChosen(view, *tarn);
    EXPECT_EQ(view.searchText, "NY348152");
    EXPECT_EQ(shell.searchBox, "NY348152");
    EXPECT_EQ(view.labelLayer.found, tarn->item);
    ASSERT_NE(view.labelLayer.found.landmark, nullptr);
    EXPECT_EQ(view.labelLayer.found.landmark->name, "Red Tarn");
    ASSERT_FALSE(shell.cursor.empty());
    EXPECT_EQ(shell.cursor.back(), std::make_pair(48 * 4, 400 - 52 * 4));
    // The ring goes round it in the next drawing.
    const MapFrame frame(view.TileLayout, 1, 1, 400, 400);
    const auto items = LabelLayer::ItemsInView(frame, kNoHills, false, view.labelLayer.found, nullptr);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].what, tarn->item);
    EXPECT_NEAR(items[0].x, (334805 - 330000) / 25.0, 1.0);
    EXPECT_NEAR(items[0].y, 400 - (515257 - 510000) / 25.0, 1.0);
}

TEST(Suggest, ATakenSuggestionIsMarkedAndLocated)
{
    FakeShell shell;
    MapView view{shell};
    // A map of one tile, NY 2 0, on which Scafell Pike lies.
    view.MapWidth = 400;
    view.MapHeight = 400;
    view.tilesAcross = 1;
    view.tilesDown = 1;
    TileCell cell{};
    std::snprintf(cell.letters, sizeof cell.letters, "NY");
    cell.eastDigit = 2;
    cell.northDigit = 0;
    view.TileLayout.assign(1, cell);

    const Suggestion pike = Suggest("scafel pike", 1).at(0);
    OnSuggestionChosen(view, pike);
    EXPECT_EQ(view.searchText, "NY215072");
    EXPECT_EQ(shell.searchBox, "NY215072");
    EXPECT_EQ(view.labelLayer.found, pike.item);
    ASSERT_FALSE(shell.cursor.empty());
    EXPECT_EQ(shell.cursor.back(), std::make_pair(15 * 4, 400 - 72 * 4));

    // A reference marks nothing and is located at the figures typed.
    const Suggestion ref = Suggest("ny 21500 07250", 1).at(0);
    OnSuggestionChosen(view, ref);
    EXPECT_EQ(shell.searchBox, "NY215072");
    EXPECT_EQ(view.labelLayer.found, ResultItem{});
    EXPECT_EQ(shell.cursor.back(), std::make_pair(1500 / 25, 400 - 7250 / 25));
}
