// The printed page's layout: paper, margins, the map's ground at true scale and its grid.
#include "print/PageLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "grid/NationalGrid.h"

namespace {

constexpr double kTitleBandMm = 9.0;
constexpr double kCollarMm = 6.0;
constexpr double kFooterMm = 34.0;
constexpr double kMmPerInch = 25.4;

// Portrait width and height of the sheet in millimetres. A3 is 297 by 420, and any other paper is
// taken as A4, 210 by 297. Landscape swaps the two.
void PaperSize(Paper paper, bool landscape, double& width, double& height)
{
    width = paper == Paper::A3 ? 297.0 : 210.0;
    height = paper == Paper::A3 ? 420.0 : 297.0;
    if (landscape)
        std::swap(width, height);
}

// The bands of the page from the top: title, collar, map, collar, footer.
void LayOutBands(PageLayout& layout)
{
    // Worked for A4 portrait: the printable area is 190 by 277 mm at (10, 10), the title takes y
    // 10 to 19, the footer y 253 to 287, and the map's box is 178 by 222 mm at (16, 25).
    const double m = kPageMarginMm;
    layout.printable = {m, m, layout.pageWidthMm - 2 * m, layout.pageHeightMm - 2 * m};
    const RectMm& p = layout.printable;
    layout.collarMm = kCollarMm;
    layout.title = {p.x, p.y, p.w, kTitleBandMm};
    layout.footer = {p.x, p.Bottom() - kFooterMm, p.w, kFooterMm};
    // The map fills what is left inside its collar with whole pixels, centred.
    const double boxX = p.x + kCollarMm, boxY = layout.title.Bottom() + kCollarMm;
    const double boxW = p.w - 2 * kCollarMm, boxH = layout.footer.y - kCollarMm - boxY;
    // Whole pixels at kPrintDpi: 178 mm is 2102.36 dots, so 2102 columns, and the map shrinks to
    // 177.97 mm with the 0.03 mm left over split between both sides. The picture drawn at
    // kPrintDpi then fills the map rectangle exactly.
    layout.pixelsWide = static_cast<int>(std::floor(boxW / kMmPerInch * kPrintDpi));
    layout.pixelsHigh = static_cast<int>(std::floor(boxH / kMmPerInch * kPrintDpi));
    layout.map.w = layout.pixelsWide * kMmPerInch / kPrintDpi;
    layout.map.h = layout.pixelsHigh * kMmPerInch / kPrintDpi;
    layout.map.x = boxX + (boxW - layout.map.w) / 2;
    layout.map.y = boxY + (boxH - layout.map.h) / 2;
}

// The map's ground: the block of the lattice nearest to the request's centre.
void LayOutGround(PageLayout& layout)
{
    const double mpp = layout.metresPerPixel;
    const PageRequest& r = layout.request;
    // Rounding puts the picture's top-left on a whole lattice pixel, so the page's pixels are the
    // lattice's own. The edges below come from that pixel and not from the requested centre, which
    // may sit up to half a pixel off the map's middle.
    layout.latticeLeft = static_cast<int>(std::lround(MapFrame::LatticeX(r.centreEast, mpp) - layout.pixelsWide / 2.0));
    layout.latticeTop = static_cast<int>(std::lround(MapFrame::LatticeY(r.centreNorth, mpp) - layout.pixelsHigh / 2.0));
    layout.westEast = layout.latticeLeft * mpp;
    layout.eastEast = layout.westEast + layout.pixelsWide * mpp;
    // Lattice rows count down from kGridTopMetres, so the north edge is that height less
    // latticeTop rows, and the south edge is pixelsHigh rows lower.
    layout.northNorth = kGridTopMetres - layout.latticeTop * mpp;
    layout.southNorth = layout.northNorth - layout.pixelsHigh * mpp;
}

void LayOutGrid(PageLayout& layout)
{
    layout.eastings.clear();
    layout.northings.clear();
    // Every whole kilometre from the west edge to the east edge, west to east, with a line that
    // falls exactly on an edge included. Only the x of each position is kept.
    for (long k = static_cast<long>(std::ceil(layout.westEast / 1000)); k * 1000.0 <= layout.eastEast; ++k) {
        double x = 0, y = 0;
        layout.PageOf(k * 1000.0, layout.northNorth, x, y);
        layout.eastings.push_back({x, k * 1000, TwoFigureKilometres(k)});
    }
    // Northing lines run from the north edge down to the south edge, so they are listed north to
    // south. Only the y of each position is kept.
    for (long k = static_cast<long>(std::floor(layout.northNorth / 1000)); k * 1000.0 >= layout.southNorth; --k) {
        double x = 0, y = 0;
        layout.PageOf(layout.westEast, k * 1000.0, x, y);
        layout.northings.push_back({y, k * 1000, TwoFigureKilometres(k)});
    }
}

// The letters of every lettered 100 km square with ground on the map, at the middle of that ground.
void LayOutSquares(PageLayout& layout)
{
    layout.squares.clear();
    constexpr double kSquare = 100000.0;
    // Visits each 100 km cell the map overlaps and cuts it down to the map's edges. It looks up
    // the letters at the middle of that part, so a map across a square boundary gets letters in
    // each piece.
    for (double e0 = std::floor(layout.westEast / kSquare) * kSquare; e0 < layout.eastEast; e0 += kSquare) {
        for (double n0 = std::floor(layout.southNorth / kSquare) * kSquare; n0 < layout.northNorth; n0 += kSquare) {
            const double w = std::max(e0, layout.westEast), e = std::min(e0 + kSquare, layout.eastEast);
            const double s = std::max(n0, layout.southNorth), n = std::min(n0 + kSquare, layout.northNorth);
            const int cell = SquareCellAt((w + e) / 2, (s + n) / 2);
            if (cell < 0 || !IsNamedSquare(g_SquareLetters[cell]))
                continue;
            SquareMark mark;
            mark.letters = g_SquareLetters[cell];
            layout.PageOf((w + e) / 2, (s + n) / 2, mark.xMm, mark.yMm);
            layout.squares.push_back(mark);
        }
    }
}

} // namespace

