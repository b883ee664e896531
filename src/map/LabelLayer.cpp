// The live label layer in stages: what is on the map, the legend and the attribution, label
// placement (LabelPlacement), and painting the markers, the found ring and the label grounds
// before the painter draws every text at once.
#include "map/LabelLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "data/HillTable.h"
#include "data/LandmarkTable.h"
#include "data/PlaceTable.h"
#include "grid/NationalGrid.h"
#include "lists/HillLists.h"
#include "platform/Text.h"

namespace {

constexpr int kPadX = 2;  // a hill label's light box around its text
constexpr int kHalo = 1;  // a place name's rim
constexpr int kRingRadius = 9;

// Open to Print puts its stamp in the top-left corner: no label goes under it.
constexpr LabelBox kStampBox{0, 0, 143, 23};

// The order in which labels get room. Villages and hamlets near the chosen hills come before the
// hills themselves: they are where a walk on those hills starts.
enum Rank { kFoundRank, kCityRank, kTownRank, kStartPlaceRank, kHillRank, kVillageRank, kHamletRank, kOtherPlaceRank };

// Coarser than the tiles, the least distance across or up between two hills' markers, so that
// the overview keeps the higher hills with room for their names.
constexpr int kOverviewSpacing = 40;

// How near one of the chosen hills a village or hamlet lies to count as a start of its walks.
constexpr int64_t kStartPlaceMetres = 2500;

// Which places are named at a scale: every one at the tiles' scale and finer; villages too up to
// 100 m a pixel; only cities and towns on the overview maps.
bool PlaceShownAt(PlaceKind kind, double metresPerPixel)
{
    if (metresPerPixel <= kMetresPerPixel)
        return true;
    if (metresPerPixel <= 100)
        return kind == PlaceKind::City || kind == PlaceKind::Town || kind == PlaceKind::Village;
    return kind == PlaceKind::City || kind == PlaceKind::Town;
}

Rank RankOf(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::City: return kCityRank;
    case PlaceKind::Town: return kTownRank;
    case PlaceKind::Village: return kVillageRank;
    case PlaceKind::Hamlet: return kHamletRank;
    case PlaceKind::OtherSettlement: break;
    }
    return kOtherPlaceRank;
}

TextStyle StyleOf(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::City: return TextStyle::City;
    case PlaceKind::Town: return TextStyle::Town;
    case PlaceKind::Village: return TextStyle::Village;
    case PlaceKind::Hamlet: return TextStyle::Hamlet;
    case PlaceKind::OtherSettlement: break;
    }
    return TextStyle::OtherPlace;
}

// Lightens the box towards white (three parts white, one part map) so that text stands out on any
// ground, and frames nothing: the label stays light on the map.
void LightenBox(CMyBitMap& picture, const LabelBox& box)
{
    for (int y = box.y; y < box.y + box.h; ++y) {
        int bits = 0, rowWidth = 0;
        uint8_t* row = picture.RowPointer(y, bits, rowWidth);
        if (row == nullptr || (bits != 24 && bits != 32))
            continue;
        const int x0 = std::max(0, box.x), x1 = std::min(rowWidth, box.x + box.w);
        if (x1 <= x0)
            continue;
        // Each channel a quarter of the way from its value to white: 191 + (c + 1) / 4 is
        // (c + 3 * 255) / 4 rounded down. At 24 bits the span's bytes are all channels.
        auto lighten = [](uint8_t c) { return static_cast<uint8_t>(191 + ((c + 1) >> 2)); };
        if (bits == 24) {
            uint8_t* p = row + static_cast<ptrdiff_t>(x0) * 3;
            for (ptrdiff_t i = 0, n = static_cast<ptrdiff_t>(x1 - x0) * 3; i < n; ++i)
                p[i] = lighten(p[i]);
            continue;
        }
        for (uint8_t* p = row + static_cast<ptrdiff_t>(x0) * 4; p < row + static_cast<ptrdiff_t>(x1) * 4; p += 4) {
            p[0] = lighten(p[0]);
            p[1] = lighten(p[1]);
            p[2] = lighten(p[2]);
        }
    }
}

void FillBox(CMyBitMap& picture, const LabelBox& box, uint32_t colour)
{
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x)
            picture.PutPixel(x, y, colour);
}

void FrameBox(CMyBitMap& picture, const LabelBox& box, uint32_t colour)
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

