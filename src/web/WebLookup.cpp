// The street-map web look-up: the metre position of the 100 m cell under the pointer and the
// address of the chosen page.
#include "web/WebLookup.h"

#include "grid/NationalGrid.h"
#include "platform/Text.h"

// The service's map pages and its post-code page live on different addresses.
const char* const kStreetMapMapPages = "https://www.streetmap.co.uk";
const char* const kStreetMapPostCodePage = "http://streetmap.co.uk";

bool WebLookupPosition(const TileCell& cell, int x, int height, int& easting, int& northing)
{
    const int square = FindSquare(cell.letters);
    if (square < 0 || x < 0 || height < 0)
        return false;
    const int row = square / kSquareColumns;
    const int column = square % kSquareColumns;
    // The tile cell covers a 10 km square, 400 pixels across: x % 400 is the pixel within it,
    // scaled to 0..99 hundred-metre steps, so x = 650 gives 250 * 100 / 400 = 62, adding 6200 m.
    easting = (10 * column + cell.eastDigit) * 10000 + ((x % 400) * 100 / 400) * 100;
    // Squares are counted from the top row down, so the row is flipped to count northings up from
    // the south.
    northing = (10 * (kSquareRows - 1 - row) + cell.northDigit) * 10000 + ((height % 400) * 100 / 400) * 100;
    return true;
}

std::string WebLookupAddress(int choice, int easting, int northing)
{
    switch (choice) {
    case kLookup50000: return kStreetMapMapPages + FormatText("/grid/%d_%d_120", easting, northing);
    case kLookup25000: return kStreetMapMapPages + FormatText("/grid/%d_%d_115", easting, northing);
    case kLookupPostCode: return kStreetMapPostCodePage + FormatText("/idgc?x=%d&y=%d", easting, northing);
    default: return std::string();
    }
}

void OpenWebLookup(MapView& view, int x, int y)
{
    Shell& shell = view.shell();
    const int choice = shell.AskLookupChoice();
    if (choice < 0)
        return;
    // No return follows this point, so the wait cursor is always cleared below.
    shell.SetWaitCursor(true);
    int height = 0;
    const TileCell* cell = view.CellAt(x, y, height);
    int easting = 0;
    int northing = 0;
    bool found = cell != nullptr && WebLookupPosition(*cell, x, height, easting, northing);
    // Off tile scale the tile result is discarded and found is recomputed from the pointer's
    // bounds and a non-negative grid position.
    if (!view.AtTileScale()) {
        // A free view: the 100 m cell under the pointer.
        double east = 0, north = 0;
        view.Frame().GridOf(x, y, east, north);
        found = x >= 0 && y >= 0 && x < view.MapWidth && y < view.MapHeight && east >= 0 && north >= 0;
        // Integer division rounds a non-negative position down to the south-west corner of its 100
        // m cell.
        easting = static_cast<int>(east) / 100 * 100;
        northing = static_cast<int>(north) / 100 * 100;
    }
    if (found) {
        const std::string address = WebLookupAddress(choice, easting, northing);
        if (!address.empty())
            OpenWithDefaultProgram(shell, address);
    }
    shell.SetWaitCursor(false);
}
