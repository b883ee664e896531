// The start picture: the built-in map picture scaled to the map's size, written to the map bitmap
// file and loaded into the map bitmap, so that the first composition paints over it.
#pragma once
#include "map/MapView.h"

// Name of the compiled-in start picture (res/start.tif). When the program carries none, a plain
// picture in the background colour stands in for it.
inline const char* const kStartPictureName = "start.tif";

// Colour of the plain stand-in picture: the window's background, red 228, green 240, blue 254.
constexpr uint32_t kPlainStartColour = 0x00FEF0E4;

// Scales the start picture to view.MapWidth x view.MapHeight (nearest neighbour, proportions not
// kept), saves it as a BMP at view.MapBitmapPath and loads that file into view.mapBitmap.
// Shows "oImageSmaller.Create() failed" when the scaled picture cannot be made, and goes on.
void WriteStartPicture(MapView& view);
