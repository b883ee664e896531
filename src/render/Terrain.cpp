// Resampling of the 50 m model to pixels, and the ground painted from it pixel by pixel: the
// tint of the height, darkened or lightened by the slope's angle to the light, and contours drawn
// where a pixel lies within half a line's width of a contour height (its distance measured by
// the local slope), which gives smooth lines without tracing them.
#include "render/Terrain.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <functional>
#include <thread>

namespace {

constexpr float kLowestGround = -5;
constexpr double kMetresPerPixelOfFigures = 25; // the Fens lie at most a few metres below the sea

// The sample that bilinear resampling puts before the centre of 25 m pixel p, and the pixel
// centre's place between it and the next: pixel centres lie at a quarter or three quarters of
// the way between sample centres.
int SampleBefore(int pixel)
{
    const int quarters = 2 * pixel - 1; // the centre lies at sample (2p - 1) / 4
    return quarters >= 0 ? quarters / 4 : -((-quarters + 3) / 4);
}

// The model's samples as floats, NaN where unknown, with gaps beside known samples filled from
// their neighbours for a few rounds.
std::vector<float> FilledSamples(const HeightWindow& w)
{
    std::vector<float> v(w.metres.size());
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = w.metres[i] == kNoHeight ? NAN : std::max<float>(w.metres[i], kLowestGround);
    std::vector<float> next;
    for (int round = 0; round < 4; ++round) {
        next = v;
        bool changed = false;
        for (int r = 0; r < w.rows; ++r) {
            for (int c = 0; c < w.columns; ++c) {
                const size_t i = static_cast<size_t>(r) * w.columns + c;
                if (!std::isnan(v[i]))
                    continue;
                float sum = 0;
                int n = 0;
                auto take = [&](int cc, int rr) {
                    if (cc < 0 || rr < 0 || cc >= w.columns || rr >= w.rows)
                        return;
                    const float h = v[static_cast<size_t>(rr) * w.columns + cc];
                    if (!std::isnan(h)) {
                        sum += h;
                        ++n;
                    }
                };
                take(c - 1, r);
                take(c + 1, r);
                take(c, r - 1);
                take(c, r + 1);
                if (n > 0) {
                    next[i] = sum / n;
                    changed = true;
                }
            }
        }
        v.swap(next);
        if (!changed)
            break;
    }
    // A light smoothing (1-2-1 across and down) takes out the steps of whole-metre heights,
    // which would otherwise show as ripples in the shading of gentle ground.
    auto smooth = [&](int step, int count, int lines, int lineStep) {
        next = v;
        for (int line = 0; line < lines; ++line) {
            const size_t base = static_cast<size_t>(line) * lineStep;
            for (int i = 1; i + 1 < count; ++i) {
                const size_t k = base + static_cast<size_t>(i) * step;
                const float a = v[k - step], b = v[k], c = v[k + step];
                if (!std::isnan(a) && !std::isnan(b) && !std::isnan(c))
                    next[k] = (a + 2 * b + c) / 4;
            }
        }
        v.swap(next);
    };
    smooth(1, w.columns, w.rows, w.columns);
    smooth(w.columns, w.rows, w.columns, 1);
    return v;
}

uint32_t Scale(uint32_t rgb, double f, double towardWhite)
{
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        double c = ((rgb >> shift) & 0xFF) * f;
        c += (255 - c) * towardWhite;
        out |= static_cast<uint32_t>(std::clamp(std::lround(c), 0L, 255L)) << shift;
    }
    return out;
}

// The height at element (x, y) of the grid and its rises towards the east and the north in
// metres per pixel, by Horn's weighting of the eight neighbours (which averages out the steps of
// whole-metre heights better than two neighbours do). A neighbour with no height counts as the
// element's own.
struct Slope {
    float h;
    double east, north;
};