std::string ScaleText(int scale)
{
    // The thousands and the rest, padded to three figures, with a space between: 25000 gives "1:25
    // 000" and 50000 gives "1:50 000".
    const int thousands = scale / 1000, rest = scale % 1000;
    char text[32];
    std::snprintf(text, sizeof text, "1:%d %03d", thousands, rest);
    return text;
}

std::string PaperText(Paper paper, bool landscape)
{
    return std::string(paper == Paper::A3 ? "A3" : "A4") + (landscape ? " landscape" : " portrait");
}

std::string PageReference(double east, double north)
{
    const int cell = SquareCellAt(east, north);
    if (cell < 0 || !IsNamedSquare(g_SquareLetters[cell])) {
        char text[48];
        std::snprintf(text, sizeof text, "%.0f E %.0f N", std::floor(east), std::floor(north));
        return text;
    }
    // Hundreds of metres within the square, rounded down: an easting 18 450 m past the square's
    // false easting gives 184.
    const int e = static_cast<int>(std::floor((east - SquareFalseEastingMetres(cell)) / 100));
    const int n = static_cast<int>(std::floor((north - SquareFalseNorthingMetres(cell)) / 100));
    const std::string six = SixFigureRef(g_SquareLetters[cell], e, n);
    // Splits the reference into its two letters and two groups of three figures, as in "NY 224
    // 012".
    return six.substr(0, 2) + ' ' + six.substr(2, 3) + ' ' + six.substr(5, 3);
}

