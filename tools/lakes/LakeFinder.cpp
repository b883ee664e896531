// Flat regions by flood fill; the sea by flood fill from the missing data inwards; each region
// then judged on a small local picture of itself.
#include "LakeFinder.h"

#include <algorithm>
#include <cstdlib>

namespace {

enum : uint8_t { kVisited = 1, kSea = 2 };

// Marks the sea: cells at or below sea level reached from missing data or the grid's edge.
void MarkSea(const HeightGrid& g, const LakeRules& rules, std::vector<uint8_t>& flags)
{
    std::vector<uint32_t> stack;
    auto low = [&](int c, int r) {
        const int16_t v = g.At(c, r);
        return v != kNoData && v <= rules.seaLevel;
    };
    auto push = [&](int c, int r) {
        const size_t i = static_cast<size_t>(r) * g.columns + c;
        if ((flags[i] & kSea) == 0 && low(c, r)) {
            flags[i] |= kSea;
            stack.push_back(static_cast<uint32_t>(i));
        }
    };
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            const bool border = r == 0 || c == 0 || r == g.rows - 1 || c == g.columns - 1;
            bool nextToMissing = false;
            if (!border && low(c, r)) {
                nextToMissing = g.At(c - 1, r) == kNoData || g.At(c + 1, r) == kNoData ||
                                g.At(c, r - 1) == kNoData || g.At(c, r + 1) == kNoData;
            }
            if (border || nextToMissing)
                push(c, r);
            while (!stack.empty()) {
                const uint32_t i = stack.back();
                stack.pop_back();
                const int cc = static_cast<int>(i % g.columns), rr = static_cast<int>(i / g.columns);
                if (cc > 0)
                    push(cc - 1, rr);
                if (cc + 1 < g.columns)
                    push(cc + 1, rr);
                if (rr > 0)
                    push(cc, rr - 1);
                if (rr + 1 < g.rows)
                    push(cc, rr + 1);
            }
        }
    }
}

// A region drawn on a small picture of its own, with a margin all round.
struct Local {
    int x0 = 0, y0 = 0; // grid cell of the picture's (0, 0)
    int w = 0, h = 0;
    std::vector<uint8_t> in;
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && in[static_cast<size_t>(y) * w + x] != 0; }
};

Local MakeLocal(const std::vector<uint32_t>& cells, int columns, int margin)
{
    int minC = columns, minR = 1 << 30, maxC = -1, maxR = -1;
    for (uint32_t i : cells) {
        const int c = static_cast<int>(i % columns), r = static_cast<int>(i / columns);
        minC = std::min(minC, c);
        maxC = std::max(maxC, c);
        minR = std::min(minR, r);
        maxR = std::max(maxR, r);
    }
    Local l;
    l.x0 = minC - margin;
    l.y0 = minR - margin;
    l.w = maxC - minC + 1 + 2 * margin;
    l.h = maxR - minR + 1 + 2 * margin;
    l.in.assign(static_cast<size_t>(l.w) * l.h, 0);
    for (uint32_t i : cells) {
        const int c = static_cast<int>(i % columns), r = static_cast<int>(i / columns);
        l.in[static_cast<size_t>(r - l.y0) * l.w + (c - l.x0)] = 1;
    }
    return l;
}

// Cells of the picture not in the region that are reached from its border: the outside.
std::vector<uint8_t> Outside(const Local& l)
{
    std::vector<uint8_t> out(l.in.size(), 0);
    std::vector<int> stack;
    auto push = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= l.w || y >= l.h)
            return;
        const int i = y * l.w + x;
        if (out[i] == 0 && l.in[i] == 0) {
            out[i] = 1;
            stack.push_back(i);
        }
    };
    push(0, 0);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const int x = i % l.w, y = i / l.w;
        push(x - 1, y);
        push(x + 1, y);
        push(x, y - 1);
        push(x, y + 1);
    }
    return out;
}

// What surrounds a flat region: the ring of outside cells touching it (sides or corners), how
// many of them lie lower, how many are flat themselves (equal to a neighbour along an edge),
// and how far the ground within `near` cells rises above the region: the rise that a tenth of
// those cells reach or exceed.
struct Shore {
    int ring = 0;
    int lower = 0;
    int flat = 0;
    int nearRise = 0;
};

