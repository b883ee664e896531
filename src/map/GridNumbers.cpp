// The grid's numbers: the frame's lines at the scale's spacing, their pixels by the frame's
// mapping (the pixel whose cell begins at the line, where the renderer draws it), and a box for
// each number at each edge that stays clear of the others.
#include "map/GridNumbers.h"

#include <algorithm>
#include <cmath>

#include "grid/NationalGrid.h"
#include "map/LabelLayer.h"

namespace {

constexpr int kRim = 1;  // the white rim around each number
// The grid's extent, metres: lines beyond it belong to no square.
constexpr double kGridEastMetres = 700000.0;

// The grid's own blue, darker, so that the small figures read on the blue lines and the tints.
constexpr uint32_t kGridNumberText = 0x00A0400E;  // a COLORREF: red 14, green 64, blue 160

struct Line {
    bool easting;
    int pixel;
    long metres;
};

// The numbered lines that cross the picture: eastings west to east, northings north to south.
std::vector<Line> LinesOf(const MapFrame& frame, double spacing)
{
    std::vector<Line> lines;
    const double m = frame.MetresPerPixel();
    const double west = frame.OriginEast(), east = west + frame.Width() * m;
    // Picture row 0 covers northings from the origin plus height pixels.
    const double south = frame.OriginNorth() + m, north = frame.OriginNorth() + (frame.Height() + 1) * m;
    for (double e = std::ceil(west / spacing) * spacing; e < east; e += spacing) {
        if (e < 0 || e > kGridEastMetres)
            continue;
        double x = 0, y = 0;
        frame.PixelCentreOf(e, frame.OriginNorth(), x, y);
        const int column = static_cast<int>(std::floor(x));
        if (column >= 0 && column < frame.Width())
            lines.push_back({true, column, std::lround(e)});
    }
    for (double n = std::floor(north / spacing) * spacing; n >= south; n -= spacing) {
        if (n < 0 || n > kGridTopMetres)
            continue;
        double x = 0, y = 0;
        frame.PixelCentreOf(frame.OriginEast(), n, x, y);
        const int row = static_cast<int>(std::floor(y));
        if (row >= 0 && row < frame.Height())
            lines.push_back({false, row, std::lround(n)});
    }
    return lines;
}

// The box of a number of w x h pixels (rim included) for the line at an edge: centred on the line,
// against the edge.
LabelBox BoxAt(const Line& line, int edge, int w, int h, int width, int height)
{
    switch (edge) {
    case 0: return {line.pixel - w / 2, 0, w, h};                  // top
    case 1: return {0, line.pixel - h / 2, w, h};                  // left
    case 2: return {line.pixel - w / 2, height - h, w, h};         // bottom
    default: return {width - w, line.pixel - h / 2, w, h};         // right
    }
}

} // namespace

double GridNumberSpacing(double metresPerPixel)
{
    const double spacing = GridSpacing(metresPerPixel);
    return spacing <= 10000 ? spacing : 0;
}

std::vector<GridNumber> LayOutGridNumbers(const MapFrame& frame, HillPainter& painter,
                                          const std::vector<LabelBox>& keepClear)
{
    std::vector<GridNumber> numbers;
    const double spacing = frame.Valid() ? GridNumberSpacing(frame.MetresPerPixel()) : 0;
    if (spacing == 0)
        return numbers;
    const std::vector<Line> lines = LinesOf(frame, spacing);
    const int width = frame.Width(), height = frame.Height();
    std::vector<LabelBox> taken;
    for (const LabelBox& box : keepClear) {
        if (box.w > 0 && box.h > 0)
            taken.push_back(box);
    }
    for (int edge = 0; edge < 4; ++edge) {
        const bool eastings = edge % 2 == 0;
        for (const Line& line : lines) {
            if (line.easting != eastings)
                continue;
            GridNumber number;
            number.easting = line.easting;
            number.line = line.pixel;
            number.metres = line.metres;
            number.text = TwoFigureKilometres(line.metres / 1000);
            int w = 0, h = 0;
            painter.MeasureText(number.text, TextStyle::Attribution, w, h);
            number.box = BoxAt(line, edge, w + 2 * kRim, h + 2 * kRim, width, height);
            const LabelBox& b = number.box;
            if (b.x < 0 || b.y < 0 || b.x + b.w > width || b.y + b.h > height ||
                std::any_of(taken.begin(), taken.end(), [&](const LabelBox& t) { return t.Overlaps(b); }))
                continue;
            taken.push_back(b);
            numbers.push_back(std::move(number));
        }
    }
    return numbers;
}

void AddGridNumberTexts(const std::vector<GridNumber>& numbers, std::vector<HillText>& texts)
{
    for (const GridNumber& n : numbers)
        texts.push_back({n.box.x + kRim, n.box.y + kRim, n.text, kGridNumberText, TextStyle::Attribution, true});
}
