// Map operations (not built yet: placeholders so that the window can be linked).
#include "map/MapView.h"

void MapView::SetFolders(const std::string& dataFolder, const std::string& tempFolder)
{
    DataFolder = dataFolder;
    TempFolder = tempFolder;
    MapBitmapPath = tempFolder + "/Brackwoldmap.bmp";
    ReliefBitmapPath = tempFolder + "/BrackwoldmapRelief.bmp";
    LastUsedPath = tempFolder + "/BrackwoldLastUsed.txt";
}
void MapView::ComposeTileMap(const std::string&, int, int) {}
void MapView::MoveMapNorth() {}
void MapView::MoveMapEast() {}
void MapView::MoveMapWest() {}
void MapView::MoveMapSouth() {}
void MapView::BeginMapDrag(int, int) {}
void MapView::EndMapDrag(int, int) {}
void MapView::UpdateHoverInfo(int, int) {}
bool MapView::LocateGridRef(const std::string&) { return false; }
const TileCell* MapView::CellAt(int, int, int&) const { return nullptr; }
