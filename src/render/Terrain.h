// The ground of the map drawn from the height model: height tints, hill shading lit from the
// north-west and contours with height figures, on pixels of any size (25 m for the tiles,
// 500 m for the relief map).
#pragma once
#include <QFont>
#include <QImage>
#include <QRectF>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/HeightWindow.h"
#include "render/Style.h"

constexpr int kContourInterval = 20;       // metres between contours
constexpr int kIndexContourInterval = 100; // every fifth contour is heavier and carries figures

// Heights at the centres of a block of pixels, rows from the north; NaN where the model has none.
struct GroundHeights {
    int left = 0, top = 0; // global pixel of element (0, 0)
    int width = 0, height = 0;
    double metresPerPixel = 25;
    std::vector<float> metres;
    // When not empty, the rises towards the east and the north (metres per pixel) at each pixel,
    // taken from the model's own slopes: the shading and contours of pixels finer than the model
    // use them instead of differences between neighbouring pixels.
    std::vector<float> riseEast, riseNorth;

    float At(int x, int y) const { return metres[static_cast<size_t>(y) * width + x]; }
    // The height at global pixel (column, row); NaN outside the block.
    float AtPixel(int column, int row) const
    {
        column -= left;
        row -= top;
        if (column < 0 || row < 0 || column >= width || row >= height)
            return NAN;
        return At(column, row);
    }
};

// The rectangle of model samples that bilinear resampling of the 25 m pixels
// [left, left + width) x [top, top + height) needs.
void ModelWindowFor(int left, int top, int width, int height, int& firstColumn, int& firstRow, int& columns,
                    int& rows);

// Resamples the window bilinearly to the centres of the 25 m pixels of the block. Samples with no
// height next to ones that have it (where the model's tiles stop short of the shore) borrow their
// neighbours' heights for a few samples; beyond that the heights stay unknown (NaN). Heights far
// below sea level (sounding artefacts in the model's sea) are raised to just below it, so that no
// coast gets a cliff that is not there.
GroundHeights PixelHeights(const HeightWindow& window, int left, int top, int width, int height);

// Mean heights over blocks of factor x factor samples: pixels of factor * 50 m. Pixel (0, 0)
// covers the samples from (firstColumn, firstRow); a pixel with no known sample is NaN.
GroundHeights BlockHeights(const HeightWindow& window, int firstColumn, int firstRow, int width, int height, int factor);

// The rectangle of model samples that the heights of the lattice pixels [left, left + width) x
// [top, top + height) at this scale need (ViewHeights), with a margin that keeps the heights of
// a view independent of the window around it.
void ModelWindowForView(double metresPerPixel, int left, int top, int width, int height, int& firstColumn,
                        int& firstRow, int& columns, int& rows);

// Heights of the lattice pixels [left, left + width) x [top, top + height) at any scale. Pixels
// finer than the model's 50 m: bilinear between the samples (smoothed and gap-filled as
// PixelHeights does), with the model's slopes interpolated alike. Pixels of 50 m and coarser: the
// mean of the samples whose centres lie in the pixel (no slopes: they come from neighbouring
// pixels). The window must cover ModelWindowForView's rectangle (for coarse pixels, the rows and
// columns of the pixels asked for).
GroundHeights ViewHeights(const HeightWindow& window, double metresPerPixel, int left, int top, int width,
                          int height);

// The tint of a height, 0xRRGGBB: low green through brown to pale grey on the tops.
uint32_t GroundTint(double metres);

// Light from the north-west, 45 degrees up: the brightness of a slope with these rises per metre
// towards the east and the north, 1 on flat ground, below 1 facing away from the light (down to
// 0 in full shadow) and above 1 facing it.
double HillShade(double riseEast, double riseNorth);

// How a drawn pixel of the ground is made.
struct GroundStyle {
    double exaggeration = 1.6; // of the slopes, for the shading
    bool contours = true;
    int interval = kContourInterval;           // metres between contours
    int indexInterval = kIndexContourInterval; // the heavier contours
    double width = 1.2, indexWidth = 1.6;      // pixels
    // Contours blended by the part of the pixel they cover (crisp lines at any scale), rather
    // than whole pixels as on the tiles.
    bool antialiased = false;
};

// Paints the ground onto every pixel of the image that holds the colour land (0xRRGGBB) and whose
// height is known: the tint, shaded, with contours when the style has them. The image's pixel
// (x, y) is the grid's element (x + margin, y + margin). Pixels with no height keep land.
void PaintGround(const GroundHeights& grid, int margin, QImage& image, uint32_t land, const GroundStyle& style);

// A height figure on an index contour: drawn centred on (x, y) with the top of its digits
// facing uphill.
struct ContourFigure {
    double x = 0, y = 0;  // image pixels
    double angle = 0;     // degrees clockwise from upright
    int metres = 0;
    QRectF box;           // image pixels, with room around it
};

// Chooses where index contours get their figures: spread out, on ground steep enough for a
// steady contour but not so steep that the contours crowd, away from the obstacles (image
// pixels) and wholly on painted ground: on known heights, off the colours notGround (water,
// unpainted land).
// indexInterval: the contours that carry figures; the thresholds of steepness follow the grid's
// metres a pixel.
std::vector<ContourFigure> PlaceContourFigures(const GroundHeights& grid, int margin, const QImage& image,
                                               const std::vector<uint32_t>& notGround,
                                               const std::vector<QRectF>& obstacles,
                                               int indexInterval = kIndexContourInterval);

QFont ContourFigureFont();

// Draws the figures with a halo of the tint of their height.
void DrawContourFigures(const std::vector<ContourFigure>& figures, QImage& image);

// Colour of the contour lines, 0xRRGGBB.
constexpr uint32_t kContourColour = 0x8A5A2E;
constexpr uint32_t kContourFigureColour = 0x6E4420;