PixelBox PageOnView(const PageLayout& layout, const MapFrame& view)
{
    // The pixels that hold the ground just inside each edge: the west and north edges are the
    // left and top of theirs, the east and south edges the right and bottom of theirs.
    const double inset = layout.metresPerPixel / 2;
    PixelBox box;
    double x = 0, y = 0;
    // Half a page pixel in from each edge lands on the centre of the ground's edge pixel. Half a
    // view pixel out from that centre then gives the pixel's outer edge.
    view.PixelCentreOf(layout.westEast + inset, layout.northNorth - inset, x, y);
    box.left = x - 0.5;
    box.top = y - 0.5;
    view.PixelCentreOf(layout.eastEast - inset, layout.southNorth + inset, x, y);
    box.right = x + 0.5;
    box.bottom = y + 0.5;
    return box;
}

bool MiddleOfLines(const std::vector<std::vector<GridMetres>>& lines, double& east, double& north)
{
    // The first point seeds all four bounds; lines with no points add nothing.
    bool any = false;
    double west = 0, eastMost = 0, south = 0, northMost = 0;
    for (const auto& line : lines) {
        for (const GridMetres& p : line) {
            west = any ? std::min(west, p.easting) : p.easting;
            eastMost = any ? std::max(eastMost, p.easting) : p.easting;
            south = any ? std::min(south, p.northing) : p.northing;
            northMost = any ? std::max(northMost, p.northing) : p.northing;
            any = true;
        }
    }
    if (!any)
        return false;
    east = (west + eastMost) / 2;
    north = (south + northMost) / 2;
    return true;
}

MapFrame PageLayout::Frame() const
{
    // The frame's top row stands at height pixelsHigh above its origin, one cell below the
    // picture's bottom edge.
    return MapFrame(westEast, southNorth - metresPerPixel, metresPerPixel, pixelsWide, pixelsHigh);
}

void PageLayout::PageOf(double east, double north, double& xMm, double& yMm) const
{
    // At 1:25 000 a metre of ground is 0.04 mm of paper, so a kilometre is 40 mm. y grows down the
    // page, so it counts from the north edge.
    const double mmPerMetre = 1000.0 / request.scale;
    xMm = map.x + (east - westEast) * mmPerMetre;
    yMm = map.y + (northNorth - north) * mmPerMetre;
}

bool LayOutPage(const PageRequest& request, PageLayout& layout, std::string& error)
{
    if (request.scale != 25000 && request.scale != 50000) {
        error = "The scale must be 1:25 000 or 1:50 000.";
        return false;
    }
    const int cell = SquareCellAt(request.centreEast, request.centreNorth);
    if (cell < 0 || !IsNamedSquare(g_SquareLetters[cell])) {
        error = "The page's centre lies off the National Grid.";
        return false;
    }
    // A fresh layout, so no grid lines, squares or corners of an earlier page remain. The steps
    // below must run in this order: the ground needs the pixel counts from the bands, and the
    // grid, squares and corners need the ground's edges.
    layout = PageLayout();
    layout.request = request;
    PaperSize(request.paper, request.landscape, layout.pageWidthMm, layout.pageHeightMm);
    // Metres of ground under one 300 dpi dot: 25000 x 0.0254 / 300 gives 2.117 m at 1:25 000, and
    // 4.233 m at 1:50 000.
    layout.metresPerPixel = request.scale * (kMmPerInch / 1000.0) / kPrintDpi;
    // A kilometre on paper is 40 mm at 1:25 000 and 20 mm at 1:50 000, so the 2 km bar is 80 or 40
    // mm long.
    layout.kilometreMm = 1000.0 * 1000.0 / request.scale;
    layout.scaleBarKm = 2;
    LayOutBands(layout);
    LayOutGround(layout);
    LayOutGrid(layout);
    LayOutSquares(layout);
    layout.cornerNW = PageReference(layout.westEast, layout.northNorth);
    layout.cornerNE = PageReference(layout.eastEast, layout.northNorth);
    layout.cornerSW = PageReference(layout.westEast, layout.southNorth);
    layout.cornerSE = PageReference(layout.eastEast, layout.southNorth);
    return true;
}