// A ring two pixels wide around (x, y), so that the found hill or place stands out.
void DrawRing(CMyBitMap& picture, int x, int y)
{
    const int outer = kRingRadius * kRingRadius, inner = (kRingRadius - 2) * (kRingRadius - 2);
    for (int dy = -kRingRadius; dy <= kRingRadius; ++dy) {
        for (int dx = -kRingRadius; dx <= kRingRadius; ++dx) {
            const int d = dx * dx + dy * dy;
            if (d <= outer && d > inner)
                picture.PutPixel(x + dx, y + dy, kFoundRing);
        }
    }
}

// A key that tells the labels of hills and places apart from one drawing to the next.
int LabelKey(const ResultItem& what)
{
    if (what.kind == ResultItem::Landmark)
        return std::numeric_limits<int>::min();
    return what.kind == ResultItem::Hill ? g_Hills[what.index].number : -(what.index + 1);
}

} // namespace

std::string LabelLayer::LabelText(const char* name, int metres)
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

void LabelLayer::RankStartPlaces(std::vector<Item>& items)
{
    std::vector<std::pair<int64_t, int64_t>> hills;
    for (const Item& item : items) {
        int64_t east = 0, north = 0;
        if (item.what.kind == ResultItem::Hill && item.rank == kHillRank &&
            SummitMetres(g_Hills[item.what.index], east, north))
            hills.emplace_back(east, north);
    }
    if (hills.empty())
        return;
    for (Item& item : items) {
        if (item.what.kind != ResultItem::Place || (item.rank != kVillageRank && item.rank != kHamletRank))
            continue;
        const PlaceRecord& place = g_Places[item.what.index];
        const bool near = std::any_of(hills.begin(), hills.end(), [&](const std::pair<int64_t, int64_t>& h) {
            const int64_t de = h.first - place.east, dn = h.second - place.north;
            return de * de + dn * dn <= kStartPlaceMetres * kStartPlaceMetres;
        });
        if (near) {
            item.order = item.rank == kVillageRank ? 0 : 1;
            item.rank = kStartPlaceRank;
        }
    }
}

std::vector<LabelLayer::Item> LabelLayer::ItemsInView(const MapFrame& frame, int selection, bool places,
                                                    ResultItem found, const std::vector<int32_t>* climbedDates)
{
    std::vector<Item> items;
    auto addHill = [&](int index, int rank) {
        const HillRecord& hill = g_Hills[index];
        int64_t east = 0, north = 0;
        int x = 0, y = 0;
        if (SummitMetres(hill, east, north) && frame.PixelOf(east, north, x, y))
            items.push_back({{ResultItem::Hill, index}, x, y, ClimbDate(hill, climbedDates) != 0, rank,
                             -hill.heightMetres});
    };
    auto addPlace = [&](int index, int rank) {
        const PlaceRecord& place = g_Places[index];
        int x = 0, y = 0;
        if (frame.PixelOf(place.east, place.north, x, y))
            items.push_back({{ResultItem::Place, index}, x, y, false, rank, 0});
    };
    for (int cell : frame.SquareCells()) {
        if (selection != kNoHills) {
            const char* letters = g_SquareLetters[cell];
            for (int i = g_SquareFirstHill[cell]; g_Hills[i].number != 0 && std::strncmp(g_Hills[i].gridRef6, letters, 2) == 0;
                 ++i) {
                if (InHillList(g_Hills[i], selection) && !(found == ResultItem{ResultItem::Hill, i}))
                    addHill(i, kHillRank);
            }
        }
        if (places) {
            for (int k = g_SquareFirstPlace[cell]; k < g_SquareFirstPlace[cell + 1]; ++k) {
                const int index = g_PlacesBySquare[k];
                if (!PlaceShownAt(g_Places[index].kind, frame.MetresPerPixel()))
                    continue;
                if (!(found == ResultItem{ResultItem::Place, index}))
                    addPlace(index, RankOf(g_Places[index].kind));
            }
        }
    }
    if (found.kind == ResultItem::Hill && found.index >= 0)
        addHill(found.index, kFoundRank);
    else if (found.kind == ResultItem::Place && found.index >= 0)
        addPlace(found.index, kFoundRank);
    else if (found.kind == ResultItem::Landmark && found.landmark != nullptr) {
        int x = 0, y = 0;
        if (frame.PixelOf(found.landmark->east, found.landmark->north, x, y))
            items.push_back({found, x, y, false, kFoundRank, 0});
    }
    RankStartPlaces(items);
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.order != b.order)
            return a.order < b.order;
        if (a.what.kind != b.what.kind)
            return a.what.kind < b.what.kind;
        return a.what.index < b.what.index;
    });
    return items;
}