Shore LookAround(const HeightGrid& g, const Local& region, int level, int near)
{
    Shore s;
    const std::vector<uint8_t> outside = Outside(region);
    // Cells within `near` of the region (square distance): rows first, then columns.
    std::vector<uint8_t> across(region.in.size(), 0), nearby(region.in.size(), 0);
    for (int y = 0; y < region.h; ++y) {
        int last = -(1 << 20);
        for (int x = 0; x < region.w; ++x) {
            if (region.At(x, y))
                last = x;
            across[static_cast<size_t>(y) * region.w + x] = x - last <= near ? 1 : 0;
        }
        last = 1 << 20;
        for (int x = region.w - 1; x >= 0; --x) {
            if (region.At(x, y))
                last = x;
            if (last - x <= near)
                across[static_cast<size_t>(y) * region.w + x] = 1;
        }
    }
    for (int x = 0; x < region.w; ++x) {
        for (int y = 0; y < region.h; ++y) {
            for (int k = std::max(0, y - near); k <= std::min(region.h - 1, y + near); ++k) {
                if (across[static_cast<size_t>(k) * region.w + x] != 0) {
                    nearby[static_cast<size_t>(y) * region.w + x] = 1;
                    break;
                }
            }
        }
    }
    std::vector<int> rises;
    for (int y = 0; y < region.h; ++y) {
        for (int x = 0; x < region.w; ++x) {
            const size_t i = static_cast<size_t>(y) * region.w + x;
            const int gx = x + region.x0, gy = y + region.y0;
            if (region.in[i] != 0 || nearby[i] == 0 || gx < 0 || gy < 0 || gx >= g.columns || gy >= g.rows)
                continue;
            const int16_t v = g.At(gx, gy);
            if (v == kNoData)
                continue;
            rises.push_back(v - level);
            if (outside[i] == 0)
                continue;
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy)
                for (int dx = -1; dx <= 1 && !touches; ++dx)
                    touches = region.At(x + dx, y + dy);
            if (!touches)
                continue;
            ++s.ring;
            if (v < level)
                ++s.lower;
            const bool flat = (gx > 0 && g.At(gx - 1, gy) == v) || (gx + 1 < g.columns && g.At(gx + 1, gy) == v) ||
                              (gy > 0 && g.At(gx, gy - 1) == v) || (gy + 1 < g.rows && g.At(gx, gy + 1) == v);
            if (flat)
                ++s.flat;
        }
    }
    if (!rises.empty()) {
        const size_t k = rises.size() * 9 / 10;
        std::nth_element(rises.begin(), rises.begin() + static_cast<long>(k), rises.end());
        s.nearRise = rises[k];
    }
    return s;
}

// Opening with a 3 x 3 square: keeps the cells that lie in some 3 x 3 block wholly inside the
// region, which takes off strips and arms one or two cells wide.
Local Opened(const Local& l)
{
    Local core = l;
    std::fill(core.in.begin(), core.in.end(), 0);
    for (int y = 1; y + 1 < l.h; ++y) {
        for (int x = 1; x + 1 < l.w; ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1 && all; ++dy)
                for (int dx = -1; dx <= 1 && all; ++dx)
                    all = l.At(x + dx, y + dy);
            core.in[static_cast<size_t>(y) * l.w + x] = all ? 1 : 0;
        }
    }
    Local opened = l;
    std::fill(opened.in.begin(), opened.in.end(), 0);
    for (int y = 1; y + 1 < l.h; ++y) {
        for (int x = 1; x + 1 < l.w; ++x) {
            if (!core.At(x, y))
                continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    opened.in[static_cast<size_t>(y + dy) * l.w + (x + dx)] = 1;
        }
    }
    return opened;
}

// The cells of the region within `reach` cells (square distance) of the opened region.
Local Restored(const Local& region, const Local& opened, int reach)
{
    Local out = region;
    for (int y = 0; y < region.h; ++y) {
        for (int x = 0; x < region.w; ++x) {
            const size_t i = static_cast<size_t>(y) * region.w + x;
            if (region.in[i] == 0)
                continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx)
                    near = opened.At(x + dx, y + dy);
            out.in[i] = near ? 1 : 0;
        }
    }
    return out;
}

