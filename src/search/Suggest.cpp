// Suggestions: names folded once into one sorted index of word starts, looked up by binary search
// for whole names and starts; names a letter or two away found by a bit-parallel edit distance over
// the names that hold nearly all the typed letters.
#include "search/Suggest.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "data/HillTable.h"
#include "data/PlaceTable.h"
#include "grid/NationalGrid.h"
#include "lists/HillLists.h"
#include "map/MapView.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace {

// Latin-1 letters U+00C0..U+00FF and Latin Extended-A U+0100..U+017F as plain letters; '1' stands
// for "ae", '2' for "ss", '3' for "th", '4' for "ij", '5' for "oe", and a blank for a mark.
constexpr char kLatin1[] = "aaaaaa1ceeeeiiiidnooooo ouuuuy32aaaaaa1ceeeeiiiidnooooo ouuuuy3y";
constexpr char kLatinA[] = "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii44jjkkkllllllllllnnnnnnnnnoooooo55"
                           "rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(sizeof kLatin1 == 64 + 1 && sizeof kLatinA == 128 + 1, "one letter per code point");

// The plain letters of one code point: empty for a mark (a word ends there), "'" for an apostrophe
// (left out without ending the word).
std::string_view PlainLetters(uint32_t code)
{
    static const char* const kPairs[] = {"ae", "ss", "th", "ij", "oe"};
    char c = 0;
    if (code < 0x80) {
        if (code >= 'A' && code <= 'Z')
            c = static_cast<char>(code - 'A' + 'a');
        else if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9'))
            c = static_cast<char>(code);
        else
            return code == '\'' ? "'" : "";
    } else if (code >= 0xC0 && code <= 0xFF) {
        c = kLatin1[code - 0xC0];
    } else if (code >= 0x100 && code <= 0x17F) {
        c = kLatinA[code - 0x100];
    } else if (code >= 0x1E80 && code <= 0x1E85) {
        c = 'w';  // ẁ ẃ ẅ
    } else if (code == 0x1EF2 || code == 0x1EF3) {
        c = 'y';  // ỳ
    } else if (code == 0x2018 || code == 0x2019) {
        return "'";
    } else {
        return "";
    }
    if (c >= '1' && c <= '5')
        return kPairs[c - '1'];
    if (c == ' ')
        return "";
    static const std::array<char, 256> kSelf = [] {
        std::array<char, 256> self{};
        for (int i = 0; i < 256; ++i)
            self[static_cast<size_t>(i)] = static_cast<char>(i);
        return self;
    }();
    return std::string_view(&kSelf[static_cast<unsigned char>(c)], 1);
}

uint32_t CodePointAt(std::string_view text, size_t length)
{
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(text[i])); };
    switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

uint32_t LetterBit(char c)
{
    if (c >= 'a' && c <= 'z')
        return 1u << (c - 'a');
    return c >= '0' && c <= '9' ? 1u << 26 : 1u << 27;
}

uint32_t LettersOf(std::string_view folded)
{
    uint32_t bits = 0;
    for (char c : folded)
        bits |= LetterBit(c);
    return bits;
}

int CountBits(uint32_t bits) { return __builtin_popcount(bits); }

// How many letters may differ: none for short words, one from five letters, two from eight.
int LettersAllowed(size_t length) { return length >= 8 ? 2 : length >= 5 ? 1 : 0; }

// The edit distance between the typed text (as per-letter bit masks of its up to 64 letters) and
// the start of a name: the least over every start of the name, and the distance to the whole name
// (Myers' bit-parallel algorithm, its top row counting up so that the match begins where the
// name does).
struct Distances {
    int start;
    int whole;
};
Distances DistancesFrom(const std::array<uint64_t, 256>& masks, int length, std::string_view name)
{
    const uint64_t last = uint64_t{1} << (length - 1);
    uint64_t pv = ~uint64_t{0};
    uint64_t mv = 0;
    int score = length;
    int best = length;
    for (char c : name) {
        const uint64_t eq = masks[static_cast<unsigned char>(c)];
        const uint64_t xv = eq | mv;
        const uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
        uint64_t ph = mv | ~(xh | pv);
        uint64_t mh = pv & xh;
        if (ph & last)
            ++score;
        else if (mh & last)
            --score;
        ph = (ph << 1) | 1;
        mh <<= 1;
        pv = mh | ~(xv | ph);
        mv = ph & xv;
        best = std::min(best, score);
    }
    return {best, score};
}

