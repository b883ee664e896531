// The levels drawn square by square: each square's view at each scale goes into the tiles it
// covers, held in memory (the sea and grid of their whole, as the reader fills a missing tile)
// until the last square they show has been drawn. A tile left as sea is not written.
#include "Levels.h"

#include <filesystem>

#include "TiffWriter.h"
#include "grid/NationalGrid.h"
#include "render/RgbBytes.h"
#include "render/SquareRenderer.h"

namespace fs = std::filesystem;

namespace {

// The side of a square in metres, used for both its width eastward and its height southward.
constexpr int64_t kSquareMetres = 100000;

// Rounds the quotient toward minus infinity for a positive divisor, where plain division rounds
// toward zero: FloorDiv(-3, 2) gives -((3 + 2 - 1) / 2) = -2, the floor of -1.5.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The view of a level's tile.
RenderView TileView(int level, int column, int row)
{
    // Tile (column, row) of a level covers the lattice pixels from column * kLevelTilePixels and
    // row * kLevelTilePixels on, so its view lines up with the squares' lattice pixels.
    RenderView v;
    v.metresPerPixel = kLevelScales[level];
    v.left = column * kLevelTilePixels;
    v.top = row * kLevelTilePixels;
    v.width = v.height = kLevelTilePixels;
    return v;
}

// Douglas and Peucker's simplification of a line: the points kept are those that lie farther
// than tolerance metres from the line through the kept points around them; the ends stay.
std::vector<OsmPoint> Simplified(const std::vector<OsmPoint>& points, double tolerance)
{
    const size_t n = points.size();
    if (n <= 2)
        return points;
    // One flag per point; the work list of spans below takes the place of recursion.
    std::vector<char> keep(n, 0);
    keep[0] = keep[n - 1] = 1;
    std::vector<std::pair<size_t, size_t>> spans = {{0, n - 1}};
    // Squared distances are compared with the squared tolerance, so no square root is needed.
    const double limit = tolerance * tolerance;
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        const double ax = points[a].east, ay = points[a].north;
        const double dx = points[b].east - ax, dy = points[b].north - ay;
        const double length2 = dx * dx + dy * dy;
        double farthest = -1;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i) {
            const double px = points[i].east - ax, py = points[i].north - ay;
            double d2 = 0;
            // When the span's ends coincide there is no line, so the distance to that end point is
            // used instead.
            if (length2 == 0) {
                d2 = px * px + py * py;
            } else {
                // The cross product over the length gives the distance from the line through both
                // ends: with ends (0,0) and (10,0) and point (5,3), cross = -30 and d2 = 900 / 100
                // = 9, a distance of 3.
                const double cross = px * dy - py * dx;
                d2 = cross * cross / length2;
            }
            if (d2 > farthest) {
                farthest = d2;
                at = i;
            }
        }
        if (farthest > limit) {
            keep[at] = 1;
            // Only spans with a point between their ends go back on the list; when nothing beats
            // the limit, every interior point of the span is left out.
            if (at - a > 1)
                spans.emplace_back(a, at);
            if (b - at > 1)
                spans.emplace_back(at, b);
        }
    }
    std::vector<OsmPoint> out;
    for (size_t i = 0; i < n; ++i) {
        if (keep[i])
            out.push_back(points[i]);
    }
    return out;
}

// The tiles a block of the lattice touches.
QRect TilesOf(const QRect& lattice)
{
    return QRect(QPoint(LevelTileOf(lattice.left()), LevelTileOf(lattice.top())),
                 QPoint(LevelTileOf(lattice.right()), LevelTileOf(lattice.bottom())));
}

} // namespace