Slope SlopeAt(const GroundHeights& g, int x, int y)
{
    Slope s;
    s.h = g.At(x, y);
    if (!g.riseEast.empty()) {
        const size_t i = static_cast<size_t>(y) * g.width + x;
        s.east = g.riseEast[i];
        s.north = g.riseNorth[i];
        return s;
    }
    auto get = [&](int xx, int yy) {
        if (xx < 0 || yy < 0 || xx >= g.width || yy >= g.height)
            return s.h;
        const float v = g.At(xx, yy);
        return std::isnan(v) ? s.h : v;
    };
    const float a = get(x - 1, y - 1), b = get(x, y - 1), c = get(x + 1, y - 1);
    const float d = get(x - 1, y), f = get(x + 1, y);
    const float gg = get(x - 1, y + 1), h = get(x, y + 1), i = get(x + 1, y + 1);
    s.east = ((c + 2 * f + i) - (a + 2 * d + gg)) / 8.0;
    s.north = ((a + 2 * b + c) - (gg + 2 * h + i)) / 8.0;
    return s;
}

// Distance in metres from h to the nearest multiple of the interval above 0 (sea level carries no
// contour: the shore draws it), and that multiple.
double ToLevel(double h, int interval, int& level)
{
    const double k = std::round(h / interval);
    level = static_cast<int>(k) * interval;
    if (level <= 0) {
        level = interval;
        return interval - h;
    }
    return std::fabs(h - level);
}

// How much of a contour line covers a pixel: lines of the given width, faded out where
// neighbouring contours come closer than `crowded` pixels.
double LineCover(double distanceMetres, double metresPerPixelOfSlope, int interval, double width, double crowded)
{
    if (metresPerPixelOfSlope <= 1e-6)
        return 0;
    const double spacing = interval / metresPerPixelOfSlope;
    const double fade = std::clamp((spacing - crowded) / crowded, 0.0, 1.0);
    if (fade <= 0)
        return 0;
    const double d = distanceMetres / metresPerPixelOfSlope;
    return std::clamp(width / 2 + 0.5 - d, 0.0, 1.0) * fade;
}

} // namespace

void ModelWindowFor(int left, int top, int width, int height, int& firstColumn, int& firstRow, int& columns,
                    int& rows)
{
    // Pixel centre of column p lies at sample column p / 2 - 0.25; pixel row q at sample row
    // q / 2 - 0.25 - 1400 (the model's top edge lies 70 km below the pixels' top edge).
    firstColumn = SampleBefore(left);
    columns = SampleBefore(left + width - 1) + 2 - firstColumn;
    firstRow = SampleBefore(top) - 1400;
    rows = SampleBefore(top + height - 1) + 2 - 1400 - firstRow;
}

GroundHeights PixelHeights(const HeightWindow& window, int left, int top, int width, int height)
{
    GroundHeights g;
    g.left = left;
    g.top = top;
    g.width = width;
    g.height = height;
    g.metresPerPixel = kHeightSpacing / 2.0;
    g.metres.assign(static_cast<size_t>(width) * height, NAN);
    const std::vector<float> v = FilledSamples(window);
    auto sample = [&](int c, int r) {
        c -= window.firstColumn;
        r -= window.firstRow;
        if (c < 0 || r < 0 || c >= window.columns || r >= window.rows)
            return NAN;
        return v[static_cast<size_t>(r) * window.columns + c];
    };
    // Column weights repeat every two pixels: 3/4 and 1/4, or 1/4 and 3/4.
    for (int y = 0; y < height; ++y) {
        const int q = top + y;
        const int r0 = SampleBefore(q) - 1400;
        const float wy = (q % 2 == 0) ? 0.75f : 0.25f; // weight of row r0 + 1
        float* out = g.metres.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int p = left + x;
            const int c0 = SampleBefore(p);
            const float wx = (p % 2 == 0) ? 0.75f : 0.25f; // weight of column c0 + 1
            const float hs[4] = {sample(c0, r0), sample(c0 + 1, r0), sample(c0, r0 + 1), sample(c0 + 1, r0 + 1)};
            const float ws[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
            float sum = 0, weight = 0;
            for (int k = 0; k < 4; ++k) {
                if (!std::isnan(hs[k])) {
                    sum += hs[k] * ws[k];
                    weight += ws[k];
                }
            }
            if (weight > 0.3f)
                out[x] = sum / weight;
        }
    }
    return g;
}

