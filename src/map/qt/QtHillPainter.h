// The hill layer's painter with Qt: the labels and the legend drawn with the desktop's sans-serif
// font straight into the rows of the map bitmap.
#pragma once
#include <QFont>
#include <QFontMetrics>

#include "map/HillLayer.h"

class CQtHillPainter : public HillPainter {
public:
    CQtHillPainter();
    void MeasureText(const std::string& text, int& width, int& height) override;
    void DrawTexts(CMyBitMap& picture, const std::vector<HillText>& texts) override;

private:
    QFont font_;
    QFontMetrics metrics_;
};
