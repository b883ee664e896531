// Draws the hill layer's texts with QPainter over the map bitmap's own bytes.
#include "map/qt/QtHillPainter.h"

#include <QImage>
#include <QPainter>

#include "platform/qt/QtText.h"

namespace {

QFont LabelFont()
{
    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

} // namespace

CQtHillPainter::CQtHillPainter() : font_(LabelFont()), metrics_(font_) {}

void CQtHillPainter::MeasureText(const std::string& text, int& width, int& height)
{
    width = metrics_.horizontalAdvance(ToQt(text));
    height = metrics_.height();
}

void CQtHillPainter::DrawTexts(CMyBitMap& picture, const std::vector<HillText>& texts)
{
    // The bitmap stores its rows bottom up: its bytes form an upright image of the picture turned
    // upside down, and drawing through a vertical flip writes upright text into it. Only pictures
    // at 24 and 32 bits can be drawn on in place; others keep their markers without texts.
    const int height = picture.height;
    int bits = 0, rowWidth = 0;
    uint8_t* bottom = picture.RowPointer(height - 1, bits, rowWidth);
    uint8_t* top = picture.RowPointer(0, bits, rowWidth);
    if (bottom == nullptr || top == nullptr || (bits != 24 && bits != 32) || height < 1)
        return;
    const qsizetype stride = height > 1 ? (top - bottom) / (height - 1) : ((rowWidth * bits / 8 + 3) / 4 * 4);
    QImage image(bottom, rowWidth, height, stride, bits == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setTransform(QTransform(1, 0, 0, -1, 0, height));
    painter.setFont(font_);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const int ascent = metrics_.ascent();
    for (const HillText& t : texts) {
        painter.setPen(QColor(t.colour & 0xFF, (t.colour >> 8) & 0xFF, (t.colour >> 16) & 0xFF));
        painter.drawText(t.x, t.y + ascent, ToQt(t.text));
    }
}