GroundHeights BlockHeights(const HeightWindow& window, int firstColumn, int firstRow, int width, int height, int factor)
{
    GroundHeights g;
    g.width = width;
    g.height = height;
    g.metresPerPixel = static_cast<double>(kHeightSpacing) * factor;
    g.metres.assign(static_cast<size_t>(width) * height, NAN);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            int n = 0;
            for (int r = firstRow + y * factor; r < firstRow + (y + 1) * factor; ++r) {
                for (int c = firstColumn + x * factor; c < firstColumn + (x + 1) * factor; ++c) {
                    const int16_t h = window.At(c, r);
                    if (h != kNoHeight) {
                        sum += std::max<int>(h, static_cast<int>(kLowestGround));
                        ++n;
                    }
                }
            }
            if (n > 0)
                g.metres[static_cast<size_t>(y) * width + x] = static_cast<float>(sum / n);
        }
    }
    return g;
}

namespace {

// The model's top edge lies 70 km below the lattice's top edge.
constexpr double kModelTopFromGridTop = 70000;
// Samples beyond a view's own that its heights read, so that the gap filling and smoothing of
// FilledSamples give every view the same heights.
constexpr int kViewSampleMargin = 8;

// Continuous sample coordinates (sample centres at whole numbers) of a lattice pixel's centre.
double SampleX(double metresPerPixel, int column) { return ((column + 0.5) * metresPerPixel - 25) / kHeightSpacing; }
double SampleY(double metresPerPixel, int row)
{
    return ((row + 0.5) * metresPerPixel - kModelTopFromGridTop - 25) / kHeightSpacing;
}

// The samples whose centres lie in lattice pixel p at this scale, along one axis: [first, last).
// offset: metres from the lattice's origin to the model's first sample edge along that axis.
void SamplesIn(double metresPerPixel, long pixel, double offset, long& first, long& last)
{
    const double half = kHeightSpacing / 2.0;
    first = static_cast<long>(std::ceil((pixel * metresPerPixel - offset - half) / kHeightSpacing));
    last = static_cast<long>(std::ceil(((pixel + 1) * metresPerPixel - offset - half) / kHeightSpacing));
    if (last <= first) // a pixel narrower than a sample: the nearest sample
        last = first + 1;
}

// Bilinear weights of the four samples around a point; the value of known samples, NaN where
// too little is known.
float Bilinear(const std::vector<float>& v, const HeightWindow& w, double sx, double sy)
{
    const int c0 = static_cast<int>(std::floor(sx)), r0 = static_cast<int>(std::floor(sy));
    const float fx = static_cast<float>(sx - c0), fy = static_cast<float>(sy - r0);
    const int c = c0 - w.firstColumn, r = r0 - w.firstRow;
    float sum = 0, weight = 0;
    for (int k = 0; k < 4; ++k) {
        const int cc = c + (k & 1), rr = r + (k >> 1);
        if (cc < 0 || rr < 0 || cc >= w.columns || rr >= w.rows)
            continue;
        const float h = v[static_cast<size_t>(rr) * w.columns + cc];
        if (std::isnan(h))
            continue;
        const float wk = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
        sum += h * wk;
        weight += wk;
    }
    return weight > 0.3f ? sum / weight : NAN;
}

// Rises per sample towards the east and the north at every sample, by central differences
// (one-sided beside unknown samples).
void SampleSlopes(const std::vector<float>& v, const HeightWindow& w, std::vector<float>& east,
                  std::vector<float>& north)
{
    east.assign(v.size(), NAN);
    north.assign(v.size(), NAN);
    auto at = [&](int c, int r, float own) {
        if (c < 0 || r < 0 || c >= w.columns || r >= w.rows)
            return own;
        const float h = v[static_cast<size_t>(r) * w.columns + c];
        return std::isnan(h) ? own : h;
    };
    for (int r = 0; r < w.rows; ++r) {
        for (int c = 0; c < w.columns; ++c) {
            const size_t i = static_cast<size_t>(r) * w.columns + c;
            const float h = v[i];
            if (std::isnan(h))
                continue;
            east[i] = (at(c + 1, r, h) - at(c - 1, r, h)) / 2;
            north[i] = (at(c, r - 1, h) - at(c, r + 1, h)) / 2; // rows run southwards
        }
    }
}

GroundHeights FineHeights(const HeightWindow& window, double metresPerPixel, GroundHeights g)
{
    const std::vector<float> v = FilledSamples(window);
    std::vector<float> east, north;
    SampleSlopes(v, window, east, north);
    const size_t n = static_cast<size_t>(g.width) * g.height;
    g.riseEast.assign(n, 0);
    g.riseNorth.assign(n, 0);
    // Rises per sample become rises per pixel.
    const float perPixel = static_cast<float>(metresPerPixel / kHeightSpacing);
    // The sample before each column and row, and the weight of the one after.
    std::vector<int> c0(static_cast<size_t>(g.width));
    std::vector<float> fx(static_cast<size_t>(g.width));
    for (int x = 0; x < g.width; ++x) {
        const double sx = SampleX(metresPerPixel, g.left + x);
        c0[static_cast<size_t>(x)] = static_cast<int>(std::floor(sx));
        fx[static_cast<size_t>(x)] = static_cast<float>(sx - c0[static_cast<size_t>(x)]);
    }
    const int W = window.columns;
    for (int y = 0; y < g.height; ++y) {
        const double sy = SampleY(metresPerPixel, g.top + y);
        const int r0 = static_cast<int>(std::floor(sy));
        const float fy = static_cast<float>(sy - r0);
        const int r = r0 - window.firstRow;
        const bool rowInside = r >= 0 && r + 1 < window.rows;
        for (int x = 0; x < g.width; ++x) {
            const size_t i = static_cast<size_t>(y) * g.width + x;
            const int c = c0[static_cast<size_t>(x)] - window.firstColumn;
            const float wx = fx[static_cast<size_t>(x)];
            if (rowInside && c >= 0 && c + 1 < W) {
                // Four known samples (the usual case): the weights directly.
                const size_t k = static_cast<size_t>(r) * W + c;
                const float a = v[k], b = v[k + 1], cc = v[k + W], d = v[k + W + 1];
                if (!std::isnan(a) && !std::isnan(b) && !std::isnan(cc) && !std::isnan(d)) {
                    const float w00 = (1 - wx) * (1 - fy), w01 = wx * (1 - fy), w10 = (1 - wx) * fy, w11 = wx * fy;
                    g.metres[i] = a * w00 + b * w01 + cc * w10 + d * w11;
                    g.riseEast[i] = (east[k] * w00 + east[k + 1] * w01 + east[k + W] * w10 + east[k + W + 1] * w11) *
                                    perPixel;
                    g.riseNorth[i] = (north[k] * w00 + north[k + 1] * w01 + north[k + W] * w10 +
                                      north[k + W + 1] * w11) * perPixel;
                    continue;
                }
            }
            const double sx = c0[static_cast<size_t>(x)] + wx;
            g.metres[i] = Bilinear(v, window, sx, sy);
            if (std::isnan(g.metres[i]))
                continue;
            const float e = Bilinear(east, window, sx, sy), nn = Bilinear(north, window, sx, sy);
            g.riseEast[i] = std::isnan(e) ? 0 : e * perPixel;
            g.riseNorth[i] = std::isnan(nn) ? 0 : nn * perPixel;
        }
    }
    return g;
}

GroundHeights CoarseHeights(const HeightWindow& window, double metresPerPixel, GroundHeights g)
{
    // Sample ranges of each column of pixels, once.
    std::vector<std::pair<long, long>> columns(static_cast<size_t>(g.width));
    for (int x = 0; x < g.width; ++x)
        SamplesIn(metresPerPixel, g.left + x, 0, columns[static_cast<size_t>(x)].first,
                  columns[static_cast<size_t>(x)].second);
    std::vector<double> sum(static_cast<size_t>(g.width));
    std::vector<int> count(static_cast<size_t>(g.width));
    for (int y = 0; y < g.height; ++y) {
        long firstRow = 0, lastRow = 0;
        SamplesIn(metresPerPixel, g.top + y, kModelTopFromGridTop, firstRow, lastRow);
        std::fill(sum.begin(), sum.end(), 0.0);
        std::fill(count.begin(), count.end(), 0);
        for (long r = std::max<long>(firstRow, window.firstRow); r < std::min<long>(lastRow, window.firstRow + window.rows);
             ++r) {
            const int16_t* line = window.metres.data() + static_cast<size_t>(r - window.firstRow) * window.columns;
            for (int x = 0; x < g.width; ++x) {
                const long c0 = std::max<long>(columns[static_cast<size_t>(x)].first, window.firstColumn);
                const long c1 = std::min<long>(columns[static_cast<size_t>(x)].second, window.firstColumn + window.columns);
                for (long c = c0; c < c1; ++c) {
                    const int16_t h = line[c - window.firstColumn];
                    if (h != kNoHeight) {
                        sum[static_cast<size_t>(x)] += std::max<int>(h, static_cast<int>(kLowestGround));
                        ++count[static_cast<size_t>(x)];
                    }
                }
            }
        }
        for (int x = 0; x < g.width; ++x) {
            if (count[static_cast<size_t>(x)] > 0)
                g.metres[static_cast<size_t>(y) * g.width + x] =
                    static_cast<float>(sum[static_cast<size_t>(x)] / count[static_cast<size_t>(x)]);
        }
    }
    return g;
}

} // namespace

