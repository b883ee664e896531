// Draws the label layer's texts over the map bitmap's own bytes: each text is drawn once with
// QPainter into a small picture, then laid onto the bitmap.
#include "map/qt/QtHillPainter.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/qt/QtText.h"

namespace {

// Sizes by kind as the tiles once lettered them: cities and towns large and bold, villages and
// hamlets plain, other settlements small and italic; hill names, the legend and the attribution
// small.
QFont FontOf(TextStyle style)
{
    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    switch (style) {
    case TextStyle::City: font.setPixelSize(20); font.setBold(true); break;
    case TextStyle::Town: font.setPixelSize(15); font.setBold(true); break;
    case TextStyle::Village: font.setPixelSize(12); break;
    case TextStyle::Hamlet: font.setPixelSize(11); break;
    case TextStyle::OtherPlace: font.setPixelSize(10); font.setItalic(true); break;
    case TextStyle::Attribution: font.setPixelSize(9); break;
    case TextStyle::HillName:
    case TextStyle::Legend: font.setPixelSize(11); break;
    }
    return font;
}

template <size_t... I>
std::array<QFontMetrics, sizeof...(I)> MetricsOf(const std::array<QFont, sizeof...(I)>& fonts, std::index_sequence<I...>)
{
    return {QFontMetrics(fonts[I])...};
}

template <size_t... I>
std::array<QFont, sizeof...(I)> Fonts(std::index_sequence<I...>)
{
    return {FontOf(static_cast<TextStyle>(I))...};
}

} // namespace

CQtHillPainter::CQtHillPainter()
    : fonts_(Fonts(std::make_index_sequence<kStyles>())), metrics_(MetricsOf(fonts_, std::make_index_sequence<kStyles>()))
{
}

namespace {

// The key of a text in the caches: its lettering, colour and rim with its bytes.
std::string KeyOf(const std::string& text, TextStyle style, uint32_t colour = 0, bool halo = false)
{
    std::string key(1, static_cast<char>('A' + static_cast<int>(style)));
    key += halo ? 'h' : 'p';
    key += std::to_string(colour);
    key += '\0';
    key += text;
    return key;
}

// Finds key in the current cache, or moves it there from the previous drawing's.
template <typename T>
T* Cached(std::unordered_map<std::string, T>& current, std::unordered_map<std::string, T>& old, const std::string& key)
{
    auto it = current.find(key);
    if (it != current.end())
        return &it->second;
    auto was = old.find(key);
    if (was == old.end())
        return nullptr;
    T* kept = &current.emplace(key, std::move(was->second)).first->second;
    old.erase(was);
    return kept;
}

} // namespace

void CQtHillPainter::MeasureText(const std::string& text, TextStyle style, int& width, int& height)
{
    const size_t s = static_cast<size_t>(style);
    const std::string key = KeyOf(text, style);
    if (const int* known = Cached(widths_, oldWidths_, key)) {
        width = *known;
    } else {
        width = metrics_[s].horizontalAdvance(ToQt(text));
        widths_.emplace(key, width);
    }
    height = metrics_[s].height();
}

const QImage& CQtHillPainter::Sprite(const HillText& t)
{
    const size_t s = static_cast<size_t>(t.style);
    const std::string key = KeyOf(t.text, t.style, t.colour, t.halo);
    if (const QImage* known = Cached(sprites_, oldSprites_, key))
        return *known;
    // One pixel of room all round for the rim, and a little more on the right for italic letters.
    const QString text = ToQt(t.text);
    const QFontMetrics& metrics = metrics_[s];
    QImage sprite(metrics.horizontalAdvance(text) + 4, metrics.height() + 2, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(fonts_[s]);
        const int x = 1, y = 1 + metrics.ascent();
        if (t.halo) {
            // A rim of one pixel all round: the text drawn white at the eight neighbours first.
            painter.setPen(QColor(255, 255, 255));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                        painter.drawText(x + dx, y + dy, text);
        }
        painter.setPen(QColor(t.colour & 0xFF, (t.colour >> 8) & 0xFF, (t.colour >> 16) & 0xFF));
        painter.drawText(x, y, text);
    }
    // Kept upside down, as the bitmap's rows run: drawn with a plain copy, no transformation.
    return sprites_.emplace(key, sprite.mirrored(false, true)).first->second;
}

namespace {

// Lays a text's picture (premultiplied ARGB, kept upside down) over the bitmap's bytes, its
// top-left pixel at column left of image row first (image rows counted from the bottom row of the
// picture, as the bitmap stores them); what falls outside the picture is left out. Each pixel is
// drawn source-over: the text's colour plus the map's, weakened by the text's cover.
void LaySprite(uint8_t* bottom, size_t stride, int width, int height, int step, const QImage& sprite, int left,
               int first)
{
    const int x0 = std::max(0, -left), x1 = std::min(sprite.width(), width - left);
    for (int row = std::max(0, -first); row < sprite.height() && first + row < height; ++row) {
        const auto* in = reinterpret_cast<const QRgb*>(sprite.constScanLine(row));
        uint8_t* out = bottom + static_cast<size_t>(first + row) * stride;
        for (int x = x0; x < x1; ++x) {
            const QRgb pixel = in[x];
            const unsigned cover = static_cast<unsigned>(qAlpha(pixel));
            if (cover == 0)
                continue;
            uint8_t* p = out + static_cast<size_t>(left + x) * static_cast<size_t>(step);
            const unsigned keep = 255 - cover;
            p[0] = static_cast<uint8_t>(qBlue(pixel) + (p[0] * keep + 127) / 255);
            p[1] = static_cast<uint8_t>(qGreen(pixel) + (p[1] * keep + 127) / 255);
            p[2] = static_cast<uint8_t>(qRed(pixel) + (p[2] * keep + 127) / 255);
        }
    }
}

} // namespace

void CQtHillPainter::DrawTexts(CMyBitMap& picture, const std::vector<HillText>& texts)
{
    // The bitmap stores its rows bottom up, blue, green and red in each pixel (and a spare byte at
    // 32 bits): the texts' pictures, kept upside down too, are laid straight onto those bytes. Only
    // pictures at 24 and 32 bits can be drawn on; others keep their markers without texts.
    const int height = picture.height;
    int bits = 0, rowWidth = 0;
    uint8_t* bottom = picture.RowPointer(height - 1, bits, rowWidth);
    uint8_t* top = picture.RowPointer(0, bits, rowWidth);
    if (bottom == nullptr || top == nullptr || (bits != 24 && bits != 32) || height < 1) {
        NextDrawing();
        return;
    }
    const size_t stride = height > 1 ? static_cast<size_t>(top - bottom) / static_cast<size_t>(height - 1)
                                     : static_cast<size_t>((rowWidth * bits / 8 + 3) / 4 * 4);
    // Each text's picture has its top-left one pixel up and left of the text's corner; picture row
    // p is the image's row height - 1 - p.
    for (const HillText& t : texts) {
        const QImage& sprite = Sprite(t);
        LaySprite(bottom, stride, rowWidth, height, bits / 8, sprite, t.x - 1, height - t.y - sprite.height() + 1);
    }
    NextDrawing();
}

void CQtHillPainter::NextDrawing()
{
    // This drawing's caches become the previous ones; older ones are forgotten.
    oldWidths_ = std::move(widths_);
    widths_.clear();
    oldSprites_ = std::move(sprites_);
    sprites_.clear();
}
