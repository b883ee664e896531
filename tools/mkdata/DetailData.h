// The data folder's detail (render/DetailFolder.h): the program draws its views closer than the
// tiles from it, so the builder copies the OpenStreetMap and height extracts there and writes
// the shorelines it draws with.
#pragma once
#include <string>
#include <vector>

#include "render/Shores.h"

// Whether the data folder holds the detail (its shorelines file, written last).
bool DetailPresent(const std::string& dataFolder);

// Writes the detail: the extracts of the squares (those the extract has; a copy of a square it
// no longer has is removed), the whole height extract, then the shorelines. inputs: the folder
// holding data/osm and data/terrain50. False with a message when a file cannot be read or written.
bool WriteDetailData(const std::string& inputs, const std::string& dataFolder, const std::vector<std::string>& squares,
                     const CoastData& coast, std::string& error);
