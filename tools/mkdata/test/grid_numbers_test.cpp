// The grid's numbers agree with the grid the renderer draws: each number stands on a line of the
// drawn grid and names that line's kilometres, and every drawn line away from the corners has its
// number, on the tiles' map and on free views at the fine and the overview scales.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "grid/NationalGrid.h"
#include "map/GridNumbers.h"
#include "map/LabelLayer.h"
#include "render/RenderView.h"
#include "render/SquareRenderer.h"
#include "render/Style.h"

namespace {

class BoxPainter : public HillPainter {
public:
    void MeasureText(const std::string& text, TextStyle, int& width, int& height) override
    {
        width = 6 * static_cast<int>(text.size());
        height = 11;
    }
    void DrawTexts(CMyBitMap&, const std::vector<HillText>&) override {}
};

// The picture's columns (or rows) drawn wholly in a grid colour.
std::set<int> GridLinesOf(const QImage& image, bool columns)
{
    std::set<int> lines;
    const int across = columns ? image.width() : image.height(), along = columns ? image.height() : image.width();
    for (int i = 0; i < across; ++i) {
        bool all = true;
        for (int j = 0; j < along && all; ++j) {
            const QRgb p = columns ? image.pixel(i, j) : image.pixel(j, i);
            const uint32_t rgb = p & 0xFFFFFFu;
            all = rgb == Style::kGrid || rgb == Style::kCoarseGrid;
        }
        if (all)
            lines.insert(i);
    }
    return lines;
}

void ExpectNumbersOnTheDrawnGrid(const MapFrame& frame, double spacing)
{
    QImage image;
    FillSeaAndGrid(RenderView::Of(frame), image);
    const std::set<int> columns = GridLinesOf(image, true), rows = GridLinesOf(image, false);
    ASSERT_FALSE(columns.empty());
    ASSERT_FALSE(rows.empty());
    BoxPainter painter;
    const std::vector<GridNumber> numbers = LayOutGridNumbers(frame, painter, {});
    std::set<int> numberedColumns, numberedRows;
    const double m = frame.MetresPerPixel();
    for (const GridNumber& n : numbers) {
        SCOPED_TRACE(n.text + (n.easting ? " easting" : " northing"));
        // On a drawn line, centred on it.
        EXPECT_EQ((n.easting ? columns : rows).count(n.line), 1u) << n.line;
        const int from = n.easting ? n.box.x : n.box.y, size = n.easting ? n.box.w : n.box.h;
        EXPECT_LE(std::abs(2 * (n.line - from) - size), 1);
        // Naming the line whose pixel it stands on: the pixel's cell begins at the line.
        double east = 0, north = 0;
        frame.GridOf(n.easting ? n.line : 0, n.easting ? 0 : n.line, east, north);
        const double at = (n.easting ? east : north) - m / 2;
        EXPECT_NEAR(at, static_cast<double>(n.metres), 1e-6);
        EXPECT_EQ(std::fmod(static_cast<double>(n.metres), spacing), 0.0);
        EXPECT_EQ(n.text, TwoFigureKilometres(std::lround(at / 1000)));
        (n.easting ? numberedColumns : numberedRows).insert(n.line);
    }
    // Every line away from the corners is numbered.
    for (int c : columns) {
        if (c >= 20 && c < frame.Width() - 20) {
            EXPECT_EQ(numberedColumns.count(c), 1u) << "column " << c;
        }
    }
    for (int r : rows) {
        if (r >= 20 && r < frame.Height() - 20) {
            EXPECT_EQ(numberedRows.count(r), 1u) << "row " << r;
        }
    }
}

TEST(GridNumbers, StandOnTheLinesTheRendererDrawsAndNameTheirKilometres)
{
    // Langdale, NY 28 06.
    for (double m : {3.125, 6.25, 12.5, 25.0}) {
        SCOPED_TRACE(m);
        ExpectNumbersOnTheDrawnGrid(MapFrame::Keeping(328000, 506000, 300, 170, m, 600, 340), 1000);
    }
    // The tiles' map of NY 2 0 to NY 3 1 at 25 m a pixel, its bottom-left tile at 320 km east.
    const std::vector<TileCell> layout = {{{'N', 'Y', '\0'}, 2, 0}, {{'N', 'Y', '\0'}, 3, 0},
                                          {{'N', 'Y', '\0'}, 2, 1}, {{'N', 'Y', '\0'}, 3, 1}};
    ExpectNumbersOnTheDrawnGrid(MapFrame(layout, 2, 2, 800, 800), 1000);
    // The overview scales that draw the 10 km grid number it.
    for (double m : {50.0, 100.0, 400.0}) {
        SCOPED_TRACE(m);
        ExpectNumbersOnTheDrawnGrid(MapFrame::Keeping(328000, 506000, 300, 170, m, 600, 340), 10000);
    }
}

TEST(GridNumbers, NoneWhereOnlyTheHundredKilometreGridIsDrawnOrOffTheGrid)
{
    BoxPainter painter;
    for (double m : {800.0, 1600.0})
        EXPECT_TRUE(LayOutGridNumbers(MapFrame::Keeping(328000, 506000, 300, 170, m, 600, 340), painter, {}).empty());
    // West of the grid's origin the lines belong to no square: only those east of it are numbered.
    for (const GridNumber& n : LayOutGridNumbers(MapFrame::Keeping(0, 506000, 300, 170, 6.25, 600, 340), painter, {}))
        EXPECT_TRUE(!n.easting || n.metres >= 0) << n.metres;
    // A box to keep clear keeps the numbers off it.
    const LabelBox legend{400, 200, 200, 140};
    for (const GridNumber& n :
         LayOutGridNumbers(MapFrame::Keeping(328000, 506000, 300, 170, 6.25, 600, 340), painter, {legend}))
        EXPECT_FALSE(n.box.Overlaps(legend)) << n.text;
}

} // namespace
