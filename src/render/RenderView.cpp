// Views of the lattice: a builder's square, and the view under a map frame.
#include "render/RenderView.h"

#include <cmath>

RenderView RenderView::Square(int left, int top)
{
    RenderView v;
    v.left = left;
    v.top = top;
    v.width = v.height = 4000;
    return v;
}

RenderView RenderView::Of(const MapFrame& frame)
{
    // The frame's picture row y stands at height h = height - y, whose cell covers the northings
    // from origin + h * m: the lattice row whose southern edge lies there.
    RenderView v;
    v.metresPerPixel = frame.MetresPerPixel();
    v.width = frame.Width();
    v.height = frame.Height();
    v.left = static_cast<int>(std::lround(frame.OriginEast() / v.metresPerPixel));
    v.top = static_cast<int>(std::lround((kGridTopMetres - frame.OriginNorth()) / v.metresPerPixel)) - v.height - 1;
    return v;
}
