// The smallest rectangle holding a set of points on a plane (grid metres, or any other plane's
// units): the one way the program's tools measure an outline's reach.
#pragma once
#include <algorithm>

struct BoundingBox {
    // An empty box: every point added widens it, and it contains nothing until one is.
    double west = 1e30, south = 1e30, east = -1e30, north = -1e30;

    void Add(double x, double y)
    {
        west = std::min(west, x);
        east = std::max(east, x);
        south = std::min(south, y);
        north = std::max(north, y);
    }
    bool Contains(double x, double y) const { return x >= west && x <= east && y >= south && y <= north; }
};
