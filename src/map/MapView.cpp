// The map operations of the main window: composition from tiles, the four moves, dragging, hover
// and locating a grid reference. Everything the user sees goes through the Shell.
#include "map/MapView.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "data/HillDescriptions.h"
#include "data/HillTable.h"
#include "grid/NationalGrid.h"
#include "lists/HillLists.h"
#include "map/CImage.h"
#include "map/CImagePixels.h"
#include "platform/Folders.h"
#include "platform/OnCores.h"
#include "platform/SafeFiles.h"
#include "platform/Text.h"

namespace {

int TilesFor(int pixels) { return pixels > 0 ? (pixels + kTileSize - 1) / kTileSize : 0; }

void SetLetters(TileCell& cell, const std::string& letters)
{
    std::memset(cell.letters, 0, sizeof cell.letters);
    std::strncpy(cell.letters, letters.c_str(), sizeof cell.letters - 1);
}

void StoreColour(uint8_t* p, uint32_t colour)
{
    p[0] = static_cast<uint8_t>(colour >> 16);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour);
}

// A tile of the map to read: its file (empty for a cell of no square), where it goes on the map,
// and once loaded, CImage::Load's result.
struct TileToLoad {
    std::string path;
    int left = 0, bottom = 0;
    uint32_t result = kImageOk;
};

// Loads the tiles and paints each one that loads with paint(image, tile) on every core; every tile
// decodes on its own and is freed once painted. The tiles cover cells of the map that do not
// overlap, so the painting needs no lock.
template <typename Paint>
void LoadAndPaintTiles(std::vector<TileToLoad>& tiles, const Paint& paint)
{
    OnCores(tiles.size(), [&tiles, &paint](size_t i) {
        if (tiles[i].path.empty())
            return;
        CImage image;
        tiles[i].result = image.Load(tiles[i].path);
        if (tiles[i].result == kImageOk)
            paint(image, tiles[i]);
    });
}

} // namespace

void MapView::SetFolders(const std::string& dataFolder, const std::string& tempFolder)
{
    DataFolder = dataFolder;
    TempFolder = tempFolder;
    MapBitmapPath = tempFolder + "/Brackwoldmap.bmp";
    ReliefBitmapPath = tempFolder + "/BrackwoldmapRelief.bmp";
    LastUsedPath = tempFolder + "/BrackwoldLastUsed.txt";
}

// ---- composition ------------------------------------------------------------------------------

