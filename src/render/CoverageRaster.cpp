#include "render/CoverageRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kSub = 256;  // parts of a pixel, each way
// Points further than this from the picture (in pixels) are brought in to it, so that every
// product below stays within 64 bits; no real outline reaches so far.
constexpr double kFarthest = double(1 << 22);

// a / b rounded down, for b > 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The column of the cell an x (in 256ths) lies in, rounded down (an arithmetic shift).
int64_t ColumnOf(int64_t x) { return x >> 8; }

// The nearest 256th (halves up), without a call into the maths library for every point.
int64_t InSub(double v)
{
    const double s = std::clamp(v, -kFarthest, kFarthest) * kSub + 0.5;
    const int64_t i = static_cast<int64_t>(s);
    return i > s ? i - 1 : i;
}

} // namespace

CCoverageRaster::CCoverageRaster(int width, int height)
    : pictureWidth_(std::max(0, width)), pictureHeight_(std::max(0, height)), top_(0), bottom_(-1)
{
    Window(0, 0, pictureWidth_, pictureHeight_);
}

void CCoverageRaster::Window(int left, int top, int width, int height)
{
    // Within the picture; every cell is clear between sweeps, so a new shape only needs room.
    const int right = std::clamp(left + std::max(0, width), 0, pictureWidth_);
    const int bottom = std::clamp(top + std::max(0, height), 0, pictureHeight_);
    windowLeft_ = std::clamp(left, 0, pictureWidth_);
    windowTop_ = std::clamp(top, 0, pictureHeight_);
    width_ = std::max(0, right - windowLeft_);
    height_ = std::max(0, bottom - windowTop_);
    stride_ = width_ + 2;
    const size_t cells = static_cast<size_t>(stride_) * static_cast<size_t>(height_);
    if (cells_.size() < cells)
        cells_.resize(cells, 0);
    if (first_.size() < static_cast<size_t>(height_)) {
        first_.resize(static_cast<size_t>(height_), std::numeric_limits<int>::max());
        last_.resize(static_cast<size_t>(height_), -1);
    }
    if (covers_.size() < static_cast<size_t>(width_))
        covers_.resize(static_cast<size_t>(width_));
    top_ = height_;
    bottom_ = -1;
}

inline void CCoverageRaster::Touch(int row, int first, int last)
{
    first_[static_cast<size_t>(row)] = std::min(first_[static_cast<size_t>(row)], first);
    last_[static_cast<size_t>(row)] = std::max(last_[static_cast<size_t>(row)], last);
    top_ = std::min(top_, row);
    bottom_ = std::max(bottom_, row);
}

namespace {

// Adds a cell's part to its row of cells: the cell's own cover and the area right of the edge
// within it, kept so that the row's running sum gives each pixel 2 * kSub * (the cover of the
// edges left of it) - (the area they leave it): the cell's part goes into it, and the area is
// given back in the next. Left of the picture only the cover counts, in the row's first cell.
// (The caller marks the cells touched.)
inline void AddCell(int32_t* cells, int64_t column, int fx0, int fx1, int dy)
{
    if (column < 0) {
        cells[0] += 2 * kSub * dy;
        return;
    }
    const int32_t area = dy * (fx0 + fx1);
    cells[column + 1] += 2 * kSub * dy - area;
    cells[column + 2] += area;
}

// The steps of a/b as a grows by one step at a time, exactly, without a division each:
// value = floor(a / b), and the remainder kept in [0, b).
struct ExactSteps {
    int64_t value, remainder, step, stepValue = 0, stepRemainder = -1, divisor;
    ExactSteps(int64_t a, int64_t stepBy, int64_t b)
        : value(FloorDiv(a, b)), remainder(a - value * b), step(stepBy), divisor(b)
    {
    }
    void Next()
    {
        if (stepRemainder < 0) {  // the step divided once, when first wanted
            stepValue = FloorDiv(step, divisor);
            stepRemainder = step - stepValue * divisor;
        }
        value += stepValue;
        remainder += stepRemainder;
        if (remainder >= divisor) {
            remainder -= divisor;
            ++value;
        }
    }
};

} // namespace