void ModelWindowForView(double metresPerPixel, int left, int top, int width, int height, int& firstColumn,
                        int& firstRow, int& columns, int& rows)
{
    if (metresPerPixel < kHeightSpacing) {
        firstColumn = static_cast<int>(std::floor(SampleX(metresPerPixel, left))) - kViewSampleMargin;
        firstRow = static_cast<int>(std::floor(SampleY(metresPerPixel, top))) - kViewSampleMargin;
        columns = static_cast<int>(std::floor(SampleX(metresPerPixel, left + width - 1))) + 2 + kViewSampleMargin -
                  firstColumn;
        rows = static_cast<int>(std::floor(SampleY(metresPerPixel, top + height - 1))) + 2 + kViewSampleMargin -
               firstRow;
        return;
    }
    long c0 = 0, c1 = 0, r0 = 0, r1 = 0, unused = 0;
    SamplesIn(metresPerPixel, left, 0, c0, unused);
    SamplesIn(metresPerPixel, left + width - 1, 0, unused, c1);
    SamplesIn(metresPerPixel, top, kModelTopFromGridTop, r0, unused);
    SamplesIn(metresPerPixel, top + height - 1, kModelTopFromGridTop, unused, r1);
    // Only the model's own samples: beyond it there are no heights.
    c0 = std::max<long>(c0, 0);
    r0 = std::max<long>(r0, 0);
    c1 = std::min<long>(c1, kHeightColumns);
    r1 = std::min<long>(r1, kHeightRows);
    firstColumn = static_cast<int>(c0);
    firstRow = static_cast<int>(r0);
    columns = static_cast<int>(std::max<long>(0, c1 - c0));
    rows = static_cast<int>(std::max<long>(0, r1 - r0));
}

