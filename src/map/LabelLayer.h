// The live label layer over the composed tiles: the chosen list's hills (a marker at each summit
// pixel, filled when climbed, hollow when not) and the gazetteer's places, named through one label
// placer, the found hill or place marked whatever the list, a small legend and the map data's
// attribution. Selection, placement and legend are plain C++; a HillPainter draws the texts.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/ResultsList.h"
#include "map/CMyBitMap.h"
#include "map/GridNumbers.h"
#include "map/LabelPlacement.h"
#include "map/MapFrame.h"
#include "map/TileLayout.h"

// The lettering of a text: hill names, the five kinds of place (size by kind, italic for the
// smallest), the legend and the attribution.
enum class TextStyle : int8_t { HillName, City, Town, Village, Hamlet, OtherPlace, Legend, Attribution };

// One text to draw: its top-left corner in picture pixels (y from the top), its UTF-8 bytes, colour
// and lettering; with a halo, a white rim keeps it readable on any ground.
struct HillText {
    int x = 0;
    int y = 0;
    std::string text;
    uint32_t colour = 0;  // a COLORREF
    TextStyle style = TextStyle::HillName;
    bool halo = false;
};

// What the layer needs to draw text; the window and the companion draw with Qt, tests with a fake.
class HillPainter {
public:
    virtual ~HillPainter() = default;
    // The size in pixels of the box that DrawTexts fills for text in that lettering.
    virtual void MeasureText(const std::string& text, TextStyle style, int& width, int& height) = 0;
    // Draws every text into the picture; called once per drawing of the layer.
    virtual void DrawTexts(CMyBitMap& picture, const std::vector<HillText>& texts) = 0;
};

// A drawing over the map: a walker's track drawn by the layer over the labels' light grounds, or one of
// the map view's overlays over the finished map (a route being planned, the profile's place).
class MapOverlay {
public:
    virtual ~MapOverlay() = default;
    virtual void Draw(CMyBitMap& picture, const MapFrame& frame) = 0;
};

// Colours (COLORREF): the markers' ink, the fill of a climbed hill and of a hollow one, the texts,
// and the ring around the found hill or place.
constexpr uint32_t kHillInk = 0x00000000;
constexpr uint32_t kClimbedFill = 0x000000C8;    // red 200
constexpr uint32_t kUnclimbedFill = 0x00FFFFFF;
constexpr uint32_t kLabelText = 0x00202020;
constexpr uint32_t kPlaceText = 0x00141414;
constexpr uint32_t kFoundRing = 0x00B400D2;      // magenta: red 210, blue 180

// The attribution of the map data, in a corner of every map the layer draws on.
inline const char* const kMapAttribution = "\xC2\xA9 OpenStreetMap contributors";
// The legend's line when none of the chosen list's hills is on the map.
inline const char* const kNoneInView = "none in view here";

class LabelLayer {
public:
    struct Marker {
        int number = 0;   // hill number
        int x = 0, y = 0; // the summit pixel, y from the top
        bool climbed = false;
        int index = -1;   // into g_Hills; -1 for the legend's samples
    };
    struct Label {
        int number = 0;   // hill number; 0 for a place
        int place = -1;   // index into g_Places; -1 for a hill
        int x = 0, y = 0, width = 0, height = 0;  // the label's box, y from the top
        int slot = 0;                             // where it stands beside its marker or point
        std::string text;                         // what it says
    };

    // kNoHills draws no hill; kAllHills or a list draws those hills.
    int selection = -2;
    // Whether the gazetteer's places are named.
    bool places = false;
    // The hill or place found by the last search: marked and labelled first, whatever the list.
    ResultItem found;
    HillPainter* painter = nullptr;  // without one, markers only
    // Drawn over the tiles and the labels' light grounds, under the legend, markers and texts.
    std::vector<MapOverlay*> overlays;
    // Whether a scale bar stands in the bottom-left corner, over the attribution.
    bool scaleBar = false;
    // Whether the grid's lines are numbered along the map's edges (GridNumbers).
    bool gridNumbers = false;