void CCoverageRaster::RowPiece(int row, int64_t xa, int fya, int64_t xb, int fyb, int dir)
{
    const int64_t width = static_cast<int64_t>(width_) * kSub;
    int32_t* cells = &cells_[static_cast<size_t>(row) * static_cast<size_t>(stride_)];
    const int64_t lo = std::min(xa, xb), hi = std::max(xa, xb);
    if (lo >= width)
        return;
    // Within one cell, as most pieces of a map's short steep edges are, or wholly left of the
    // picture: no crossing to find.
    const int64_t c = hi <= 0 ? -1 : ColumnOf(lo);
    if (hi <= (c + 1) * kSub) {
        AddCell(cells, c, static_cast<int>(xa - c * kSub), static_cast<int>(xb - c * kSub), (fyb - fya) * dir);
        Touch(row, c < 0 ? 0 : static_cast<int>(c) + 1, c < 0 ? 0 : static_cast<int>(c) + 2);
        return;
    }
    // Across cells. Where the piece crosses the upright line at x is taken from its own two ends,
    // floor((x - xa) * (fyb - fya) / (xb - xa)) below fya, whichever cell is being walked, so that
    // the result is the same wherever the picture's edges cut it; stepped exactly cell to cell.
    const bool right = xb > xa;
    const int64_t dx = right ? xb - xa : xa - xb, dy = fyb - fya;
    auto yAt = [&](int64_t x) { return fya + FloorDiv((right ? x - xa : xa - x) * dy, dx); };
    // The walk runs from the end the piece comes from, within the picture.
    int64_t x = xa, y = fya;
    if (right && xa < 0) {
        x = 0;
        y = yAt(0);
        AddCell(cells, -1, 0, 0, static_cast<int>(y - fya) * dir);
        Touch(row, 0, 0);
    } else if (!right && xa > width) {
        x = width;
        y = yAt(width);
    }
    int64_t column = right ? ColumnOf(x) : ColumnOf(x - 1);
    const int64_t firstBoundary = right ? (column + 1) * kSub : column * kSub;
    ExactSteps below((right ? firstBoundary - xa : xa - firstBoundary) * dy, kSub * dy, dx);
    int touchedFrom = std::numeric_limits<int>::max(), touchedTo = -1;
    while (column >= 0 && column < width_) {
        const int64_t boundary = right ? (column + 1) * kSub : column * kSub;
        const bool last = right ? boundary >= xb : boundary <= xb;
        const int64_t exitX = last ? xb : boundary;
        const int64_t exitY = last ? fyb : fya + below.value;
        AddCell(cells, column, static_cast<int>(x - column * kSub), static_cast<int>(exitX - column * kSub),
                static_cast<int>(exitY - y) * dir);
        touchedFrom = std::min(touchedFrom, static_cast<int>(column) + 1);
        touchedTo = std::max(touchedTo, static_cast<int>(column) + 2);
        x = exitX;
        y = exitY;
        if (last)
            break;
        below.Next();
        column += right ? 1 : -1;
    }
    if (touchedFrom <= touchedTo)
        Touch(row, touchedFrom, touchedTo);
    if (!right && column < 0 && x > xb) {
        // What is left of the picture: its cover alone.
        AddCell(cells, -1, 0, 0, static_cast<int>(fyb - y) * dir);
        Touch(row, 0, 0);
    }
}

