// Lakes and reservoirs from the height model (the committed data/lakes/lakes.txt), added to the
// shorelines as lake rings with their islands, so that they are drawn like the shorelines' own.
#pragma once
#include <string>
#include <vector>

#include "Coast.h"
#include "LakeFile.h"

// A closed outline along the cells' edges turned into a smooth ring: the midpoints of its
// edges, then two rounds of corner cutting, so that no step of the 50 m cells shows at 25 m per
// pixel. The result is closed (first point == last point).
std::vector<GeoPoint> SmoothOutline(const MetreRing& corners);

// Whether the point lies inside the closed ring (first point == last point), by the even-odd
// rule: a ray from the point crosses its edges an odd number of times.
bool InsideRing(const std::vector<GeoPoint>& ring, double x, double y);

// Adds each lake (level 2) and its islands (level 3) to the shorelines. Wherever the lakes
// reach (within 10 km of one), the shorelines' own lakes give way to them with their islands
// and ponds, so that each water shows once and where the model puts it. A lake on an island of
// another becomes a pond (level 4) with its islands at level 5. Returns the lakes added.
int AddLakes(const std::vector<LakeOutlines>& lakes, CoastData& coast);

// Reads the lake file and adds its lakes. False, with a message in error, when it is missing or
// malformed.
bool LoadLakes(const std::string& path, CoastData& coast, std::string& error);
