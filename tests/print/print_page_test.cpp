// The printed page: its paper, the grid measured on the drawn page, the margin numbers against the
// corners, a summit's place, a page across two 100 km squares, a page of sea, and the file written
// whole or not at all.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliRun.h"
#include "TempDir.h"
#include "data/HillTable.h"
#include "lists/HillLists.h"
#include "print/PageLayout.h"
#include "print/qt/PdfPage.h"
#include "render/Style.h"

namespace {

// Every millimetre on the page is multiplied by this to reach a dot, so one dot is 0.1 mm and a
// tolerance of 0.15 mm is one and a half dots.
constexpr double kDotsPerMm = 10.0;  // the page looked at: 254 dpi
// Half a kilometre past a grid line in both directions, so a page centred here has no kilometre
// line through its middle.
constexpr double kLangdaleEast = 328500, kLangdaleNorth = 506500;  // NY 285 065

// Lays out a page centred on the given metres. A refused request fails the test through EXPECT,
// not ASSERT, and still returns whatever layout holds, so the caller's later checks show the
// damage too.
PageLayout Layout(double east, double north, int scale = 25000, Paper paper = Paper::A4, bool landscape = false)
{
    PageLayout layout;
    std::string error;
    EXPECT_TRUE(LayOutPage({east, north, scale, paper, landscape}, layout, error)) << error;
    return layout;
}

// A map of one plain colour, for measuring what the page draws over it.
MapDrawing Plain(uint32_t rgb)
{
    // The colour is captured by value, and 0xFF000000 sets the alpha byte of the QRgb so the fill
    // is opaque. The view is ignored, so every band asked for gets the same colour, and the
    // drawing never fails.
    return [rgb](const RenderView&, QImage& image, std::string&) {
        image.fill(QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb)));
        return true;
    };
}

// Draws the map through DrawPageMap, then paints the whole page at kDotsPerMm onto a picture the
// size of the paper. The placement is copied out only when the caller asks for it.
QImage PagePicture(const PageLayout& layout, const PageContent& content, const MapDrawing& drawing,
                   PagePlacement* placement = nullptr)
{
    QImage map;
    std::string error;
    EXPECT_TRUE(DrawPageMap(layout, drawing, map, error)) << error;
    // The paper's millimetres rounded to dots: A4 portrait, 210 by 297 mm, gives 2100 by 2970
    // dots.
    QImage page(static_cast<int>(std::lround(layout.pageWidthMm * kDotsPerMm)),
                static_cast<int>(std::lround(layout.pageHeightMm * kDotsPerMm)), QImage::Format_RGB32);
    // 10 dots a millimetre times 1000 gives 10000 dots a metre, so the picture's stated resolution
    // matches the scale PaintPage is given.
    page.setDotsPerMeterX(static_cast<int>(kDotsPerMm * 1000));
    page.setDotsPerMeterY(static_cast<int>(kDotsPerMm * 1000));
    // A QImage made with a size holds no set pixels until it is filled, so the page starts white
    // and every coloured dot was painted.
    page.fill(Qt::white);
    QPainter painter(&page);
    PagePlacement placed = PaintPage(painter, kDotsPerMm, layout, map, content);
    if (placement != nullptr)
        *placement = placed;
    return page;
}

// Blue must be strong, clearly above red, and green not high. White, grey and black all have blue
// minus red near zero, so they are never taken for grid lines.
bool IsGridBlue(QRgb p) { return qBlue(p) > 150 && qBlue(p) - qRed(p) > 60 && qGreen(p) < 200; }
// Strong red with little green or blue. The marker square drawn in MapPictureLiesTrueUnderTheGrid,
// qRgb(200, 0, 0), passes.
bool IsClimbedRed(QRgb p) { return qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80; }

