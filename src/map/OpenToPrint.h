// Open to Print: the stamped on-screen map or the climbed-hills relief map, opened for printing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "map/MapView.h"

// Red as a COLORREF (red in the low byte): the colour of a climbed hill's mark.
constexpr uint32_t kClimbedMarkColour = 0x000000FF;

// The compiled-in attribution stamp.
inline const char* const kAttributionStampName = "stamp.bmp";

// The relief map in the data folder (which ends in "/").
std::string ReliefMapPath(const std::string& dataFolder);

// Asks which map to make when a log was loaded, makes it and opens it with the default program.
void OpenToPrint(MapView& view);

// Copies the compiled-in picture stampName (the attribution stamp) into the top-left corner of the
// BMP file at mapPath. False, after a message, when the stamp or the file cannot be had; the file
// is then left alone.
bool StampMapFile(Shell& shell, const std::string& mapPath, const char* stampName = kAttributionStampName);

// The pixel of a six-figure reference's summit on a relief map height pixels high; false when the
// reference's letters name no square.
bool ReliefMapPixel(const char* gridRef6, int height, int& x, int& y);

// Writes the relief map with a 4 x 4 red mark on every hill that has a date in dates to outPath.
// False, after the load message, when the relief map cannot be read; nothing is written then.
// saveResult, when given, receives the outcome of writing the file (0 when written).
bool WriteClimbedHillsMap(Shell& shell, const std::string& reliefPath, const std::vector<int32_t>& dates,
                          const std::string& outPath, uint32_t* saveResult = nullptr);
