// The coverage raster the views' lines and areas are drawn through: the cover of every pixel is
// the share of it the outline covers, outlines beyond the picture count as far as they reach in,
// holes stay open under the even-odd rule, a line's pieces join without gaps, dashes fall where
// their pattern puts them, and a sweep leaves the raster clear.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/CoverageRaster.h"

namespace {

// Every pixel's cover (0 to 255) after a sweep, row by row.
struct Covers {
    int width, height;
    std::vector<int> at;
    int operator()(int x, int y) const { return at[static_cast<size_t>(y * width + x)]; }
    double Sum() const
    {
        double s = 0;
        for (int c : at)
            s += c / 255.0;
        return s;
    }
};

Covers Swept(CCoverageRaster& raster, CCoverageRaster::Rule rule)
{
    Covers c{raster.Width(), raster.Height(), std::vector<int>(static_cast<size_t>(raster.Width() * raster.Height()), 0)};
    raster.Sweep(rule, [&](int y, int x, const uint8_t* covers, int n) {
        EXPECT_GE(x, 0);
        EXPECT_LE(x + n, c.width);
        EXPECT_GE(y, 0);
        EXPECT_LT(y, c.height);
        for (int i = 0; i < n; ++i)
            c.at[static_cast<size_t>(y * c.width + x + i)] = covers[i];
    });
    return c;
}

TEST(CoverageRaster, PolygonsCoverTheirAreaAndWholePixelsInside)
{
    struct Case {
        const char* name;
        std::vector<double> xy;
        double area;
        int insideX, insideY;    // a pixel wholly inside
        int outsideX, outsideY;  // a pixel wholly outside
    };
    const Case cases[] = {
        {"rectangle on fractions", {2.25, 3.5, 17.75, 3.5, 17.75, 12.25, 2.25, 12.25}, 15.5 * 8.75, 10, 8, 1, 1},
        {"the same turned the other way", {2.25, 3.5, 2.25, 12.25, 17.75, 12.25, 17.75, 3.5}, 15.5 * 8.75, 10, 8, 19, 13},
        {"triangle", {1, 1, 31, 1, 1, 19}, 30.0 * 18 / 2, 4, 3, 28, 17},
        {"diamond", {16, 0.5, 30.5, 10, 16, 19.5, 1.5, 10}, 29.0 * 19 / 2, 16, 10, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto rule : {CCoverageRaster::Rule::NonZero, CCoverageRaster::Rule::EvenOdd}) {
            CCoverageRaster raster(32, 20);
            raster.Polygon(c.xy.data(), static_cast<int>(c.xy.size() / 2));
            const Covers covers = Swept(raster, rule);
            // Each pixel's cover is rounded to 1/255.
            EXPECT_NEAR(covers.Sum(), c.area, 0.002 * c.area + 1);
            EXPECT_EQ(covers(c.insideX, c.insideY), 255);
            EXPECT_EQ(covers(c.outsideX, c.outsideY), 0);
        }
    }
    // A pixel a quarter covered, at the rectangle's corner.
    CCoverageRaster raster(32, 20);
    const double square[] = {2.5, 3.5, 10, 3.5, 10, 10, 2.5, 10};
    raster.Polygon(square, 4);
    EXPECT_NEAR(Swept(raster, CCoverageRaster::Rule::NonZero)(2, 3), 64, 1);
}

TEST(CoverageRaster, OutlinesBeyondThePictureCountAsFarAsTheyReachIn)
{
    CCoverageRaster raster(16, 10);
    const double huge[] = {-1e7, -1e7, 1e7, -1e7, 1e7, 1e7, -1e7, 1e7};
    raster.Polygon(huge, 4);
    const Covers all = Swept(raster, CCoverageRaster::Rule::NonZero);
    for (int c : all.at)
        EXPECT_EQ(c, 255);

    // From far left to a quarter into column 3, rows 2 to 5: columns 0-2 whole, 3 a quarter.
    const double left[] = {-50, 2, 3.25, 2, 3.25, 6, -50, 6};
    raster.Polygon(left, 4);
    const Covers part = Swept(raster, CCoverageRaster::Rule::NonZero);
    for (int y = 0; y < 10; ++y) {
        SCOPED_TRACE(y);
        const bool row = y >= 2 && y < 6;
        EXPECT_EQ(part(0, y), row ? 255 : 0);
        EXPECT_EQ(part(2, y), row ? 255 : 0);
        EXPECT_NEAR(part(3, y), row ? 64 : 0, 1);
        EXPECT_EQ(part(4, y), 0);
    }

    // Wholly outside, or not numbers at all: nothing, and no harm.
    const double away[] = {20, 1, 30, 1, 30, 8};
    raster.Polygon(away, 3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    raster.Edge(nan, 1, 5, 8);
    raster.Edge(1, 1, std::numeric_limits<double>::infinity(), 8);
    EXPECT_EQ(Swept(raster, CCoverageRaster::Rule::NonZero).Sum(), 0);
}

TEST(CoverageRaster, RingsWithinRingsAreHolesUnderEvenOddAndFilledUnderNonZeroWhenTurnedAlike)
{
    const double outer[] = {2, 2, 30, 2, 30, 18, 2, 18};
    const double innerAlike[] = {10, 6, 20, 6, 20, 14, 10, 14};
    const double innerReversed[] = {10, 6, 10, 14, 20, 14, 20, 6};
    for (const double* inner : {innerAlike, innerReversed}) {
        CCoverageRaster raster(32, 20);
        raster.Polygon(outer, 4);
        raster.Polygon(inner, 4);
        const Covers evenOdd = Swept(raster, CCoverageRaster::Rule::EvenOdd);
        EXPECT_EQ(evenOdd(15, 10), 0);
        EXPECT_EQ(evenOdd(5, 10), 255);
        EXPECT_NEAR(evenOdd.Sum(), 28 * 16 - 10 * 8, 1);
    }
    CCoverageRaster raster(32, 20);
    raster.Polygon(outer, 4);
    raster.Polygon(innerAlike, 4);
    EXPECT_EQ(Swept(raster, CCoverageRaster::Rule::NonZero)(15, 10), 255);
}

TEST(CoverageRaster, ALineIsAsWideAsAskedAndEndsWithinHalfItsWidthPastItsEnds)
{
    CCoverageRaster raster(64, 24);
    const double line[] = {10, 10.5, 50, 10.5};
    for (double width : {2.0, 4.0}) {
        SCOPED_TRACE(width);
        raster.Stroke(line, 2, width);
        const Covers c = Swept(raster, CCoverageRaster::Rule::NonZero);
        // The length times the width, and the two ends: no more than a disc of the width.
        EXPECT_GE(c.Sum(), 40 * width - 0.5);
        EXPECT_LE(c.Sum(), 40 * width + M_PI * width * width / 4 + 0.5);
        const int upper = static_cast<int>(std::floor(10.5 - width / 2)), lower = static_cast<int>(10.5 + width / 2);
        for (int x : {11, 30, 48}) {
            SCOPED_TRACE(x);
            EXPECT_NEAR(c(x, upper), 128, 1);
            for (int y = upper + 1; y < lower; ++y)
                EXPECT_EQ(c(x, y), 255);
            EXPECT_NEAR(c(x, lower), 128, 1);
            EXPECT_EQ(c(x, upper - 1), 0);
            EXPECT_EQ(c(x, lower + 1), 0);
        }
        // Round ends: the end row's pixels covered just past each end, none beyond half the width.
        EXPECT_GT(c(9, 10), 0);
        EXPECT_GT(c(50, 10), 0);
        const int reach = static_cast<int>(width / 2);
        EXPECT_EQ(c(9 - reach, 10), 0);
        EXPECT_EQ(c(50 + reach, 10), 0);
    }
}

TEST(CoverageRaster, ALineBentEveryWayHasNoGapAlongItsMiddle)
{
    // Sharp and gentle bends, back on itself, and steps far shorter than the width.
    // Its points at pixels' centres, so that the pixel about each is the one looked at.
    const std::vector<double> line = {4.5,  4.5,  28.5, 5.5,  6.5,  9.5,  30.5, 12.5, 30.8, 12.7, 31, 12.6,
                                      31.1, 12.9, 10.5, 18.5, 10.7, 4.5,  3.5,  14.5};
    for (double width : {1.0, 1.6, 3.2, 6.0}) {
        SCOPED_TRACE(width);
        CCoverageRaster raster(36, 22);
        raster.Stroke(line.data(), static_cast<int>(line.size() / 2), width);
        const Covers c = Swept(raster, CCoverageRaster::Rule::NonZero);
        for (size_t i = 0; i + 3 < line.size(); i += 2) {
            // Points along each piece, a pixel apart: a line a pixel wide or more covers most of
            // the pixel each lies in; a hole where pieces meet would leave one bare.
            const double x0 = line[i], y0 = line[i + 1], x1 = line[i + 2], y1 = line[i + 3];
            const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
            for (int s = 0; s <= steps; ++s) {
                if ((i == 0 && s == 0) || (i + 4 == line.size() && s == steps))
                    continue;  // the line's own ends, which may lie on a pixel's corner
                const double x = x0 + (x1 - x0) * s / steps, y = y0 + (y1 - y0) * s / steps;
                EXPECT_GE(c(static_cast<int>(x), static_cast<int>(y)), width >= 1.6 ? 128 : 64) << x << "," << y;
            }
        }
    }
}

TEST(CoverageRaster, DashesFallWhereThePatternPutsThemAndCloseTheBendsTheyCross)
{
    // Width 2, pattern (2, 2) in widths: 4 pixels drawn, 4 left, from the start.
    CCoverageRaster raster(48, 24);
    const double line[] = {4, 10.5, 40, 10.5};
    raster.Stroke(line, 2, 2, {2, 2});
    const Covers straight = Swept(raster, CCoverageRaster::Rule::NonZero);
    for (int x = 4; x < 40; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(straight(x, 10), ((x - 4) / 4) % 2 == 0 ? 255 : 0);
    }
    EXPECT_EQ(straight(3, 10), 0);  // square ends: none past the start

    // A dash crossing a right-angled bend: the corner rounded, its outer pixel covered more than
    // a straight cut would, nothing beyond.
    const double bent[] = {4, 10, 10, 10, 10, 20};
    raster.Stroke(bent, 3, 2, {5, 1});
    const Covers corner = Swept(raster, CCoverageRaster::Rule::NonZero);
    EXPECT_GT(corner(10, 9), 128);
    EXPECT_EQ(corner(11, 9), 0);
    EXPECT_EQ(corner(10, 8), 0);
    EXPECT_EQ(corner(9, 12), 255);
}

TEST(CoverageRaster, ASweepLeavesTheRasterClear)
{
    CCoverageRaster raster(20, 20);
    const double a[] = {1.3, 1.7, 18.2, 3.1, 9.9, 17.6};
    raster.Polygon(a, 3);
    const Covers first = Swept(raster, CCoverageRaster::Rule::NonZero);
    EXPECT_GT(first.Sum(), 100);
    EXPECT_EQ(Swept(raster, CCoverageRaster::Rule::NonZero).Sum(), 0);
    const double b[] = {12, 12, 16, 12, 16, 16, 12, 16};
    raster.Polygon(b, 4);
    EXPECT_NEAR(Swept(raster, CCoverageRaster::Rule::NonZero).Sum(), 16, 0.01);

    // Nothing to draw: a single point, no width, a segment of no length.
    const double point[] = {5, 5, 5, 5};
    raster.Stroke(point, 1, 2);
    raster.Stroke(point, 2, 0);
    raster.Stroke(point, 2, 2);
    EXPECT_EQ(Swept(raster, CCoverageRaster::Rule::NonZero).Sum(), 0);
}

} // namespace

#include "render/Style.h"

namespace {

TEST(CoverageRaster, BlendingByCoverGivesTheSameColourAsMix)
{
    const std::pair<uint32_t, uint32_t> pairs[] = {
        {0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000}, {0xEEF0DC, 0xA6D28E}, {0x123456, 0xFEDCBA}, {0x7F7F7F, 0x808080}};
    for (const auto& [a, b] : pairs) {
        for (int cover = 0; cover <= 255; ++cover)
            ASSERT_EQ(MixCover(a, b, cover), Mix(a, b, cover / 255.0)) << std::hex << a << " " << b << std::dec << " " << cover;
    }
}

} // namespace

namespace {

TEST(CoverageRaster, TwoNeighbouringPicturesCoverExactlyWhatOnePictureOverBothCovers)
{
    // Lines and a ring at every slant, crossing the cut between the pictures and their edges.
    const std::vector<double> line = {-3.3, 2.1, 7.77, 9.41, 13.05, 3.3, 19.9, 17.2, 31.4, 0.6, 40.2, 12.9};
    const std::vector<double> ring = {5.1, 1.2, 35.6, 6.7, 22.2, 18.9, 1.4, 15.5};
    // Both drawn with the picture's left edge at x = left of the whole.
    auto draw = [&](CCoverageRaster& raster, int left) {
        std::vector<double> l = line, r = ring;
        for (size_t i = 0; i < l.size(); i += 2)
            l[i] -= left;
        for (size_t i = 0; i < r.size(); i += 2)
            r[i] -= left;
        raster.Stroke(l.data(), 6, 1.7, {2, 1});
        raster.Polygon(r.data(), 4);
    };
    for (int cut : {1, 8, 13, 20}) {
        SCOPED_TRACE(cut);
        CCoverageRaster whole(36, 20), west(cut, 20), east(36 - cut, 20), windowed(36, 20);
        for (auto rule : {CCoverageRaster::Rule::NonZero, CCoverageRaster::Rule::EvenOdd}) {
            draw(whole, 0);
            draw(west, 0);
            draw(east, cut);
            // A window of the whole picture: within it, the whole's covers; nothing outside.
            windowed.Window(cut, 3, 11, 9);
            draw(windowed, 0);
            const Covers w = Swept(whole, rule), a = Swept(west, rule), b = Swept(east, rule),
                         inWindow = Swept(windowed, rule);
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 36; ++x) {
                    ASSERT_EQ(w(x, y), x < cut ? a(x, y) : b(x - cut, y)) << x << "," << y;
                    const bool inside = x >= cut && x < cut + 11 && y >= 3 && y < 12;
                    ASSERT_EQ(inWindow(x, y), inside ? w(x, y) : 0) << x << "," << y;
                }
            }
        }
    }
}

} // namespace