// The 4-connected pieces of a picture, each as its own picture of the same frame.
std::vector<Local> Pieces(const Local& l)
{
    std::vector<Local> pieces;
    std::vector<uint8_t> seen(l.in.size(), 0);
    std::vector<int> stack;
    for (int start = 0; start < static_cast<int>(l.in.size()); ++start) {
        if (l.in[start] == 0 || seen[start] != 0)
            continue;
        Local p = l;
        std::fill(p.in.begin(), p.in.end(), 0);
        seen[start] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            p.in[i] = 1;
            const int x = i % l.w, y = i / l.w;
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (!l.At(n[0], n[1]))
                    continue;
                const int j = n[1] * l.w + n[0];
                if (seen[j] == 0) {
                    seen[j] = 1;
                    stack.push_back(j);
                }
            }
        }
        pieces.push_back(std::move(p));
    }
    return pieces;
}

// Steps E, S, W, N; the water lies on the right of each step. For a step leaving corner
// (x, y): the cell on its right and the cell on its left.
const int kStep[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
const char kLetter[4] = {'E', 'S', 'W', 'N'};
const int kRight[4][2] = {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}};
const int kLeft[4][2] = {{0, -1}, {0, 0}, {-1, 0}, {-1, -1}};

bool StepExists(const Local& l, int x, int y, int d)
{
    return l.At(x + kRight[d][0], y + kRight[d][1]) && !l.At(x + kLeft[d][0], y + kLeft[d][1]);
}

// Every outline of the region. Where two cells of the region meet only at a corner, the walk
// turns towards the water, so the region's cells join only along edges.
std::vector<Outline> Trace(const Local& l)
{
    std::vector<Outline> outlines;
    const int cw = l.w + 1;
    std::vector<uint8_t> used(static_cast<size_t>(cw) * (l.h + 1), 0); // a bit per step direction
    for (int y = 0; y <= l.h; ++y) {
        for (int x = 0; x <= l.w; ++x) {
            for (int d0 = 0; d0 < 4; ++d0) {
                if ((used[static_cast<size_t>(y) * cw + x] & (1 << d0)) != 0 || !StepExists(l, x, y, d0))
                    continue;
                Outline o;
                o.x = x + l.x0;
                o.y = y + l.y0;
                int cx = x, cy = y, d = d0;
                for (;;) {
                    used[static_cast<size_t>(cy) * cw + cx] |= static_cast<uint8_t>(1 << d);
                    o.steps.push_back(kLetter[d]);
                    cx += kStep[d][0];
                    cy += kStep[d][1];
                    // Prefer a right turn, then straight on, then a left turn.
                    int next = -1;
                    for (int turn : {1, 0, 3}) {
                        const int nd = (d + turn) % 4;
                        if (StepExists(l, cx, cy, nd)) {
                            next = nd;
                            break;
                        }
                    }
                    if (next < 0 || (used[static_cast<size_t>(cy) * cw + cx] & (1 << next)) != 0)
                        break;
                    d = next;
                }
                outlines.push_back(std::move(o));
            }
        }
    }
    return outlines;
}

} // namespace

std::vector<std::pair<int, int>> OutlineCorners(const Outline& o)
{
    std::vector<std::pair<int, int>> corners;
    corners.reserve(o.steps.size() + 1);
    int x = o.x, y = o.y;
    corners.emplace_back(x, y);
    for (char s : o.steps) {
        const int d = s == 'E' ? 0 : s == 'S' ? 1 : s == 'W' ? 2 : 3;
        x += kStep[d][0];
        y += kStep[d][1];
        corners.emplace_back(x, y);
    }
    return corners;
}

