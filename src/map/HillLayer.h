// The live hill layer: the hills of the chosen list drawn over the composed tiles, a marker at each
// summit pixel (filled when climbed, hollow when not), labels placed without overlaps, and a small
// legend. Markers, placement and legend boxes are plain C++; a HillPainter draws the texts.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "map/CMyBitMap.h"
#include "map/TileLayout.h"

// One text to draw: its top-left corner in picture pixels (y from the top), its bytes and colour.
struct HillText {
    int x = 0;
    int y = 0;
    std::string text;
    uint32_t colour = 0;  // a COLORREF
};

// What the layer needs to draw text; the window and the companion draw with Qt, tests with a fake.
class HillPainter {
public:
    virtual ~HillPainter() = default;
    // The size in pixels of the box that DrawTexts fills for text.
    virtual void MeasureText(const std::string& text, int& width, int& height) = 0;
    // Draws every text into the picture; called once per drawing of the layer.
    virtual void DrawTexts(CMyBitMap& picture, const std::vector<HillText>& texts) = 0;
};

// Marker colours (COLORREF): the ink of both styles, the fill of a climbed hill and of a hollow one.
constexpr uint32_t kHillInk = 0x00000000;
constexpr uint32_t kClimbedFill = 0x000000C8;    // red 200
constexpr uint32_t kUnclimbedFill = 0x00FFFFFF;
constexpr uint32_t kLabelText = 0x00202020;

class HillLayer {
public:
    struct Marker {
        int number = 0;   // hill number
        int x = 0, y = 0; // the summit pixel, y from the top
        bool climbed = false;
    };
    struct Label {
        int number = 0;
        int x = 0, y = 0, width = 0, height = 0;  // the label's box, y from the top
        int slot = 0;                             // where it stands beside its marker
    };

    // kNoHills draws nothing at all; kAllHills or a list draws those hills.
    int selection = -2;
    HillPainter* painter = nullptr;  // without one, markers only

    // Draws the selection's hills on the tiles of layout (rows x columns, row 0 at the bottom) into
    // the picture of width x height pixels. Labels of hills that were labelled by the last drawing
    // keep their place when they still have room.
    void Draw(CMyBitMap& picture, const std::vector<TileCell>& layout, int columns, int rows, int width, int height,
              const std::vector<int32_t>* climbedDates);

    // Forgets where the labels stood.
    void ForgetLabels() { previousSlots_.clear(); }

    const std::vector<Marker>& Markers() const { return markers_; }
    const std::vector<Label>& Labels() const { return labels_; }
    // The legend's box (x, y, width, height; y from the top); zero size when none was drawn.
    void LegendBox(int& x, int& y, int& w, int& h) const { x = legend_[0], y = legend_[1], w = legend_[2], h = legend_[3]; }

    // The text of a hill's label: its name and height.
    static std::string LabelText(const char* name, int metres);

private:
    std::vector<Marker> markers_;
    std::vector<Label> labels_;
    std::unordered_map<int, int> previousSlots_;  // hill number -> slot of its label last time
    int legend_[4] = {0, 0, 0, 0};
};

// Draws one marker with its centre on the summit pixel (x, y): filled when climbed, hollow when not.
void DrawHillMarker(CMyBitMap& picture, int x, int y, bool climbed);
