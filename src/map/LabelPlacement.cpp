// Greedy placement over a grid of buckets, so that each test against the boxes already taken
// looks only at its neighbourhood.
#include "map/LabelPlacement.h"

#include <algorithm>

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
        ForBuckets(box, [&](std::vector<int>& bucket) {
            for (int i : bucket) {
                if (boxes_[static_cast<size_t>(i)].Overlaps(box)) {
                    free = false;
                    return;
                }
            }
        });
        return free;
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
                                     int width, int height, int leading)
{
    std::vector<PlacedLabel> placed;
    Occupancy taken(width, height);
    for (const LabelBox& b : obstacles)
        taken.Add(b);
    std::vector<char> done(requests.size(), 0);
    auto tryPlace = [&](size_t i, int slot) {
        const LabelRequest& r = requests[i];
        const LabelBox b = SlotBox(r.anchor, slot, r.x, r.y, r.width, r.height, r.gap);
        if (b.x < 0 || b.y < 0 || b.x + b.w > width || b.y + b.h > height || !taken.Free(b))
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