GroundHeights ViewHeights(const HeightWindow& window, double metresPerPixel, int left, int top, int width,
                          int height)
{
    GroundHeights g;
    g.left = left;
    g.top = top;
    g.width = width;
    g.height = height;
    g.metresPerPixel = metresPerPixel;
    g.metres.assign(static_cast<size_t>(width) * height, NAN);
    if (metresPerPixel < kHeightSpacing)
        return FineHeights(window, metresPerPixel, std::move(g));
    return CoarseHeights(window, metresPerPixel, std::move(g));
}

uint32_t GroundTint(double metres)
{
    struct Stop {
        double m;
        uint32_t rgb;
    };
    // Muted: every stop is light enough for dark text, and neighbouring stops differ gently.
    static const Stop stops[] = {
        {0, 0xC9DDB4},    {60, 0xD3E2B8},   {150, 0xE0E6C0}, {300, 0xEAE4C2}, {450, 0xE8D8B4},
        {600, 0xDEC8A4},  {800, 0xD2B998},  {1000, 0xC8B4A0}, {1150, 0xD4CCC6}, {1300, 0xE8E6E4},
    };
    const size_t n = sizeof stops / sizeof stops[0];
    if (!(metres > stops[0].m))
        return stops[0].rgb;
    for (size_t i = 1; i < n; ++i) {
        if (metres <= stops[i].m)
            return Mix(stops[i - 1].rgb, stops[i].rgb, (metres - stops[i - 1].m) / (stops[i].m - stops[i - 1].m));
    }
    return stops[n - 1].rgb;
}

double HillShade(double riseEast, double riseNorth)
{
    // The light comes from the north-west (towards -east, +north) at 45 degrees: its direction
    // is (-1/2, 1/2, 1/sqrt 2); the ground's normal is (-riseEast, -riseNorth, 1).
    const double up = std::sqrt(0.5);
    const double cosine = (0.5 * riseEast - 0.5 * riseNorth + up) /
                          std::sqrt(riseEast * riseEast + riseNorth * riseNorth + 1);
    return std::max(0.0, cosine) / up;
}