std::vector<Lake> FindLakes(const HeightGrid& g, const LakeRules& rules, LakeCounts* counts)
{
    LakeCounts local;
    LakeCounts& n = counts != nullptr ? *counts : local;
    std::vector<Lake> lakes;
    if (g.columns <= 0 || g.rows <= 0 || g.values.size() != static_cast<size_t>(g.columns) * g.rows)
        return lakes;
    std::vector<uint8_t> flags(g.values.size(), 0);
    MarkSea(g, rules, flags);

    std::vector<uint32_t> cells, stack;
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            const size_t start = static_cast<size_t>(r) * g.columns + c;
            const int16_t level = g.values[start];
            if ((flags[start] & kVisited) != 0 || level == kNoData)
                continue;
            // The region of this level joined along edges to this cell.
            cells.clear();
            bool huge = false;
            flags[start] |= kVisited;
            stack.push_back(static_cast<uint32_t>(start));
            while (!stack.empty()) {
                const uint32_t i = stack.back();
                stack.pop_back();
                if (cells.size() < static_cast<size_t>(rules.maxCells))
                    cells.push_back(i);
                else
                    huge = true;
                const int cc = static_cast<int>(i % g.columns), rr = static_cast<int>(i / g.columns);
                const int next[4][2] = {{cc - 1, rr}, {cc + 1, rr}, {cc, rr - 1}, {cc, rr + 1}};
                for (const auto& nb : next) {
                    if (nb[0] < 0 || nb[1] < 0 || nb[0] >= g.columns || nb[1] >= g.rows)
                        continue;
                    const size_t j = static_cast<size_t>(nb[1]) * g.columns + nb[0];
                    if ((flags[j] & kVisited) == 0 && g.values[j] == level) {
                        flags[j] |= kVisited;
                        stack.push_back(static_cast<uint32_t>(j));
                    }
                }
            }
            if (cells.size() < 2)
                continue;
            ++n.flatRegions;
            if (huge) {
                ++n.sea;
                continue;
            }
            if (cells.size() < static_cast<size_t>(rules.minCells)) {
                ++n.tooSmall;
                continue;
            }

            // Touching the sea, missing data or the grid's edge: not a lake.
            bool sea = false;
            for (uint32_t i : cells) {
                const int cc = static_cast<int>(i % g.columns), rr = static_cast<int>(i / g.columns);
                for (int dy = -1; dy <= 1 && !sea; ++dy) {
                    for (int dx = -1; dx <= 1 && !sea; ++dx) {
                        const int x = cc + dx, y = rr + dy;
                        if (x < 0 || y < 0 || x >= g.columns || y >= g.rows) {
                            sea = true;
                            break;
                        }
                        const size_t j = static_cast<size_t>(y) * g.columns + x;
                        sea = g.values[j] == kNoData || (flags[j] & kSea) != 0;
                    }
                }
                if (sea)
                    break;
            }
            if (sea || (flags[start] & kSea) != 0) {
                ++n.sea;
                continue;
            }

            // Enclosed by higher ground: of the ring of outside cells around it, only a few
            // (its outflows) may lie lower, and few may be flat themselves (fields beside
            // fields, the floor of a wide valley); and the ground near it must rise clearly
            // above it somewhere.
            if (level <= rules.seaLevel) {
                ++n.sea;
                continue;
            }
            const Local region = MakeLocal(cells, g.columns, rules.nearCells + 1);
            const Shore shore = LookAround(g, region, level, rules.nearCells);
            const int allowed = std::max(rules.maxOutletCells, static_cast<int>(rules.maxOutletShare * shore.ring));
            if (shore.lower > allowed) {
                ++n.open;
                continue;
            }
            if (shore.flat > rules.maxFlatShoreShare * shore.ring || shore.nearRise < rules.minNearRise) {
                ++n.flatLand;
                continue;
            }

            // Strips one or two cells wide go; what the opening shaved off the rest within two
            // cells of it (shore bays, short narrows between islands) comes back.
            const Local opened = Opened(region);
            const Local water = Restored(region, opened, 2);
            bool kept = false;
            for (const Local& piece : Pieces(water)) {
                int cellsOfWater = 0, core = 0;
                for (size_t i = 0; i < piece.in.size(); ++i) {
                    cellsOfWater += piece.in[i];
                    core += piece.in[i] & opened.in[i];
                }
                if (core < rules.minCells)
                    continue;
                std::vector<Outline> outlines = Trace(piece);
                if (outlines.empty())
                    continue;
                // The first outline found starts at the top-left cell's top edge: the shore.
                Lake lake;
                lake.level = level;
                lake.cells = cellsOfWater;
                lake.shore = std::move(outlines.front());
                lake.islands.assign(std::make_move_iterator(outlines.begin() + 1),
                                    std::make_move_iterator(outlines.end()));
                lakes.push_back(std::move(lake));
                kept = true;
            }
            if (!kept)
                ++n.strips;
        }
    }
    return lakes;
}