void MapView::ComposeTileMap(const std::string& letters, int eastDigit, int northDigit)
{
    shell_.SetWaitCursor(true);
    scaleIndex_ = kTileScaleIndex;

    std::string temp;
    if (!::TempFolder(temp)) {
        shell_.MessageBox("Failed to get windows temporary folder", "", MessageButtons::Ok, true);
        shell_.EndProgram(0);
        shell_.SetWaitCursor(false);
        return;
    }

    // Remember the square. A symbolic link, folder or pipe planted in place of the file is neither
    // followed nor waited on, and a full disk leaves the square remembered before. Letters that name
    // no square are never remembered: the next start would show a map of blank tiles.
    if (IsNamedSquare(letters)) {
        const std::string lastUsed = FormatText("%s%03d%03d", letters.c_str(), eastDigit * 100, northDigit * 100);
        int error = 0;
        switch (ReplaceFileContent(LastUsedPath, lastUsed, error)) {
        case ReplaceResult::Ok: break;
        case ReplaceResult::NotOpened:
        case ReplaceResult::NoFreshFile:
            shell_.MessageBox("Failed to open " + LastUsedPath, "", MessageButtons::Ok, true);
            break;
        case ReplaceResult::NotWritten:
            shell_.MessageBox(FormatText("Failed to write %s with 0x%x", LastUsedPath.c_str(), error), "",
                              MessageButtons::Ok, true);
            break;
        }
    }

    // Which 10 km square each tile position shows, row 0 at the bottom.
    tilesAcross = TilesFor(MapWidth);
    tilesDown = TilesFor(MapHeight);
    TileLayout.assign(static_cast<size_t>(tilesAcross) * static_cast<size_t>(tilesDown), TileCell{});
    for (int r = 0; r < tilesDown; ++r) {
        for (int c = 0; c < tilesAcross; ++c) {
            TileCell& cell = TileLayout[static_cast<size_t>(r * tilesAcross + c)];
            if (r == 0 && c == 0) {
                SetLetters(cell, letters);
                cell.eastDigit = eastDigit;
                cell.northDigit = northDigit;
            } else if (c == 0) {
                const TileCell& below = TileLayout[static_cast<size_t>((r - 1) * tilesAcross)];
                std::memcpy(cell.letters, below.letters, sizeof cell.letters);
                cell.eastDigit = eastDigit;
                cell.northDigit = (northDigit + r) % 10;
                if (cell.northDigit == 0)
                    SetLetters(cell, SquareNeighbours(std::string(below.letters)).north);
            } else {
                const TileCell& west = TileLayout[static_cast<size_t>(r * tilesAcross + c - 1)];
                std::memcpy(cell.letters, west.letters, sizeof cell.letters);
                cell.northDigit = west.northDigit;
                cell.eastDigit = west.eastDigit + 1;
                if (cell.eastDigit == 10) {
                    cell.eastDigit = 0;
                    SetLetters(cell, SquareNeighbours(std::string(west.letters)).east);
                }
            }
        }
    }

    // A map bitmap is needed to paint into; when none was loaded, start from the background.
    if (!mapBitmap.HasImage() && MapWidth > 0 && MapHeight > 0)
        mapBitmap.CreateBlank(MapWidth, MapHeight, BackgroundColour);

    // The tiles are read, decoded and painted on every core: that is most of a composition's work.
    std::vector<TileToLoad> tiles;
    tiles.reserve(TileLayout.size());
    for (int c = 0; c < tilesAcross; ++c) {
        for (int r = 0; r < tilesDown; ++r) {
            const TileCell& cell = TileLayout[static_cast<size_t>(r * tilesAcross + c)];
            TileToLoad tile;
            if (cell.letters[0] != '\0')
                tile.path = DataFolder + FormatText("10kSquaresOutput/%s_%03d_%03d.tif", cell.letters,
                                                    cell.eastDigit * 100, cell.northDigit * 100);
            tile.left = kTileSize * c;
            tile.bottom = kTileSize * r;
            tiles.push_back(std::move(tile));
        }
    }
    LoadAndPaintTiles(tiles, [this](CImage& image, const TileToLoad& tile) { PaintTile(image, tile.left, tile.bottom); });
    // Then, in order from the west and from the bottom up, the cells of no square and the tiles
    // that failed, each failure told.
    tilesNotLoaded = 0;
    for (const TileToLoad& tile : tiles) {
        if (tile.path.empty()) {
            PaintEmptyCell(tile.left, tile.bottom);
            continue;
        }
        if (tile.result != kImageOk) {
            shell_.MessageBox(FormatText("oImage.Load() failed to open %s with 0x%x", tile.path.c_str(), tile.result),
                              "", MessageButtons::Ok, true);
            // Left as it was, the cell would show the ground of another place (the square that
            // lay there on the previous map, or a piece of the start picture) under the hover
            // of this one: it shows no ground instead.
            ++tilesNotLoaded;
            PaintEmptyCell(tile.left, tile.bottom);
        }
    }

    PaintTopLineBeyondTheGrid();
    foundChanged_ = false;
    labelLayer.overlays = {&trackOverlay_};
    labelLayer.scaleBar = scaleBar;
    labelLayer.gridNumbers = gridNumbers;
    labelLayer.Draw(mapBitmap, TileLayout, tilesAcross, tilesDown, MapWidth, MapHeight, ClimbedDates);
    DrawOverlays(Frame());

    mapBitmap.SaveToFile(MapBitmapPath);
    bitmapSaved_ = true;
    if (firstComposition != 0)
        firstComposition = 0;
    shell_.ShowPicture(MapBitmapPath, MapWidth, MapHeight);
    shell_.SetWaitCursor(false);
    shell_.TextsToControls(searchText, infoText);
}

