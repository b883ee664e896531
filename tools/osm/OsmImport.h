// The stages of the OpenStreetMap importer, each testable alone: from the vector tiles' layers
// to the kinds a walker's map shows, the merging of two regions' copies of one tile, the tile's
// own extent, the National Grid, simplification, and the clipping to a square's file.
#pragma once
#include "MvtTile.h"
#include "OsmExtract.h"

#include <set>
#include <string>
#include <vector>

class COsgbTransform;

// A feature kept from a tile, still in the tile's integer coordinates.
struct TileFeature {
    OsmKind kind = OsmKind::Minor;
    uint8_t flags = 0;
    std::vector<std::vector<MvtXY>> parts;
};
bool operator<(const TileFeature& a, const TileFeature& b);
bool operator==(const TileFeature& a, const TileFeature& b);

// The layers the importer reads (the rest of the tile is skipped unread).
const std::set<std::string>& ImportedLayers();

// The features of one tile a walker's map needs, with their kinds and flags. Railways are not
// taken from the tiles (they come from the railway lines, whole and without gaps).
std::vector<TileFeature> ClassifyTile(const std::vector<MvtLayer>& layers);

// Two or more regions' copies of one tile as one: the first copy whole; from each later copy the
// lines' segments that an earlier copy already has of the same kind are dropped (so a road
// crossing the regions' boundary, present in both, comes once), and areas and points that an
// earlier copy has with the same geometry.
std::vector<TileFeature> MergeTileCopies(const std::vector<std::vector<TileFeature>>& copies);

struct GridPoint {
    double east = 0, north = 0;
};

struct GridFeature {
    OsmKind kind = OsmKind::Minor;
    uint8_t flags = 0;
    std::vector<std::vector<GridPoint>> parts;
};

struct GridRect {
    double west = 0, south = 0, east = 0, north = 0;
};

// Cuts a feature to a rectangle: lines into the pieces inside, rings along its edges, points kept
// when inside (west and south edges in, east and north out, so a point on an edge lands once).
// False when nothing is left.
bool ClipFeature(const GridFeature& in, const GridRect& rect, GridFeature& out);

struct TileId {
    int z = 14, x = 0, y = 0;
};
// The tile's corner in longitude and latitude for a position given in the tile's coordinates.
void TileToLonLat(const TileId& tile, uint32_t extent, double tx, double ty, double& lon, double& lat);

// The features cut to the tile's own extent (its buffer dropped, so that neighbouring tiles do
// not draw a line twice) and moved onto the National Grid. False when the transformation fails.
bool TileFeaturesToGrid(const TileId& tile, uint32_t extent, const std::vector<TileFeature>& features,
                        const COsgbTransform& grid, std::vector<GridFeature>& out);

// Drops an area's rings smaller than minArea (in the tile's square units) that lie wholly inside
// the tile (small woods, gardens, ponds, and small holes in larger areas); a ring the tile's edge
// cuts is kept, however small its piece, so that large areas never lose a strip. False when no
// ring is left.
bool DropSmallRings(TileFeature& feature, uint32_t extent, double minArea);
// The ground length of one unit of the tile's coordinates, in metres (at the tile's middle).
double TileUnitMetres(const TileId& tile, uint32_t extent);

// Douglas-Peucker within tolerance metres: a line keeps its two ends; a ring keeps its first
// point. Rings that fold to fewer than three points and lines to fewer than two are dropped;
// false when the whole feature is dropped.
std::vector<GridPoint> SimplifyLine(const std::vector<GridPoint>& line, double tolerance);
bool SimplifyFeature(GridFeature& feature, double tolerance);


// The feature in whole metres, cut to the rectangle; points that fall together dropped. False
// when nothing is left.
bool ToSquareFeature(const GridFeature& in, const GridRect& rect, OsmFeature& out);

// Lines of one kind and flags that continue one another (one ends where the other starts and no
// third line touches that point: a way cut at a tile's edge, or a way and the next) joined into
// one, each line then a feature of one part. Saves the repeated point and lets dashes run on.
void JoinLines(OsmSquare& square);

// The side of the cells in which an older snapshot fills the square, in metres, and how many
// cells from the square's own lines the older areas and points stay.
constexpr double kFillCell = 100;
constexpr int kFillAreaReach = 3;

// Adds an older snapshot's features (already cut to the square's rectangle) where the square's own
// have nothing: a cell of kFillCell metres that any of the square's lines or points but a railway
// crosses is covered. Of the older features, lines keep their runs of segments whose middles lie
// in uncovered cells; areas and points are kept whole when most of their points lie more than
// kFillAreaReach cells from a covered one. Railways are never taken from the older snapshot
// (they come from the railway lines).
void FillFromOlder(OsmSquare& square, const std::vector<OsmFeature>& older, const GridRect& rect);

// The square's features in one fixed order (kind, flags, geometry), exact doubles dropped, so
// that a re-run writes the same bytes.
void SortSquare(OsmSquare& square);
