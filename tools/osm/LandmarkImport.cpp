/*
 * Finds the named landmarks a walker uses in zoom-14 vector tiles and writes them as one table on
 * the National Grid. RunLandmarkImport reads each copy of each region tile and decodes only the
 * LandmarkLayers. LandmarksOfTile then names and classifies each single-point feature through
 * Classify, which tries the feature's class tag first and the words of its name (from WordsOf)
 * after. TileLandmarksToGrid keeps the points inside the tile's own extent and moves them to whole
 * grid metres. MergeLandmarks drops those outside the named squares and collapses repeats of one
 * kind and name into one, and the result is counted, encoded by WriteLandmarkTable and written
 * atomically.
 */
#include "LandmarkImport.h"

#include "ImportRun.h"
#include "grid/Osgb.h"
#include "platform/SafeFiles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace {

// The name as it is written, blanks tidied; "A / B" (a name in two languages) as "A/B".
std::string TidyName(const std::string& name)
{
    // Runs of blanks become one space, blanks at either end and around '/' vanish, and leading or
    // repeated slashes collapse: "  Llyn  Ogwen / Ogwen Lake " gives "Llyn Ogwen/Ogwen Lake".
    std::string out;
    bool blank = false;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // A blank only counts after some text, so leading blanks are dropped; the pending
            // space is written only when another character follows, which drops trailing ones too.
            blank = !out.empty();
            continue;
        }
        if (c == '/') {
            blank = false;
            // A slash at the very start or right after another slash adds nothing, so "//" becomes
            // one.
            if (!out.empty() && out.back() != '/')
                out += '/';
            continue;
        }
        // blank is only ever true while out is non-empty, so back() is valid here; no space is put
        // after a slash.
        if (blank && out.back() != '/')
            out += ' ';
        blank = false;
        out += c;
    }
    // A name ending in a slash, such as "A /", loses it.
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    return out;
}