// Whether a name's start can lie within allowed changes of the typed text: of the first allowed + 1
// letters typed, at most allowed are changed, so one of them must stand among the first
// 2 x allowed + 1 letters of the name.
bool CanStartNear(std::string_view typed, std::string_view name, int allowed)
{
    const std::string_view head = name.substr(0, static_cast<size_t>(2 * allowed + 1));
    for (size_t i = 0; i <= static_cast<size_t>(allowed) && i < typed.size(); ++i) {
        if (head.find(typed[i]) != std::string_view::npos)
            return true;
    }
    return false;
}

// Prominence among equal matches: the chosen list's hills, then the other hills, higher first,
// then cities and towns before villages and hamlets, then everything else, then the landmarks
// (waters, stations, huts, passes, waterfalls, car parks, localities in that order).
constexpr int32_t kListHill = 3000000;
constexpr int32_t kHill = 2000000;
constexpr int32_t kPlace = 1000000;

int32_t LandmarkProminence(LandmarkKind kind)
{
    switch (kind) {
    case LandmarkKind::Water: return 7;
    case LandmarkKind::Station: return 6;
    case LandmarkKind::Hut: return 5;
    case LandmarkKind::Pass: return 4;
    case LandmarkKind::Waterfall: return 3;
    case LandmarkKind::Parking: return 2;
    case LandmarkKind::Locality: break;
    }
    return 1;
}

SuggestionKind KindOf(LandmarkKind kind)
{
    switch (kind) {
    case LandmarkKind::Water: return SuggestionKind::Water;
    case LandmarkKind::Station: return SuggestionKind::Station;
    case LandmarkKind::Parking: return SuggestionKind::Parking;
    case LandmarkKind::Hut: return SuggestionKind::Hut;
    case LandmarkKind::Pass: return SuggestionKind::Pass;
    case LandmarkKind::Waterfall: return SuggestionKind::Waterfall;
    case LandmarkKind::Locality: break;
    }
    return SuggestionKind::Locality;
}

int32_t PlaceProminence(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::City: return kPlace + 4;
    case PlaceKind::Town: return kPlace + 3;
    case PlaceKind::Village: return kPlace + 2;
    case PlaceKind::Hamlet: return kPlace + 1;
    default: return kPlace;
    }
}