void MapView::DrawOverlays(const MapFrame& frame)
{
    if (overlays.empty() || !mapBitmap.HasImage()) {
        underOverlays_.clear();
        return;
    }
    underOverlays_.assign(mapBitmap.Data(), mapBitmap.Data() + mapBitmap.Size());
    for (MapOverlay* overlay : overlays)
        overlay->Draw(mapBitmap, frame);
}

void MapView::RedrawOverlays()
{
    // The kept map serves only the picture it was taken from: the same size and headers.
    constexpr size_t kHeaders = 54;
    const bool kept = !underOverlays_.empty() && mapBitmap.HasImage() && underOverlays_.size() == mapBitmap.Size() &&
                      mapBitmap.Size() > kHeaders &&
                      std::memcmp(underOverlays_.data(), mapBitmap.Data(), kHeaders) == 0;
    if (!kept) {
        Recompose();
        return;
    }
    for (int y = 0; y < mapBitmap.height; ++y) {
        int bits = 0, width = 0;
        uint8_t* row = mapBitmap.RowPointer(y, bits, width);
        if (row != nullptr)
            std::memcpy(row, underOverlays_.data() + (row - mapBitmap.Data()), (static_cast<size_t>(bits) * width + 7) / 8);
    }
    const MapFrame frame = Frame();
    for (MapOverlay* overlay : overlays)
        overlay->Draw(mapBitmap, frame);
    bitmapSaved_ = false;
    shell_.ShowPictureBytes(mapBitmap.Data(), mapBitmap.Size(), MapWidth, MapHeight);
}

void MapView::TrackOverlay::Draw(CMyBitMap& picture, const MapFrame& frame)
{
    view_.trackLayer.Draw(picture, frame);
}

// Tile line t (from the tile's bottom) goes to height bottom + t, that is picture row
// MapHeight - bottom - t; tile pixel x goes to picture column left + x. Rows of the map bitmap are
// written directly at 24 and 32 bits, exactly as PutPixel would store each pixel.
void MapView::PaintTile(CImage& tile, int left, int bottom)
{
    CImagePixels pixels(tile);
    const int width = pixels.Width();
    const int height = pixels.Height();
    const int tileBits = tile.GetBPP();
    // The colour pixel (x, row) shows: 5-bit channels widened to 8 bits.
    auto shown = [&pixels, tileBits](int x, int row) {
        const uint32_t colour = pixels.ReadPixel(x, row);
        return tileBits == 16 ? WidenFiveBitChannels(colour) : colour;
    };
    // The tile's colour table, 256 entries of blue, green, red, reserved, at 8 bits per pixel.
    uint8_t palette[256 * 4] = {};
    if (tileBits == 8)
        std::memcpy(palette, tile.ColorTable().data(), std::min<size_t>(sizeof palette, tile.ColorTable().size()));
    for (int t = 0; t < height; ++t) {
        const int y = MapHeight - bottom - t;
        const int tileRow = height - 1 - t;
        int bits = 0, mapWidth = 0;
        uint8_t* row = mapBitmap.RowPointer(y, bits, mapWidth);
        if (row == nullptr || (bits != 24 && bits != 32)) {
            if (y < 0 || y >= mapBitmap.height)
                continue;
            for (int x = 0; x < width; ++x)
                mapBitmap.PutPixel(left + x, y, shown(x, tileRow));
            continue;
        }
        const int columns = std::min(width, mapWidth - left);
        const int step = bits / 8;
        uint8_t* out = row + static_cast<ptrdiff_t>(left) * step;
        const uint8_t* in = tile.GetBits() + static_cast<ptrdiff_t>(tileRow) * tile.GetPitch();
        if (tileBits == 24 || tileBits == 32) {
            const int tileStep = tileBits / 8;
            if (step == 3 && tileStep == 3) {   // the same bytes in the same order: one copy
                if (columns > 0)
                    std::memcpy(out, in, static_cast<size_t>(columns) * 3);
                continue;
            }
            for (int x = 0; x < columns; ++x, out += step, in += tileStep) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        } else if (tileBits == 8) {
            // Blue, green, red of each palette entry, as ReadPixel gives them.
            for (int x = 0; x < columns; ++x, out += step) {
                const uint8_t* entry = palette + 4 * in[x];
                out[0] = entry[0];
                out[1] = entry[1];
                out[2] = entry[2];
            }
        } else {
            for (int x = 0; x < columns; ++x, out += step)
                StoreColour(out, shown(x, tileRow));
        }
    }
}