void CCoverageRaster::Edge(double x0, double y0, double x1, double y1)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    // From the window's corner: whole pixels taken off, so the 256ths are the same wherever it is.
    int64_t X0 = InSub(x0 - windowLeft_), Y0 = InSub(y0 - windowTop_), X1 = InSub(x1 - windowLeft_),
            Y1 = InSub(y1 - windowTop_);
    if (Y0 == Y1)
        return;
    int dir = 1;
    if (Y0 > Y1) {
        std::swap(X0, X1);
        std::swap(Y0, Y1);
        dir = -1;
    }
    const int64_t top = std::max<int64_t>(Y0, 0), bottom = std::min<int64_t>(Y1, int64_t(height_) * kSub);
    if (top >= bottom)
        return;
    const int64_t dx = X1 - X0, dy = Y1 - Y0;
    // Where the edge crosses a row's top or bottom: X0 + floor(dx * (y - Y0) / dy), from its own
    // two ends for the same reason, stepped exactly row to row.
    auto xAt = [&](int64_t y) { return y == Y0 ? X0 : y == Y1 ? X1 : X0 + FloorDiv(dx * (y - Y0), dy); };
    int64_t row = top / kSub;
    int64_t x = xAt(top), y = top;
    int64_t boundary = (row + 1) * kSub;
    if (boundary < bottom) {
        ExactSteps across(dx * (boundary - Y0), kSub * dx, dy);
        while (boundary < bottom) {
            const int64_t next = X0 + across.value;
            RowPiece(static_cast<int>(row), x, static_cast<int>(y - row * kSub), next, kSub, dir);
            x = next;
            y = boundary;
            ++row;
            boundary += kSub;
            across.Next();
        }
    }
    RowPiece(static_cast<int>(row), x, static_cast<int>(y - row * kSub), xAt(bottom), static_cast<int>(bottom - row * kSub),
             dir);
}

void CCoverageRaster::Polygon(const double* xy, int points)
{
    for (int i = 0; i < points; ++i) {
        const int j = (i + 1) % points;
        Edge(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]);
    }
}

void CCoverageRaster::Simplify(const double* xy, int points, double tolerance, std::vector<double>& out)
{
    out.clear();
    if (points <= 0)
        return;
    out.push_back(xy[0]);
    out.push_back(xy[1]);
    // From each point kept, as far on as every point between lies near the straight line to the
    // next candidate (looking a bounded number of points ahead, so a long straight line costs
    // little more than a short one).
    constexpr int kAhead = 32;
    const double tolerance2 = tolerance * tolerance;
    int anchor = 0;
    while (anchor < points - 1) {
        int end = anchor + 1;
        for (int candidate = anchor + 2; candidate < points && candidate - anchor <= kAhead; ++candidate) {
            const double ax = xy[2 * anchor], ay = xy[2 * anchor + 1];
            const double dx = xy[2 * candidate] - ax, dy = xy[2 * candidate + 1] - ay;
            const double length2 = dx * dx + dy * dy;
            bool near = length2 > 0;
            for (int i = anchor + 1; near && i < candidate; ++i) {
                const double px = xy[2 * i] - ax, py = xy[2 * i + 1] - ay;
                const double along = px * dx + py * dy;
                const double across = px * dy - py * dx;
                // Near the line and between its ends.
                near = across * across <= tolerance2 * length2 && along >= 0 && along <= length2;
            }
            if (!near)
                break;
            end = candidate;
        }
        // A point on the last kept adds nothing.
        if (xy[2 * end] != out[out.size() - 2] || xy[2 * end + 1] != out.back()) {
            out.push_back(xy[2 * end]);
            out.push_back(xy[2 * end + 1]);
        }
        anchor = end;
    }
}

namespace {

// Unit direction of a segment.
struct Direction {
    double x, y;
};

Direction DirectionOf(double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, length = std::sqrt(dx * dx + dy * dy);
    return {dx / length, dy / length};
}

// Twice the signed area of a polygon: a line's pieces are all turned one way (this is negative
// for them), and every join and end must be turned the same way for the NonZero rule.
double TwiceArea(const std::vector<double>& xy)
{
    double a = 0;
    const size_t n = xy.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        a += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    return a;
}

// Lines narrower than this close their bends and ends with coarser arcs.
constexpr double kArcsFrom = 2.5;
// Bends gentler than this (the sine of the turn) leave too small a gap to fill: on wide lines,
// and on narrow ones.
constexpr double kGentlest = 0.1, kGentlestNarrow = 0.25;

} // namespace