const char* PlaceKindWord(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::City: return "city";
    case PlaceKind::Town: return "town";
    case PlaceKind::Village: return "village";
    case PlaceKind::Hamlet: return "hamlet";
    default: return "settlement";
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

const char* SuggestionKindWord(SuggestionKind kind)
{
    switch (kind) {
    case SuggestionKind::Hill: return "hill";
    case SuggestionKind::Place: return "place";
    case SuggestionKind::Reference: return "reference";
    case SuggestionKind::Water: return "water";
    case SuggestionKind::Station: return "station";
    case SuggestionKind::Parking: return "parking";
    case SuggestionKind::Hut: return "hut";
    case SuggestionKind::Pass: return "pass";
    case SuggestionKind::Waterfall: return "waterfall";
    case SuggestionKind::Locality: return "locality";
    }
    return "";
}

std::string FoldName(std::string_view text, std::vector<uint32_t>* wordStarts)
{
    std::string out;
    out.reserve(text.size());
    bool inWord = false;
    while (!text.empty()) {
        size_t length = Utf8SequenceLength(text);
        const uint32_t code = length == 0 ? 0 : CodePointAt(text, length);
        text.remove_prefix(length == 0 ? 1 : length);
        const std::string_view plain = PlainLetters(code);
        if (plain == "'")
            continue;
        if (plain.empty()) {
            inWord = false;
            continue;
        }
        if (!inWord && wordStarts != nullptr)
            wordStarts->push_back(static_cast<uint32_t>(out.size()));
        inWord = true;
        out += plain;
    }
    return out;
}

bool ReadAnyGridReference(std::string_view text, Suggestion& suggestion)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.size() < 2)
        return false;
    std::string letters(text.substr(0, 2));
    for (char& c : letters)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (!IsNamedSquare(letters))
        return false;
    // The figures: one run, or two runs of the same length (the easting and the northing).
    std::vector<std::string> runs;
    for (char c : text.substr(2)) {
        if (IsBlank(c)) {
            if (!runs.empty() && !runs.back().empty())
                runs.emplace_back();
        } else if (IsDigit(c)) {
            if (runs.empty())
                runs.emplace_back();
            runs.back() += c;
        } else {
            return false;
        }
    }
    if (!runs.empty() && runs.back().empty())
        runs.pop_back();
    std::string figures;
    if (runs.size() == 1)
        figures = runs[0];
    else if (runs.size() == 2 && runs[0].size() == runs[1].size())
        figures = runs[0] + runs[1];
    else
        return false;
    const size_t half = figures.size() / 2;
    if (figures.size() % 2 != 0 || half < 2 || half > 5)
        return false;
    const std::string east = figures.substr(0, half), north = figures.substr(half);
    suggestion = Suggestion{};
    suggestion.kind = SuggestionKind::Reference;
    suggestion.name = letters + figures;
    if (half == 2) {
        // A 1 km square: its centre, in 100 m figures.
        suggestion.reference = letters + east + "5" + north + "5";
        suggestion.locate = suggestion.reference;
        suggestion.text = suggestion.name + ", 1 km square, " + suggestion.reference;
    } else {
        suggestion.reference = letters + east.substr(0, 3) + north.substr(0, 3);
        suggestion.locate = suggestion.name;
        suggestion.text = suggestion.name + ", grid reference, " + suggestion.reference;
    }
    return true;
}

struct SuggestionIndex::Match {
    int tier;        // 0 whole name, 1 start of the name, 2 start of a word, 3 whole name near, 4 start near
    int distance;    // letters away
    int32_t prominence;
    uint32_t entry;
};

SuggestionIndex::SuggestionIndex(std::vector<Landmark> landmarks) : landmarks_(std::move(landmarks))
{
    for (int i = 0; g_Hills[i].number != 0; ++i)
        Add(g_Hills[i].name, kHill + g_Hills[i].heightMetres, {ResultItem::Hill, i});
    for (int i = 0; g_Places[i].name[0] != '\0'; ++i)
        Add(g_Places[i].name, PlaceProminence(g_Places[i].kind), {ResultItem::Place, i});
    for (size_t i = 0; i < landmarks_.size(); ++i) {
        const Landmark& l = landmarks_[i];
        if (!LandmarkReference(l.east, l.north).empty())
            Add(l.name.c_str(), LandmarkProminence(l.kind), {ResultItem::Landmark, static_cast<int>(i), &l});
    }
    sorted_.resize(words_.size());
    for (uint32_t i = 0; i < sorted_.size(); ++i)
        sorted_[i] = i;
    std::sort(sorted_.begin(), sorted_.end(), [this](uint32_t a, uint32_t b) {
        const std::string_view x = From(words_[a]), y = From(words_[b]);
        return x != y ? x < y : a < b;
    });
}

namespace {

struct SharedLandmarks {
    std::vector<Landmark> landmarks;
    std::string message;
};

const SharedLandmarks& LoadSharedLandmarks()
{
    static const SharedLandmarks shared = [] {
        SharedLandmarks s;
        if (!LoadLandmarkTable(LandmarkTablePath(DataFolder()), s.landmarks, s.message))
            s.landmarks.clear();
        return s;
    }();
    return shared;
}

} // namespace

const SuggestionIndex& SuggestionIndex::Shared()
{
    static const SuggestionIndex index(LoadSharedLandmarks().landmarks);
    return index;
}

const std::string& SuggestionIndex::SharedLandmarksMessage() { return LoadSharedLandmarks().message; }