namespace {

// GroundTint by whole metres from kLowestGround up to where the tints stop changing.
const std::vector<uint32_t>& TintTable()
{
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t;
        for (int m = static_cast<int>(kLowestGround); m <= 1400; ++m)
            t.push_back(GroundTint(m));
        return t;
    }();
    return table;
}

uint32_t ShadedFast(uint32_t rgb, double f, double towardWhite)
{
    // In sixteenths of a thousandth: the same sums as Scale's, in whole numbers.
    const int fi = static_cast<int>(f * 65536 + 0.5), wi = static_cast<int>(towardWhite * 65536 + 0.5);
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int64_t c = static_cast<int64_t>((rgb >> shift) & 0xFF) * fi;         // 16 fraction bits
        const int64_t lit = c + (((255LL << 16) - c) * wi >> 16);
        out |= static_cast<uint32_t>(std::clamp<int64_t>((lit + 32768) >> 16, 0, 255)) << shift;
    }
    return out;
}

// LineCover, returning at once for pixels beyond the line's half width (most of them).
inline double CoverNear(double distanceMetres, double metresPerPixelOfSlope, int interval, double width, double crowded)
{
    if (metresPerPixelOfSlope <= 1e-6 || distanceMetres >= (width / 2 + 0.5) * metresPerPixelOfSlope)
        return 0;
    return LineCover(distanceMetres, metresPerPixelOfSlope, interval, width, crowded);
}

// HillShade, inlined for the views' pixels.
inline double ShadeFast(double riseEast, double riseNorth)
{
    constexpr double up = 0.70710678118654752;
    const double cosine = (0.5 * riseEast - 0.5 * riseNorth + up) / std::sqrt(riseEast * riseEast + riseNorth * riseNorth + 1);
    return cosine > 0 ? cosine / up : 0;
}

// The ground of rows [y0, y1) with contours blended by their cover: the views' way, with the
// tints from a table.
void PaintBlendedRows(const GroundHeights& grid, int margin, uchar* bits, qsizetype bytesPerLine, uint32_t land,
                      const GroundStyle& style, int y0, int y1, int width)
{
    const double mpp = grid.metresPerPixel;
    const std::vector<uint32_t>& tints = TintTable();
    const int lowest = static_cast<int>(kLowestGround), last = static_cast<int>(tints.size()) - 1;
    for (int y = y0; y < y1; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
        for (int x = 0; x < width; ++x) {
            if ((row[x] & 0xFFFFFFu) != land)
                continue;
            const Slope n = SlopeAt(grid, x + margin, y + margin);
            if (std::isnan(n.h))
                continue;
            const double riseEast = n.east / mpp, riseNorth = n.north / mpp;
            const double light = ShadeFast(riseEast * style.exaggeration, riseNorth * style.exaggeration);
            const uint32_t tint = tints[static_cast<size_t>(std::clamp(static_cast<int>(std::floor(n.h + 0.5f)) - lowest, 0, last))];
            uint32_t c = light < 1 ? ShadedFast(tint, 1 - 0.55 * (1 - light), 0)
                                   : ShadedFast(tint, 1, std::min(0.5, (light - 1) * 1.2));
            if (style.contours && style.interval > 0) {
                const double slope = std::sqrt(riseEast * riseEast + riseNorth * riseNorth) * mpp;
                int level = 0;
                const double ordinary =
                    CoverNear(ToLevel(n.h, style.interval, level), slope, style.interval, style.width, 2.5);
                const double index = CoverNear(ToLevel(n.h, style.indexInterval, level), slope, style.indexInterval,
                                               style.indexWidth, 2.0);
                // Ordinary contours let the ground show through by half.
                const double cover = std::max(index, 0.5 * ordinary);
                if (cover > 0)
                    c = Mix(c, kContourColour, cover);
            }
            row[x] = 0xFF000000u | c;
        }
    }
}

} // namespace