// The picture's top line shows height MapHeight. When that is a whole number of tiles the line
// lies just above the grid's top row of tiles, and no tile paints it: it repeats the line beneath
// it, so that it never keeps the start picture or an earlier map.
void MapView::PaintTopLineBeyondTheGrid()
{
    if (MapHeight < 2 || MapHeight % kTileSize != 0)
        return;
    int bits = 0, width = 0, belowBits = 0, belowWidth = 0;
    uint8_t* top = mapBitmap.RowPointer(0, bits, width);
    const uint8_t* below = mapBitmap.RowPointer(1, belowBits, belowWidth);
    if (top != nullptr && below != nullptr)
        std::memcpy(top, below, (static_cast<size_t>(bits) * static_cast<size_t>(width) + 7) / 8);
}

void MapView::PaintEmptyCell(int left, int bottom)
{
    for (int h = bottom; h < bottom + kTileSize; ++h) {
        const int y = MapHeight - h;
        int bits = 0, mapWidth = 0;
        uint8_t* row = mapBitmap.RowPointer(y, bits, mapWidth);
        if (row == nullptr || (bits != 24 && bits != 32)) {
            if (y < 0 || y >= mapBitmap.height)
                continue;
            for (int x = left; x < left + kTileSize; ++x)
                mapBitmap.PutPixel(x, y, BackgroundColour);
            continue;
        }
        const int end = std::min(left + kTileSize, mapWidth);
        const int step = bits / 8;
        for (int x = left; x < end; ++x)
            StoreColour(row + static_cast<ptrdiff_t>(x) * step, BackgroundColour);
    }
}

// ---- moves and drags --------------------------------------------------------------------------

void MapView::MoveMap(int dEast, int dNorth)
{
    if (!AtTileScale()) {
        // A free view moves by half a map.
        shell_.TextsFromControls(searchText, infoText);
        MoveFreeView(dEast * (MapWidth / 2), -dNorth * (MapHeight / 2));
        shell_.SelectSearchText(true);
        return;
    }
    if (TileLayout.empty())
        return;
    // Take what the user has typed meanwhile: the composition hands the texts back to the boxes.
    shell_.TextsFromControls(searchText, infoText);
    const TileCell origin = TileLayout[0];  // a copy: the composition replaces the layout
    std::string letters = origin.letters;
    int east = origin.eastDigit;
    int north = origin.northDigit;
    const Neighbours around = SquareNeighbours(letters);
    if (dNorth > 0) {
        if (north != 9)
            ++north;
        else if (!around.north.empty())
            letters = around.north, north = 0;
    } else if (dNorth < 0) {
        if (north != 0)
            --north;
        else if (!around.south.empty())
            letters = around.south, north = 9;
    } else if (dEast > 0) {
        if (east != 9)
            ++east;
        else if (!around.east.empty())
            letters = around.east, east = 0;
    } else if (dEast < 0) {
        if (east != 0)
            --east;
        else if (!around.west.empty())
            letters = around.west, east = 9;
    }
    ComposeTileMap(letters, east, north);
    shell_.SelectSearchText(true);
}

void MapView::Recompose()
{
    if (!AtTileScale()) {
        ComposeFreeView(Frame());
        return;
    }
    if (TileLayout.empty())
        return;
    const TileCell origin = TileLayout[0];  // a copy: the composition replaces the layout
    ComposeTileMap(origin.letters, origin.eastDigit, origin.northDigit);
}

