// What draws the ground of the map at the scales other than the tiles' (25 m a pixel): the program
// draws the fine scales live from the data folder's detail data and the coarse ones from its
// overview pictures. The window gives the map view one; tests give a fake.
#pragma once
#include <string>

#include "map/CMyBitMap.h"
#include "map/MapFrame.h"

class MapDrawer {
public:
    virtual ~MapDrawer() = default;
    // Whether views at that many metres a pixel can be drawn; when not, why, in a walker's words.
    virtual bool CanDraw(double metresPerPixel, std::string& why) = 0;
    // Draws the ground of the frame into the picture, which has the frame's size. False, with a
    // message in error, when part of it could not be drawn (that part then shows no ground).
    virtual bool Draw(const MapFrame& frame, CMyBitMap& picture, std::string& error) = 0;
};
