// Find: one text tried as a grid reference, a hill number, a hill name and a place name, with the
// matches gathered in the sorted results list.
#include "search/Find.h"

#include "data/HillDescriptions.h"
#include "data/HillTable.h"
#include "data/PlaceTable.h"
#include "grid/NationalGrid.h"
#include "platform/Text.h"

namespace {

// Only ASCII A to Z change; every other byte, accented letters included, passes through as it is.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blank, or any of tab, line feed, vertical tab, form feed and carriage return, which lie together
// from '\t' to '\r'.
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void LowerInto(const char* text, std::string& out)
{
    out.clear();
    for (; *text != '\0'; ++text)
        out += Lower(*text);
}

// Does the same as NormaliseName for a C string, reusing out's buffer across the table loops.
void NormaliseInto(const char* text, std::string& out)
{
    out.clear();
    for (; *text != '\0'; ++text) {
        const char c = *text;
        if (c != ' ' && c != '\'' && c != '-')
            out += Lower(c);
    }
}

// A case-insensitive whole-name match against text already lower-cased: "Ben" against "be" fails
// at the length check after the loop, and against "bend" fails there too.
bool EqualsLowered(const char* name, const std::string& lowered)
{
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i == lowered.size() || Lower(name[i]) != lowered[i])
            return false;
    }
    return i == lowered.size();
}

// The value of a text of decimal digits only; false when it is not one or is too large for an int.
bool HillNumberOf(const std::string& text, int& number)
{
    if (text.empty())
        return false;
    // The value builds in a long long so the overflow test itself cannot overflow; once past the
    // int range, accumulation stops but every character is still checked for a digit.
    long long value = 0;
    bool tooLarge = false;
    for (char c : text) {
        if (!IsDigit(c))
            return false;
        if (!tooLarge) {
            value = value * 10 + (c - '0');
            tooLarge = value > 2147483647LL;
        }
    }
    // An over-large number still counts as a number, so name search is skipped; the -1 is then
    // rejected by AddHillByNumber's number <= 0 test.
    number = tooLarge ? -1 : static_cast<int>(value);
    return true;
}

void AddHillByNumber(int number, ResultsList& list)
{
    if (number <= 0)
        return;
    // The hill table ends at the entry whose number is 0; only the first hill with the number is
    // added.
    for (int i = 0; g_Hills[i].number != 0; ++i) {
        if (g_Hills[i].number == number) {
            AddHillToResults(i, list);
            return;
        }
    }
}

void AddHillsByName(const std::string& text, ResultsList& list)
{
    std::string lowered;
    LowerInto(text.c_str(), lowered);
    for (int i = 0; g_Hills[i].number != 0; ++i) {
        if (EqualsLowered(g_Hills[i].name, lowered))
            AddHillToResults(i, list);
    }
    // Exact name matches are all added, without regard to kResultLimit, and they stop the
    // substring search altogether.
    if (list.Count() != 0)
        return;
    std::string name;
    for (int i = 0; g_Hills[i].number != 0 && list.Count() < kResultLimit; ++i) {
        LowerInto(g_Hills[i].name, name);
        if (name.find(lowered) != std::string::npos)
            AddHillToResults(i, list);
    }
}

void AddHillsByNormalisedName(const std::string& text, ResultsList& list)
{
    // Blanks, apostrophes and hyphens are ignored on both sides, so "ben-nevis" matches "Ben
    // Nevis", both being "bennevis".
    const std::string wanted = NormaliseName(text);
    std::string name;
    for (int i = 0; g_Hills[i].number != 0; ++i) {
        NormaliseInto(g_Hills[i].name, name);
        if (name == wanted)
            AddHillToResults(i, list);
    }
}

} // namespace

std::string NormaliseName(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\'' && c != '-')
            out += Lower(c);
    }
    return out;
}

bool IsGridReference(const std::string& text)
{
    ReferencePoint point;
    return ReadGridReference(text, point);
}