bool MapView::LocateNearestHillOfList()
{
    if ((AtTileScale() && TileLayout.empty()) || labelLayer.selection == kNoHills)
        return false;
    // The map's centre in full grid metres, from its bottom-left corner at 25 m per pixel.
    int64_t centreEast = 0, centreNorth = 0;
    if (!AtTileScale()) {
        double east = 0, north = 0;
        ViewCentre(east, north);
        centreEast = static_cast<int64_t>(east);
        centreNorth = static_cast<int64_t>(north);
    } else if (!FullCoordinatesMetres(TileLayout[0].letters, TileLayout[0].eastDigit * 10000 + MapWidth / 2 * 25,
                                      TileLayout[0].northDigit * 10000 + MapHeight / 2 * 25, centreEast, centreNorth)) {
        return false;
    }
    const MapFrame frame = Frame();
    const HillRecord* nearest = nullptr;
    int64_t nearestDistance = 0;
    for (const HillRecord* hill = g_Hills; hill->number != 0; ++hill) {
        ReferencePoint point;
        if (!InHillList(*hill, labelLayer.selection) || !ReadGridReference(hill->gridRef6, point))
            continue;
        int64_t east = 0, north = 0;
        FullCoordinatesMetres(point.letters, point.eastMetres, point.northMetres, east, north);
        int x = 0, h = 0;
        if (AtTileScale() ? PointOnMap(point.letters, point.eastMetres, point.northMetres, x, h)
                          : frame.PixelOf(east, north, x, h))
            return false;
        const int64_t distance = (east - centreEast) * (east - centreEast) + (north - centreNorth) * (north - centreNorth);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = hill;
            nearestDistance = distance;
        }
    }
    return nearest != nullptr && LocateGridRef(nearest->gridRef6);
}

void MapView::ChooseHillList(int list)
{
    labelLayer.selection = list;
    Recompose();
}

void MapView::MarkFound(ResultItem item)
{
    if (item == labelLayer.found)
        return;
    labelLayer.found = item;
    foundChanged_ = true;
}

void MapView::MoveMapNorth() { MoveMap(0, 1); }
void MapView::MoveMapEast() { MoveMap(1, 0); }
void MapView::MoveMapWest() { MoveMap(-1, 0); }
void MapView::MoveMapSouth() { MoveMap(0, -1); }

void MapView::BeginMapDrag(int x, int y)
{
    dragLastX_ = x;
    dragLastY_ = y;
    if (x < MapWidth && y < MapHeight) {
        DragStartX = x;
        DragStartY = MapHeight - y;
    } else {
        DragStartX = -1;
        DragStartY = -1;
    }
}

void MapView::EndMapDrag(int x, int y)
{
    if (!AtTileScale()) {
        // A free view followed the pointer while it moved: the rest of the way, then done.
        if (DragStartX != -1 && DragStartY != -1)
            DragMapTo(x, y);
        DragStartX = DragStartY = dragLastX_ = dragLastY_ = -1;
        return;
    }
    if (DragStartX != -1 && DragStartY != -1 && x < MapWidth && y < MapHeight) {
        const int h = MapHeight - y;
        const int dy = std::abs(h - DragStartY);
        const int dx = std::abs(x - DragStartX);
        const int startX = DragStartX, startH = DragStartY;
        DragStartX = -1;
        DragStartY = -1;
        // The map follows the hand: pulling it down brings the land to the north into view.
        if (dy > 20 || dx > 20) {
            if (dy > dx) {
                if (h < startH)
                    MoveMapNorth();
                else if (h > startH)
                    MoveMapSouth();
            } else {
                if (x < startX)
                    MoveMapEast();
                else if (x > startX)
                    MoveMapWest();
            }
        }
    }
    DragStartX = -1;
    DragStartY = -1;
}

// ---- hover ------------------------------------------------------------------------------------

const TileCell* MapView::CellAt(int x, int y, int& height) const
{
    if (x < 0 || y < 0 || x >= MapWidth || y >= MapHeight)
        return nullptr;
    height = MapHeight - y;
    const int column = x / kTileSize;
    const int row = height / kTileSize;
    if (TileLayout.empty() || column >= tilesAcross || row >= tilesDown ||
        TileLayout.size() != static_cast<size_t>(tilesAcross) * static_cast<size_t>(tilesDown))
        return nullptr;
    return &TileLayout[static_cast<size_t>(row * tilesAcross + column)];
}

bool MapView::GridPositionAt(int x, int y, std::string& letters, int& easting, int& northing) const
{
    if (!AtTileScale())
        return FreePositionAt(x, y, letters, easting, northing);
    int height = 0;
    const TileCell* cell = CellAt(x, y, height);
    if (cell == nullptr)
        return false;
    letters = cell->letters;
    easting = cell->eastDigit * 100 + (x % kTileSize) / 4;
    northing = cell->northDigit * 100 + (height % kTileSize) / 4;
    return true;
}

