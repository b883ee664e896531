// Where the data folder keeps what the program draws its closer views from (the builder writes
// it, CLiveMap reads it):
//   Detail/osm/<LETTERS>.osmx  the OpenStreetMap extract, one file per 100 km square
//   Detail/heights/            the height extract (squares.txt and one .tif per square)
//   Detail/shores.bin          the shorelines with the lakes and the rivers (render/ShoreFile.h)
#pragma once
#include <string>

#include "render/ShoreFile.h"

inline std::string DetailFolder(const std::string& dataFolder) { return dataFolder + "/Detail"; }
inline std::string DetailOsmFolder(const std::string& dataFolder) { return DetailFolder(dataFolder) + "/osm"; }
inline std::string DetailHeightsFolder(const std::string& dataFolder) { return DetailFolder(dataFolder) + "/heights"; }
inline std::string DetailShoresPath(const std::string& dataFolder)
{
    return DetailFolder(dataFolder) + "/" + kShoreFileName;
}
