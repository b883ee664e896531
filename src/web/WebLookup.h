// The street-map web look-up for a double-clicked point of the map.
#pragma once
#include <string>

#include "map/MapView.h"
#include "map/TileLayout.h"

// Base addresses of the street-map service: one for its two map pages, one for its post-code page.
extern const char* const kStreetMapMapPages;
extern const char* const kStreetMapPostCodePage;

// The page forms by LookupChoice: 0 the 1:50,000 map, 1 the 1:25,000 map, 2 post code and What3Words.
enum LookupChoiceValue { kLookup50000 = 0, kLookup25000 = 1, kLookupPostCode = 2 };

// Full National Grid easting and northing in metres of the south-west corner of the 100 m cell
// under pixel column x at height h above the map's bottom edge, on the tile cell. False for a tile
// that shows no named square (sea).
bool WebLookupPosition(const TileCell& cell, int x, int height, int& easting, int& northing);

// The address of the chosen page for a position in metres; empty for an unknown choice.
std::string WebLookupAddress(int choice, int easting, int northing);

// Asks which page to open (Shell::AskLookupChoice) and opens it for the point (x, y) in client
// coordinates. Cancel, a point off the map and a sea tile open nothing.
void OpenWebLookup(MapView& view, int x, int y);