std::string StripWhiteSpace(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

void AddPlaceToResults(int index, ResultsList& list)
{
    const PlaceRecord& place = g_Places[index];
    list.AddString(FormatText("%s %s (%s)", place.name, place.county, place.gridRef));
}

void FindPlaces(const std::string& text, int limit, ResultsList& list)
{
    const std::string wanted = NormaliseName(text);
    // An empty normalised text is found in every name, so it adds places in table order until the
    // limit.
    if (list.Count() >= limit)
        return;
    std::string name;
    // The place table ends at the entry whose name is empty.
    for (int i = 0; g_Places[i].name[0] != '\0'; ++i) {
        NormaliseInto(g_Places[i].name, name);
        if (name.find(wanted) != std::string::npos)
            AddPlaceToResults(i, list);
        if (list.Count() >= limit)
            return;
    }
}

std::string GridRefFromLine(const std::string& line)
{
    size_t from = 0;
    for (;;) {
        const size_t open = line.find('(', from);
        if (open == std::string::npos)
            return "Grid Ref not found";
        // At least eight characters must follow the "(": two letters not checked, then six digits,
        // so "(NN166712)" gives "NN166712"; otherwise the search moves on to the next "(".
        if (line.size() - (open + 1) >= 8) {
            bool digits = true;
            for (size_t i = open + 3; i <= open + 8; ++i)
                digits = digits && IsDigit(line[i]);
            if (digits)
                return line.substr(open + 1, 8);
        }
        from = open + 1;
    }
}

std::string GridRefFromResult(const ResultsList& list, int index)
{
    // An index outside the list reads as an empty line, which yields "Grid Ref not found".
    if (index < 0 || index >= list.Count())
        return GridRefFromLine(std::string());
    return GridRefFromLine(list.Text(index));
}

void SearchHillsAndPlaces(const std::string& text, ResultsList& list)
{
    int number = 0;
    if (HillNumberOf(text, number))
        AddHillByNumber(number, list);
    else
        AddHillsByName(text, list);
    // A digits-only text that matched no hill number, or a name with no match, gets one more try
    // with normalised names.
    if (list.Count() == 0)
        AddHillsByNormalisedName(text, list);
    // Places only fill whatever room the hills have left up to kResultLimit.
    if (list.Count() < kResultLimit)
        FindPlaces(text, kResultLimit, list);
}

void Find(MapView& view)
{
    Shell& shell = view.shell();
    shell.SetWaitCursor(true);

    // Old results are cleared and hidden before the search, so none stay shown if this one locates
    // at once or finds nothing.
    view.results.Clear();
    shell.ShowResults(view.results.Lines());
    shell.SetResultsVisible(false);
    shell.SetLinksVisible(true);

    shell.TextsFromControls(view.searchText, view.infoText);
    view.searchText = StripWhiteSpace(view.searchText);

    const std::string reference = view.searchText;
    // Text that locates as a grid reference ends the search here, without trying hills or places.
    if (view.LocateGridRef(reference)) {
        // As after every locate, the search box keeps the focus with its text selected, ready for
        // the next search.
        shell.SelectSearchText(true);
        shell.SetWaitCursor(false);
        return;
    }

    SearchHillsAndPlaces(view.searchText, view.results);
    const int count = view.results.Count();
    if (count > 0)
        shell.ShowResults(view.results.Lines());

    // One match is located straight away by the reference in its line; more than one are left in
    // the visible list for the user to choose.
    if (count == 0) {
        shell.MessageBox("No matches", "No Matches", MessageButtons::Ok, true);
    } else if (count == 1) {
        view.searchText = GridRefFromResult(view.results, 0);
        shell.TextsToControls(view.searchText, view.infoText);
        shell.SelectSearchText(false);
        const std::string located = view.searchText;
        view.LocateGridRef(located);
    } else {
        // A list that reached kResultLimit may have been cut short, so the user is told of the
        // limit.
        if (count == kResultLimit)
            shell.MessageBox(FormatText("Search results are limited to %d", kResultLimit), "Too Many Results",
                             MessageButtons::Ok, true);
        shell.SetResultsVisible(true);
        shell.SetLinksVisible(false);
    }
    shell.SetWaitCursor(false);
}

void OnSearchTextChanged(MapView& view)
{
    // Any edit makes the shown results stale, so the list is hidden until the next Find.
    view.shell().SetResultsVisible(false);
    view.shell().SetLinksVisible(true);
}

void OnResultChosen(MapView& view, int index)
{
    Shell& shell = view.shell();
    // The chosen line's reference replaces the search text, which is left selected and then
    // located.
    view.searchText = GridRefFromResult(view.results, index);
    shell.TextsToControls(view.searchText, view.infoText);
    shell.SelectSearchText(true);
    const std::string located = view.searchText;
    view.LocateGridRef(located);
}
