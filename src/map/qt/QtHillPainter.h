// The label layer's painter with Qt: hill names, place names (lettered by kind of place, as the
// walker's maps do), the legend and the attribution drawn with the desktop's sans-serif font
// straight into the rows of the map bitmap.
#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <array>
#include <string>
#include <unordered_map>

#include "map/LabelLayer.h"

class CQtHillPainter : public HillPainter {
public:
    CQtHillPainter();
    void MeasureText(const std::string& text, TextStyle style, int& width, int& height) override;
    void DrawTexts(CMyBitMap& picture, const std::vector<HillText>& texts) override;

private:
    static constexpr size_t kStyles = static_cast<size_t>(TextStyle::Attribution) + 1;
    std::array<QFont, kStyles> fonts_;
    std::array<QFontMetrics, kStyles> metrics_;
    // The picture of one text in its colour (with its rim when it has one), drawn once and kept
    // while it stays on the map: the same names come back at every move.
    const QImage& Sprite(const HillText& text);
    void NextDrawing();

    // Widths measured and pictures drawn for this drawing of the layer and for the one before:
    // what a move keeps in view is not measured or drawn again, and what left the map is
    // forgotten, so that roaming the country does not grow the memory.
    std::unordered_map<std::string, int> widths_, oldWidths_;
    std::unordered_map<std::string, QImage> sprites_, oldSprites_;
};