// The centres of the runs of grid-blue dots along one row of the page, in millimetres.
std::vector<double> BlueRunCentres(const QImage& page, int row, int fromX, int toX)
{
    std::vector<double> centres;
    double sum = 0, weight = 0;
    // Each blue dot adds its x weighted by how blue it is, so the paler antialiased dots at a
    // line's edges pull its centre less. A run still open when toX is reached is not reported.
    for (int x = fromX; x <= toX; ++x) {
        const QRgb p = page.pixel(x, row);
        if (IsGridBlue(p)) {
            const double w = qBlue(p) - qRed(p);
            // x + 0.5 is the middle of the dot: equal dots at 400, 401 and 402 give 401.5 dots,
            // which is 40.15 mm.
            sum += (x + 0.5) * w, weight += w;
        } else if (weight > 0) {
            centres.push_back(sum / weight / kDotsPerMm);
            sum = weight = 0;
        }
    }
    return centres;
}

// 72 points to 25.4 mm: A4's 210 mm is 595.3 points and 297 mm is 841.9, while A3's 420 mm is
// 1190.6. Landscape swaps the two.
TEST(PrintedPage, PaperIsItsSizeInPointsInTheLayoutAndThePdf)
{
    struct Case {
        Paper paper;
        bool landscape;
        double width, height;  // points
    };
    for (const Case& c : {Case{Paper::A4, false, 595.3, 841.9}, Case{Paper::A4, true, 841.9, 595.3},
                          Case{Paper::A3, false, 841.9, 1190.6}, Case{Paper::A3, true, 1190.6, 841.9}}) {
        const PageLayout layout = Layout(kLangdaleEast, kLangdaleNorth, 25000, c.paper, c.landscape);
        EXPECT_NEAR(layout.PageWidthPoints(), c.width, 0.1);
        EXPECT_NEAR(layout.PageHeightPoints(), c.height, 0.1);
        // The margins are 10 mm and the map lies inside them with its collar.
        EXPECT_DOUBLE_EQ(layout.printable.x, 10.0);
        EXPECT_NEAR(layout.printable.Right(), layout.pageWidthMm - 10.0, 1e-9);
        // The map with its collar must fit between the margin and the footer; 1e-9 allows for
        // floating-point rounding in the layout's sums.
        EXPECT_GE(layout.map.x - layout.collarMm, 10.0 - 1e-9);
        EXPECT_LE(layout.map.Bottom() + layout.collarMm, layout.footer.y + 1e-9);

        // A blank white map of the layout's own pixel size, so only the page's geometry reaches
        // the PDF.
        QImage map(layout.pixelsWide, layout.pixelsHigh, QImage::Format_RGB32);
        map.fill(Qt::white);
        const QByteArray pdf = PagePdf(layout, map, PageContent{});
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        const int at = pdf.indexOf("/MediaBox");
        ASSERT_GE(at, 0);
        double x0 = -1, y0 = -1, x1 = 0, y1 = 0;
        // The four numbers after the first /MediaBox; the page size is the difference of its
        // corners.
        ASSERT_EQ(std::sscanf(pdf.constData() + at, "/MediaBox [%lf %lf %lf %lf]", &x0, &y0, &x1, &y1), 4);
        EXPECT_NEAR(x1 - x0, c.width, 1.0);
        EXPECT_NEAR(y1 - y0, c.height, 1.0);
    }
}

// One kilometre is 1,000,000 mm on the ground: at 1:25000 that is 40 mm on paper, and at 1:50000
// it is 20 mm.
TEST(PrintedPage, GridSpacingMeasuredOnThePageIsTrueToScale)
{
    for (const auto& [scale, spacing] : {std::pair{25000, 40.0}, std::pair{50000, 20.0}}) {
        const PageLayout layout = Layout(kLangdaleEast, kLangdaleNorth, scale);
        const QImage page = PagePicture(layout, PageContent{}, Plain(0xFFFFFF));
        // A row 3 mm below the map's top edge, clear of the square letters in the middle.
        const int row = static_cast<int>((layout.map.y + 3) * kDotsPerMm);
        // The search starts and stops 3 dots inside the map's sides, so blue touching the map's
        // edge is not counted as a line.
        const std::vector<double> centres = BlueRunCentres(page, row, static_cast<int>(layout.map.x * kDotsPerMm) + 3,
                                                           static_cast<int>(layout.map.Right() * kDotsPerMm) - 3);
        ASSERT_GE(centres.size(), 2u) << scale;
        for (size_t i = 1; i < centres.size(); ++i)
            EXPECT_NEAR(centres[i] - centres[i - 1], spacing, 0.2) << scale << " line " << i;
        // The lines stand where the layout puts the kilometres.
        ASSERT_EQ(centres.size(), layout.eastings.size());
        for (size_t i = 0; i < centres.size(); ++i)
            EXPECT_NEAR(centres[i], layout.eastings[i].positionMm, 0.15);
    }
}

