// A BMP file held whole in memory, exactly as it lies on disk, with direct pixel stores.
// The map picture lives in this form between compositions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

class Shell;

class CMyBitMap {
public:
    // Messages go to the shell as message boxes with no owner window; with no shell (command-line
    // tools) they are printed on standard error.
    explicit CMyBitMap(Shell* shell = nullptr) : shell_(shell) {}
    CMyBitMap(const CMyBitMap&) = delete;
    CMyBitMap& operator=(const CMyBitMap&) = delete;
    void SetShell(Shell* shell) { shell_ = shell; }

    // Replaces the held image by the file's contents (never through a symbolic link). A file whose
    // headers do not describe an uncompressed picture lying inside the file is refused with a
    // message; nothing is held then.
    void LoadFromFile(const std::string& path);
    // Writes the held image to path, replacing any file there (never through a symbolic link).
    // Does nothing when no image is held.
    void SaveToFile(const std::string& path);
    // Stores colour at (x, y), counted from the left and the top as displayed. A COLORREF at 24 and
    // 32 bits, a palette index at 4 and 8 bits, zero or non-zero at 1 bit. Positions outside the
    // picture, or whose bytes would lie outside the held image, are ignored.
    inline void PutPixel(int x, int y, uint32_t colour);

    // Makes a new image in memory: an uncompressed 32-bit BMP of width x height pixels, every pixel
    // colour (a COLORREF). Used when a picture is needed and none has been loaded.
    bool CreateBlank(int32_t newWidth, int32_t newHeight, uint32_t colour);

    bool HasImage() const { return image_ != nullptr; }
    const uint8_t* Data() const { return image_.get(); }
    std::size_t Size() const { return size_; }

    // Bytes of picture row y (from the top) and the header numbers PutPixel uses, for a caller that
    // writes whole rows itself; null when the row lies outside the picture or the held image.
    uint8_t* RowPointer(int y, int& bitsPerPixel, int& rowWidth);

    int32_t width = 0;     // copied from the information header by LoadFromFile
    int32_t height = 0;

private:
    void Message(const std::string& text, const char* caption);
    static uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
    static uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

    Shell* shell_;
    const uint8_t* headerView_ = nullptr;    // the file header: inside image_ while an image is held
    std::unique_ptr<uint8_t[]> image_;       // the whole file, headers included
    std::size_t size_ = 0;                   // bytes in image_ (the header's file size)
};

inline void CMyBitMap::PutPixel(int x, int y, uint32_t colour)
{
    if (!image_)
        return;
    uint8_t* const image = image_.get();
    const int64_t offset = Read32(image + 10);
    const int32_t w = static_cast<int32_t>(Read32(image + 18));
    const int32_t h = static_cast<int32_t>(Read32(image + 22));
    const int bits = Read16(image + 28);
    if (x < 0 || x > int64_t(w) - 1 || y < 0 || y > int64_t(h) - 1)
        return;
    const int64_t rowLength = ((int64_t(bits) * w + 7) / 8 + 3) / 4 * 4;
    const int64_t rowStart = offset + rowLength * (int64_t(h) - 1 - y);
    // The last byte this store touches must lie inside the image.
    int64_t first, last;
    switch (bits) {
    case 1: first = last = rowStart + x / 8; break;
    case 4: first = last = rowStart + x / 2; break;
    case 8: first = last = rowStart + x; break;
    case 24: first = rowStart + 3 * int64_t(x); last = first + 2; break;
    case 32: first = rowStart + 4 * int64_t(x); last = first + 2; break;
    default: return;
    }
    if (first < 0 || last >= static_cast<int64_t>(size_))
        return;
    uint8_t* p = image + first;
    switch (bits) {
    case 1: {
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (x % 8));
        if (colour != 0)
            *p = static_cast<uint8_t>(*p | mask);
        else
            *p = static_cast<uint8_t>(*p & ~mask);
        break;
    }
    case 4:
        if (x % 2 == 0)
            *p = static_cast<uint8_t>((*p & 0x0F) | ((colour & 0x0F) << 4));
        else
            *p = static_cast<uint8_t>((*p & 0xF0) | (colour & 0x0F));
        break;
    case 8: *p = static_cast<uint8_t>(colour); break;
    default:  // 24 and 32 bits: blue, green, red; a fourth byte keeps its value
        p[0] = static_cast<uint8_t>(colour >> 16);
        p[1] = static_cast<uint8_t>(colour >> 8);
        p[2] = static_cast<uint8_t>(colour);
        break;
    }
}
