// Writing the scaled start picture into the map bitmap file at start-up.
#include "map/StartPicture.h"

#include "map/CImage.h"

namespace {

void FillWithBackground(CImage& picture)
{
    const uint8_t blue = (BackgroundColour >> 16) & 0xFF;
    const uint8_t green = (BackgroundColour >> 8) & 0xFF;
    const uint8_t red = BackgroundColour & 0xFF;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        uint8_t* row = picture.GetBits() + static_cast<std::ptrdiff_t>(y) * picture.GetPitch();
        for (int x = 0; x < picture.GetWidth(); ++x) {
            row[x * 4 + 0] = blue;
            row[x * 4 + 1] = green;
            row[x * 4 + 2] = red;
            row[x * 4 + 3] = 0;
        }
    }
}

// The map bitmap file is written at 24 bits: every composition then copies whole rows of 24-bit
// tiles into it and writes a quarter fewer bytes than at 32 bits. A picture that cannot be made at
// 24 bits is written as it is.
void SaveAt24Bits(const CImage& picture, const std::string& path)
{
    CImage narrow;
    if (picture.GetBPP() != 32 || !narrow.Create(picture.GetWidth(), picture.GetHeight(), 24)) {
        picture.Save(path);
        return;
    }
    for (int y = 0; y < picture.GetHeight(); ++y) {
        const uint8_t* in = picture.GetBits() + static_cast<std::ptrdiff_t>(y) * picture.GetPitch();
        uint8_t* out = narrow.GetBits() + static_cast<std::ptrdiff_t>(y) * narrow.GetPitch();
        for (int x = 0; x < picture.GetWidth(); ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
    narrow.Save(path);
}

void WriteScaledPicture(MapView& view)
{
    CImage source;
    const bool haveSource = source.Attach(kStartPictureName);
    CImage smaller;
    if (!smaller.Create(view.MapWidth, view.MapHeight, 32)) {
        view.shell().MessageBox("oImageSmaller.Create() failed", "", MessageButtons::Ok, true);
    } else {
        if (haveSource)
            source.StretchBlt(smaller, 0, 0, view.MapWidth, view.MapHeight);
        else
            FillWithBackground(smaller);
        SaveAt24Bits(smaller, view.MapBitmapPath);
    }
}

} // namespace

void WriteStartPicture(MapView& view)
{
    WriteScaledPicture(view);
    view.mapBitmap.LoadFromFile(view.MapBitmapPath);
}
