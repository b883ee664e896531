// Copying a block of a drawn picture out as bytes.
#include "render/RgbBytes.h"

// Copies the block into out as packed red, green, blue bytes, three per pixel with no row padding;
// the block must lie inside the picture.
void RgbBytes(const QImage& image, int left, int top, int width, int height, std::vector<uint8_t>& out)
{
    // Any earlier contents of out are overwritten, and its size becomes exactly width * height *
    // 3.
    out.resize(static_cast<size_t>(width) * height * 3);
    uint8_t* o = out.data();
    for (int y = top; y < top + height; ++y) {
        // An RGB32 scan line is an array of QRgb, so adding left moves to the block's first
        // column.
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + left;
        for (int x = 0; x < width; ++x) {
            *o++ = static_cast<uint8_t>(qRed(row[x]));
            *o++ = static_cast<uint8_t>(qGreen(row[x]));
            *o++ = static_cast<uint8_t>(qBlue(row[x]));
        }
    }
}