void LabelLayer::LayOutLegend(bool listInView, std::vector<HillText>& texts)
{
    // The list's name, then the two marker styles, or a line saying that none of its hills is here.
    std::vector<std::string> lines = {HillListName(selection)};
    if (listInView)
        lines.insert(lines.end(), {"climbed", "not yet climbed"});
    else
        lines.push_back(kNoneInView);
    const int count = static_cast<int>(lines.size());
    std::vector<int> lineW(lines.size()), lineH(lines.size());
    int textW = 0, lineHeight = 0;
    for (int i = 0; i < count; ++i) {
        painter->MeasureText(lines[static_cast<size_t>(i)], TextStyle::Legend, lineW[static_cast<size_t>(i)],
                             lineH[static_cast<size_t>(i)]);
        const bool marked = listInView && i > 0;
        textW = std::max(textW, lineW[static_cast<size_t>(i)] + (marked ? 2 * kMarkerHalf + 5 : 0));
        lineHeight = std::max(lineHeight, lineH[static_cast<size_t>(i)]);
    }
    lineHeight = std::max(lineHeight, kMarkerUp + kMarkerDown + 3);
    const LabelBox box{width_ - textW - 14, height_ - count * lineHeight - 10, textW + 8, count * lineHeight + 6};
    if (box.x < 0 || box.y < 0)
        return;
    for (int i = 0; i < count; ++i) {
        const int top = box.y + 3 + i * lineHeight;
        int left = box.x + 4;
        if (listInView && i > 0) {
            legendMarkers_.push_back({0, left + kMarkerHalf, top + lineHeight / 2 + 1, i == 1});
            left += 2 * kMarkerHalf + 5;
        }
        texts.push_back({left, top + (lineHeight - lineH[static_cast<size_t>(i)]) / 2, lines[static_cast<size_t>(i)],
                         kHillInk, TextStyle::Legend, false});
    }
    legend_ = box;
}

void LabelLayer::LayOutAttribution(std::vector<HillText>& texts)
{
    // Small, in the bottom-left corner, on a lightened box that no label covers.
    int w = 0, h = 0;
    painter->MeasureText(kMapAttribution, TextStyle::Attribution, w, h);
    const LabelBox box{0, height_ - h - 2, w + 6, h + 2};
    if (box.y < 0 || box.w > width_)
        return;
    texts.push_back({box.x + 3, box.y + 1, kMapAttribution, kLabelText, TextStyle::Attribution, false});
    attribution_ = box;
}

int LabelLayer::ScaleBarMetres(double metresPerPixel, int maxPixels)
{
    int best = 1;
    for (int power = 1; power <= 1000000; power *= 10) {
        for (int step : {1, 2, 5}) {
            if (step * power / metresPerPixel <= maxPixels)
                best = step * power;
        }
    }
    return best;
}

void LabelLayer::LayOutScaleBar(double metresPerPixel, std::vector<HillText>& texts)
{
    // Over the attribution in the bottom-left corner: a bar of 1, 2 or 5 times a power of ten
    // metres, at most 120 pixels long, with its length written after it.
    const int metres = ScaleBarMetres(metresPerPixel, 120);
    scaleBarPixels_ = static_cast<int>(std::lround(metres / metresPerPixel));
    const std::string text = metres >= 1000 ? FormatText("%d km", metres / 1000) : FormatText("%d m", metres);
    int w = 0, h = 0;
    painter->MeasureText(text, TextStyle::Attribution, w, h);
    const int bottom = attribution_.w > 0 ? attribution_.y : height_;
    const LabelBox box{0, bottom - h - 4, scaleBarPixels_ + w + 16, h + 4};
    if (box.y < 0 || box.w > width_)
        return;
    texts.push_back({box.x + scaleBarPixels_ + 10, box.y + 2, text, kLabelText, TextStyle::Attribution, false});
    scaleBar_ = box;
}