void SuggestionIndex::Add(const char* name, int32_t prominence, ResultItem item)
{
    Entry entry;
    entry.keyBegin = static_cast<uint32_t>(keys_.size());
    entry.firstWord = static_cast<uint32_t>(words_.size());
    const uint32_t index = static_cast<uint32_t>(entries_.size());
    // A name written in two languages is two names, each whole in itself.
    std::string_view rest(name);
    while (true) {
        const size_t slash = rest.find('/');
        std::vector<uint32_t> starts;
        const std::string folded = FoldName(rest.substr(0, slash), &starts);
        const uint32_t begin = static_cast<uint32_t>(keys_.size());
        keys_ += folded;
        for (size_t w = 0; w < starts.size(); ++w)
            words_.push_back({begin + starts[w], static_cast<uint32_t>(keys_.size()), index, w == 0});
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    entry.keyEnd = static_cast<uint32_t>(keys_.size());
    entry.wordCount = static_cast<uint32_t>(words_.size()) - entry.firstWord;
    if (entry.wordCount == 0) {
        keys_.resize(entry.keyBegin);
        return;
    }
    entry.letters = LettersOf(Key(entry));
    entry.prominence = prominence;
    entry.item = item;
    entries_.push_back(entry);
}

std::string_view SuggestionIndex::Key(const Entry& entry) const
{
    return std::string_view(keys_).substr(entry.keyBegin, entry.keyEnd - entry.keyBegin);
}

std::string_view SuggestionIndex::From(const Word& word) const
{
    return std::string_view(keys_).substr(word.at, word.end - word.at);
}

const char* SuggestionIndex::Name(int i) const
{
    const ResultItem& item = entries_[static_cast<size_t>(i)].item;
    if (item.kind == ResultItem::Landmark)
        return item.landmark->name.c_str();
    return item.kind == ResultItem::Hill ? g_Hills[item.index].name : g_Places[item.index].name;
}

// The names equal to the folded text, starting with it, or with a word starting with it.
void SuggestionIndex::MatchWhole(const std::string& folded, std::vector<Match>& matches,
                                 std::vector<int32_t>& taken) const
{
    const size_t n = folded.size();
    const std::string_view typed(folded);
    const auto range = std::equal_range(sorted_.begin(), sorted_.end(), typed, [this, n](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, uint32_t>)
            return From(words_[a]).substr(0, n) < b;
        else
            return a < From(words_[b]).substr(0, n);
    });
    for (auto it = range.first; it != range.second; ++it) {
        const Word& word = words_[*it];
        int tier = !word.first ? 2 : word.end - word.at == n ? 0 : 1;
        // A landmark whose name starts with the text ranks as one with a later word starting
        // with it, so that "nevis" offers Ben Nevis before the Nevis Leisure Centre's car park.
        if (tier == 1 && entries_[word.entry].item.kind == ResultItem::Landmark)
            tier = 2;
        int32_t& seen = taken[word.entry];
        if (seen != 0) {
            // A name met again at another word: keep its better tier.
            Match& m = matches[static_cast<size_t>(seen - 1)];
            m.tier = std::min(m.tier, tier);
            continue;
        }
        matches.push_back({tier, 0, entries_[word.entry].prominence, word.entry});
        seen = static_cast<int32_t>(matches.size());
    }
}

// The names whose whole or whose start (or a word's start) lies a letter or two from the text.
void SuggestionIndex::MatchNear(const std::string& folded, std::vector<Match>& matches,
                                std::vector<int32_t>& taken) const
{
    const int allowed = LettersAllowed(folded.size());
    if (allowed == 0)
        return;
    const std::string_view typed = std::string_view(folded).substr(0, 64);
    const int length = static_cast<int>(typed.size());
    std::array<uint64_t, 256> masks{};
    for (int i = 0; i < length; ++i)
        masks[static_cast<unsigned char>(typed[static_cast<size_t>(i)])] |= uint64_t{1} << i;
    const uint32_t typedLetters = LettersOf(typed);

    for (uint32_t e = 0; e < entries_.size(); ++e) {
        const Entry& entry = entries_[e];
        // Each letter typed that the name lacks costs at least one change.
        if (taken[e] != 0 || CountBits(typedLetters & ~entry.letters) > allowed)
            continue;
        int tier = 0, distance = allowed + 1;
        for (uint32_t w = entry.firstWord; w < entry.firstWord + entry.wordCount; ++w) {
            const Word& word = words_[w];
            const std::string_view from = From(word);
            if (!CanStartNear(typed, from, allowed))
                continue;
            // Past length + allowed letters of the name, every start is further away than allowed.
            const size_t reach = typed.size() + static_cast<size_t>(allowed);
            Distances d = DistancesFrom(masks, length, from.substr(0, reach));
            if (from.size() > reach)
                d.whole = allowed + 1;
            if (word.first && d.whole < distance) {
                tier = 3;
                distance = d.whole;
            }
            if (d.start < distance) {
                tier = 4;
                distance = d.start;
            }
        }
        if (distance <= allowed) {
            matches.push_back({tier, distance, entry.prominence, e});
            taken[e] = static_cast<int32_t>(matches.size());
        }
    }
}