// Example at 300 m per pixel for a square whose western edge is at 0: the columns run from 0 to
// 332, because column 333's centre at 100050 m lies past the edge; the next square then takes
// columns 333 to 666, so the widths come out as 333 and 334.
QRect SquareLatticePixels(int cell, int metresPerPixel)
{
    // Column c's centre lies at (2c + 1) M / 2 east; row r's at (2r + 1) M / 2 below the grid's top.
    const int64_t m = metresPerPixel;
    const int64_t west = SquareFalseEastingMetres(cell);
    // The distance in metres from the top of the grid down to the square's northern edge.
    const int64_t fromTop = static_cast<int64_t>(kGridTopMetres) - SquareFalseNorthingMetres(cell) - kSquareMetres;
    // The first c with (2c + 1) M >= 2 west, and the first beyond the eastern edge.
    auto firstColumnFrom = [m](int64_t east) { return -FloorDiv(m - 2 * east, 2 * m); };
    // The first r with (2r + 1) M > 2 fromTop: centres on the northern edge belong to the square
    // to the north.
    auto firstRowBelow = [m](int64_t down) { return FloorDiv(2 * down - m, 2 * m) + 1; };
    // Each column's end is the next square's start, so neighbouring squares share no pixel and
    // leave none out.
    const int64_t c0 = firstColumnFrom(west), c1 = firstColumnFrom(west + kSquareMetres);
    const int64_t r0 = firstRowBelow(fromTop), r1 = firstRowBelow(fromTop + kSquareMetres);
    return QRect(static_cast<int>(c0), static_cast<int>(r0), static_cast<int>(c1 - c0), static_cast<int>(r1 - r0));
}

OsmSquare ThinnedFor(const OsmSquare& osm, double metresPerPixel)
{
    // Points are dropped when they lie within 0.4 pixel of the line, for example within 40 m at
    // 100 m per pixel.
    const double tolerance = 0.4 * metresPerPixel;
    OsmSquare thin;
    thin.features.reserve(osm.features.size());
    for (const OsmFeature& f : osm.features) {
        OsmFeature g;
        g.kind = f.kind;
        g.flags = f.flags;
        const bool area = ShapeOf(f.kind) == OsmShape::Area;
        for (const std::vector<OsmPoint>& part : f.parts) {
            std::vector<OsmPoint> points = Simplified(part, tolerance);
            // An area thinned below three points would enclose nothing, so the unthinned part is
            // kept instead.
            if (area && points.size() < 3 && part.size() >= 3)
                points = part;
            g.parts.push_back(std::move(points));
        }
        thin.features.push_back(std::move(g));
    }
    return thin;
}

// Counts, for each tile at each level, how many of the listed squares have lattice pixels in it. A
// tile is finished when that many DrawSquare calls have reached it. Letters that FindSquare does
// not know are skipped here, just as DrawSquare skips them.
CLevelBuilder::CLevelBuilder(const CSquareRenderer& renderer, std::string dataFolder,
                             const std::vector<std::string>& squares)
    : renderer_(renderer), folder_(std::move(dataFolder))
{
    for (const std::string& letters : squares) {
        const int cell = FindSquare(letters);
        if (cell < 0)
            continue;
        for (int level = 0; level < kLevelCount; ++level) {
            const QRect tiles = TilesOf(SquareLatticePixels(cell, kLevelScales[level]));
            for (int r = tiles.top(); r <= tiles.bottom(); ++r) {
                for (int c = tiles.left(); c <= tiles.right(); ++c)
                    waiting_[Key{level, c, r}].squaresLeft++;
            }
        }
    }
}

