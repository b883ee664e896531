// Greedy placement over a grid of buckets, so that each test against the boxes already taken
// looks only at its neighbourhood.
#include "map/LabelPlacement.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kGap = 2;      // between a marker and its label
constexpr int kBucket = 64;  // side of the buckets that speed up the overlap search

// Boxes already taken, sorted into buckets of the picture.
class Occupancy {
public:
    Occupancy(int width, int height)
        : across_(std::max(1, (width + kBucket - 1) / kBucket)), down_(std::max(1, (height + kBucket - 1) / kBucket)),
          buckets_(static_cast<size_t>(across_) * static_cast<size_t>(down_))
    {
    }
    void Add(const LabelBox& box)
    {
        const int index = static_cast<int>(boxes_.size());
        boxes_.push_back(box);
        ForBuckets(box, [&](std::vector<int>& bucket) { bucket.push_back(index); });
    }
    bool Free(const LabelBox& box)
    {
        bool free = true;
        ForOverlapping(box, [&](const LabelBox&) { free = false; });
        return free;
    }
    // Calls f on every box that overlaps box (a box lying in two buckets may come twice).
    template <typename F>
    void ForOverlapping(const LabelBox& box, F f)
    {
        ForBuckets(box, [&](std::vector<int>& bucket) {
            for (int i : bucket) {
                if (boxes_[static_cast<size_t>(i)].Overlaps(box))
                    f(boxes_[static_cast<size_t>(i)]);
            }
        });
    }

private:
    template <typename F>
    void ForBuckets(const LabelBox& box, F f)
    {
        if (box.w <= 0 || box.h <= 0)
            return;
        const int x0 = std::clamp(box.x / kBucket, 0, across_ - 1), x1 = std::clamp((box.x + box.w - 1) / kBucket, 0, across_ - 1);
        const int y0 = std::clamp(box.y / kBucket, 0, down_ - 1), y1 = std::clamp((box.y + box.h - 1) / kBucket, 0, down_ - 1);
        for (int by = y0; by <= y1; ++by)
            for (int bx = x0; bx <= x1; ++bx)
                f(buckets_[static_cast<size_t>(by * across_ + bx)]);
    }
    int across_, down_;
    std::vector<std::vector<int>> buckets_;
    std::vector<LabelBox> boxes_;
};

// The square of the shortest distance between two boxes; 0 when they touch or overlap.
int64_t SquaredGap(const LabelBox& a, const LabelBox& b)
{
    const int64_t dx = std::max({0, a.x - (b.x + b.w), b.x - (a.x + a.w)});
    const int64_t dy = std::max({0, a.y - (b.y + b.h), b.y - (a.y + a.h)});
    return dx * dx + dy * dy;
}

// Whether a hill's label box lies strictly nearer its own marker than any other drawn symbol, so
// that a reader never takes it for the label of a neighbour.
bool NearestToOwnSymbol(const LabelBox& label, const LabelBox& own, Occupancy& symbols)
{
    const int64_t ownGap = SquaredGap(label, own);
    int reach = 0;
    while (static_cast<int64_t>(reach) * reach < ownGap)
        ++reach;
    bool nearest = true;
    // Every box within reach of the label overlaps the label grown by reach plus one.
    const LabelBox around{label.x - reach - 1, label.y - reach - 1, label.w + 2 * reach + 2, label.h + 2 * reach + 2};
    symbols.ForOverlapping(around, [&](const LabelBox& s) {
        const bool isOwn = s.x == own.x && s.y == own.y && s.w == own.w && s.h == own.h;
        if (!isOwn && SquaredGap(label, s) <= ownGap)
            nearest = false;
    });
    return nearest;
}

} // namespace

LabelBox MarkerBox(int x, int y)
{
    return {x - kMarkerHalf, y - kMarkerUp, 2 * kMarkerHalf + 1, kMarkerUp + kMarkerDown + 1};
}

int SlotCount(LabelAnchor anchor) { return anchor == LabelAnchor::Marker ? 8 : 5; }

LabelBox SlotBox(LabelAnchor anchor, int slot, int x, int y, int w, int h, int gap)
{
    if (anchor == LabelAnchor::Point) {
        // On the point, above it, below it, to its right, to its left.
        switch (slot) {
        case 0: return {x - w / 2, y - h / 2, w, h};
        case 1: return {x - w / 2, y - h - gap, w, h};
        case 2: return {x - w / 2, y + 1 + gap, w, h};
        case 3: return {x + 3 + gap, y - h / 2, w, h};
        default: return {x - 3 - gap - w, y - h / 2, w, h};
        }
    }
    // Right of the marker, left, above, below, then the four corners.
    const int right = x + kMarkerHalf + kGap + gap, left = x - kMarkerHalf - kGap - gap - w;
    const int above = y - kMarkerUp - kGap - gap - h, below = y + kMarkerDown + kGap + gap;
    switch (slot) {
    case 0: return {right, y - h / 2, w, h};
    case 1: return {left, y - h / 2, w, h};
    case 2: return {x - w / 2, above, w, h};
    case 3: return {x - w / 2, below, w, h};
    case 4: return {right, above + 2, w, h};
    case 5: return {right, below - 2, w, h};
    case 6: return {left, above + 2, w, h};
    default: return {left, below - 2, w, h};
    }
}

std::vector<PlacedLabel> PlaceLabels(const std::vector<LabelRequest>& requests, const std::vector<LabelBox>& obstacles,
                                     int width, int height, int leading, const std::vector<LabelBox>& symbols)
{
    std::vector<PlacedLabel> placed;
    Occupancy taken(width, height);
    for (const LabelBox& b : obstacles)
        taken.Add(b);
    Occupancy drawnSymbols(width, height);
    for (const LabelBox& b : symbols)
        drawnSymbols.Add(b);
    std::vector<char> done(requests.size(), 0);
    auto tryPlace = [&](size_t i, int slot) {
        const LabelRequest& r = requests[i];
        const LabelBox b = SlotBox(r.anchor, slot, r.x, r.y, r.width, r.height, r.gap);
        if (b.x < 0 || b.y < 0 || b.x + b.w > width || b.y + b.h > height || !taken.Free(b))
            return false;
        if (r.anchor == LabelAnchor::Marker && !symbols.empty() &&
            !NearestToOwnSymbol(b, MarkerBox(r.x, r.y), drawnSymbols))
            return false;
        taken.Add(b);
        placed.push_back({static_cast<int>(i), b, slot});
        done[i] = 1;
        return true;
    };
    auto tryAll = [&](size_t i) {
        const LabelRequest& r = requests[i];
        if (r.previousSlot >= 0 && r.previousSlot < SlotCount(r.anchor) && tryPlace(i, r.previousSlot))
            return;
        for (int slot = 0; slot < SlotCount(requests[i].anchor); ++slot) {
            if (slot != r.previousSlot && tryPlace(i, slot))
                return;
        }
    };
    const size_t first = std::min(requests.size(), static_cast<size_t>(std::max(0, leading)));
    for (size_t i = 0; i < first; ++i)
        tryAll(i);
    for (size_t i = first; i < requests.size(); ++i) {
        const LabelRequest& r = requests[i];
        if (r.previousSlot >= 0 && r.previousSlot < SlotCount(r.anchor))
            tryPlace(i, r.previousSlot);
    }
    for (size_t i = first; i < requests.size(); ++i) {
        if (!done[i])
            tryAll(i);
    }
    return placed;
}