void LabelLayer::PaintScaleBar(CMyBitMap& picture) const
{
    if (scaleBar_.w == 0)
        return;
    LightenBox(picture, scaleBar_);
    // Two halves, the first black and the second white, framed in black.
    const int left = scaleBar_.x + 5, top = scaleBar_.y + scaleBar_.h / 2 - 2;
    const LabelBox bar{left, top, scaleBarPixels_ + 1, 5};
    FillBox(picture, bar, kUnclimbedFill);
    FillBox(picture, {left, top, scaleBarPixels_ / 2 + 1, 5}, kHillInk);
    FrameBox(picture, bar, kHillInk);
}

void LabelLayer::PaintLegendAndAttribution(CMyBitMap& picture)
{
    if (legend_.w > 0) {
        FillBox(picture, legend_, kUnclimbedFill);
        FrameBox(picture, legend_, kHillInk);
        for (const Marker& m : legendMarkers_)
            DrawHillMarker(picture, m.x, m.y, m.climbed);
    }
    if (attribution_.w > 0)
        LightenBox(picture, attribution_);
}

void LabelLayer::PlaceAndDrawLabels(CMyBitMap& picture, const std::vector<Item>& items, std::vector<LabelBox> obstacles,
                                   const std::vector<LabelBox>& symbols, std::vector<HillText>& texts)
{
    std::vector<LabelRequest> requests;
    std::vector<HillText> labelTexts;
    std::vector<const Item*> requested;
    std::unordered_set<int> marked;
    for (const Marker& m : markers_)
        marked.insert(m.number);
    for (const Item& item : items) {
        HillText t;
        LabelRequest r;
        r.x = item.x;
        r.y = item.y;
        if (item.what.kind == ResultItem::Hill) {
            const HillRecord& hill = g_Hills[item.what.index];
            if (marked.count(hill.number) == 0)
                continue;
            t = {kPadX, 0, LabelText(hill.name, hill.heightMetres), kLabelText, TextStyle::HillName, false};
            r.anchor = LabelAnchor::Marker;
            painter->MeasureText(t.text, t.style, r.width, r.height);
            r.width += 2 * kPadX;
        } else if (item.what.kind == ResultItem::Landmark) {
            t = {kHalo, kHalo, item.what.landmark->name, kPlaceText, TextStyle::OtherPlace, true};
            r.anchor = LabelAnchor::Point;
            painter->MeasureText(t.text, t.style, r.width, r.height);
            r.width += 2 * kHalo;
            r.height += 2 * kHalo;
        } else {
            const PlaceRecord& place = g_Places[item.what.index];
            t = {kHalo, kHalo, place.name, kPlaceText, StyleOf(place.kind), true};
            r.anchor = LabelAnchor::Point;
            painter->MeasureText(t.text, t.style, r.width, r.height);
            r.width += 2 * kHalo;
            r.height += 2 * kHalo;
        }
        if (item.rank == kFoundRank)
            r.gap = item.what.kind == ResultItem::Hill ? kRingRadius + 1 - kMarkerHalf : kRingRadius + 1;
        const auto previous = previousSlots_.find(LabelKey(item.what));
        r.previousSlot = previous == previousSlots_.end() ? -1 : previous->second;
        requests.push_back(r);
        labelTexts.push_back(std::move(t));
        requested.push_back(&item);
    }
    const int leading = !requested.empty() && requested.front()->rank == kFoundRank ? 1 : 0;
    const std::vector<PlacedLabel> placed = PlaceLabels(requests, obstacles, width_, height_, leading, symbols);

    std::unordered_map<int, int> slots;
    for (const PlacedLabel& p : placed) {
        const Item& item = *requested[static_cast<size_t>(p.request)];
        HillText t = labelTexts[static_cast<size_t>(p.request)];
        const bool hill = item.what.kind == ResultItem::Hill;
        const int place = item.what.kind == ResultItem::Place ? item.what.index : -1;
        labels_.push_back({hill ? g_Hills[item.what.index].number : 0, place, p.box.x, p.box.y,
                           p.box.w, p.box.h, p.slot, t.text});
        if (hill)
            LightenBox(picture, p.box);
        t.x += p.box.x;
        t.y += p.box.y;
        texts.push_back(std::move(t));
        slots[LabelKey(item.what)] = p.slot;
    }
    previousSlots_ = std::move(slots);
}

