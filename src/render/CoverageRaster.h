// Antialiased cover of outlines on a picture's pixels, for the views' lines and areas. Points are
// taken in 256ths of a pixel, and each edge adds to the cells of the rows it crosses, in whole
// numbers, what it covers of them; a sweep along a row then sums them into every pixel's cover.
// Whole numbers make the cover of a pixel hang on where the outline lies on it alone, so that two
// neighbouring views draw exactly what one view over both draws. Only the cells the edges touched
// are swept, so thousands of short lines cost what their pixels cost.
//
// Two rules for where edges overlap: NonZero takes the summed cover up to whole (the union of
// outlines turned the same way, as a line's pieces are); EvenOdd folds it, so that a ring inside
// a ring is a hole (the rule of the extract's areas).
#pragma once
#include <cstdint>
#include <vector>

class CCoverageRaster {
public:
    enum class Rule { NonZero, EvenOdd };

    CCoverageRaster(int width, int height);

    int Width() const { return pictureWidth_; }
    int Height() const { return pictureHeight_; }

    // Draws, until the next call, within this rectangle of the picture alone (what lies outside
    // it counts as beyond the picture's edges do): one outline's box, so that its cells lie close
    // together. The whole picture at first. Only between sweeps.
    void Window(int left, int top, int width, int height);

    // One directed edge of an outline, in pixels (x right, y down; pixel (i, j) is the square
    // [i, i + 1] x [j, j + 1]). Edges beyond the picture count as far as they matter inside it.
    void Edge(double x0, double y0, double x1, double y1);
    // A closed polygon: its edges, the last point joined to the first.
    void Polygon(const double* xy, int points);
    // A line through the points (x, y pairs), width pixels wide: one outline about it, turned
    // the same way as every other line's (for the NonZero rule), its bends and ends rounded.
    // Points within a tenth of a pixel of the line are passed over. Dashes, when given,
    // alternate drawn and left (in widths, from the line's start); their ends are square across.
    void Stroke(const double* xy, int points, double width, const std::vector<double>& dashes = {});

    // The points of a line or ring (x, y pairs) without those that lie within tolerance pixels of
    // the straight line between the points kept either side of them; the first and last stay.
    // A view's lines have points a fraction of a pixel apart, which draw no differently.
    static void Simplify(const double* xy, int points, double tolerance, std::vector<double>& out);

    // The covers since the last sweep, row by row: paint(y, x, covers, n) is handed the covers
    // (0 to 255) of pixels x to x + n - 1 of row y. The cells are clear again afterwards.
    template <class Paint>
    void Sweep(Rule rule, Paint&& paint)
    {
        for (int y = top_; y <= bottom_; ++y) {
            int x = 0, n = 0;
            if (SweepRow(y, rule, x, n))
                paint(y + windowTop_, x + windowLeft_, covers_.data(), n);
        }
        top_ = height_;
        bottom_ = -1;
    }

private:
    bool SweepRow(int y, Rule rule, int& x, int& n);
    // The outline of a run of points (no two alike in a row) half a width either side, its ends
    // round or square across.
    void Outline(const double* xy, int points, double half, bool roundEnds);
    // The part of an edge within one row, from (xa, fya) to (xb, fyb): x in 256ths of a pixel
    // from the picture's left, fy in 256ths from the row's top, fyb > fya; dir the edge's way.
    void RowPiece(int row, int64_t xa, int fya, int64_t xb, int fyb, int dir);
    void Touch(int row, int first, int last);

    int pictureWidth_, pictureHeight_;
    int windowLeft_ = 0, windowTop_ = 0;
    // The window's size, and its cells a row: one for every column left of it, its own, one beyond.
    int width_ = 0, height_ = 0;
    int stride_ = 2;
    std::vector<int32_t> cells_;
    std::vector<int> first_, last_;  // each row's touched cells (first > last: none)
    int top_, bottom_;               // the touched rows
    std::vector<uint8_t> covers_;
    std::vector<double> simple_;  // a line's points as Stroke draws them
    std::vector<double> leftSide_, rightSide_, outline_;  // a line's outline, as it is made
    std::vector<double> dash_;                            // a dash's points
};
