// The printed page's layout at true scale, in millimetres from the page's top-left corner: the
// paper, the 10 mm margins, the map's rectangle and the lattice view drawn into it, the 1 km grid
// with its two-figure numbers on all four sides, the 100 km square letters, the corners as grid
// references, the scale bar, grid north and the key's place. Plain rules, no drawing.
#pragma once
#include <string>
#include <vector>

#include "grid/GridMetres.h"
#include "map/MapFrame.h"

enum class Paper { A4, A3 };

struct PageRequest {
    double centreEast = 0, centreNorth = 0;  // full National Grid metres
    int scale = 25000;                       // 25000 or 50000: the map's scale 1:scale
    Paper paper = Paper::A4;
    bool landscape = false;
};

// The resolution the map's picture is drawn at.
constexpr double kPrintDpi = 300.0;
// The white border a home printer can print inside.
constexpr double kPageMarginMm = 10.0;

struct RectMm {
    double x = 0, y = 0, w = 0, h = 0;  // y from the page's top
    double Right() const { return x + w; }
    double Bottom() const { return y + h; }
};

// One grid line crossing the map and its number, written in the collar at both of its ends.
struct GridLine {
    double positionMm = 0;  // x of an easting line, y of a northing line
    long metres = 0;        // its full easting or northing
    std::string number;     // the two figures walkers read: kilometres within the 100 km square
};

// A 100 km square's letters, written where the square's ground lies on the map.
struct SquareMark {
    std::string letters;
    double xMm = 0, yMm = 0;  // the centre of the square's part of the map
};

struct PageLayout {
    PageRequest request;
    double pageWidthMm = 0, pageHeightMm = 0;
    RectMm printable;       // inside the margins
    RectMm title;           // the title's band above the map
    RectMm map;             // the map itself: exactly the picture's ground at the scale
    RectMm footer;          // below the map's collar: scale bar, key, corners, date, attributions
    double collarMm = 0;    // the band around the map that holds the grid numbers
    double metresPerPixel = 0;
    int pixelsWide = 0, pixelsHigh = 0;
    int latticeLeft = 0, latticeTop = 0;  // the picture's top-left pixel of the grid-wide lattice
    double westEast = 0, eastEast = 0, southNorth = 0, northNorth = 0;  // the map's edges, metres
    std::vector<GridLine> eastings, northings;
    std::vector<SquareMark> squares;
    // The corners as six-figure references: north-west, north-east, south-west, south-east; a
    // corner beyond the lettered squares is written in full metres.
    std::string cornerNW, cornerNE, cornerSW, cornerSE;
    // The scale bar: whole kilometres and their length on paper.
    int scaleBarKm = 0;
    double kilometreMm = 0;

    double PageWidthPoints() const { return pageWidthMm * 72.0 / 25.4; }
    double PageHeightPoints() const { return pageHeightMm * 72.0 / 25.4; }
    // The map's frame: picture pixel (x, y) is the frame's pixel, placed as every overlay is placed.
    MapFrame Frame() const;
    // Where a grid position lies on the page, in millimetres (on or off the map).
    void PageOf(double east, double north, double& xMm, double& yMm) const;
    bool OnMap(double east, double north) const
    {
        return east >= westEast && east <= eastEast && north >= southNorth && north <= northNorth;
    }
};

// Lays out the page; false with a message when the request can't be printed (an unknown scale,
// a centre off the National Grid).
bool LayOutPage(const PageRequest& request, PageLayout& layout, std::string& error);

// The scale as text, for example "1:25 000".
std::string ScaleText(int scale);
// The paper as text, for example "A4 portrait".
std::string PaperText(Paper paper, bool landscape);
// The grid reference of a point as the page writes its corners, for example "NY 224 012".
std::string PageReference(double east, double north);

// A box in a view's pixels, edges between pixels: column x spans x to x + 1.
struct PixelBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
};

// Where the page's map lies on a view of the map (on or off it): the edges of the pixels that
// hold the map's ground.
PixelBox PageOnView(const PageLayout& layout, const MapFrame& view);

// The middle of the box around the lines' points, where a page of a walk is centred; false when
// the lines hold no point.
bool MiddleOfLines(const std::vector<std::vector<GridMetres>>& lines, double& east, double& north);