void LabelLayer::Draw(CMyBitMap& picture, const std::vector<TileCell>& layout, int columns, int rows, int width,
                     int height, const std::vector<int32_t>* climbedDates)
{
    const MapFrame frame(layout, columns, rows, width, height);
    if (!frame.Valid()) {
        markers_.clear();
        labels_.clear();
        legendMarkers_.clear();
        legend_ = attribution_ = scaleBar_ = LabelBox{};
        gridNumbers_.clear();
        return;
    }
    Draw(picture, frame, climbedDates);
}

void LabelLayer::Draw(CMyBitMap& picture, const MapFrame& frame, const std::vector<int32_t>* climbedDates)
{
    markers_.clear();
    labels_.clear();
    legendMarkers_.clear();
    gridNumbers_.clear();
    legend_ = attribution_ = scaleBar_ = LabelBox{};
    width_ = frame.Width();
    height_ = frame.Height();
    const bool names = selection != kNoHills || places || found.kind != ResultItem::None || scaleBar || gridNumbers;
    if ((!names && overlays.empty()) || !picture.HasImage() || !frame.Valid())
        return;

    if (!names) {
        for (MapOverlay* overlay : overlays)
            overlay->Draw(picture, frame);
        return;
    }

    const std::vector<Item> items = ItemsInView(frame, selection, places, found, climbedDates);
    std::vector<HillText> texts;
    if (painter != nullptr) {
        if (selection != kNoHills) {
            const bool listInView =
                std::any_of(items.begin(), items.end(), [](const Item& i) { return i.rank == kHillRank; });
            LayOutLegend(listInView, texts);
        }
        LayOutAttribution(texts);
        if (scaleBar)
            LayOutScaleBar(frame.MetresPerPixel(), texts);
        if (gridNumbers) {
            gridNumbers_ = LayOutGridNumbers(frame, *painter, {kStampBox, legend_, attribution_, scaleBar_});
            AddGridNumberTexts(gridNumbers_, texts);
        }
    }

    // Markers of the hills, but none under the legend or the attribution (the found hill's always).
    // Coarser than the tiles, where summits crowd, a marker that would stand within
    // kOverviewSpacing of one drawn before it (a higher hill's) is left out with its label.
    const bool thin = frame.MetresPerPixel() > kMetresPerPixel;
    std::vector<LabelBox> obstacles = {kStampBox};
    for (const LabelBox& box : {legend_, attribution_, scaleBar_}) {
        if (box.w > 0)
            obstacles.push_back(box);
    }
    for (const GridNumber& number : gridNumbers_)
        obstacles.push_back(number.box);
    std::vector<LabelBox> symbols;
    const Item* foundItem = nullptr;
    for (const Item& item : items) {
        if (item.rank == kFoundRank)
            foundItem = &item;
        if (item.what.kind != ResultItem::Hill)
            continue;
        const LabelBox box = MarkerBox(item.x, item.y);
        auto under = [&](const LabelBox& cover) { return cover.w > 0 && box.Overlaps(cover); };
        if (item.rank != kFoundRank && (under(legend_) || under(attribution_) || under(scaleBar_)))
            continue;
        if (thin && item.rank != kFoundRank &&
            std::any_of(markers_.begin(), markers_.end(), [&](const Marker& m) {
                return std::abs(m.x - item.x) < kOverviewSpacing && std::abs(m.y - item.y) < kOverviewSpacing;
            }))
            continue;
        markers_.push_back({g_Hills[item.what.index].number, item.x, item.y, item.climbed, item.what.index});
        obstacles.push_back(box);
        symbols.push_back(box);
    }

    // No label covers the ring around what was found.
    if (foundItem != nullptr) {
        obstacles.push_back({foundItem->x - kRingRadius, foundItem->y - kRingRadius, 2 * kRingRadius + 1,
                             2 * kRingRadius + 1});
    }
    if (painter != nullptr)
        PlaceAndDrawLabels(picture, items, std::move(obstacles), symbols, texts);
    // The lines (a track, a route) go over the labels' light grounds, so that they never vanish
    // beside a summit, and under the legend, the ring, the markers and the texts.
    for (MapOverlay* overlay : overlays)
        overlay->Draw(picture, frame);
    PaintLegendAndAttribution(picture);
    PaintScaleBar(picture);
    if (foundItem != nullptr)
        DrawRing(picture, foundItem->x, foundItem->y);
    for (const Marker& m : markers_)
        DrawHillMarker(picture, m.x, m.y, m.climbed);
    if (painter != nullptr && !texts.empty())
        painter->DrawTexts(picture, texts);
}