void PaintGround(const GroundHeights& grid, int margin, QImage& image, uint32_t land, const GroundStyle& style)
{
    if (style.antialiased) {
        // Bands of rows on their own threads: each pixel depends on the heights alone.
        const int width = std::min(image.width(), grid.width - 2 * margin);
        const int height = std::min(image.height(), grid.height - 2 * margin);
        const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
        const int band = (height + threads - 1) / std::max(1, threads);
        TintTable();
        uchar* bits = image.bits(); // detached here, once, before the threads write
        const qsizetype bytesPerLine = image.bytesPerLine();
        std::vector<std::thread> workers;
        for (int y0 = band; y0 < height; y0 += band)
            workers.emplace_back(PaintBlendedRows, std::cref(grid), margin, bits, bytesPerLine, land, std::cref(style),
                                 y0, std::min(height, y0 + band), width);
        PaintBlendedRows(grid, margin, bits, bytesPerLine, land, style, 0, std::min(height, band), width);
        for (std::thread& t : workers)
            t.join();
        return;
    }
    const double mpp = grid.metresPerPixel;
    const int width = std::min(image.width(), grid.width - 2 * margin);
    const int height = std::min(image.height(), grid.height - 2 * margin);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if ((row[x] & 0xFFFFFFu) != land)
                continue;
            const Slope n = SlopeAt(grid, x + margin, y + margin);
            if (std::isnan(n.h))
                continue;
            const double riseEast = n.east / mpp;
            const double riseNorth = n.north / mpp;
            const double light =
                HillShade(riseEast * style.exaggeration, riseNorth * style.exaggeration);
            // Shadowed slopes darken, lit slopes lighten, both gently so that text reads.
            const uint32_t tint = GroundTint(n.h);
            uint32_t c = light < 1 ? Scale(tint, 1 - 0.55 * (1 - light), 0)
                                   : Scale(tint, 1, std::min(0.5, (light - 1) * 1.2));
            if (style.contours && style.interval > 0) {
                const double slope = std::hypot(riseEast, riseNorth) * mpp; // metres per pixel
                int level = 0;
                const double ordinary =
                    LineCover(ToLevel(n.h, style.interval, level), slope, style.interval, style.width, 2.5);
                const double index = LineCover(ToLevel(n.h, style.indexInterval, level), slope, style.indexInterval,
                                               style.indexWidth, 2.0);
                if (index > 0.5) {
                    // Whole pixels, not blended edges: crisp at this scale, and they keep the
                    // tiles small. Ordinary contours let the ground show through by half.
                    c = kContourColour;
                } else if (ordinary > 0.5) {
                    c = Mix(c, kContourColour, 0.5);
                }
            }
            row[x] = 0xFF000000u | c;
        }
    }
}

