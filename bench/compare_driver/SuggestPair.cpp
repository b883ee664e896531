// Suggestions: ours for a table of misspelt, run-together and spaced-out names against
// fzf --filter over the same names (every hill, place and landmark of the committed table, one a
// line), timing each text and counting how often the intended name is among the first three.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Compare.h"

#if BRACKWOLD_COMPARE_SUGGEST
#include "lists/HillLists.h"
#include "search/Suggest.h"

namespace {

// A hit means exactly this intended name, byte for byte, accents and case included. Some entries
// type the intended name exactly, so they measure how an exact name ranks.
struct Misspelling {
    const char* typed;
    const char* intended;
};

// Letters left out, doubled, swapped or wrong; blanks missing or added; accents left off.
const Misspelling kMisspellings[] = {
    {"Helvelyn", "Helvellyn"},
    {"Cairngorm", "Cairn Gorm"},
    {"Scafel Pike", "Scafell Pike"},
    {"sca fell", "Scafell"},
    {"Ben Nevsi", "Ben Nevis"},
    {"Bne Nevis", "Ben Nevis"},
    {"Skidaw", "Skiddaw"},
    {"Blencathera", "Blencathra - Hallsfell Top"},
    {"Schiehalion", "Schiehallion"},
    {"Lochnagr", "Lochnagar - Cac Carn Beag"},
    {"Buachaile Etive Mor", "Buachaille Etive Mor - Stob Dearg"},
    {"Pen y Fan", "Pen y Fan"},
    {"penyghent", "Pen-y-ghent"},
    {"Whernside", "Whernside"},
    {"Ingleborugh", "Ingleborough"},
    {"Keswik", "Keswick"},
    {"Ambelside", "Ambleside"},
    {"Fort Wiliam", "Fort William/An Gearasdan"},
    {"Aviemroe", "Aviemore"},
    {"Crianlarch", "A' Chrìon Làraich/Crianlarich"},
    {"pant y dwr", "Pant-y-dŵr"},
    {"Betws y Coed", "Betws-Y-Coed"},
    {"Tryfan", "Tryfan"},
    {"Glyder Fawr", "Glyder Fawr"},
    {"Cader Idris", "Cadair Idris - Penygadair"},
    // The walker's landmarks.
    {"Red Tarm", "Red Tarn"},
    {"Llyn Idwl", "Llyn Idwal"},
    {"Pen-y-Paas", "Pen y Pass"},
    {"Storie Arms", "Storey Arms Outdoor Centre"},
    {"Corour Bothy", "Corrour Bothy"},
    {"Honister Hawse", "Honister Hause"},
    {"Aira Froce", "Aira Force"},
    {"Stickle Tarn", "Stickle Tarn"},
    {"Haweswater Resevoir", "Haweswater Reservoir"},
    {"Llyn Ogwen", "Llyn Ogwen"},
    {"Easedale Tran", "Easedale Tarn"},
    {"Glen Nevis Youth Hostle", "Glen Nevis Youth Hostel"},
    {"windermere station", "Windermere Railway Station"},
};

// Stops after most lines, so only fzf's first three results are read; shorter output gives a
// shorter list, and empty output gives an empty one.
std::vector<std::string> Lines(const std::string& text, size_t most)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; lines.size() < most && std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Searches the whole list it is given; callers pass at most three names, which makes it a
// top-three test.
bool InFirstThree(const std::vector<std::string>& names, const std::string& intended)
{
    return std::find(names.begin(), names.end(), intended) != names.end();
}

} // namespace

