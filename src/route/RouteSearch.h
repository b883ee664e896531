// The quickest way on foot between two points along the walkable network (A* over the network's
// junctions, the time by Naismith's rule, the straight distance at 5 km/h as the estimate, which
// never overstates the time left). A point more than kSnapMetres from the network, or one the
// network does not join to the other, is joined by a straight line.
#pragma once
#include <string>
#include <vector>

#include "grid/GridMetres.h"
#include "route/WalkNetwork.h"

// How far a point may lie from the network and still be joined onto it, in metres.
constexpr double kSnapMetres = 100.0;

// The way between two planned points.
struct RouteLeg {
    std::vector<GridMetres> points;  // from the leg's first point to its last, both included
    bool followsPaths = false;       // false: a straight line
    std::string why;                 // why a leg asked to follow the paths is straight, else empty
};

// The straight line from a to b.
RouteLeg StraightLeg(GridMetres a, GridMetres b);

// The quickest way from a to b along the network: from a straight onto the nearest point of the
// network, along it, and straight off it to b. A straight leg, with why, when a or b lies more
// than kSnapMetres from the network or no way joins them.
RouteLeg QuickestLeg(const WalkNetwork& network, GridMetres a, GridMetres b);