bool CLevelBuilder::Prepare(std::string& error)
{
    std::error_code ec;
    // Only the making of folders can fail this call: the removal's outcome goes into ec, and each
    // create_directories call sets ec again.
    fs::remove_all(LevelsFolder(folder_), ec);
    for (int scale : kLevelScales) {
        fs::create_directories(LevelFolder(folder_, scale), ec);
        if (ec) {
            error = "cannot make " + LevelFolder(folder_, scale) + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool CLevelBuilder::DrawSquare(const std::string& letters, const OsmSquare* osm, std::string& error)
{
    const int cell = FindSquare(letters);
    std::string first;
    QImage picture;
    // Unknown letters skip every level, so the call returns true and places nothing. The picture
    // is reused from one level to the next.
    for (int level = 0; level < kLevelCount && cell >= 0; ++level) {
        const QRect lattice = SquareLatticePixels(cell, kLevelScales[level]);
        RenderView view;
        view.metresPerPixel = kLevelScales[level];
        view.left = lattice.left();
        view.top = lattice.top();
        view.width = lattice.width();
        view.height = lattice.height();
        std::string drawError, placeError;
        OsmSquare thin;
        if (osm != nullptr)
            thin = ThinnedFor(*osm, view.metresPerPixel);
        // A view of nothing but sea leaves the tiles as they start.
        const bool drawn = renderer_.Draw(view, picture, drawError, {}, nullptr, osm != nullptr ? &thin : nullptr);
        // Only the first message is kept. The levels after a failure are still drawn and placed,
        // so the tiles' counts stay right.
        if (!Place(level, lattice, drawn ? &picture : nullptr, placeError) && first.empty())
            first = placeError;
        if (!drawError.empty() && first.empty())
            first = drawError;
    }
    if (!first.empty())
        error = first;
    return first.empty();
}

bool CLevelBuilder::Place(int level, const QRect& lattice, const QImage* piece, std::string& error)
{
    const QRect tiles = TilesOf(lattice);
    std::vector<std::pair<Key, QImage>> complete;
    {
        // Copying and counting happen under the lock because any thread may call DrawSquare.
        // Finished tiles are written after the lock is released, so encoding and disk work do not
        // hold up other threads.
        std::lock_guard<std::mutex> lock(mutex_);
        for (int r = tiles.top(); r <= tiles.bottom(); ++r) {
            for (int c = tiles.left(); c <= tiles.right(); ++c) {
                const Key key{level, c, r};
                const auto found = waiting_.find(key);
                if (found == waiting_.end())
                    continue; // a square the levels were not made for
                Waiting& tile = found->second;
                if (piece != nullptr) {
                    // A tile gets its sea and grid only when the first drawn piece arrives. A tile
                    // that gets no piece stays null and is dropped without being written.
                    if (tile.pixels.isNull())
                        FillSeaAndGrid(TileView(level, c, r), tile.pixels);
                    // Both rectangles are in the level's global pixel coordinates. Source rows and
                    // columns are offset from the lattice's corner, and target ones from the
                    // tile's corner.
                    const QRect area = lattice.intersected(QRect(c * kLevelTilePixels, r * kLevelTilePixels,
                                                                 kLevelTilePixels, kLevelTilePixels));
                    for (int y = area.top(); y <= area.bottom(); ++y) {
                        const QRgb* from = reinterpret_cast<const QRgb*>(piece->constScanLine(y - lattice.top())) +
                                           (area.left() - lattice.left());
                        QRgb* to = reinterpret_cast<QRgb*>(tile.pixels.scanLine(y - r * kLevelTilePixels)) +
                                   (area.left() - c * kLevelTilePixels);
                        std::copy(from, from + area.width(), to);
                    }
                }
                // The last square to reach a tile completes it. The tile is moved out for writing
                // and its entry removed.
                if (--tile.squaresLeft == 0) {
                    if (!tile.pixels.isNull())
                        complete.emplace_back(key, std::move(tile.pixels));
                    waiting_.erase(found);
                }
            }
        }
    }
    bool ok = true;
    for (const auto& [key, pixels] : complete) {
        std::string why;
        if (!WriteTile(key, pixels, why) && ok) {
            error = why;
            ok = false;
        }
    }
    return ok;
}

bool CLevelBuilder::WriteTile(const Key& key, const QImage& pixels, std::string& error)
{
    const auto [level, column, row] = key;
    QImage sea;
    FillSeaAndGrid(TileView(level, column, row), sea);
    // A tile that still equals a freshly filled sea-and-grid view is not written, for example one
    // whose pieces were all open sea.
    if (pixels == sea)
        return true;
    std::vector<uint8_t> rgb, bytes;
    RgbBytes(pixels, 0, 0, kLevelTilePixels, kLevelTilePixels, rgb);
    const std::string path = LevelFolder(folder_, kLevelScales[level]) + "/" + LevelTileName(column, row);
    if (!EncodeRgbTiff(rgb.data(), kLevelTilePixels, kLevelTilePixels, bytes)) {
        error = "cannot encode " + path;
        return false;
    }
    if (!WriteFileAtomically(path, bytes, error))
        return false;
    // The count is shared by all threads that write tiles, so it is raised under the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    ++written_;
    return true;
}