// Every run times each text once on both sides. Hits and misses are scored in the first run only,
// and timings are reduced to a median per text before they are summed.
std::vector<CompareRow> CompareSuggest(const CompareOptions& options)
{
    CompareRow row;
    row.task = "suggest " + std::to_string(std::size(kMisspellings)) + " misspellings";
    row.peer = "fzf --filter";
    if (!HaveProgram("fzf")) {
        row.note = "not run: fzf not found";
        return {row};
    }
    std::vector<Landmark> landmarks;
    std::string error;
    if (!LoadLandmarkTable(options.source + "/data/landmarks/landmarks.brkl", landmarks, error)) {
        row.note = "not run: " + error;
        return {row};
    }
    // The names written to the file come from this index, one per line, so fzf filters the same
    // names that our suggestions search.
    const SuggestionIndex index(std::move(landmarks));
    std::string names;
    for (int i = 0; i < index.NameCount(); ++i)
        names += std::string(index.Name(i)) + "\n";
    const std::string namesPath = options.work + "/suggest-names.txt";
    const std::string outPath = options.work + "/suggest-fzf.txt";
    WriteWholeFile(namesPath, names);

    const size_t count = std::size(kMisspellings);
    // One timing list per text, so each text's median is taken across runs.
    std::vector<std::vector<double>> ours(count), oursCpu(count), fzf(count);
    int oursTop3 = 0, fzfTop3 = 0;
    std::string missedByUs, missedByFzf;
    for (int run = 0; run < options.runs; ++run) {
        for (size_t t = 0; t < count; ++t) {
            const Misspelling& m = kMisspellings[t];
            std::vector<Suggestion> found;
            // Ten suggestions are requested over kAllHills, but only the first three are scored.
            TimeRun(ours[t], oursCpu[t], [&] { found = index.Suggest(m.typed, 10, kAllHills); });
            const auto start = CompareClock::now();
            // The typed text and the names file are passed to sh as $1 and $2, with "fzf" as $0,
            // so blanks in the text reach fzf unchanged; the measured time includes starting sh
            // and fzf.
            RunProgram({"sh", "-c", "exec fzf --filter \"$1\" < \"$2\"", "fzf", m.typed, namesPath}, outPath);
            fzf[t].push_back(MillisecondsSince(start));
            // Scoring only in run 0 counts each text once, however many runs there are.
            if (run != 0)
                continue;
            std::vector<std::string> oursFirst;
            for (size_t i = 0; i < found.size() && i < 3; ++i)
                oursFirst.push_back(found[i].name);
            const bool weHit = InFirstThree(oursFirst, m.intended);
            const bool fzfHit = InFirstThree(Lines(ReadWholeFile(outPath), 3), m.intended);
            oursTop3 += weHit ? 1 : 0;
            fzfTop3 += fzfHit ? 1 : 0;
            // Missed texts are joined with ", ", so two misses read "A, B" in the note.
            if (!weHit)
                missedByUs += std::string(missedByUs.empty() ? "" : ", ") + m.typed;
            if (!fzfHit)
                missedByFzf += std::string(missedByFzf.empty() ? "" : ", ") + m.typed;
        }
    }
    // The row's figures are sums of per-text medians, in effect one typical pass over all the
    // texts.
    double oursTotal = 0, cpuTotal = 0, fzfTotal = 0;
    for (size_t t = 0; t < count; ++t) {
        oursTotal += Median(ours[t]);
        cpuTotal += Median(oursCpu[t]);
        fzfTotal += Median(fzf[t]);
    }
    row.ours = oursTotal;
    row.oursCpu = cpuTotal;
    row.peerTime = fzfTotal;
    row.runs = options.runs;
    row.note = "intended name in the first three: ours " + std::to_string(oursTop3) + "/" + std::to_string(count) +
               ", fzf " + std::to_string(fzfTop3) + "/" + std::to_string(count) + "; fzf missed: " +
               (missedByFzf.empty() ? "none" : missedByFzf) + "; we missed: " + (missedByUs.empty() ? "none" : missedByUs) +
               "; fzf runs as a program per text, as a script would use it";
    return {row};
}

#else

// Without BRACKWOLD_COMPARE_SUGGEST the pair still yields one row, carrying only a task and a
// note.
std::vector<CompareRow> CompareSuggest(const CompareOptions&)
{
    CompareRow row;
    row.task = "suggest";
    row.note = "not run: the suggestions are not built yet";
    return {row};
}

#endif