void MapView::UpdateHoverInfo(int x, int y)
{
    // Take what the user has typed meanwhile, so that handing the texts back does not undo it.
    shell_.TextsFromControls(searchText, infoText);
    std::string letters;
    int easting = 0, northing = 0;
    if (MetresPerPixel() > kMetresPerPixel) {
        // Coarser than the tiles a pixel spans several cells: the hills whose markers are under
        // the pointer are described, the nearest first.
        infoText = "";
        const LabelLayer::Marker* nearest = nullptr;
        int nearestDistance = 0;
        for (const LabelLayer::Marker& m : labelLayer.Markers()) {
            const int d = (m.x - x) * (m.x - x) + (m.y - y) * (m.y - y);
            if (d <= 36 && (nearest == nullptr || d < nearestDistance)) {
                nearest = &m;
                nearestDistance = d;
            }
        }
        ReferencePoint point;
        const HillRecord* hill = nearest != nullptr && nearest->index >= 0 ? &g_Hills[nearest->index] : nullptr;
        if (hill != nullptr && ReadGridReference(hill->gridRef6, point))
            infoText = DescribeHillsNear(point.letters.c_str(), point.eastMetres / 100, point.northMetres / 100,
                                         ClimbedDates);
    } else if (GridPositionAt(x, y, letters, easting, northing)) {
        infoText = DescribeHillsNear(letters.c_str(), easting, northing, ClimbedDates);
    } else {
        infoText = "";
    }
    shell_.TextsToControls(searchText, infoText);
}

// ---- locate -----------------------------------------------------------------------------------

bool MapView::PointOnMap(const std::string& letters, int eastMetres, int northMetres, int& x, int& h) const
{
    // Columns from the west, each from the bottom up; the first matching cell holds the point.
    const int eastDigit = eastMetres / 10000;
    const int northDigit = northMetres / 10000;
    for (int c = 0; c < tilesAcross; ++c) {
        for (int r = 0; r < tilesDown; ++r) {
            const size_t index = static_cast<size_t>(r * tilesAcross + c);
            if (index >= TileLayout.size())
                return false;
            const TileCell& cell = TileLayout[index];
            if (letters == cell.letters && cell.eastDigit == eastDigit && cell.northDigit == northDigit) {
                x = c * kTileSize + eastMetres % 10000 / 25;
                h = r * kTileSize + northMetres % 10000 / 25;
                return x < MapWidth && h < MapHeight;
            }
        }
    }
    return false;
}

bool MapView::LocateGridRef(const std::string& text)
{
    ReferencePoint point;
    if (!ReadGridReference(text, point))
        return false;
    if (!AtTileScale())
        return LocateFree(point);
    const std::string& letters = point.letters;
    // The point's 10 km square and its pixel within that square's tile: 25 m per pixel.
    int eastDigit = point.eastMetres / 10000;
    const int northDigit = point.northMetres / 10000;
    const int tileX = point.eastMetres % 10000 / 25;
    const int tileH = point.northMetres % 10000 / 25;

    int x = 0, h = 0;
    if (!PointOnMap(letters, point.eastMetres, point.northMetres, x, h)) {
        // The new origin is the point's square, one square west when the map is wide enough for
        // the point to land in the second column; a narrower map keeps the point in the first.
        std::string originLetters = letters;
        int offset = 0;
        if (kTileSize + tileX < MapWidth) {
            if (eastDigit > 0) {
                --eastDigit;
                offset = kTileSize;
            } else {
                const std::string west = SquareNeighbours(letters).west;
                if (!west.empty()) {
                    originLetters = west;
                    eastDigit = 9;
                    offset = kTileSize;
                }
            }
        }
        ComposeTileMap(originLetters, eastDigit, northDigit);
        x = offset + tileX;
        h = tileH;
    } else if (foundChanged_ && mapBitmap.HasImage()) {
        // The point is on the map, but the mark of what was found is not yet.
        Recompose();
    }

    // The point's pixel lies just below the map when the point is in the lowest 25 m of the bottom
    // row (a six-figure northing ending in 00 there): rest on the lowest row on the map instead,
    // which lies in the same 100 m cell, so that the hover describes the point.
    if (h < 1)
        h = 1;

    ShakePointerOnto(x, MapHeight - h);
    return true;
}