// The figures of a corner's reference "NY 285 065": hundreds of metres east and north.
void CornerFigures(const std::string& corner, int& east, int& north)
{
    // "NY 285 065" has ten characters: substr(3, 3) is "285" and substr(7, 3) is "065", read as
    // 65. A failed ASSERT leaves only this helper, so the caller carries on with its zeros.
    ASSERT_EQ(corner.size(), 10u) << corner;
    east = std::stoi(corner.substr(3, 3));
    north = std::stoi(corner.substr(7, 3));
}

TEST(PrintedPage, MarginNumbersAgreeWithTheCorners)
{
    for (const auto& [east, north, scale, paper] :
         {std::tuple{kLangdaleEast, kLangdaleNorth, 25000, Paper::A4}, std::tuple{260937.0, 354370.0, 50000, Paper::A3},
          std::tuple{216650.0, 771250.0, 25000, Paper::A3}, std::tuple{295000.0, 91000.0, 50000, Paper::A4}}) {
        const PageLayout layout = Layout(east, north, scale, paper);
        // The south-west corner is read only so its length is checked; its figures go into dummy.
        int wE = 0, nN = 0, eE = 0, sN = 0, dummy = 0;
        CornerFigures(layout.cornerNW, wE, nN);
        CornerFigures(layout.cornerSE, eE, sN);
        CornerFigures(layout.cornerSW, dummy, dummy);
        ASSERT_FALSE(layout.eastings.empty());
        ASSERT_FALSE(layout.northings.empty());
        // The first line east of the west edge, the last before the east edge, the top and the bottom ones.
        auto two = [](int km) {
            char t[4];
            std::snprintf(t, sizeof t, "%02d", km % 100);
            return std::string(t);
        };
        // A west edge at 285 lies at 28.5 km, so the first line inside is 29. An edge exactly on a
        // line (wE % 10 == 0) is skipped, since it could sit on the edge or inside.
        if (wE % 10 != 0) {
            EXPECT_EQ(layout.eastings.front().number, two(wE / 10 + 1)) << layout.cornerNW;
        }
        EXPECT_EQ(layout.eastings.back().number, two(eE / 10)) << layout.cornerSE;
        // The top line is the kilometre at or below the north edge; the bottom line, like the
        // first easting, is the one above the south edge unless the edge falls on a line.
        EXPECT_EQ(layout.northings.front().number, two(nN / 10)) << layout.cornerNW;
        if (sN % 10 != 0) {
            EXPECT_EQ(layout.northings.back().number, two(sN / 10 + 1)) << layout.cornerSE;
        }
        // One number a kilometre, every one in order.
        for (size_t i = 1; i < layout.eastings.size(); ++i)
            EXPECT_EQ(layout.eastings[i].metres - layout.eastings[i - 1].metres, 1000);
        // These four centres each give pages inside a single 100 km square, and its letters head
        // the north-west corner's reference.
        EXPECT_EQ(layout.squares.size(), 1u);
        EXPECT_EQ(layout.squares.front().letters, layout.cornerNW.substr(0, 2));
    }
}

