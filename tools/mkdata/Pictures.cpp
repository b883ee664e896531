// The stamp is set in the largest plain font size whose text fits inside the border.
#include "Pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

// Builds the 54-byte header (a 14-byte file header followed by a 40-byte info header) and then the
// pixel rows, bottom row first.
std::vector<uint8_t> EncodeBmp24(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    // Each row holds 3 bytes a pixel, rounded up to a multiple of 4. For example, 143 pixels give
    // 429 bytes, which round up to 432.
    const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(h);
    // The buffer starts zero-filled, so the header fields never written stay 0 (compression 0
    // means uncompressed), and so does the padding at the end of each row.
    std::vector<uint8_t> out(54 + dataBytes, 0);
    // BMP fields are little-endian, so the low byte is written first.
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    // The pixel data starts straight after the two headers.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    // A positive height marks the rows as stored bottom-up, which is why each output row reads
    // source row h - 1 - y.
    put32(22, static_cast<uint32_t>(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, dataBytes);
    // The resolution is given in pixels per metre, horizontally here and vertically on the next
    // line.
    put32(38, 2835); // 72 dpi
    put32(42, 2835);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - y));
        uint8_t* o = out.data() + 54 + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            // Each pixel is stored in blue, green, red order.
            o[3 * x] = static_cast<uint8_t>(qBlue(row[x]));
            o[3 * x + 1] = static_cast<uint8_t>(qGreen(row[x]));
            o[3 * x + 2] = static_cast<uint8_t>(qRed(row[x]));
        }
    }
    return out;
}

QImage DrawAttributionStamp()
{
    const int w = 143, h = 23;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0, 0, 255));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, h - 1);
    p.drawRect(1, 1, w - 3, h - 3);

    const QString lines[2] = {QStringLiteral("Map \u00A9 OS OpenData,"), QStringLiteral("GSHHG, DoBIH hill data")};
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleStrategy(QFont::NoAntialias);
    int size = 10;
    // Tries pixel sizes 10 down to 7 and stops at the first that fits. If none fits, the loop ends
    // at 6, which is then used without being tested.
    for (; size > 6; --size) {
        font.setPixelSize(size);
        const QFontMetrics fm(font);
        // Each line must leave 4 pixels each side (143 - 8 = 135), and the two lines together must
        // fit within h - 2 = 21 pixels.
        if (fm.horizontalAdvance(lines[0]) <= w - 8 && fm.horizontalAdvance(lines[1]) <= w - 8 && 2 * fm.height() <= h - 2)
            break;
    }
    font.setPixelSize(size);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics fm(font);
    // Centres the two lines vertically. drawText takes a baseline, so each line adds the ascent to
    // its top.
    const int top = (h - 2 * fm.height()) / 2;
    for (int i = 0; i < 2; ++i) {
        const int x = (w - fm.horizontalAdvance(lines[i])) / 2;
        p.drawText(x, top + i * fm.height() + fm.ascent(), lines[i]);
    }
    return image;
}
