// Suggestions as the walker types: the hills, places and landmarks whose names match the text best, forgiving
// case, blanks, hyphens, apostrophes, accents and a letter or two, and grid references typed in any
// common form. Beside Find, which it leaves as it is.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/LandmarkTable.h"
#include "data/ResultsList.h"

class MapView;

// What a suggestion names. The landmark kinds name what walkers start from or aim for.
enum class SuggestionKind : int8_t {
    Hill, Place, Reference, Water, Station, Parking, Hut, Pass, Waterfall, Locality,
};

// The word of a kind as the companion prints it: "hill", "place", "reference", "water", ...
const char* SuggestionKindWord(SuggestionKind kind);

struct Suggestion {
    SuggestionKind kind = SuggestionKind::Hill;
    std::string name;       // the hill's, place's or landmark's name; a reference as typed, in capitals without blanks
    std::string reference;  // the six-figure reference, as the results list writes it, e.g. "NY215072"
    std::string locate;     // the text the locate is given: the reference, or the typed one when finer
    ResultItem item;        // the hill, place or landmark to mark on the map; nothing for a reference
    std::string text;       // the popup's line, e.g. "Scafell Pike, hill 978 m, NY215072", "Red Tarn, tarn, NY348152"
};

// The text as suggestions compare names: small letters and digits only, accented letters as their
// plain letters (ŵ as w, à as a, æ as ae), blanks, hyphens, apostrophes and every other mark left out.
// wordStarts, when given, receives the position in the result where each word of the text begins.
std::string FoldName(std::string_view text, std::vector<uint32_t>* wordStarts = nullptr);

// A grid reference typed in any common form: small or capital letters, blanks between the letters
// and the figures and between the two halves, four, six, eight or ten figures. Four figures name a
// 1 km square, which is suggested by its centre. False when the text is no such reference.
bool ReadAnyGridReference(std::string_view text, Suggestion& suggestion);

// Every hill and place of the built-in tables and every landmark with its folded name, the start of
// every word of it in one sorted index (for whole names, starts of names and starts of words), and
// the letters each name holds (to pass over names that can't be a letter or two away).
class SuggestionIndex {
public:
    // The hills and places, and these landmarks.
    explicit SuggestionIndex(std::vector<Landmark> landmarks = {});
    SuggestionIndex(const SuggestionIndex&) = delete;
    SuggestionIndex& operator=(const SuggestionIndex&) = delete;
    // The one index of the program, built on its first use (safe from any thread), with the
    // landmarks of the data folder's table (LandmarkTablePath(DataFolder())) when it can be read.
    static const SuggestionIndex& Shared();
    // Why the shared index has no landmarks: the table's refusal, or that the data folder has
    // none; empty when it has them.
    static const std::string& SharedLandmarksMessage();

    // The best suggestions for text, at most limit of them, best first. chosenList is the hill list
    // the map shows (kAllHills, kNoHills or a list): its hills come first among equal matches.
    std::vector<Suggestion> Suggest(std::string_view text, int limit, int chosenList) const;

    int NameCount() const { return static_cast<int>(entries_.size()); }
    int LandmarkCount() const { return static_cast<int>(landmarks_.size()); }
    // The name of entry i as the walker would type it in full (for benchmarks and comparisons).
    const char* Name(int i) const;

private:
    struct Entry {
        uint32_t keyBegin, keyEnd;  // the folded name in keys_
        uint32_t letters;           // bit per letter a..z, bit 26 for digits, bit 27 for anything else
        int32_t prominence;         // higher first among equal matches
        ResultItem item;
        uint32_t firstWord, wordCount;  // the name's words in words_
    };
    // A word of a name: where it starts in keys_, where its name ends (or its part of a name written
    // in two languages, "Aberdare/Aberdâr"), and whether it is the first word of that name or part.
    struct Word {
        uint32_t at, end;
        uint32_t entry;  // index in entries_
        bool first;
    };
    struct Match;

    void Add(const char* name, int32_t prominence, ResultItem item);
    std::string_view Key(const Entry& entry) const;
    std::string_view From(const Word& word) const;
    void MatchWhole(const std::string& folded, std::vector<Match>& matches, std::vector<int32_t>& taken) const;
    void MatchNear(const std::string& folded, std::vector<Match>& matches, std::vector<int32_t>& taken) const;
    Suggestion Describe(const Entry& entry) const;

    std::vector<Landmark> landmarks_;  // the entries' landmarks point into it: never changed after building
    std::string keys_;
    std::vector<Entry> entries_;
    std::vector<Word> words_;       // every word, name by name in table order
    std::vector<uint32_t> sorted_;  // indices into words_, sorted by the text from the word on
};

// A suggestion the walker took: it becomes the search text, is marked (a hill, place or landmark
// ringed) and located as Find locates a single match, and the search box keeps the focus with its
// text selected.
void OnSuggestionChosen(MapView& view, const Suggestion& suggestion);