TEST(PrintedPage, SummitLandsWithinHalfAMillimetreOfItsReference)
{
    // Either spelling of the name is accepted; if both were present, the later record would be
    // used.
    int index = -1;
    for (int i = 0; g_Hills[i].number != 0; ++i)
        if (std::strcmp(g_Hills[i].name, "Pike of Stickle") == 0 || std::strcmp(g_Hills[i].name, "Pike o' Stickle") == 0)
            index = i;
    ASSERT_GE(index, 0);
    const HillRecord& hill = g_Hills[index];
    int64_t east = 0, north = 0;
    ASSERT_TRUE(SummitMetres(hill, east, north));
    // Indexed by hill number, so the vector needs number + 1 entries; only this hill's entry is
    // set.
    std::vector<int32_t> climbed(static_cast<size_t>(hill.number) + 1, 0);
    climbed[static_cast<size_t>(hill.number)] = 20260101;
    PageContent content;
    content.hills = kAllHills;
    content.places = false;
    content.climbedDates = &climbed;
    for (int scale : {25000, 50000}) {
        // Off the page's centre, so that a wrong origin or scale moves it.
        const PageLayout layout = Layout(east + 1234.0, north - 987.0, scale);
        double xMm = 0, yMm = 0;
        layout.PageOf(static_cast<double>(east), static_cast<double>(north), xMm, yMm);
        PagePlacement placement;
        const QImage page = PagePicture(layout, content, Plain(0xFFFFFF), &placement);
        // Its name is lettered beside it.
        EXPECT_NE(std::find_if(placement.labels.begin(), placement.labels.end(),
                               [&](const std::string& l) { return l.rfind(hill.name, 0) == 0; }),
                  placement.labels.end());
        double sx = 0, sy = 0, n = 0;
        // A box of 30 dots, 3 mm, each way around where the summit should be; the centre of its
        // red dots must fall within 0.5 mm of the summit.
        const int cx = static_cast<int>(xMm * kDotsPerMm), cy = static_cast<int>(yMm * kDotsPerMm);
        for (int y = cy - 30; y <= cy + 30; ++y)
            for (int x = cx - 30; x <= cx + 30; ++x)
                if (IsClimbedRed(page.pixel(x, y)))
                    sx += x + 0.5, sy += y + 0.5, n += 1;
        ASSERT_GT(n, 20) << "no climbed marker near the summit at 1:" << scale;
        EXPECT_NEAR(sx / n / kDotsPerMm, xMm, 0.5) << scale;
        EXPECT_NEAR(sy / n / kDotsPerMm, yMm, 0.5) << scale;
    }
}

TEST(PrintedPage, MapPictureLiesTrueUnderTheGrid)
{
    // The drawing marks the lattice pixel that holds one kilometre corner; the page shows it there.
    const PageLayout layout = Layout(kLangdaleEast, kLangdaleNorth, 25000);
    const double east = 329000, north = 507000;
    const MapDrawing marked = [&](const RenderView& view, QImage& image, std::string&) {
        image.fill(Qt::white);
        // The lattice column of the corner, minus the view's left, is its pixel within the image
        // this call fills. The bounds check drops the part of the 9 by 9 square that lies in
        // another band.
        const int x = MapFrame::LatticeColumn(east, view.metresPerPixel) - view.left;
        const int y = MapFrame::LatticeRow(north, view.metresPerPixel) - view.top;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                if (image.rect().contains(x + dx, y + dy))
                    image.setPixel(x + dx, y + dy, qRgb(200, 0, 0));
        return true;
    };
    const QImage page = PagePicture(layout, PageContent{}, marked);
    double xMm = 0, yMm = 0;
    layout.PageOf(east, north, xMm, yMm);
    double sx = 0, sy = 0, n = 0;
    // 20 dots, 2 mm, each way, and a tighter 0.2 mm than the summit test, because here nothing but
    // the picture's placement can move the mark.
    for (int y = static_cast<int>(yMm * kDotsPerMm) - 20; y <= static_cast<int>(yMm * kDotsPerMm) + 20; ++y)
        for (int x = static_cast<int>(xMm * kDotsPerMm) - 20; x <= static_cast<int>(xMm * kDotsPerMm) + 20; ++x)
            if (IsClimbedRed(page.pixel(x, y)))
                sx += x + 0.5, sy += y + 0.5, n += 1;
    ASSERT_GT(n, 4);
    EXPECT_NEAR(sx / n / kDotsPerMm, xMm, 0.2);
    EXPECT_NEAR(sy / n / kDotsPerMm, yMm, 0.2);
}

