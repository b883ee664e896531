// brackwold-cli suggest: the suggestions the search box offers for a text, best first.
#include <cstdio>

#include "Cli.h"
#include "lists/HillLists.h"
#include "search/Suggest.h"

namespace {

// This limit applies when --limit is not given.
constexpr long kDefaultLimit = 10;

int RunSuggest(const CliArgs& args)
{
    const std::string* text = nullptr;
    long limit = kDefaultLimit;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--limit") {
            // The value is checked before i steps past it, so a missing or out-of-range limit
            // gives the same single usage error.
            if (i + 1 >= args.size() || !ParseCliInteger(args[i + 1], 1, 100000, limit))
                return CliUsageError("suggest", "--limit needs a whole number from 1 to 100000");
            ++i;
        } else if (text == nullptr) {
            text = &args[i];
        } else {
            return CliUsageError("suggest", "suggest takes one TEXT; \"" + args[i] + "\" is one too many");
        }
    }
    if (text == nullptr)
        return CliUsageError("suggest", "no TEXT given");
    const SuggestionIndex& index = SuggestionIndex::Shared();
    // A missing or damaged landmarks file only adds this note. Hills and places are still
    // suggested, and the status stays kCliOk.
    if (!SuggestionIndex::SharedLandmarksMessage().empty())
        std::fprintf(stderr, "brackwold-cli: %s Suggesting hills and places only.\n",
                     SuggestionIndex::SharedLandmarksMessage().c_str());
    // Lines come in the index's order, best first. Each holds the kind word, the name and the
    // reference, separated by tabs; no match prints nothing.
    for (const Suggestion& s : index.Suggest(*text, static_cast<int>(limit), kAllHills))
        std::printf("%s\t%s\t%s\n", SuggestionKindWord(s.kind), s.name.c_str(), s.reference.c_str());
    return kCliOk;
}

const CliRegistrar suggestCommand{{
    "suggest", "suggest TEXT [--limit N]",
    "Prints the suggestions the search box offers for TEXT, best first, at most N of them (10 "
    "without --limit), one a line: KIND, NAME and REFERENCE separated by tabs. KIND is hill, "
    "place, reference, or a landmark's kind: water, station, parking, hut, pass, waterfall or "
    "locality (from the data folder's landmarks.brkl; without it, or when it is damaged, a message "
    "says so and only hills and places are suggested); REFERENCE is the six-figure grid reference. "
    "Names match whole, by their "
    "start or the start of a word, with case, blanks, hyphens, apostrophes and accents ignored, "
    "or a letter or two away for longer words; a grid reference may be typed in small letters, "
    "with blanks, and with four to ten figures. Prints nothing when nothing matches.",
    RunSuggest}};

} // namespace
