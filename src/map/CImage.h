// A picture held in memory as a device-independent bitmap: width, height, bits per pixel, a pitch
// that is negative when rows lie bottom-up, and a colour table at 8 bits or fewer. Reads TIFF
// (through libtiff) and BMP files and compiled-in pictures, scales, and writes uncompressed BMP.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Results of CImage::Load and CImage::LoadFromMemory.
constexpr uint32_t kImageOk = 0;
constexpr uint32_t kImageFailed = 0x80004005u;       // not opened, not decoded, or not supported
constexpr uint32_t kImageOutOfMemory = 0x8007000Eu;  // memory could not be had

// The result for a file that could not be opened: the system's code carried in the low 16 bits
// of 0x80070000 (a missing file gives 0x80070002), or kImageFailed when there is no code.
constexpr uint32_t ImageCodeFromSystem(int error)
{
    return error > 0 ? 0x80070000u | (uint32_t(error) & 0xFFFFu) : kImageFailed;
}

class CImage {
public:
    CImage() = default;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    CImage(CImage&&) = default;
    CImage& operator=(CImage&&) = default;

    // Reads a TIFF or BMP file. The picture then has 1, 4, 8, 16, 24 or 32 bits per pixel, with its
    // colour table at 8 bits or fewer. Never crashes on a corrupt, truncated or unsupported file.
    // A file that cannot be opened gives ImageCodeFromSystem of the system's code; one that is no
    // plain file, or cannot be decoded, kImageFailed; a picture too large, kImageOutOfMemory.
    uint32_t Load(const std::string& path);
    // The same from bytes in memory (a TIFF or BMP file image).
    uint32_t LoadFromMemory(const unsigned char* data, std::size_t size);
    // Takes the compiled-in picture of that name (e.g. "start.tif"); false when there is none or
    // it cannot be decoded.
    bool Attach(const std::string& embeddedName);
    // An empty (black) picture stored bottom-up, at 16, 24 or 32 bits per pixel.
    bool Create(int width, int height, int bitsPerPixel);
    void Destroy();
    bool IsNull() const { return bits_ == nullptr; }

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetBPP() const { return bitsPerPixel_; }
    // Bytes from one row to the row below it as displayed; negative when rows lie bottom-up.
    int GetPitch() const { return pitch_; }
    // The first byte of the top row as displayed.
    uint8_t* GetBits() { return bits_; }
    const uint8_t* GetBits() const { return bits_; }
    // Colour table: entries of four bytes (blue, green, red, reserved); empty above 8 bits.
    const std::vector<uint8_t>& ColorTable() const { return colours_; }
    int ColorTableEntries() const { return static_cast<int>(colours_.size() / 4); }

    // Scales the whole picture into the rectangle (x, y, width, height) of dest: nearest neighbour,
    // rows and columns dropped or repeated, never blended. False when either picture is empty.
    bool StretchBlt(CImage& dest, int x, int y, int width, int height) const;

    // Writes an uncompressed BMP file (14-byte file header, 40-byte information header, colour
    // table at 8 bits or fewer, rows bottom-up padded to 4 bytes), never through a symbolic link.
    // kImageOk or kImageFailed.
    uint32_t Save(const std::string& path) const;

private:
    friend struct ImageDecoder;
    // Takes a fresh buffer for width x height at bpp; rows bottom-up when bottomUp. The pixels are
    // zero when zeroed, else left for the caller to fill in full. False on no memory.
    bool Allocate(int width, int height, int bitsPerPixel, bool bottomUp, bool zeroed = true);

    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    int pitch_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    uint8_t* bits_ = nullptr;
    std::vector<uint8_t> colours_;
};