// Each pixel encodes its lattice position: red is the column mod 251, green the row mod 241, and
// blue the row divided by 241. Row 500, for example, gives green 18 and blue 2; column 300 gives
// red 49.
TEST(PrintedPage, MapIsDrawnWholeFromItsLatticeWhateverTheBands)
{
    // Each pixel shows its own lattice column and row, so that a band drawn at the wrong rows shows.
    const PageLayout layout = Layout(kLangdaleEast, kLangdaleNorth, 50000, Paper::A3, true);
    const MapDrawing lattice = [](const RenderView& view, QImage& image, std::string&) {
        // An image of another size than the view fails the drawing, so a band given the wrong size
        // fails the whole map.
        if (image.width() != view.width || image.height() != view.height)
            return false;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                image.setPixel(x, y, qRgb((view.left + x) % 251, (view.top + y) % 241, (view.top + y) / 241 % 256));
        return true;
    };
    QImage map;
    std::string error;
    ASSERT_TRUE(DrawPageMap(layout, lattice, map, error)) << error;
    ASSERT_EQ(map.width(), layout.pixelsWide);
    ASSERT_EQ(map.height(), layout.pixelsHigh);
    int wrong = 0;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); x += 97) {
            const int row = layout.latticeTop + y;
            // Map pixel (x, y) must hold the lattice colour of (latticeLeft + x, latticeTop + y).
            wrong += map.pixel(x, y) != qRgb((layout.latticeLeft + x) % 251, row % 241, row / 241 % 256);
        }
    EXPECT_EQ(wrong, 0);

    // One band that fails fails the map, with its message.
    std::atomic<int> calls{0};
    const MapDrawing oneFails = [&](const RenderView&, QImage&, std::string& e) {
        if (calls++ == 0)
            return true;
        e = "a square is damaged";
        return false;
    };
    QImage other;
    // The failure is checked only when the machine reports more than one hardware thread.
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_FALSE(DrawPageMap(layout, oneFails, other, error));
        EXPECT_EQ(error, "a square is damaged");
    }
}

TEST(PrintedPage, WalkIsDrawnWhereItsPointsLieAndJoinsTheKey)
{
    const PageLayout layout = Layout(kLangdaleEast, kLangdaleNorth, 25000);
    PageContent content;
    content.hills = kNoHills;
    content.places = false;
    // A walk from one kilometre corner to the next one east, and a lone point.
    content.track = {{{328000, 506000}, {329000, 506000}}, {{327500, 505500}}};
    PagePlacement placement;
    const QImage page = PagePicture(layout, content, Plain(0xFFFFFF), &placement);
    // Looks at the one dot where the given metres fall and asks whether it is magenta: red and
    // blue high, green low.
    auto magenta = [&](double east, double north) {
        double x = 0, y = 0;
        layout.PageOf(east, north, x, y);
        const QRgb p = page.pixel(static_cast<int>(x * kDotsPerMm), static_cast<int>(y * kDotsPerMm));
        return qRed(p) > 150 && qBlue(p) > 150 && qGreen(p) < 80;
    };
    // 328500 is halfway along the first segment, so the line itself must be drawn there, not only
    // its ends.
    EXPECT_TRUE(magenta(328500, 506000));
    EXPECT_TRUE(magenta(327500, 505500));
    EXPECT_FALSE(magenta(328500, 506100));  // 100 m away is 4 mm on paper
    EXPECT_NE(std::find(placement.keyEntries.begin(), placement.keyEntries.end(), std::string("Your track")),
              placement.keyEntries.end());
}

// The centre of the route-orange dots in a box of the page, in millimetres; n counts them.
void OrangeCentre(const QImage& page, double x0, double y0, double x1, double y1, double& x, double& y, int& n)
{
    double sx = 0, sy = 0;
    n = 0;
    // The box is half-open: its right and bottom rows are not counted. With no orange dots found,
    // n is 0 and the centre is returned as 0, 0.
    for (int py = static_cast<int>(y0 * kDotsPerMm); py < static_cast<int>(y1 * kDotsPerMm); ++py)
        for (int px = static_cast<int>(x0 * kDotsPerMm); px < static_cast<int>(x1 * kDotsPerMm); ++px) {
            const QRgb p = page.pixel(px, py);
            if (qRed(p) > 200 && qGreen(p) > 70 && qGreen(p) < 150 && qBlue(p) < 60)
                sx += px + 0.5, sy += py + 0.5, ++n;
        }
    x = n > 0 ? sx / n / kDotsPerMm : 0;
    y = n > 0 ? sy / n / kDotsPerMm : 0;
}