    // Draws the layer on the tiles of layout (rows x columns, row 0 at the bottom) into the
    // picture of width x height pixels. Labels that stood on the last drawing keep their place
    // when they still have room. With no hills, no places and nothing found it leaves the
    // picture as it is.
    void Draw(CMyBitMap& picture, const std::vector<TileCell>& layout, int columns, int rows, int width, int height,
              const std::vector<int32_t>* climbedDates);
    // The same over any frame (a free view at any scale). Coarser than the tiles' scale, a hill
    // whose marker would stand close to a higher one's is left out, and only the larger places
    // are named.
    void Draw(CMyBitMap& picture, const MapFrame& frame, const std::vector<int32_t>* climbedDates);

    // Forgets where the labels stood.
    void ForgetLabels() { previousSlots_.clear(); }

    const std::vector<Marker>& Markers() const { return markers_; }
    const std::vector<Label>& Labels() const { return labels_; }
    // The legend's and the attribution's boxes (y from the top); zero size when not drawn.
    LabelBox LegendBox() const { return legend_; }
    LabelBox AttributionBox() const { return attribution_; }
    LabelBox ScaleBarBox() const { return scaleBar_; }
    // The grid's numbers on the last drawing.
    const std::vector<GridNumber>& GridNumbers() const { return gridNumbers_; }
    // The scale bar's length on the ground for a scale: the longest of 1, 2 or 5 times a power of
    // ten metres that is at most maxPixels long.
    static int ScaleBarMetres(double metresPerPixel, int maxPixels);
    void LegendBox(int& x, int& y, int& w, int& h) const { x = legend_.x, y = legend_.y, w = legend_.w, h = legend_.h; }

    // The text of a hill's label: its name and height.
    static std::string LabelText(const char* name, int metres);

    // One hill or place on the map, in the order its label is placed.
    struct Item {
        ResultItem what;
        int x = 0, y = 0;   // the summit pixel or the place's point
        bool climbed = false;
        int rank = 0;       // the found item, cities, towns, the list's hills, villages, hamlets, others
        int order = 0;      // within a rank: hills by height, highest first
    };
    // The selection's hills, the places (when named) and the found item on the map, in order of
    // importance.
    static std::vector<Item> ItemsInView(const MapFrame& frame, int selection, bool places, ResultItem found,
                                         const std::vector<int32_t>* climbedDates);

private:
    // Moves the villages and hamlets near the selection's hills ahead of those hills.
    static void RankStartPlaces(std::vector<Item>& items);
    // The stages of Draw.
    void LayOutLegend(bool listInView, std::vector<HillText>& texts);
    void LayOutAttribution(std::vector<HillText>& texts);
    void LayOutScaleBar(double metresPerPixel, std::vector<HillText>& texts);
    void PaintScaleBar(CMyBitMap& picture) const;
    void PaintLegendAndAttribution(CMyBitMap& picture);
    void PlaceAndDrawLabels(CMyBitMap& picture, const std::vector<Item>& items, std::vector<LabelBox> obstacles,
                            const std::vector<LabelBox>& symbols, std::vector<HillText>& texts);

    int width_ = 0, height_ = 0;
    std::vector<Marker> markers_;
    std::vector<Label> labels_;
    std::unordered_map<int, int> previousSlots_;  // label key -> slot of its label last time
    LabelBox legend_, attribution_, scaleBar_;
    int scaleBarPixels_ = 0;
    std::vector<Marker> legendMarkers_;  // the legend's two sample markers
    std::vector<GridNumber> gridNumbers_;
};

// Draws one marker with its centre on the summit pixel (x, y): filled when climbed, hollow when not.
void DrawHillMarker(CMyBitMap& picture, int x, int y, bool climbed);
