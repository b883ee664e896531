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
        smaller.Save(view.MapBitmapPath);
    }
}

} // namespace

void WriteStartPicture(MapView& view)
{
    WriteScaledPicture(view);
    view.mapBitmap.LoadFromFile(view.MapBitmapPath);
}