// The name's words in small letters (ASCII letters and digits; other bytes kept as they are).
std::vector<std::string> WordsOf(const std::string& name)
{
    // Starts with one empty word so back() is always valid; a new word is opened only when the
    // current one has letters, so no empty word sits between words.
    std::vector<std::string> words(1);
    for (char c : name) {
        // Bytes of 0x80 and above count as letters, so UTF-8 characters stay inside their word,
        // unchanged in case.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            (static_cast<unsigned char>(c) >= 0x80);
        if (!letter) {
            // Apostrophes and dots join rather than split: "St. Mary's Loch" gives "st", "marys",
            // "loch".
            if (c == '\'' || c == '.')
                continue;
            if (!words.back().empty())
                words.emplace_back();
            continue;
        }
        words.back() += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // Only the last word can be empty, after a trailing separator or for an empty name; an empty
    // or all-punctuation name yields no words at all.
    if (words.back().empty())
        words.pop_back();
    return words;
}

bool Has(const std::vector<std::string>& words, const char* word)
{
    // Whole-word match only: the word "windermere" does not count as "mere".
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool AnyOf(const std::vector<std::string>& words, std::initializer_list<const char*> list)
{
    return std::any_of(list.begin(), list.end(), [&](const char* w) { return Has(words, w); });
}

bool OneOf(const std::string& word, std::initializer_list<const char*> list)
{
    return std::any_of(list.begin(), list.end(), [&](const char* w) { return word == w; });
}

// A named lake, tarn, loch or reservoir (not a river's or a harbour's water), with its word.
bool WaterWord(const std::vector<std::string>& w, LandmarkWord& word)
{
    // Names with any of these words are running, sea or man-made water rather than a still body,
    // so they are refused before a word is picked.
    if (AnyOf(w, {"river", "afon", "canal", "beck", "burn", "brook", "estuary", "firth", "harbour", "dock", "docks",
                  "basin", "marina", "channel", "stream", "gill", "navigation", "sea", "bay", "sound", "creek",
                  "cut", "drain", "leat", "weir", "lagoon", "moat", "fountain", "pit", "pits", "swimming"}))
        return false;
    // The first match wins, so "lochan" is tested before "loch" and a reservoir also called
    // "Water" stays a Reservoir; a name with none of these words, like "Windermere" or
    // "Ullswater", is a Lake.
    word = Has(w, "reservoir") || Has(w, "reservoirs") ? LandmarkWord::Reservoir
           : Has(w, "tarn") || Has(w, "tarns")         ? LandmarkWord::Tarn
           : Has(w, "lochan")                          ? LandmarkWord::Lochan
           : Has(w, "loch")                            ? LandmarkWord::Loch
           : Has(w, "llyn")                            ? LandmarkWord::Llyn
           : Has(w, "mere")                            ? LandmarkWord::Mere
           : Has(w, "pond") || Has(w, "ponds")         ? LandmarkWord::Pond
           : Has(w, "pool")                            ? LandmarkWord::Pool
           : Has(w, "water")                           ? LandmarkWord::Water
                                                       : LandmarkWord::Lake;
    return true;
}

// A waterfall by its name: "Aira Force", "Falls of Clyde", "Pistyll Rhaeadr", "Sgwd yr Eira".
bool WaterfallWord(const std::vector<std::string>& w, LandmarkWord& word)
{
    // front() and back() need at least one word; LandmarksOfTile never classifies an empty word
    // list.
    const std::string& first = w.front();
    const std::string& last = w.back();
    // The name's last word is checked before its first, so "Falls of Clyde" is Falls through its
    // first word.
    if (OneOf(last, {"force", "foss"}))
        word = LandmarkWord::Force;
    else if (OneOf(last, {"falls", "fall"}) || first == "falls")
        word = LandmarkWord::Falls;
    else if (last == "spout")
        word = LandmarkWord::Spout;
    else if (first == "pistyll")
        word = LandmarkWord::Pistyll;
    else if (first == "rhaeadr")
        word = LandmarkWord::Rhaeadr;
    else if (OneOf(last, {"waterfall", "waterfalls", "linn"}) || OneOf(first, {"sgwd", "eas"}) ||
             (first == "linn" && w.size() >= 3 && w[1] == "of"))
        word = LandmarkWord::Waterfall;
    else
        return false;
    // Not a firm's or a club's name ("Parcel Force", "Army Cadet Force", "Linn Products Ltd").
    if (AnyOf(w, {"army", "cadet", "cadets", "parcel", "garden", "ltd", "limited", "inn", "hotel", "hq", "products",
                  "road", "street", "view", "of"}) && !(w.size() >= 3 && (first == "falls" || first == "linn")))
        return false;
    // The exclusions above refuse any name containing "of" unless it has three or more words and
    // starts with "falls" or "linn"; after them, a lone word such as "Force" or "Falls" names
    // nothing in particular and is not kept.
    return w.size() >= 2;
}

// A pass by its name: "Honister Hause", "Kirkstone Pass", "Bwlch y Groes", "Bealach na Ba"; not
// "Pen y Pass" (the place at the head of a pass).
bool PassWord(const std::vector<std::string>& w, LandmarkWord& word)
{
    // Welsh and Gaelic names mark a pass with their first word, English ones with their last.
    const std::string& first = w.front();
    const std::string& last = w.back();
    if (first == "bwlch")
        word = LandmarkWord::Bwlch;
    else if (first == "bealach")
        word = LandmarkWord::Bealach;
    else if (last == "hause")
        word = LandmarkWord::Hause;
    else if (OneOf(last, {"pass", "col"}) && w.size() >= 2 && w[w.size() - 2] != "y")
        word = LandmarkWord::Pass;
    else
        return false;
    // In the Pass branch, w.size() >= 2 is tested before w[w.size() - 2] is read, so a lone "Pass"
    // is never indexed before its start, and the "y" test refuses "Pen y Pass"; a single word is
    // never kept.
    return w.size() >= 2;
}

// A railway station by its name: "Alston Railway Station", "Dent Railway Halt".
bool StationWord(const std::vector<std::string>& w, LandmarkWord& word)
{
    // Three words at least, so "Alston Station" is refused while "Alston Railway Station" passes;
    // the railway word may sit anywhere in the name.
    if (w.size() < 3 || !(Has(w, "railway") || Has(w, "train")))
        return false;
    if (w.back() == "halt")
        word = LandmarkWord::Halt;
    else if (w.back() == "station")
        word = LandmarkWord::Station;
    else
        return false;
    return true;
}

// A hut, bothy or hostel by its name, for features without a class of their own.
bool HutWord(const std::vector<std::string>& w, LandmarkWord& word)
{
    // The order settles names that fit several words: "Bothy Hostel" is a Bothy; "hut", "refuge"
    // and "howff" count only as the final word.
    if (Has(w, "bothy"))
        word = LandmarkWord::Bothy;
    else if (Has(w, "bunkhouse") || (Has(w, "camping") && Has(w, "barn")))
        word = LandmarkWord::Bunkhouse;
    else if (Has(w, "hostel"))
        word = LandmarkWord::Hostel;
    else if (OneOf(w.back(), {"hut", "refuge", "howff"}))
        word = LandmarkWord::Hut;
    else
        return false;
    return true;
}

bool CentreName(const std::vector<std::string>& w)
{
    // For example "Glenmore Visitor Centre"; a two-word "Visitor Centre" is refused.
    return w.size() >= 3 && OneOf(w.back(), {"centre", "center"}) &&
           OneOf(w[w.size() - 2], {"outdoor", "visitor", "visitors", "field", "activity", "education", "mountain"});
}

// A car park whose name says no more than that it is one.
bool PlainCarParkName(const std::vector<std::string>& w)
{
    // True when every word is generic: "Pay and Display Car Park" is plain and dropped, but
    // "Wasdale Head Car Park" is not, since "wasdale" is not in the list.
    return std::all_of(w.begin(), w.end(), [](const std::string& x) {
        return OneOf(x, {"car", "park", "parking", "carpark", "pay", "and", "display", "long", "short", "stay", "staff",
                         "customer", "customers", "visitor", "visitors", "disabled", "overflow", "free", "public",
                         "main", "only", "private", "permit", "holders", "lower", "upper", "north", "south", "east",
                         "west", "the", "p", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c"});
    });
}

// The outcome of classification; {} gives kept false, and then kind and word are not used.
struct Classified {
    bool kept = false;
    LandmarkKind kind = LandmarkKind::Locality;
    LandmarkWord word = LandmarkWord::Locality;
};

Classified Keep(LandmarkKind kind, LandmarkWord word) { return {true, kind, word}; }

// What a feature that names no walker's kind of its own may still be, by its name. Buildings
// (features of no class) are never taken for passes, waterfalls or localities.
Classified ByName(const std::vector<std::string>& w, bool locality, bool building)
{
    // Tests run in a fixed order and the first match wins; a place-layer locality that fits
    // nothing else is kept as a plain Locality, while a POI that fits nothing is dropped.
    LandmarkWord word = LandmarkWord::Locality;
    if (locality && PassWord(w, word))
        return Keep(LandmarkKind::Pass, word);
    if (!building && WaterfallWord(w, word))
        return Keep(LandmarkKind::Waterfall, word);
    if (StationWord(w, word))
        return Keep(LandmarkKind::Station, word);
    if (HutWord(w, word))
        return Keep(LandmarkKind::Hut, word);
    if (CentreName(w))
        return Keep(LandmarkKind::Locality, LandmarkWord::Centre);
    if (locality)
        return Keep(LandmarkKind::Locality, LandmarkWord::Locality);
    return {};
}

Classified ClassifyPoi(const MvtFeature& f, const std::vector<std::string>& w)
{
    // Tag returns an empty string for a missing tag, so cls.empty() below means the feature has no
    // class.
    const std::string& cls = f.Tag("class");
    const std::string& sub = f.Tag("subclass");
    LandmarkWord word = LandmarkWord::Hut;
    if ((cls == "railway" || cls == "station") && (sub == "station" || sub == "halt"))
        return Keep(LandmarkKind::Station, sub == "halt" ? LandmarkWord::Halt : LandmarkWord::Station);
    if (cls == "parking" && sub == "parking")
        return PlainCarParkName(w) ? Classified{} : Keep(LandmarkKind::Parking, LandmarkWord::CarPark);
    if (cls == "lodging" && (sub == "alpine_hut" || sub == "wilderness_hut" || sub == "hostel")) {
        // HutWord refines the word, so an alpine_hut named "Bothy" is a Bothy; otherwise the
        // subclass alone decides Hostel or Hut.
        if (!HutWord(w, word))
            word = sub == "hostel" ? LandmarkWord::Hostel : LandmarkWord::Hut;
        return Keep(LandmarkKind::Hut, word);
    }
    if (cls == "shelter")
        return HutWord(w, word) ? Keep(LandmarkKind::Hut, word) : Classified{};
    if (cls.empty() || cls == "attraction")
        return ByName(w, false, cls.empty());
    return {};
}

Classified Classify(const std::string& layer, const MvtFeature& f, const std::vector<std::string>& w)
{
    LandmarkWord word = LandmarkWord::Lake;
    if (layer == "water_name")
        return f.Tag("class") == "lake" && WaterWord(w, word) ? Keep(LandmarkKind::Water, word) : Classified{};
    if (layer == "place")
        return f.Tag("class") == "locality" ? ByName(w, true, false) : Classified{};
    if (layer == "mountain_peak")
        return f.Tag("class") == "saddle" ? Keep(LandmarkKind::Pass, LandmarkWord::Pass) : Classified{};
    if (layer == "poi")
        return ClassifyPoi(f, w);
    return {};
}

// The name of a feature: its own, or its Latin-letter form; with its English, Welsh or Gaelic twin
// where the tile carries one that differs.
std::string NameOf(const MvtFeature& f)
{
    // Each candidate is tidied first, so the substring test below compares tidied forms.
    std::string name = TidyName(f.Tag("name"));
    if (name.empty())
        name = TidyName(f.Tag("name:latin"));
    for (const char* key : {"name_en", "name:en", "name:cy", "name:gd", "name_int"}) {
        const std::string twin = TidyName(f.Tag(key));
        // A twin already contained in the name is not added, and since name grows, a twin given
        // under two keys is added once: "Yr Wyddfa" with name:en and name_en both "Snowdon" gives
        // "Yr Wyddfa/Snowdon". With no name, the first non-empty twin becomes the name.
        if (!name.empty() && !twin.empty() && name.find(twin) == std::string::npos)
            name += "/" + twin;
        else if (name.empty())
            name = twin;
    }
    return name;
}

// Distances are in grid metres: waters merge over 3 km, every other kind over 1 km.
double Reach(LandmarkKind kind) { return kind == LandmarkKind::Water ? 3000.0 : 1000.0; }

// Groups within reach of one another (single linkage), each merged into one at its member nearest
// the group's middle.
void MergeGroup(std::vector<Landmark>& group, std::vector<Landmark>& out)
{
    // MergeLandmarks builds each group non-empty and of one kind and name, so front() gives the
    // reach for all its members.
    const double reach = Reach(group.front().kind);
    std::vector<size_t> parent(group.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Union-find root with path halving; unions below join root to root, so each group ends with
    // exactly one root.
    const auto root = [&](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    // Sorted by east so the inner loop can stop once the east gap exceeds the reach, since every
    // later point is at least that far east.
    std::sort(group.begin(), group.end(), [](const Landmark& a, const Landmark& b) {
        return a.east != b.east ? a.east < b.east : a.north < b.north;
    });
    for (size_t i = 0; i < group.size(); ++i)
        for (size_t j = i + 1; j < group.size() && group[j].east - group[i].east <= reach; ++j) {
            const double dn = group[j].north - group[i].north;
            // Joining every pair within reach makes chains merge: waters at east 0, 2500 and 5000
            // with equal north form one group, though the ends are 5 km apart.
            if (std::hypot(group[j].east - group[i].east, dn) <= reach)
                parent[root(j)] = root(i);
        }
    // std::map orders the groups by root index, which fixes their output order for a given input.
    std::map<size_t, std::vector<size_t>> members;
    for (size_t i = 0; i < group.size(); ++i)
        members[root(i)].push_back(i);
    for (const auto& m : members) {
        double east = 0, north = 0;
        for (size_t i : m.second) {
            east += group[i].east;
            north += group[i].north;
        }
        east /= static_cast<double>(m.second.size());
        north /= static_cast<double>(m.second.size());
        // Keeps the member nearest the mean position, and only a strictly nearer member replaces
        // it, so ties keep the earlier one in east order. For the 0/2500/5000 group the mean is
        // 2500, so that member is kept.
        size_t best = m.second.front();
        LandmarkWord word = group[best].word;
        for (size_t i : m.second) {
            // The merged landmark takes the smallest LandmarkWord value in its group, whichever
            // member holds it.
            word = std::min(word, group[i].word);
            if (std::hypot(group[i].east - east, group[i].north - north) <
                std::hypot(group[best].east - east, group[best].north - north))
                best = i;
        }
        Landmark l = group[best];
        l.word = word;
        out.push_back(std::move(l));
    }
}

} // namespace

const std::set<std::string>& LandmarkLayers()
{
    // Used both to skip other layers while decoding and to filter the decoded layers here.
    static const std::set<std::string> layers{"poi", "water_name", "place", "mountain_peak"};
    return layers;
}

std::vector<TileLandmark> LandmarksOfTile(const std::vector<MvtLayer>& layers)
{
    std::vector<TileLandmark> out;
    for (const MvtLayer& layer : layers) {
        if (LandmarkLayers().count(layer.name) == 0)
            continue;
        for (const MvtFeature& f : layer.features) {
            // Only a point feature with one part holding one point is a landmark; multipoints and
            // lines are skipped.
            if (f.type != MvtGeomType::Point || f.parts.size() != 1 || f.parts[0].size() != 1)
                continue;
            const std::string name = NameOf(f);
            const std::vector<std::string> words = WordsOf(name);
            // Features whose name yields no words, unnamed ones included, are skipped before
            // classification, which needs at least one word.
            if (words.empty())
                continue;
            const Classified c = Classify(layer.name, f, words);
            if (c.kept)
                out.push_back({c.kind, c.word, name, f.parts[0][0]});
        }
    }
    return out;
}

bool TileLandmarksToGrid(const TileId& tile, uint32_t extent, const std::vector<TileLandmark>& landmarks,
                         const COsgbTransform& grid, std::vector<Landmark>& out)
{
    out.clear();
    // Only those in the tile's own extent (as the features' clipping keeps points: west and north
    // edges in), so that one point lands once, then all moved as the extract's features are.
    std::vector<TileFeature> points;
    std::vector<const TileLandmark*> kept;
    // Coordinates must lie in [0, extent): a point at x = 0 belongs to this tile and one at x =
    // extent to its neighbour, so a point that lies in two tiles' buffers is kept in only one of
    // them.
    const auto inside = [extent](int32_t v) { return v >= 0 && static_cast<uint32_t>(v) < extent; };
    for (const TileLandmark& l : landmarks) {
        if (!inside(l.at.x) || !inside(l.at.y))
            continue;
        // Each landmark becomes a one-point feature so that TileFeaturesToGrid moves it; kept
        // remembers which landmark each point came from.
        points.push_back(TileFeature{OsmKind::Parking, 0, {{l.at}}});
        kept.push_back(&l);
    }
    if (points.empty())
        return true;
    std::vector<GridFeature> moved;
    if (!TileFeaturesToGrid(tile, extent, points, grid, moved))
        return false;
    // kept[i] is paired with moved[i] by index, so a difference in count is treated as a failure
    // rather than risking names on the wrong places.
    if (moved.size() != points.size())
        return false;
    for (size_t i = 0; i < moved.size(); ++i) {
        const GridPoint& p = moved[i].parts[0][0];
        // Grid coordinates are rounded to the nearest whole metre.
        out.push_back({kept[i]->kind, kept[i]->word, static_cast<int32_t>(std::lround(p.east)),
                       static_cast<int32_t>(std::lround(p.north)), kept[i]->name});
    }
    return true;
}

std::vector<Landmark> MergeLandmarks(std::vector<Landmark> landmarks)
{
    // Landmarks outside the named squares are dropped first, so they join no group.
    landmarks.erase(std::remove_if(landmarks.begin(), landmarks.end(),
                                   [](const Landmark& l) { return LandmarkReference(l.east, l.north).empty(); }),
                    landmarks.end());
    // Sorting by kind, then name, makes each kind-and-name set a contiguous run for the loop
    // below.
    std::sort(landmarks.begin(), landmarks.end(), [](const Landmark& a, const Landmark& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.name < b.name;
    });
    std::vector<Landmark> out;
    for (size_t i = 0; i < landmarks.size();) {
        size_t j = i + 1;
        while (j < landmarks.size() && landmarks[j].kind == landmarks[i].kind && landmarks[j].name == landmarks[i].name)
            ++j;
        // The run is moved out of landmarks; these entries are not read again.
        std::vector<Landmark> group(std::make_move_iterator(landmarks.begin() + static_cast<std::ptrdiff_t>(i)),
                                    std::make_move_iterator(landmarks.begin() + static_cast<std::ptrdiff_t>(j)));
        MergeGroup(group, out);
        i = j;
    }
    // MergeGroup emits groups in root order, so a final full sort fixes the table order by kind,
    // name, east and north.
    std::sort(out.begin(), out.end(), [](const Landmark& a, const Landmark& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.name != b.name)
            return a.name < b.name;
        return a.east != b.east ? a.east < b.east : a.north < b.north;
    });
    return out;
}

bool RunLandmarkImport(const std::vector<std::string>& regions, const std::string& outPath, LandmarkReport& report,
                       std::string& error, std::ostream& progress)
{
    TileCopies tiles;
    if (!ListRegionTiles(regions, tiles, error))
        return false;
    // The transformation is built once and checked before any tile is read.
    const COsgbTransform grid;
    if (!grid.Valid()) {
        error = "the National Grid transformation is not available: " + grid.Error();
        return false;
    }
    report.tiles = tiles.size();
    std::vector<Landmark> all;
    size_t done = 0;
    for (const auto& tile : tiles) {
        const TileId id{14, tile.first.first, tile.first.second};
        // Every copy of a shared tile is read; copies from different regions each contribute, and
        // MergeLandmarks collapses the repeats.
        for (const std::string& path : tile.second) {
            ++report.tileFiles;
            std::string bytes, why;
            std::vector<MvtLayer> layers;
            // A tile that cannot be read or decoded is recorded in skipped and the run goes on;
            // only a failed transformation ends it.
            if (!ReadWholeFile(path, bytes, why) || !DecodeMvt(bytes, LandmarkLayers(), layers, why)) {
                report.skipped.push_back(path + ": " + why);
                continue;
            }
            const std::vector<TileLandmark> found = LandmarksOfTile(layers);
            std::vector<Landmark> moved;
            // When no landmark layer was decoded, found is empty and TileLandmarksToGrid returns
            // before the extent is used.
            const uint32_t extent = layers.empty() ? 4096 : layers.front().extent;
            if (!TileLandmarksToGrid(id, extent, found, grid, moved)) {
                error = path + ": the transformation to the National Grid failed";
                return false;
            }
            all.insert(all.end(), moved.begin(), moved.end());
        }
        // done counts distinct tiles, not tile files.
        if (++done % 10000 == 0)
            progress << "landmarks: " << done << " of " << tiles.size() << " tiles\n";
    }
    const std::vector<Landmark> merged = MergeLandmarks(std::move(all));
    // Kinds are counted after merging, so they match the table written.
    for (const Landmark& l : merged)
        ++report.kinds[static_cast<size_t>(l.kind)];
    std::string bytes;
    if (!WriteLandmarkTable(merged, bytes, error))
        return false;
    report.bytes = bytes.size();
    // The file is written only once the whole table has been encoded.
    return WriteFileAtomically(outPath, std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
}
