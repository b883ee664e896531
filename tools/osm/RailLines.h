// The railway lines: Network Rail's track geometry as a GeoPackage (SQLite) of web Mercator
// multi-lines, read with SQLite and a small reader of the GeoPackage's binary geometry.
#pragma once
#include "OsmImport.h"

#include <cstdint>
#include <string>
#include <vector>

// The lines of one GeoPackage geometry blob in its own coordinates ("GP" header, then WKB
// LineString or MultiLineString, 2D or with Z/M dropped). False for a damaged blob.
bool ParseGpkgLines(const uint8_t* blob, size_t size, std::vector<std::vector<GridPoint>>& lines);

// Every line of the file's one geometry table (its spatial reference must be EPSG:3857), on the
// National Grid, as Rail features. False with error when the file cannot be read.
bool ReadRailLines(const std::string& path, const COsgbTransform& grid, std::vector<GridFeature>& out,
                   std::string& error);