TEST(PrintedPage, PlannedRouteLandsWithinHalfAMillimetreAndJoinsTheKey)
{
    // An L of two legs, east then north, off the page's centre; its points at the corners.
    const GridMetres a{327300, 505800}, b{328700, 505800}, c{328700, 507100};
    for (int scale : {25000, 50000}) {
        // The centre is moved 400 m east and 300 m south, so the route lies off the page's middle.
        const PageLayout layout = Layout(kLangdaleEast + 400, kLangdaleNorth - 300, scale);
        PageContent content;
        content.hills = kNoHills;
        content.places = false;
        // The route passes through 328000 on its east leg; only a, b and c are drawn as points.
        content.route = {a, {328000, 505800}, b, c};
        content.routePoints = {a, b, c};
        PagePlacement placement;
        const QImage page = PagePicture(layout, content, Plain(0xFFFFFF), &placement);
        double ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0;
        layout.PageOf(a.easting, a.northing, ax, ay);
        layout.PageOf(b.easting, b.northing, bx, by);
        layout.PageOf(c.easting, c.northing, cx, cy);
        // Across the east leg halfway along, and across the north leg: the line's middle.
        double x = 0, y = 0;
        int n = 0;
        // A strip 2 mm wide and 6 mm tall across the east leg at its middle: the orange centre
        // gives the line's height on the page.
        OrangeCentre(page, (ax + bx) / 2 - 1, ay - 3, (ax + bx) / 2 + 1, ay + 3, x, y, n);
        ASSERT_GT(n, 5) << scale;
        EXPECT_NEAR(y, ay, 0.5) << scale;
        OrangeCentre(page, bx - 3, (by + cy) / 2 - 1, bx + 3, (by + cy) / 2 + 1, x, y, n);
        ASSERT_GT(n, 5) << scale;
        EXPECT_NEAR(x, bx, 0.5) << scale;
        // The first point is filled orange at its place; a later one is white inside its ring.
        OrangeCentre(page, ax - 1.5, ay - 1.5, ax + 1.5, ay + 1.5, x, y, n);
        ASSERT_GT(n, 20) << scale;
        EXPECT_NEAR(x, ax, 0.5) << scale;
        EXPECT_NEAR(y, ay, 0.5) << scale;
        // Masking with 0xFFFFFF drops the alpha byte, so the middle of c must be exactly white.
        EXPECT_EQ(page.pixel(static_cast<int>(cx * kDotsPerMm), static_cast<int>(cy * kDotsPerMm)) & 0xFFFFFFu,
                  0xFFFFFFu);
        int ring = 0;
        // 31 dots, 3 mm, across c at its height: at least two dark dots show the ring around the
        // white inside.
        for (int dx = -15; dx <= 15; ++dx)
            ring += qGray(page.pixel(static_cast<int>(cx * kDotsPerMm) + dx, static_cast<int>(cy * kDotsPerMm))) < 80;
        EXPECT_GE(ring, 2) << scale;
        EXPECT_NE(std::find(placement.keyEntries.begin(), placement.keyEntries.end(), std::string("Planned route")),
                  placement.keyEntries.end());
    }
    // Without a route the key has no entry for one.
    PagePlacement placement;
    // Default content with no route.
    PagePicture(Layout(kLangdaleEast, kLangdaleNorth), PageContent{}, Plain(0xFFFFFF), &placement);
    EXPECT_EQ(std::find(placement.keyEntries.begin(), placement.keyEntries.end(), std::string("Planned route")),
              placement.keyEntries.end());
}

