// The live hill layer: which hills are in view, where their summits fall, where their labels go,
// and the drawing of markers, label boxes and the legend.
#include "map/HillLayer.h"

#include <algorithm>
#include <cstring>

#include "data/HillTable.h"
#include "grid/NationalGrid.h"
#include "lists/HillLists.h"

namespace {

constexpr int kTile = 400;       // pixels per 10 km tile
constexpr int kMetresPerPixel = 25;
constexpr int kMarkerUp = 5;     // the triangle's apex lies this far above the summit pixel
constexpr int kMarkerDown = 3;   // and its base this far below
constexpr int kMarkerHalf = 5;   // half the base
constexpr int kGap = 2;          // between a marker and its label
constexpr int kPadX = 2;         // label box padding around the text
constexpr int kPadY = 0;
constexpr int kBucket = 64;      // side of the buckets that speed up the overlap search

struct Box {
    int x, y, w, h;
    bool Overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// Boxes already taken (markers, labels, the legend), sorted into buckets of the picture.
class Occupancy {
public:
    Occupancy(int width, int height)
        : across_(std::max(1, (width + kBucket - 1) / kBucket)), down_(std::max(1, (height + kBucket - 1) / kBucket)),
          buckets_(static_cast<size_t>(across_) * static_cast<size_t>(down_))
    {
    }
    void Add(const Box& box)
    {
        const int index = static_cast<int>(boxes_.size());
        boxes_.push_back(box);
        ForBuckets(box, [&](std::vector<int>& bucket) { bucket.push_back(index); });
    }
    bool Free(const Box& box, int ignore = -1)
    {
        bool free = true;
        ForBuckets(box, [&](std::vector<int>& bucket) {
            for (int i : bucket) {
                if (i != ignore && boxes_[static_cast<size_t>(i)].Overlaps(box)) {
                    free = false;
                    return;
                }
            }
        });
        return free;
    }

private:
    template <typename F>
    void ForBuckets(const Box& box, F f)
    {
        const int x0 = std::clamp(box.x / kBucket, 0, across_ - 1), x1 = std::clamp((box.x + box.w - 1) / kBucket, 0, across_ - 1);
        const int y0 = std::clamp(box.y / kBucket, 0, down_ - 1), y1 = std::clamp((box.y + box.h - 1) / kBucket, 0, down_ - 1);
        for (int by = y0; by <= y1; ++by)
            for (int bx = x0; bx <= x1; ++bx)
                f(buckets_[static_cast<size_t>(by * across_ + bx)]);
    }
    int across_, down_;
    std::vector<std::vector<int>> buckets_;
    std::vector<Box> boxes_;
};

// The box a marker covers around its summit pixel.
Box MarkerBox(int x, int y)
{
    return {x - kMarkerHalf, y - kMarkerUp, 2 * kMarkerHalf + 1, kMarkerUp + kMarkerDown + 1};
}

// The label box of slot 0 to 7 beside the marker at (x, y): right, left, above, below, then the
// four corners.
constexpr int kSlots = 8;
Box SlotBox(int slot, int x, int y, int w, int h)
{
    const int right = x + kMarkerHalf + kGap, left = x - kMarkerHalf - kGap - w;
    const int above = y - kMarkerUp - kGap - h, below = y + kMarkerDown + kGap;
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

// Lightens the box towards white (three parts white, one part map) so that text stands out on any
// ground, and frames nothing: the label stays light on the map.
void LightenBox(CMyBitMap& picture, const Box& box)
{
    for (int y = box.y; y < box.y + box.h; ++y) {
        int bits = 0, rowWidth = 0;
        uint8_t* row = picture.RowPointer(y, bits, rowWidth);
        if (row == nullptr || (bits != 24 && bits != 32))
            continue;
        const int step = bits / 8;
        const int x0 = std::max(0, box.x), x1 = std::min(rowWidth, box.x + box.w);
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = row + static_cast<ptrdiff_t>(x) * step;
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<uint8_t>((p[i] + 3 * 255) / 4);
        }
    }
}

void FillBox(CMyBitMap& picture, const Box& box, uint32_t colour)
{
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x)
            picture.PutPixel(x, y, colour);
}

void FrameBox(CMyBitMap& picture, const Box& box, uint32_t colour)
{
    for (int x = box.x; x < box.x + box.w; ++x) {
        picture.PutPixel(x, box.y, colour);
        picture.PutPixel(x, box.y + box.h - 1, colour);
    }
    for (int y = box.y; y < box.y + box.h; ++y) {
        picture.PutPixel(box.x, y, colour);
        picture.PutPixel(box.x + box.w - 1, y, colour);
    }
}

// The tile index of each 10 km square of a 100 km square on the map, -1 where not shown.
struct SquareTiles {
    char letters[3] = {0, 0, 0};
    int tile[10][10];
};

bool Digits(const char* text, int count, int& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

std::string HillLayer::LabelText(const char* name, int metres)
{
    return std::string(name) + " " + std::to_string(metres) + " m";
}

void DrawHillMarker(CMyBitMap& picture, int x, int y, bool climbed)
{
    // A triangle pointing up: the ink outline, filled red when climbed, white with an ink dot on the
    // summit when not, so that the two differ in shape and brightness as well as colour.
    for (int dy = -kMarkerUp; dy <= kMarkerDown; ++dy) {
        const int half = (dy + kMarkerUp) * kMarkerHalf / (kMarkerUp + kMarkerDown);
        for (int dx = -half; dx <= half; ++dx) {
            const bool edge = dy == kMarkerDown || dy == -kMarkerUp || dx <= -half + 1 || dx >= half - 1;
            uint32_t colour = edge ? kHillInk : climbed ? kClimbedFill : kUnclimbedFill;
            picture.PutPixel(x + dx, y + dy, colour);
        }
    }
    if (!climbed)
        picture.PutPixel(x, y, kHillInk);
}

void HillLayer::Draw(CMyBitMap& picture, const std::vector<TileCell>& layout, int columns, int rows, int width,
                     int height, const std::vector<int32_t>* climbedDates)
{
    markers_.clear();
    labels_.clear();
    std::fill(std::begin(legend_), std::end(legend_), 0);
    if (selection == kNoHills || !picture.HasImage() || width <= 0 || height <= 0 ||
        layout.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows))
        return;

    // Which tile shows each 10 km square on the map.
    std::vector<SquareTiles> squares;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const TileCell& cell = layout[static_cast<size_t>(r * columns + c)];
            if (cell.letters[0] == '\0' || cell.eastDigit < 0 || cell.eastDigit > 9 || cell.northDigit < 0 ||
                cell.northDigit > 9)
                continue;
            auto it = std::find_if(squares.begin(), squares.end(),
                                   [&](const SquareTiles& s) { return std::strncmp(s.letters, cell.letters, 2) == 0; });
            if (it == squares.end()) {
                SquareTiles s;
                std::memcpy(s.letters, cell.letters, 2);
                std::fill(&s.tile[0][0], &s.tile[0][0] + 100, -1);
                squares.push_back(s);
                it = squares.end() - 1;
            }
            it->tile[cell.eastDigit][cell.northDigit] = r * columns + c;
        }
    }

    // The selection's hills whose summit pixel lies on the picture, with their places.
    struct InView {
        const HillRecord* hill;
        int x, y;
        bool climbed;
    };
    std::vector<InView> hills;
    for (const SquareTiles& square : squares) {
        const int cellIndex = FindSquare(std::string(square.letters, 2));
        if (cellIndex < 0)
            continue;
        const HillRecord* hill = &g_Hills[g_SquareFirstHill[cellIndex]];
        for (; hill->number != 0 && std::strncmp(hill->gridRef6, square.letters, 2) == 0; ++hill) {
            if (!InHillList(*hill, selection))
                continue;
            int east = 0, north = 0;
            if (std::strlen(hill->gridRef10) != 12 || !Digits(hill->gridRef10 + 2, 5, east) ||
                !Digits(hill->gridRef10 + 7, 5, north))
                continue;
            const int tile = square.tile[east / 10000][north / 10000];
            if (tile < 0)
                continue;
            const int x = (tile % columns) * kTile + (east % 10000) / kMetresPerPixel;
            const int up = (tile / columns) * kTile + (north % 10000) / kMetresPerPixel;
            const int y = height - up;
            if (x < 0 || x >= width || y < 0 || y >= height)
                continue;
            hills.push_back({hill, x, y, ClimbDate(*hill, climbedDates) != 0});
        }
    }

    // Members of the chosen list first, then the highest; the hill number settles ties.
    std::sort(hills.begin(), hills.end(), [&](const InView& a, const InView& b) {
        const bool ma = InHillList(*a.hill, selection), mb = InHillList(*b.hill, selection);
        if (ma != mb)
            return ma;
        if (a.hill->heightMetres != b.hill->heightMetres)
            return a.hill->heightMetres > b.hill->heightMetres;
        return a.hill->number < b.hill->number;
    });

    Occupancy taken(width, height);
    // The stamp that Open to Print puts in the top-left corner would hide labels there.
    taken.Add({0, 0, 143, 23});

    // The legend in the bottom-right corner: the list's name, then the two marker styles.
    std::vector<HillText> texts;
    if (painter != nullptr) {
        const std::string lines[3] = {HillListName(selection), "climbed", "not yet climbed"};
        int lineW[3], lineH[3];
        int textW = 0, lineHeight = 0;
        for (int i = 0; i < 3; ++i) {
            painter->MeasureText(lines[i], lineW[i], lineH[i]);
            textW = std::max(textW, lineW[i] + (i > 0 ? 2 * kMarkerHalf + 5 : 0));
            lineHeight = std::max(lineHeight, lineH[i]);
        }
        lineHeight = std::max(lineHeight, kMarkerUp + kMarkerDown + 3);
        const Box box{width - textW - 14, height - 3 * lineHeight - 10, textW + 8, 3 * lineHeight + 6};
        if (box.x >= 0 && box.y >= 0) {
            FillBox(picture, box, kUnclimbedFill);
            FrameBox(picture, box, kHillInk);
            for (int i = 0; i < 3; ++i) {
                const int top = box.y + 3 + i * lineHeight;
                int left = box.x + 4;
                if (i > 0) {
                    DrawHillMarker(picture, left + kMarkerHalf, top + lineHeight / 2 + 1, i == 1);
                    left += 2 * kMarkerHalf + 5;
                }
                texts.push_back({left, top + (lineHeight - lineH[i]) / 2, lines[i], kHillInk});
            }
            taken.Add(box);
            legend_[0] = box.x, legend_[1] = box.y, legend_[2] = box.w, legend_[3] = box.h;
        }
    }

    for (const InView& h : hills) {
        const Box box = MarkerBox(h.x, h.y);
        // A marker under the legend is not drawn.
        if (legend_[2] > 0 && box.Overlaps({legend_[0], legend_[1], legend_[2], legend_[3]}))
            continue;
        markers_.push_back({h.hill->number, h.x, h.y, h.climbed});
    }
    for (const Marker& m : markers_)
        taken.Add(MarkerBox(m.x, m.y));

    // Labels: first every hill that had one keeps its slot when that still has room, then the rest
    // take the first free slot, both in order of precedence.
    if (painter != nullptr) {
        std::unordered_map<int, int> slots;
        std::vector<Label> placed;
        std::vector<std::string> labelTexts;
        auto fits = [&](const Box& b) {
            return b.x >= 0 && b.y >= 0 && b.x + b.w <= width && b.y + b.h <= height && taken.Free(b);
        };
        const InView* const first = hills.data();
        std::vector<char> done(hills.size(), 0);
        std::unordered_map<int, bool> drawn;
        for (const Marker& m : markers_)
            drawn[m.number] = true;
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < hills.size(); ++i) {
                const InView& h = first[i];
                if (done[i] || drawn.count(h.hill->number) == 0)
                    continue;
                const auto previous = previousSlots_.find(h.hill->number);
                if (pass == 0 && previous == previousSlots_.end())
                    continue;
                const std::string text = LabelText(h.hill->name, h.hill->heightMetres);
                int w = 0, hgt = 0;
                painter->MeasureText(text, w, hgt);
                w += 2 * kPadX;
                hgt += 2 * kPadY;
                for (int slot = 0; slot < kSlots; ++slot) {
                    const int tried = pass == 0 ? previous->second : slot;
                    const Box b = SlotBox(tried, h.x, h.y, w, hgt);
                    if (fits(b)) {
                        taken.Add(b);
                        placed.push_back({h.hill->number, b.x, b.y, b.w, b.h, tried});
                        labelTexts.push_back(text);
                        slots[h.hill->number] = tried;
                        done[i] = 1;
                        break;
                    }
                    if (pass == 0)
                        break;
                }
            }
        }
        for (size_t i = 0; i < placed.size(); ++i) {
            const Label& l = placed[i];
            LightenBox(picture, {l.x, l.y, l.width, l.height});
            texts.push_back({l.x + kPadX, l.y + kPadY, labelTexts[i], kLabelText});
        }
        labels_ = std::move(placed);
        previousSlots_ = std::move(slots);
    }

    for (const Marker& m : markers_)
        DrawHillMarker(picture, m.x, m.y, m.climbed);
    if (painter != nullptr && !texts.empty())
        painter->DrawTexts(picture, texts);
}
