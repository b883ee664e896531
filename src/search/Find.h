// Find: the search box's text as a grid reference, a hill number, a hill name or a place name,
// and the results list that shows the matches.
#pragma once
#include <string>

#include "data/ResultsList.h"
#include "map/MapView.h"

// The most lines the hill-name-contained and place searches fill the list to.
constexpr int kResultLimit = 200;

// Runs the search on the view's search text and shows its outcome through the view's Shell.
void Find(MapView& view);

// The search box's text changed: hides the results list and shows the link texts.
void OnSearchTextChanged(MapView& view);

// A line of the results list was double-clicked: locates that line's reference.
void OnResultChosen(MapView& view, int index);

// The hill-number, hill-name and place searches on an already stripped text, in that order,
// adding their lines to list (the steps of Find after the grid reference).
void SearchHillsAndPlaces(const std::string& text, ResultsList& list);

// Adds the places whose normalised names contain the normalised text, in table order, until the
// list holds limit lines.
void FindPlaces(const std::string& text, int limit, ResultsList& list);

// Adds the line of g_Places[index]: name, county and six-figure reference.
void AddPlaceToResults(int index, ResultsList& list);

// The six-figure reference in a results line: the first "(" followed by two characters and six
// digits; "Grid Ref not found" when there is none.
std::string GridRefFromLine(const std::string& line);
// The same for line index of the list; a line that does not exist holds no reference.
std::string GridRefFromResult(const ResultsList& list, int index);

// The text with A to Z lower-cased and every blank, apostrophe and hyphen removed.
std::string NormaliseName(const std::string& text);

// Whether the text is a grid reference that LocateGridRef takes (six, eight or ten figures after the
// two capital letters of a named square; further characters are ignored).
bool IsGridReference(const std::string& text);

// The text without its leading and trailing white space.
std::string StripWhiteSpace(const std::string& text);
