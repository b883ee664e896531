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

// Lines narrower than this close their bends and ends with coarser arcs.
constexpr double kArcsFrom = 2.5;

} // namespace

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

void CCoverageRaster::Outline(const double* xy, int points, double half, bool roundEnds)
{
    // The left side's points forward and the right side's, each bend closed on its outer side
    // by an arc and on its inner side through the bend's own point, so that where the two
    // segments overlap their cover adds and never cancels. Gentle bends between segments long
    // enough take the point where the two offset sides meet, on both sides.
    const bool wide = half * 2 >= kArcsFrom;
    leftSide_.clear();
    rightSide_.clear();
    Direction d = DirectionOf(xy[0], xy[1], xy[2], xy[3]);
    double before = std::sqrt((xy[2] - xy[0]) * (xy[2] - xy[0]) + (xy[3] - xy[1]) * (xy[3] - xy[1]));
    const Direction first = d;
    leftSide_.insert(leftSide_.end(), {xy[0] - d.y * half, xy[1] + d.x * half});
    rightSide_.insert(rightSide_.end(), {xy[0] + d.y * half, xy[1] - d.x * half});
    for (int i = 1; i + 1 < points; ++i) {
        const double vx = xy[2 * i], vy = xy[2 * i + 1];
        const double after = std::sqrt((xy[2 * i + 2] - vx) * (xy[2 * i + 2] - vx) +
                                       (xy[2 * i + 3] - vy) * (xy[2 * i + 3] - vy));
        const Direction e = DirectionOf(vx, vy, xy[2 * i + 2], xy[2 * i + 3]);
        const double cross = d.x * e.y - d.y * e.x, dot = d.x * e.x + d.y * e.y;
        const double ndx = -d.y * half, ndy = d.x * half, nex = -e.y * half, ney = e.x * half;
        // How far back along the line the inner side's meeting point lies.
        const double shift = dot > -0.9 ? half * std::fabs(cross) / (1 + dot) : INFINITY;
        if (dot >= 0.5 && 2 * shift < std::min(before, after)) {
            const double mx = (ndx + nex) / (1 + dot), my = (ndy + ney) / (1 + dot);
            leftSide_.insert(leftSide_.end(), {vx + mx, vy + my});
            rightSide_.insert(rightSide_.end(), {vx - mx, vy - my});
        } else {
            // Turning left (cross > 0) the left side is the inner one.
            std::vector<double>& inner = cross > 0 ? leftSide_ : rightSide_;
            std::vector<double>& outer = cross > 0 ? rightSide_ : leftSide_;
            const double in = cross > 0 ? 1 : -1, out = -in;
            inner.insert(inner.end(), {vx + in * ndx, vy + in * ndy, vx, vy, vx + in * nex, vy + in * ney});
            outer.insert(outer.end(), {vx + out * ndx, vy + out * ndy});
            AddArc(vx, vy, out * ndx, out * ndy, out * nex, out * ney, d.x, d.y, ArcDepth(dot, wide), outer);
        }
        d = e;
        before = after;
    }
    const int n = points - 1;
    const double ex = xy[2 * n], ey = xy[2 * n + 1];
    leftSide_.insert(leftSide_.end(), {ex - d.y * half, ey + d.x * half});
    rightSide_.insert(rightSide_.end(), {ex + d.y * half, ey - d.x * half});
    // Round about the end: from the left side's last point to the right side's.
    outline_ = leftSide_;
    if (roundEnds)
        AddArc(ex, ey, -d.y * half, d.x * half, d.y * half, -d.x * half, d.x, d.y, wide ? 3 : 1, outline_);
    const size_t rightPoints = rightSide_.size() / 2;
    for (size_t k = rightPoints; k-- > 0;) {
        if (roundEnds && k == rightPoints - 1)
            continue;  // the arc ended there
        outline_.insert(outline_.end(), {rightSide_[2 * k], rightSide_[2 * k + 1]});
    }
    if (roundEnds) {
        // Round about the start, back to the left side's first point, which closes the outline.
        AddArc(xy[0], xy[1], first.y * half, -first.x * half, -first.y * half, first.x * half, -first.x, -first.y,
               wide ? 3 : 1, outline_);
        outline_.resize(outline_.size() - 2);
    }
    Polygon(outline_.data(), static_cast<int>(outline_.size() / 2));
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
        Outline(xy, points, half, true);
        return;
    }
    // Each dash is a run of the line's own: where it starts, the points it passes, where it ends.
    size_t dash = 0;                                 // the pattern's entry being walked: even ones are drawn
    double left = std::max(0.0, dashes[0]) * width;  // of that entry
    dash_.clear();
    for (int i = 0; i + 1 < points; ++i) {
        const double ax = xy[2 * i], ay = xy[2 * i + 1];
        const double dx = xy[2 * i + 2] - ax, dy = xy[2 * i + 3] - ay;
        const double length = std::sqrt(dx * dx + dy * dy);
        double at = 0;
        while (at < length) {
            const bool toEnd = left >= length - at;
            const double to = toEnd ? length : at + left;
            if (dash % 2 == 0 && to > at) {
                if (dash_.empty())
                    dash_.insert(dash_.end(), {ax + dx * at / length, ay + dy * at / length});
                dash_.insert(dash_.end(), {ax + dx * to / length, ay + dy * to / length});
            }
            left -= to - at;
            at = to;
            if (left <= 1e-12) {
                if (dash % 2 == 0 && dash_.size() >= 4)
                    Outline(dash_.data(), static_cast<int>(dash_.size() / 2), half, false);
                dash_.clear();
                dash = (dash + 1) % dashes.size();
                left = std::max(0.0, dashes[dash]) * width;
            }
        }
    }
    if (dash % 2 == 0 && dash_.size() >= 4)
        Outline(dash_.data(), static_cast<int>(dash_.size() / 2), half, false);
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
