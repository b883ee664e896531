// The start picture: the built-in map picture scaled to the map's size, written to the map bitmap
// file and loaded into the map bitmap, so that the first composition paints over it.
#pragma once
#include "map/MapView.h"

// Name of the compiled-in start picture (res/start.tif). When the program carries none, a plain
// picture in the background colour stands in for it.
inline const char* const kStartPictureName = "start.tif";

// BackgroundColour (map/MapView.h) stands in for a missing start picture.

// Scales the start picture to view.MapWidth x view.MapHeight (nearest neighbour, proportions not
// kept), saves it as a BMP at view.MapBitmapPath and loads that file into view.mapBitmap.
// Shows "oImageSmaller.Create() failed" when the scaled picture cannot be made, and goes on.
void WriteStartPicture(MapView& view);
