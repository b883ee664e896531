// Find: the search box's text as a grid reference, a hill number, a hill name or a place name,
// and the results list that shows the matches.
#pragma once
#include <string>

#include "data/ResultsList.h"
#include "map/MapView.h"

// Runs the search on the view's search text and shows its outcome through the view's Shell.
void Find(MapView& view);

// The search box's text changed: hides the results list and shows the link texts.
void OnSearchTextChanged(MapView& view);

// A line of the results list was double-clicked: locates that line's reference.
void OnResultChosen(MapView& view, int index);
