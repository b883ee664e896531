// A planned route as a GPX 1.1 file any GPS device or phone can follow: an rte of the planned
// points and a trk of the line followed, with the ground's height (ele) at each point. Read back
// through the program's one GPX reader, so that a hostile file gets its messages.
#pragma once
#include <string>
#include <vector>

#include "grid/GridMetres.h"
#include "route/WalkNetwork.h"

// The file's text. heights may be empty (no ele then). False with error when the points cannot
// be turned into latitudes and longitudes.
bool RouteGpxText(const std::vector<GridMetres>& planned, const std::vector<GridMetres>& line,
                  const HeightAt& heights, std::string& gpx, std::string& error);

// Writes the file in one step (an old file stays whole when the write fails).
bool WriteRouteGpx(const std::string& path, const std::vector<GridMetres>& planned,
                   const std::vector<GridMetres>& line, const HeightAt& heights, std::string& error);

// A route read from a file: its planned points and, between each two, the line followed.
struct RouteFile {
    std::vector<GridMetres> planned;
    std::vector<std::vector<GridMetres>> legs;  // legs[i] joins planned[i] to planned[i + 1]
};

// Reads a route file. The program's own file (an rte whose points the trk passes through in
// order) gives its planned points and the line followed between them; any other GPX file gives its
// first route or track as planned points joined straight. False with the GPX reader's message.
bool ReadRouteGpx(const std::string& path, RouteFile& route, std::string& error);