std::vector<ContourFigure> PlaceContourFigures(const GroundHeights& grid, int margin, const QImage& image,
                                               const std::vector<uint32_t>& notGround,
                                               const std::vector<QRectF>& obstacles, int indexInterval)
{
    std::vector<ContourFigure> figures;
    // Steepness thresholds in metres a pixel, set at the tiles' 25 m and the 100 m interval.
    const double perPixel = grid.metresPerPixel / kMetresPerPixelOfFigures;
    const double perInterval = indexInterval / static_cast<double>(kIndexContourInterval);
    const int width = std::min(image.width(), grid.width - 2 * margin);
    const int height = std::min(image.height(), grid.height - 2 * margin);
    const QFont font = ContourFigureFont();
    const QFontMetricsF metrics(font);
    auto ground = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        const uint32_t c = image.pixel(x, y) & 0xFFFFFFu;
        return std::find(notGround.begin(), notGround.end(), c) == notGround.end() &&
               !std::isnan(grid.At(x + margin, y + margin));
    };
    // Uphill direction and steepness (metres per pixel) at a point.
    auto slopeAt = [&](int x, int y, double& gx, double& gy) {
        const Slope n = SlopeAt(grid, x + margin, y + margin);
        gx = n.east;
        gy = -n.north; // image rows grow southwards
        return std::hypot(gx, gy);
    };
    std::vector<QRectF> taken = obstacles;
    constexpr int kCell = 150; // at most one figure in each cell of 150 x 150 pixels (3.75 km)
    for (int cy = 0; cy + kCell <= height + kCell / 2; cy += kCell) {
        for (int cx = 0; cx + kCell <= width + kCell / 2; cx += kCell) {
            bool placed = false;
            for (int y = cy + 20; y < std::min(height - 20, cy + kCell - 20) && !placed; y += 3) {
                for (int x = cx + 20; x < std::min(width - 20, cx + kCell - 20) && !placed; x += 3) {
                    const float h = grid.At(x + margin, y + margin);
                    if (std::isnan(h) || h < indexInterval / 2.0)
                        continue;
                    double gx = 0, gy = 0;
                    const double steep = slopeAt(x, y, gx, gy);
                    // Neighbouring index contours at least 16 pixels apart, and ground steep
                    // enough for the contour to run straight.
                    if (steep < 1.2 * perPixel || steep > indexInterval / 16.0)
                        continue;
                    int level = 0;
                    const double off = ToLevel(h, indexInterval, level);
                    if (off / steep > 1.0)
                        continue;
                    // Onto the contour, along the slope.
                    const double px = x - (h - level) * gx / (steep * steep);
                    const double py = y - (h - level) * gy / (steep * steep);
                    // The contour runs straight for the length of the figure.
                    const double tx = -gy / steep, ty = gx / steep;
                    bool steady = true;
                    for (int side : {-1, 1}) {
                        double ax = 0, ay = 0;
                        const int sx = static_cast<int>(std::lround(px + side * 10 * tx));
                        const int sy = static_cast<int>(std::lround(py + side * 10 * ty));
                        if (sx < 1 || sy < 1 || sx >= width - 1 || sy >= height - 1) {
                            steady = false;
                            break;
                        }
                        const double s = slopeAt(sx, sy, ax, ay);
                        const double hs = grid.At(sx + margin, sy + margin);
                        if (s < 1.0 * perPixel || (ax * gx + ay * gy) / (s * steep) < 0.94 ||
                            std::fabs(hs - level) > 6 * perInterval)
                            steady = false;
                    }
                    if (!steady)
                        continue;
                    ContourFigure f;
                    f.x = px;
                    f.y = py;
                    f.metres = level;
                    f.angle = std::atan2(gx, -gy) * 180 / M_PI;
                    const QString text = QString::number(level);
                    const double w = metrics.horizontalAdvance(text), hgt = metrics.ascent();
                    const double c = std::fabs(std::cos(f.angle * M_PI / 180)),
                                 s = std::fabs(std::sin(f.angle * M_PI / 180));
                    const double ex = c * w / 2 + s * hgt / 2 + 2, ey = s * w / 2 + c * hgt / 2 + 2;
                    f.box = QRectF(px - ex, py - ey, 2 * ex, 2 * ey);
                    if (f.box.left() < 2 || f.box.top() < 2 || f.box.right() > width - 2 ||
                        f.box.bottom() > height - 2)
                        continue;
                    bool clear = true;
                    for (const QRectF& t : taken) {
                        if (t.intersects(f.box)) {
                            clear = false;
                            break;
                        }
                    }
                    for (int yy = static_cast<int>(f.box.top()); clear && yy <= f.box.bottom(); yy += 2) {
                        for (int xx = static_cast<int>(f.box.left()); clear && xx <= f.box.right(); xx += 2)
                            clear = ground(xx, yy);
                    }
                    if (!clear)
                        continue;
                    figures.push_back(f);
                    taken.push_back(f.box.adjusted(-40, -40, 40, 40)); // keep figures apart
                    placed = true;
                }
            }
        }
    }
    return figures;
}

QFont ContourFigureFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    return f;
}

void DrawContourFigures(const std::vector<ContourFigure>& figures, QImage& image)
{
    if (figures.empty())
        return;
    const QFont font = ContourFigureFont();
    const QFontMetricsF metrics(font);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const ContourFigure& f : figures) {
        const QString text = QString::number(f.metres);
        const QColor under = QColor::fromRgb(static_cast<QRgb>(0xFF000000u | GroundTint(f.metres)));
        p.save();
        p.translate(f.x, f.y);
        p.rotate(f.angle);
        QPainterPath path;
        // Centred on the contour: half the digits' height above and below it.
        path.addText(QPointF(-metrics.horizontalAdvance(text) / 2, metrics.capHeight() / 2), font, text);
        QPen halo(under);
        halo.setWidthF(3.0);
        halo.setJoinStyle(Qt::RoundJoin);
        p.strokePath(path, halo);
        p.fillPath(path, QColor::fromRgb(static_cast<QRgb>(0xFF000000u | kContourFigureColour)));
        p.restore();
    }
}