bool MapView::LocateFree(const ReferencePoint& point)
{
    // Centred on the point's cell at the scale shown.
    int64_t east = 0, north = 0;
    if (!FullCoordinatesMetres(point.letters, point.eastMetres, point.northMetres, east, north))
        return false;
    const double cell = point.eastMetres % 100 == 0 && point.northMetres % 100 == 0 ? 50.0 : 0.5;
    const MapFrame frame = MapFrame::Keeping(east + cell, north + cell, MapWidth / 2, MapHeight / 2, MetresPerPixel(),
                                             MapWidth, MapHeight);
    ComposeFreeView(frame);
    int x = 0, y = 0;
    if (!frame.PixelOf(east, north, x, y))
        return true;
    ShakePointerOnto(x, y);
    return true;
}

void MapView::ShakePointerOnto(int x, int y)
{
    // Shake the pointer onto the point for a second, then leave it there.
    int left = 0, top = 0;
    shell_.MapPictureScreenOrigin(left, top);
    const int targetX = left + x;
    const int targetY = top + y;
    shell_.SetWaitCursor(true);
    for (int i = 0; i < 10; ++i) {
        shell_.SetCursorPos(targetX + 10, targetY);
        shell_.Sleep(50);
        shell_.SetCursorPos(targetX, targetY);
        shell_.Sleep(50);
    }
    shell_.SetWaitCursor(false);
    shell_.SetCursorPos(targetX, targetY);
}

// ---- scales -----------------------------------------------------------------------------------

MapFrame MapView::Frame() const
{
    if (!AtTileScale())
        return MapFrame(freeEast_, freeNorth_, MetresPerPixel(), MapWidth, MapHeight);
    return MapFrame(TileLayout, tilesAcross, tilesDown, MapWidth, MapHeight);
}

void MapView::ViewCentre(double& east, double& north) const
{
    const MapFrame frame = Frame();
    east = frame.OriginEast() + MapWidth / 2.0 * frame.MetresPerPixel();
    north = frame.OriginNorth() + MapHeight / 2.0 * frame.MetresPerPixel();
}

bool MapView::ZoomAtCentre(int steps) { return ZoomAbout(steps, MapWidth / 2, MapHeight / 2); }

bool MapView::ZoomAbout(int steps, int x, int y)
{
    const MapFrame frame = Frame();
    const int target = std::clamp(scaleIndex_ - steps, 0, kMapScaleCount - 1);
    if (!frame.Valid() || target == scaleIndex_)
        return false;
    x = std::clamp(x, 0, MapWidth - 1);
    y = std::clamp(y, 0, MapHeight - 1);
    double east = 0, north = 0;
    frame.GridOf(x, y, east, north);
    return ShowKeeping(target, east, north, x, y, true);
}

bool MapView::ShowAt(int scaleIndex, double east, double north, bool tell)
{
    if (scaleIndex < 0 || scaleIndex >= kMapScaleCount || MapWidth <= 0 || MapHeight <= 0)
        return false;
    return ShowKeeping(scaleIndex, east, north, MapWidth / 2, MapHeight / 2, tell);
}

bool MapView::ShowKeeping(int scaleIndex, double east, double north, int x, int y, bool tell)
{
    if (scaleIndex == kTileScaleIndex) {
        ComposeTilesKeeping(east, north, x, y);
        return true;
    }
    std::string why = "The map can't be drawn at that scale.";
    if (drawer == nullptr || !drawer->CanDraw(kMapScales[scaleIndex], why)) {
        if (tell)
            shell_.MessageBox(why, "", MessageButtons::Ok, true);
        return false;
    }
    ComposeFreeView(MapFrame::Keeping(east, north, x, y, kMapScales[scaleIndex], MapWidth, MapHeight));
    return true;
}