namespace {

TEST(CoverageRaster, SimplifyingDropsOnlyThePointsThatLieOnTheLineWithinTheTolerance)
{
    struct Case {
        const char* name;
        std::vector<double> in, out;
    };
    const Case cases[] = {
        {"straight, evenly stepped", {0, 0, 1, 0, 2, 0, 3, 0, 4, 0}, {0, 0, 4, 0}},
        {"a wobble within the tolerance", {0, 0, 1, 0.05, 2, -0.05, 3, 0}, {0, 0, 3, 0}},
        {"a corner", {0, 0, 1, 0, 2, 0, 2, 1, 2, 2}, {0, 0, 2, 0, 2, 2}},
        {"a wobble beyond it", {0, 0, 1, 0.2, 2, 0}, {0, 0, 1, 0.2, 2, 0}},
        {"back on itself", {0, 0, 3, 0, 1, 0}, {0, 0, 3, 0, 1, 0}},
        {"one point", {5, 5}, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> out;
        CCoverageRaster::Simplify(c.in.data(), static_cast<int>(c.in.size() / 2), 0.1, out);
        EXPECT_EQ(out, c.out);
    }
}

TEST(CoverageRaster, ALineOfManyPointsCoversWhatItsSimplestFormCovers)
{
    std::vector<double> many;
    for (int i = 0; i <= 80; ++i)
        many.insert(many.end(), {3 + i * 0.4, 4 + i * 0.15});
    const double two[] = {3, 4, 35, 16};
    CCoverageRaster raster(40, 20);
    raster.Stroke(many.data(), 81, 1.6);
    const Covers a = Swept(raster, CCoverageRaster::Rule::NonZero);
    raster.Stroke(two, 2, 1.6);
    const Covers b = Swept(raster, CCoverageRaster::Rule::NonZero);
    // Within the rounding of where the pieces meet.
    for (size_t i = 0; i < a.at.size(); ++i)
        EXPECT_NEAR(a.at[i], b.at[i], 2) << i % 40 << "," << i / 40;
}

} // namespace