Suggestion SuggestionIndex::Describe(const Entry& entry) const
{
    Suggestion s;
    s.item = entry.item;
    if (entry.item.kind == ResultItem::Hill) {
        const HillRecord& hill = g_Hills[entry.item.index];
        s.kind = SuggestionKind::Hill;
        s.name = hill.name;
        s.reference = hill.gridRef6;
        s.text = FormatText("%s, hill %d m, %s", hill.name, static_cast<int>(hill.heightMetres), hill.gridRef6);
    } else if (entry.item.kind == ResultItem::Landmark) {
        const Landmark& l = *entry.item.landmark;
        s.kind = KindOf(l.kind);
        s.name = l.name;
        s.reference = LandmarkReference(l.east, l.north);
        s.text = s.name + ", " + LandmarkWordText(l.word) + ", " + s.reference;
    } else {
        const PlaceRecord& place = g_Places[entry.item.index];
        s.kind = SuggestionKind::Place;
        s.name = place.name;
        s.reference = place.gridRef;
        s.text = FormatText("%s, %s, %s", place.name, PlaceKindWord(place.kind), place.gridRef);
    }
    s.locate = s.reference;
    return s;
}

std::vector<Suggestion> SuggestionIndex::Suggest(std::string_view text, int limit, int chosenList) const
{
    std::vector<Suggestion> out;
    if (limit <= 0)
        return out;
    Suggestion reference;
    if (ReadAnyGridReference(text, reference))
        out.push_back(reference);
    const std::string folded = FoldName(text);
    if (folded.empty() || static_cast<int>(out.size()) >= limit)
        return out;

    std::vector<Match> matches;
    std::vector<int32_t> taken(entries_.size(), 0);  // index in matches + 1
    MatchWhole(folded, matches, taken);
    if (static_cast<int>(matches.size() + out.size()) < limit)
        MatchNear(folded, matches, taken);

    for (Match& m : matches) {
        const ResultItem& item = entries_[m.entry].item;
        if (item.kind == ResultItem::Hill && InHillList(g_Hills[item.index], chosenList))
            m.prominence += kListHill - kHill;
    }
    // Names a letter or two away go by the letters changed before whole or start.
    const auto better = [](const Match& a, const Match& b) {
        const int nearA = std::min(a.tier, 3), nearB = std::min(b.tier, 3);
        if (nearA != nearB)
            return nearA < nearB;
        if (a.distance != b.distance)
            return a.distance < b.distance;
        if (a.tier != b.tier)
            return a.tier < b.tier;
        if (a.prominence != b.prominence)
            return a.prominence > b.prominence;
        return a.entry < b.entry;
    };
    const size_t wanted = std::min(matches.size(), static_cast<size_t>(limit) - out.size());
    std::partial_sort(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(wanted), matches.end(), better);
    for (size_t i = 0; i < wanted; ++i)
        out.push_back(Describe(entries_[matches[i].entry]));
    return out;
}

void OnSuggestionChosen(MapView& view, const Suggestion& suggestion)
{
    Shell& shell = view.shell();
    view.MarkFound(suggestion.item);
    view.searchText = suggestion.reference;
    shell.TextsToControls(view.searchText, view.infoText);
    shell.SelectSearchText(true);
    const std::string located = suggestion.locate;
    view.LocateGridRef(located);
}
