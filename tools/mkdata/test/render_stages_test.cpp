// The renderer's view of the grid and its stages alone: the view under a map frame puts every
// point in the frame's pixel, the 1 km grid lies on whole kilometres at every scale it is drawn
// at, and two neighbouring views draw what one view over both draws, without a seam.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "render/OsmLayers.h"
#include "render/RenderView.h"
#include "render/SquareRenderer.h"
#include "render/Style.h"

namespace {

bool IsGrid(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFFu) == Style::kGrid; }

} // namespace

TEST(RenderView, TheViewUnderAFramePutsEveryPointInTheFramesPixel)
{
    for (double scale : kMapScales) {
        // An origin on the lattice of the scale, near Ben Nevis.
        const double east = std::floor(210000 / scale) * scale, north = std::floor(765000 / scale) * scale;
        const MapFrame frame(east, north, scale, 640, 480);
        const RenderView view = RenderView::Of(frame);
        EXPECT_EQ(view.width, 640);
        EXPECT_EQ(view.height, 480);
        EXPECT_EQ(view.metresPerPixel, scale);
        for (int64_t e = static_cast<int64_t>(east) - 7; e < east + 640 * scale; e += static_cast<int64_t>(37 * scale) + 3) {
            for (int64_t n = static_cast<int64_t>(north) - 7; n < north + 490 * scale; n += static_cast<int64_t>(29 * scale) + 5) {
                int x = -1, y = -1;
                if (!frame.PixelOf(e, n, x, y))
                    continue;
                EXPECT_EQ(MapFrame::LatticeColumn(static_cast<double>(e), scale) - view.left, x) << scale;
                EXPECT_EQ(MapFrame::LatticeRow(static_cast<double>(n), scale) - view.top, y) << scale;
            }
        }
    }
    // The tiles' square, NN's 100 km at 25 m: the frame whose bottom edge lies one row below the
    // square (its bottom line is height 1).
    const RenderView nn = RenderView::Of(MapFrame(200000, 700000 - 25, 25, 4000, 4000));
    EXPECT_EQ(nn.left, RenderView::Square(8000, 20000).left);
    EXPECT_EQ(nn.top, RenderView::Square(8000, 20000).top);
}

TEST(RenderStages, TheGridLiesOnWholeKilometresAtEveryScaleItIsDrawnAt)
{
    for (double scale : kMapScales) {
        RenderView view;
        view.metresPerPixel = scale;
        view.left = static_cast<int>(std::lround(216333 / scale));
        view.top = static_cast<int>(std::lround((kGridTopMetres - 771777) / scale));
        view.width = 700;
        view.height = 500;
        QImage image;
        FillSeaAndGrid(view, image);
        const bool drawn = 1000 / scale >= 40 && 1000 / scale == std::floor(1000 / scale);
        int columns = 0, rows = 0;
        for (int x = 0; x < view.width; ++x) {
            // A grid column runs the picture's height; its west edge lies on a whole kilometre.
            const bool km = std::fmod((view.left + x) * scale, 1000.0) == 0;
            EXPECT_EQ(IsGrid(image, x, 1) && IsGrid(image, x, 2) && IsGrid(image, x, view.height - 2), drawn && km)
                << scale << " column " << x;
            columns += drawn && km;
        }
        for (int y = 0; y < view.height; ++y) {
            // A grid row's southern edge lies on a whole kilometre.
            const double south = kGridTopMetres - (view.top + y + 1) * scale;
            const bool km = std::fmod(south, 1000.0) == 0;
            EXPECT_EQ(IsGrid(image, 1, y) && IsGrid(image, 2, y) && IsGrid(image, view.width - 2, y), drawn && km)
                << scale << " row " << y;
            rows += drawn && km;
        }
        if (drawn) {
            EXPECT_GE(columns, static_cast<int>(700 * scale / 1000));
            EXPECT_GE(rows, static_cast<int>(500 * scale / 1000));
        }
    }
}

TEST(RenderStages, TwoNeighbouringViewsDrawWhatOneViewOverBothDraws)
{
    // Land with a lake and a shoreline river; roads, a path, a wood and a stream of the extract.
    const double w = 300000, s = 500000;
    CoastData coast;
    coast.rings.push_back({1, {{w - 5000, s - 5000}, {w + 15000, s - 5000}, {w + 13000, s + 6000}, {w - 5000, s + 15000},
                               {w - 5000, s - 5000}}});
    coast.rings.push_back({2, {{w + 1000, s + 1000}, {w + 3200, s + 1300}, {w + 2100, s + 3100}, {w + 1000, s + 1000}}});
    // The river runs west of the 10 km line at 300 km east, where the extract has no waterway
    // (its stream starts east of the line).
    coast.rivers.push_back({2, {{w - 2400, s + 100}, {w - 1500, s + 2900}, {w - 600, s + 3500}}});
    OsmSquare osm;
    auto line = [&](OsmKind kind, std::vector<OsmPoint> pts) {
        OsmFeature f;
        f.kind = kind;
        f.parts.push_back(std::move(pts));
        osm.features.push_back(f);
    };
    const int W = static_cast<int>(w), S = static_cast<int>(s);
    line(OsmKind::Primary, {{W - 2000, S + 4100}, {W + 2700, S + 3900}, {W + 5300, S + 4400}});
    line(OsmKind::Path, {{W + 2400, S + 400}, {W + 2600, S + 4800}});
    line(OsmKind::Stream, {{W + 500, S + 4500}, {W + 4000, S + 4700}});
    line(OsmKind::Wood, {{W + 3300, S + 500}, {W + 4400, S + 700}, {W + 4200, S + 1900}, {W + 3400, S + 1700}});
    const MapFeatures features;
    const CSquareRenderer renderer(coast, features, nullptr);
    for (double scale : {3.125, 25.0}) {
        RenderView whole;
        whole.metresPerPixel = scale;
        whole.left = static_cast<int>((w - 2500) / scale);
        whole.top = static_cast<int>((kGridTopMetres - s - 5000) / scale);
        whole.width = static_cast<int>(5000 / scale);
        whole.height = static_cast<int>(5000 / scale);
        RenderView west = whole, east = whole;
        west.width = whole.width / 2 + 7;
        east.left = whole.left + west.width;
        east.width = whole.width - west.width;
        QImage all, a, b;
        std::string error;
        ASSERT_TRUE(renderer.Draw(whole, all, error, {}, nullptr, &osm));
        ASSERT_TRUE(renderer.Draw(west, a, error, {}, nullptr, &osm));
        ASSERT_TRUE(renderer.Draw(east, b, error, {}, nullptr, &osm));
        EXPECT_TRUE(a == all.copy(0, 0, west.width, whole.height)) << scale;
        EXPECT_TRUE(b == all.copy(west.width, 0, east.width, whole.height)) << scale;
    }
}