void CCoverageRaster::Fan(std::vector<double>& xy)
{
    if (TwiceArea(xy) > 0) {
        // Reversed, keeping the first point.
        for (size_t i = 1, j = xy.size() / 2 - 1; i < j; ++i, --j) {
            std::swap(xy[2 * i], xy[2 * j]);
            std::swap(xy[2 * i + 1], xy[2 * j + 1]);
        }
    }
    Polygon(xy.data(), static_cast<int>(xy.size() / 2));
}

void CCoverageRaster::Piece(double ax, double ay, double bx, double by, double half)
{
    const Direction u = DirectionOf(ax, ay, bx, by);
    const double nx = -u.y * half, ny = u.x * half;
    const double corners[] = {ax + nx, ay + ny, bx + nx, by + ny, bx - nx, by - ny, ax - nx, ay - ny};
    Polygon(corners, 4);
}

namespace {

// The points of an arc about (cx, cy) from offset a to offset b (both of the radius, at most
// half a turn apart; forward is the way between them when they are opposite), in 2^depth steps,
// b's included and a's not: halved again and again, without trigonometry for every bend.
void AddArc(double cx, double cy, double ax, double ay, double bx, double by, double forwardX, double forwardY,
            int depth, std::vector<double>& out)
{
    if (depth > 0) {
        const double radius = std::sqrt(ax * ax + ay * ay);
        double mx = ax + bx, my = ay + by;
        const double length = std::sqrt(mx * mx + my * my);
        if (length < 1e-9 * radius) {
            mx = forwardX * radius;
            my = forwardY * radius;
        } else {
            mx *= radius / length;
            my *= radius / length;
        }
        AddArc(cx, cy, ax, ay, mx, my, forwardX, forwardY, depth - 1, out);
        AddArc(cx, cy, mx, my, bx, by, forwardX, forwardY, depth - 1, out);
        return;
    }
    out.push_back(cx + bx);
    out.push_back(cy + by);
}

// How many times to halve an arc turning through the angle whose cosine is given: into steps of
// at most 60 degrees on narrow lines and 30 on wide ones.
int ArcDepth(double cosine, bool wide)
{
    if (wide)
        return cosine >= 0.866 ? 0 : cosine >= 0.5 ? 1 : cosine >= -0.5 ? 2 : 3;
    return cosine >= 0.5 ? 0 : cosine >= -0.5 ? 1 : 2;
}

} // namespace

void CCoverageRaster::Join(double vx, double vy, double ax, double ay, double bx, double by, double half)
{
    // Between the pieces before and after the point, on the outer side of the turn, where their
    // own ends leave a wedge open: an arc (a straight cut on gentle bends). Narrow lines pass
    // over gentler bends than wide ones, whose wedge would be too small to see.
    const Direction d1 = DirectionOf(ax, ay, vx, vy), d2 = DirectionOf(vx, vy, bx, by);
    const double cross = d1.x * d2.y - d1.y * d2.x, dot = d1.x * d2.x + d1.y * d2.y;
    const bool wide = half * 2 >= kArcsFrom;
    if (std::fabs(cross) < (wide ? kGentlest : kGentlestNarrow) && dot > 0)
        return;
    const double side = cross > 0 ? -half : half;
    fan_.assign({vx, vy, vx - d1.y * side, vy + d1.x * side});
    AddArc(vx, vy, -d1.y * side, d1.x * side, -d2.y * side, d2.x * side, d1.x, d1.y, ArcDepth(dot, wide), fan_);
    Fan(fan_);
}

void CCoverageRaster::Cap(double vx, double vy, double outX, double outY, double half)
{
    // A half disc beyond the line's end (outX, outY: the way out of the line).
    const double nx = -outY * half, ny = outX * half;
    fan_.assign({vx + nx, vy + ny});
    AddArc(vx, vy, nx, ny, -nx, -ny, outX, outY, half * 2 >= kArcsFrom ? 3 : 1, fan_);
    Fan(fan_);
}