void MapView::ComposeTilesKeeping(double east, double north, int x, int y)
{
    // The tiles start at a whole 10 km square: the one that puts the position nearest to (x, y).
    constexpr double kSquare = 10000.0;
    const double originEast = east - (x + 0.5) * kMetresPerPixel;
    const double originNorth = north - (MapHeight - y + 0.5) * kMetresPerPixel;
    const double e = std::max(0.0, std::round(originEast / kSquare) * kSquare);
    const double n = std::max(0.0, std::round(originNorth / kSquare) * kSquare);
    const int cell = SquareCellAt(e + 1, n + 1);
    if (cell < 0)
        return;
    const int eastDigit = static_cast<int>(std::fmod(e, 100000.0) / kSquare);
    const int northDigit = static_cast<int>(std::fmod(n, 100000.0) / kSquare);
    shell_.TextsFromControls(searchText, infoText);
    ComposeTileMap(g_SquareLetters[cell], eastDigit, northDigit);
}

void MapView::ComposeFreeView(const MapFrame& frame)
{
    if (!frame.Valid())
        return;
    const int index = MapScaleIndex(frame.MetresPerPixel());
    if (index < 0 || index == kTileScaleIndex)
        return;
    shell_.SetWaitCursor(true);
    scaleIndex_ = index;
    freeEast_ = frame.OriginEast();
    freeNorth_ = frame.OriginNorth();
    if (!mapBitmap.HasImage() || mapBitmap.width != MapWidth || mapBitmap.height != MapHeight)
        mapBitmap.CreateBlank(MapWidth, MapHeight, BackgroundColour);
    std::string error;
    if (drawer == nullptr) {
        error = "The map can't be drawn at that scale.";
    } else if (drawer->Draw(frame, mapBitmap, error)) {
        lastDrawError_.clear();
    }
    // A failure is told once, not again at every move over the same ground.
    if (!error.empty() && error != lastDrawError_) {
        lastDrawError_ = error;
        shell_.MessageBox(error, "", MessageButtons::Ok, true);
    }
    foundChanged_ = false;
    labelLayer.overlays = {&trackOverlay_};
    labelLayer.scaleBar = scaleBar;
    labelLayer.gridNumbers = gridNumbers;
    labelLayer.Draw(mapBitmap, frame, ClimbedDates);
    DrawOverlays(frame);
    bitmapSaved_ = false;
    firstComposition = 0;
    shell_.ShowPictureBytes(mapBitmap.Data(), mapBitmap.Size(), MapWidth, MapHeight);
    shell_.SetWaitCursor(false);
    shell_.TextsToControls(searchText, infoText);
}

void MapView::MoveFreeView(int dx, int dy)
{
    const double m = MetresPerPixel();
    ComposeFreeView(MapFrame(freeEast_ + dx * m, freeNorth_ - dy * m, m, MapWidth, MapHeight));
}

void MapView::DragMapTo(int x, int y)
{
    if (AtTileScale() || dragLastX_ < 0 || DragStartX == -1)
        return;
    const int dx = x - dragLastX_, dy = y - dragLastY_;
    if (dx == 0 && dy == 0)
        return;
    dragLastX_ = x;
    dragLastY_ = y;
    // The ground follows the hand: pulling the map east shows the ground to the west.
    MoveFreeView(-dx, -dy);
}

bool MapView::SaveMapBitmap()
{
    if (bitmapSaved_)
        return true;
    mapBitmap.SaveToFile(MapBitmapPath);
    bitmapSaved_ = true;
    return true;
}

bool MapView::FreePositionAt(int x, int y, std::string& letters, int& easting, int& northing) const
{
    if (x < 0 || y < 0 || x >= MapWidth || y >= MapHeight)
        return false;
    const MapFrame frame = Frame();
    double east = 0, north = 0;
    frame.GridOf(x, y, east, north);
    const int cell = SquareCellAt(east, north);
    if (cell < 0)
        return false;
    letters = g_SquareLetters[cell];
    easting = static_cast<int>((east - static_cast<double>(SquareFalseEastingMetres(cell))) / 100);
    northing = static_cast<int>((north - static_cast<double>(SquareFalseNorthingMetres(cell))) / 100);
    return true;
}
