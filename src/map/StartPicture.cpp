// Writing the scaled start picture into the map bitmap file at start-up.
#include "map/StartPicture.h"

#if __has_include("map/CImage.h")
#include "map/CImage.h"
#define BRACKWOLD_HAVE_CIMAGE 1
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#endif

namespace {

#if BRACKWOLD_HAVE_CIMAGE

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

#else

// Until the image class is part of the program: a plain 32-bit picture in the background colour.
void WriteScaledPicture(MapView& view)
{
    const int width = view.MapWidth, height = view.MapHeight;
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000) {
        view.shell().MessageBox("oImageSmaller.Create() failed", "", MessageButtons::Ok, true);
        return;
    }
    const uint32_t imageSize = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    std::vector<uint8_t> file(54);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, 54 + imageSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = 32;
    put32(34, imageSize);
    file.reserve(54 + imageSize);
    for (uint32_t i = 0; i < imageSize / 4; ++i) {
        file.push_back((BackgroundColour >> 16) & 0xFF);
        file.push_back((BackgroundColour >> 8) & 0xFF);
        file.push_back(BackgroundColour & 0xFF);
        file.push_back(0);
    }
    const int fd = ::open(view.MapBitmapPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            0600);
    if (fd < 0)
        return;
    size_t done = 0;
    while (done < file.size()) {
        const ssize_t n = ::write(fd, file.data() + done, file.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

#endif

} // namespace

void WriteStartPicture(MapView& view)
{
    WriteScaledPicture(view);
    view.mapBitmap.LoadFromFile(view.MapBitmapPath);
}
