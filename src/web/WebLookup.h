// The street-map web look-up for a double-clicked point of the map.
#pragma once
#include "map/MapView.h"

// Asks which page to open (Shell::AskLookupChoice) and opens it for the point (x, y) in client
// coordinates.
void OpenWebLookup(MapView& view, int x, int y);