void CCoverageRaster::Stroke(const double* line, int count, double width, const std::vector<double>& dashes)
{
    if (count < 2 || !(width > 0) || !std::isfinite(width))
        return;
    Simplify(line, count, 0.1, simple_);
    const double* xy = simple_.data();
    const int points = static_cast<int>(simple_.size() / 2);
    if (points < 2)
        return;
    const double half = width / 2;
    double pattern = 0;
    for (double d : dashes)
        pattern += std::max(0.0, d) * width;
    if (dashes.size() < 2 || pattern < 0.1) {
        for (int i = 0; i + 1 < points; ++i) {
            Piece(xy[2 * i], xy[2 * i + 1], xy[2 * i + 2], xy[2 * i + 3], half);
            if (i > 0)
                Join(xy[2 * i], xy[2 * i + 1], xy[2 * i - 2], xy[2 * i - 1], xy[2 * i + 2], xy[2 * i + 3], half);
        }
        const Direction first = DirectionOf(xy[0], xy[1], xy[2], xy[3]);
        const int n = points - 1;
        const Direction last = DirectionOf(xy[2 * n - 2], xy[2 * n - 1], xy[2 * n], xy[2 * n + 1]);
        Cap(xy[0], xy[1], -first.x, -first.y, half);
        Cap(xy[2 * n], xy[2 * n + 1], last.x, last.y, half);
        return;
    }
    size_t dash = 0;                                 // the pattern's entry being walked: even ones are drawn
    double left = std::max(0.0, dashes[0]) * width;  // of that entry
    for (int i = 0; i + 1 < points; ++i) {
        const double ax = xy[2 * i], ay = xy[2 * i + 1];
        const double dx = xy[2 * i + 2] - ax, dy = xy[2 * i + 3] - ay;
        const double length = std::sqrt(dx * dx + dy * dy);
        // A dash running on over the bend into this segment closes it as a whole line does.
        if (i > 0 && dash % 2 == 0 && left < std::max(0.0, dashes[dash]) * width)
            Join(ax, ay, xy[2 * i - 2], xy[2 * i - 1], xy[2 * i + 2], xy[2 * i + 3], half);
        double at = 0;
        while (at < length) {
            const bool toEnd = left >= length - at;
            const double to = toEnd ? length : at + left;
            if (dash % 2 == 0 && to > at)
                Piece(ax + dx * at / length, ay + dy * at / length, ax + dx * to / length, ay + dy * to / length, half);
            left -= to - at;
            at = to;
            if (left <= 1e-12) {
                dash = (dash + 1) % dashes.size();
                left = std::max(0.0, dashes[dash]) * width;
            }
        }
    }
}

bool CCoverageRaster::SweepRow(int y, Rule rule, int& x, int& n)
{
    const size_t r = static_cast<size_t>(y);
    const int first = first_[r], last = last_[r];
    if (first > last)
        return false;
    first_[r] = std::numeric_limits<int>::max();
    last_[r] = -1;
    int32_t* cells = &cells_[r * static_cast<size_t>(stride_)];
    auto coverOf = [rule](int64_t sum) {
        // A whole pixel sums to 2 * kSub * kSub: 256 after the shift.
        int64_t cover = (sum < 0 ? -sum : sum) >> 9;
        if (rule == Rule::EvenOdd) {
            cover &= 511;
            if (cover > 256)
                cover = 512 - cover;
        }
        return static_cast<uint8_t>(std::min<int64_t>(cover, 255));
    };
    // Cell i is pixel i - 1 (cell 0 is everything left of the picture). Past the last touched
    // cell the sum holds: an outline reaching beyond the right edge covers the rest of the row.
    const int from = std::max(first, 1);
    int64_t sum = 0;
    for (int i = first; i < from; ++i) {
        sum += cells[i];
        cells[i] = 0;
    }
    const int touchedEnd = std::min(last, width_);
    int i = from;
    for (; i <= touchedEnd; ++i) {
        sum += cells[i];
        cells[i] = 0;
        covers_[static_cast<size_t>(i - from)] = coverOf(sum);
    }
    for (int j = i; j <= last; ++j)
        cells[j] = 0;
    if (sum != 0) {
        const uint8_t rest = coverOf(sum);
        for (; i <= width_; ++i)
            covers_[static_cast<size_t>(i - from)] = rest;
    }
    x = from - 1;
    n = i - from;
    return n > 0;
}