TEST(PrintedPage, PageAcrossTwoSquaresNumbersBoth)
{
    // NY meets NZ at easting 400 km.
    const PageLayout layout = Layout(400000, 520000, 25000);
    std::vector<std::string> numbers;
    for (const GridLine& line : layout.eastings)
        numbers.push_back(line.number);
    // Kilometres 399, 400 and 401 from the west give "99", "00" and "01", the last two digits
    // wrapping at the square's edge.
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), "99"), numbers.end());
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), "00"), numbers.end());
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), "01"), numbers.end());
    ASSERT_EQ(layout.squares.size(), 2u);
    EXPECT_EQ(layout.squares[0].letters, "NY");
    EXPECT_EQ(layout.squares[1].letters, "NZ");
    // The squares' letters are placed from west to east on the page.
    EXPECT_LT(layout.squares[0].xMm, layout.squares[1].xMm);
    EXPECT_EQ(layout.cornerNW.substr(0, 2), "NY");
    EXPECT_EQ(layout.cornerNE.substr(0, 2), "NZ");
}

TEST(PrintedPage, PageOverTheSeaPrintsSeaAndTheKey)
{
    // Off the Norfolk coast in TG.
    const PageLayout layout = Layout(690000, 340000, 50000);
    PageContent content;
    content.hills = kAllHills;
    PagePlacement placement;
    const QImage page = PagePicture(layout, content, Plain(Style::kSea), &placement);
    // A dot a third of the way into the map, away from the page's middle.
    const QRgb middle = page.pixel(static_cast<int>((layout.map.x + layout.map.w / 3) * kDotsPerMm),
                                   static_cast<int>((layout.map.y + layout.map.h / 3) * kDotsPerMm));
    EXPECT_EQ(middle & 0xFFFFFFu, Style::kSea);
    // No hill falls on this page, even with kAllHills asked for.
    EXPECT_TRUE(placement.markers.empty());
    EXPECT_NE(std::find(placement.keyEntries.begin(), placement.keyEntries.end(), std::string("Sea")),
              placement.keyEntries.end());
    EXPECT_NE(std::find(placement.keyEntries.begin(), placement.keyEntries.end(), std::string("Path")),
              placement.keyEntries.end());
    EXPECT_FALSE(layout.eastings.empty());
    ASSERT_EQ(layout.squares.size(), 1u);
    EXPECT_EQ(layout.squares[0].letters, "TG");
    // Ink in the key's place in the footer.
    int ink = 0;
    // The footer's first 15 mm, from 90 mm in to 110 dots, 11 mm, before the page's right edge;
    // more than 200 dark dots show the key was drawn.
    for (int y = static_cast<int>(layout.footer.y * kDotsPerMm); y < static_cast<int>((layout.footer.y + 15) * kDotsPerMm); ++y)
        for (int x = static_cast<int>((layout.footer.x + 90) * kDotsPerMm); x < page.width() - 110; ++x)
            ink += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(ink, 200);
}

TEST(PrintedPage, RequestsOffTheGridOrAtOtherScalesAreRefused)
{
    PageLayout layout;
    std::string error;
    // Only the accepted scales pass, and the error names 1:25 000.
    EXPECT_FALSE(LayOutPage({kLangdaleEast, kLangdaleNorth, 10000, Paper::A4, false}, layout, error));
    EXPECT_NE(error.find("1:25 000"), std::string::npos);
    // A negative easting and a northing of 1250 km both lie outside the grid.
    EXPECT_FALSE(LayOutPage({-5000, 500000, 25000, Paper::A4, false}, layout, error));
    EXPECT_FALSE(LayOutPage({650000, 1250000, 25000, Paper::A4, false}, layout, error));
}

