// Label placement as a pure function: boxes in, positions out. Each label tries a few places
// around its anchor and takes the first that lies on the picture and touches no obstacle and no
// label placed before it; the most important labels go first, and a label that stood somewhere
// on the last map keeps that place when it still has room.
#pragma once
#include <vector>

struct LabelBox {
    int x = 0, y = 0, w = 0, h = 0;  // y from the top
    bool Overlaps(const LabelBox& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// What a label stands beside: a hill's marker (eight places around the triangle) or a place's
// point (on it, then above, below, right, left).
enum class LabelAnchor { Marker, Point };

// Half the marker's base and how far its apex and base lie from the summit pixel.
constexpr int kMarkerHalf = 5;
constexpr int kMarkerUp = 5;
constexpr int kMarkerDown = 3;

// The box a marker covers around its summit pixel (x, y).
LabelBox MarkerBox(int x, int y);

struct LabelRequest {
    int x = 0, y = 0;  // the anchor pixel
    LabelAnchor anchor = LabelAnchor::Marker;
    int width = 0, height = 0;
    int previousSlot = -1;  // where it stood on the last map, -1 when it had no label
    int gap = 0;            // extra room kept between the anchor and the label (a ring around it)
};

struct PlacedLabel {
    int request = 0;  // index into the requests
    LabelBox box;
    int slot = 0;
};

// The number of places a label of this anchor tries, and the box of one of them.
int SlotCount(LabelAnchor anchor);
LabelBox SlotBox(LabelAnchor anchor, int slot, int x, int y, int width, int height, int gap = 0);

// Places the requests, given in order of importance, on a picture of width x height without
// overlapping each other or the obstacles. The first `leading` requests are placed before all
// others; then every request with a previous slot takes it when it is free; then the rest take
// their first free slot. A marker's label takes only a place that lies strictly nearer its own
// marker than any other of the drawn symbols (the boxes of every marker on the picture), so that
// it never reads as a neighbour's. Returns the placed labels in the order they were placed.
std::vector<PlacedLabel> PlaceLabels(const std::vector<LabelRequest>& requests, const std::vector<LabelBox>& obstacles,
                                     int width, int height, int leading = 0,
                                     const std::vector<LabelBox>& symbols = {});