// The names in a folder, sorted, so two listings compare as equal regardless of the order the
// folder returns them.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PrintedPage, FileIsWrittenWholeOrRefusedLeavingNothing)
{
    TempDir dir;
    const PageLayout layout = Layout(kLangdaleEast, kLangdaleNorth, 25000);
    std::string error;
    const std::string out = dir / "page.pdf";
    // The second argument false means an existing file must not be replaced.
    ASSERT_TRUE(WritePagePdf(out, false, layout, PageContent{}, Plain(Style::kLand), error)) << error;
    const std::string first = TempDir::Read(out);
    EXPECT_EQ(first.rfind("%PDF", 0), 0u);
    EXPECT_NE(first.find("%%EOF"), std::string::npos);

    // An existing file stays unless replacing it was asked for.
    EXPECT_FALSE(WritePagePdf(out, false, layout, PageContent{}, Plain(Style::kSea), error));
    EXPECT_NE(error.find("already exists"), std::string::npos);
    EXPECT_EQ(TempDir::Read(out), first);
    EXPECT_TRUE(WritePagePdf(out, true, layout, PageContent{}, Plain(Style::kSea), error)) << error;

    // Paths that can't be written: under a plain file, a folder in the file's place.
    TempDir::Write(dir / "plain", "x");
    std::filesystem::create_directory(dir / "folder");
    const std::vector<std::string> before = Listing(dir.path());
    // After each refusal the folder lists the same names as before: no partial or temporary file
    // is left, and the folder given as the file's path stays empty.
    for (const std::string& bad : {dir / "plain/page.pdf", dir / "folder", dir / "missing/page.pdf"}) {
        error.clear();
        EXPECT_FALSE(WritePagePdf(bad, true, layout, PageContent{}, Plain(Style::kLand), error)) << bad;
        EXPECT_NE(error.find("Cannot write"), std::string::npos) << error;
        EXPECT_EQ(Listing(dir.path()), before);
        EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
    }
    // A drawing that fails writes nothing.
    const MapDrawing failing = [](const RenderView&, QImage&, std::string& e) {
        e = "no map here";
        return false;
    };
    // The drawing's own message reaches the caller, and no other.pdf appears.
    EXPECT_FALSE(WritePagePdf(dir / "other.pdf", true, layout, PageContent{}, failing, error));
    EXPECT_EQ(error, "no map here");
    EXPECT_EQ(Listing(dir.path()), before);
}

TEST(PrintedPage, CompanionRefusesWhatItCannotPrint)
{
    TempDir dir;
    // A data folder without the detail the page is drawn from: told, nothing written.
    const CliRun noDetail = RunCliProgram({"print", "ny 285 065", "--scale", "50000", "--paper", "A3", "--landscape",
                                           "--hills", "none", "--title", "Langdale", "--data", dir.path(), "--out",
                                           dir / "langdale.pdf"});
    // Status 1 is expected when the request is sound but cannot be carried out, here because the
    // data folder lacks the detail.
    EXPECT_EQ(noDetail.status, 1);
    EXPECT_NE(noDetail.err.find("detail"), std::string::npos) << noDetail.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "langdale.pdf"));

    // A route file that is no GPX is refused before anything is drawn; a good one is read and
    // the page then waits on the detail like any other.
    TempDir::Write(dir / "bad.gpx", "<gpx><rte><rtept lat=\"abc\"");
    const CliRun badRoute = RunCliProgram({"print", "NY285065", "--route", dir / "bad.gpx", "--data", dir.path(),
                                           "--out", dir / "route.pdf"});
    EXPECT_EQ(badRoute.status, 1);
    // The message must not mention the detail, which shows the route was refused before the data
    // folder was looked at.
    EXPECT_EQ(badRoute.err.find("detail"), std::string::npos) << badRoute.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "route.pdf"));
    TempDir::Write(dir / "walk.gpx",
                   "<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><rte>"
                   "<rtept lat=\"54.4470\" lon=\"-3.1080\"/><rtept lat=\"54.4560\" lon=\"-3.0950\"/></rte></gpx>");
    const CliRun goodRoute = RunCliProgram({"print", "NY285065", "--route", dir / "walk.gpx", "--data", dir.path(),
                                            "--out", dir / "route.pdf"});
    // A readable route gets as far as the detail and fails there.
    EXPECT_EQ(goodRoute.status, 1);
    EXPECT_NE(goodRoute.err.find("detail"), std::string::npos) << goodRoute.err;
    // --route with no file after it is a usage error, status 2.
    EXPECT_EQ(RunCliProgram({"print", "NY285065", "--route"}).status, 2);

    const CliRun nowhere = RunCliProgram({"print", "xyzzy plugh", "--data", dir.path(), "--out", dir / "y.pdf"});
    EXPECT_EQ(nowhere.status, 1);
    const CliRun scale = RunCliProgram({"print", "NY285065", "--scale", "10000", "--data", dir.path(), "--out", dir / "y.pdf"});
    // The unsupported scale is a usage error, status 2, not 1, and nothing is written.
    EXPECT_EQ(scale.status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "y.pdf"));
}

} // namespace
