// CImage: loading (format chosen by the file's first bytes), creating, scaling and saving as BMP.
#include "map/CImage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "map/CImagePixels.h"
#include "map/ImageDecoders.h"
#include "platform/PlainFiles.h"
#include "platform/Resources.h"

namespace {

// Recognises the TIFF byte-order mark, "II" for little-endian or "MM" for big-endian, followed by
// the version 42 (classic TIFF) or 43 (BigTIFF) in that byte order. Fewer than 4 bytes is never a
// TIFF.
bool IsTiff(const unsigned char* d, std::size_t n)
{
    if (n < 4)
        return false;
    return (d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
           (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43));
}

bool IsBmp(const unsigned char* d, std::size_t n) { return n >= 2 && d[0] == 'B' && d[1] == 'M'; }

// Little-endian, as the BMP headers store every field.
void Put16(uint8_t* at, uint32_t v)
{
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* at, uint32_t v)
{
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
    at[2] = uint8_t(v >> 16);
    at[3] = uint8_t(v >> 24);
}

// Loops because write may take only part of the buffer; an interrupted call is retried, and any
// other error gives false.
bool WriteAll(int fd, const uint8_t* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool CImage::Allocate(int width, int height, int bitsPerPixel, bool bottomUp, bool zeroed)
{
    Destroy();
    if (width <= 0 || height <= 0)
        return false;
    // Each row is rounded up to a whole number of 32-bit words. For example, 3 pixels at 24 bits
    // are 72 bits, (72 + 31) / 32 = 3 words, so 12 bytes.
    const int64_t rowBytes = (int64_t(width) * bitsPerPixel + 31) / 32 * 4;
    const int64_t bytes = rowBytes * height;
    // Both sizes are checked in 64 bits before narrowing, so that a header with a huge width or
    // height cannot wrap the count.
    if (rowBytes > 0x7FFFFFFF || bytes > kMaxImageBytes)
        return false;
    // Left uninitialised when the decoder fills every byte: a damaged header that claims a huge
    // picture then costs no memory until its rows fail to decode.
    const std::size_t count = static_cast<std::size_t>(bytes);
    buffer_.reset(zeroed ? new (std::nothrow) uint8_t[count]() : new (std::nothrow) uint8_t[count]);
    if (!buffer_)
        return false;
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    // Bottom-up puts the displayed top row at the end of the buffer, with a negative pitch
    // stepping back towards its start. Callers then walk rows the same way whichever order memory
    // holds.
    if (bottomUp) {
        pitch_ = -static_cast<int>(rowBytes);
        bits_ = buffer_.get() + rowBytes * (height - 1);
    } else {
        pitch_ = static_cast<int>(rowBytes);
        bits_ = buffer_.get();
    }
    return true;
}

void CImage::Destroy()
{
    buffer_.reset();
    bits_ = nullptr;
    width_ = height_ = bitsPerPixel_ = pitch_ = 0;
    colours_.clear();
}

uint32_t CImage::Load(const std::string& path)
{
    // Any earlier picture is dropped first, so a failed load always leaves the image empty.
    Destroy();
    // A pipe in place of the file fails the load instead of waiting for a writer. A file that
    // cannot be had gives the system's code (a missing file 0x80070002), so that the message
    // says why.
    int error = 0;
    const int fd = OpenPlainFileForReading(path, error);
    if (fd < 0)
        return ImageCodeFromSystem(error);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return kImageFailed;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    // At least one byte is taken, so that an empty file still gets a buffer and goes on to fail in
    // decoding.
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    if (!data) {
        ::close(fd);
        return kImageOutOfMemory;
    }
    std::size_t done = 0;
    // Stops at end of file or at an error other than an interruption. Only the bytes actually read
    // (done) are decoded, so a file that shrinks meanwhile is seen as truncated.
    while (done < size) {
        const ssize_t n = ::read(fd, data.get() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return LoadFromMemory(data.get(), done);
}

uint32_t CImage::LoadFromMemory(const unsigned char* data, std::size_t size)
{
    Destroy();
    if (data == nullptr)
        return kImageFailed;
    uint32_t result = kImageFailed;
    // The format is chosen by the first bytes alone; anything that is neither TIFF nor BMP stays
    // kImageFailed.
    if (IsTiff(data, size))
        result = ImageDecoder::DecodeTiff(*this, data, size);
    else if (IsBmp(data, size))
        result = ImageDecoder::DecodeBmp(*this, data, size);
    // A decoder may have allocated before failing; clearing here keeps IsNull true after every
    // failure.
    if (result != kImageOk)
        Destroy();
    return result;
}

bool CImage::Attach(const std::string& embeddedName)
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!FindEmbeddedFile(embeddedName, data, size)) {
        // LoadFromMemory, which would clear the image, is not reached on this path, so the image
        // is cleared here.
        Destroy();
        return false;
    }
    return LoadFromMemory(data, size) == kImageOk;
}

bool CImage::Create(int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) {
        Destroy();
        return false;
    }
    // Allocate zeroes the buffer by default, which makes the new picture black.
    return Allocate(width, height, bitsPerPixel, true);
}

bool CImage::StretchBlt(CImage& dest, int x, int y, int width, int height) const
{
    if (IsNull() || dest.IsNull() || width <= 0 || height <= 0)
        return false;
    // Only the part of the rectangle inside the destination is drawn.
    const int firstColumn = std::max(0, -x), lastColumn = std::min(width, dest.width_ - x);
    const int firstRow = std::max(0, -y), lastRow = std::min(height, dest.height_ - y);
    if (firstColumn >= lastColumn || firstRow >= lastRow)
        return true;
    // Source columns are worked out once for all rows in 64 bits. For example, a width_ of 100
    // scaled to 40 maps column 39 to 39 * 100 / 40 = 97.
    std::vector<int> sourceColumn(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
        sourceColumn[static_cast<std::size_t>(i)] = static_cast<int>(int64_t(i) * width_ / width);

    // The accessor needs a non-const image, but only ReadPixel is called on it.
    CImagePixels source(const_cast<CImage&>(*this));
    const bool fiveBits = bitsPerPixel_ == 16;  // 5-bit channels are widened to 8 bits for display
    const bool directCopy = (bitsPerPixel_ == 24 || bitsPerPixel_ == 32) &&
                            (dest.bitsPerPixel_ == 24 || dest.bitsPerPixel_ == 32);
    CImagePixels target(dest);
    const int sourceBytes = bitsPerPixel_ / 8, targetBytes = dest.bitsPerPixel_ / 8;
    for (int j = firstRow; j < lastRow; ++j) {
        const int sy = static_cast<int>(int64_t(j) * height_ / height);
        // Between 24- and 32-bit pictures the blue, green and red bytes are copied straight,
        // skipping the colour conversion. A 32-bit target's fourth byte is left as it was.
        // Negative pitches make sy and y + j count from the top in both pictures.
        if (directCopy) {
            const uint8_t* from = bits_ + std::ptrdiff_t(sy) * pitch_;
            uint8_t* to = dest.bits_ + std::ptrdiff_t(y + j) * dest.pitch_;
            for (int i = firstColumn; i < lastColumn; ++i) {
                const uint8_t* s = from + sourceBytes * sourceColumn[static_cast<std::size_t>(i)];
                uint8_t* d = to + targetBytes * (x + i);
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
            continue;
        }
        for (int i = firstColumn; i < lastColumn; ++i) {
            uint32_t colour = source.ReadPixel(sourceColumn[static_cast<std::size_t>(i)], sy);
            if (fiveBits)
                colour = WidenFiveBitChannels(colour);
            target.WritePixel(x + i, y + j, colour);
        }
    }
    return true;
}

uint32_t CImage::Save(const std::string& path) const
{
    if (IsNull())
        return kImageFailed;
    const int64_t rowBytes = pitch_ < 0 ? -int64_t(pitch_) : pitch_;
    // Only depths of 8 bits or fewer get a full table of 2^bits entries. At 8 bits the headers
    // take 14 + 40 + 1024 = 1078 bytes.
    const int entries = bitsPerPixel_ <= 8 ? (1 << bitsPerPixel_) : 0;
    const int64_t headerBytes = 14 + 40 + 4 * int64_t(entries);
    const int64_t pixelBytes = rowBytes * height_;
    const int64_t fileSize = headerBytes + pixelBytes;
    // The BMP size field has 32 bits, so a larger file cannot be described.
    if (fileSize > 0xFFFFFFFFLL)
        return kImageFailed;

    std::vector<uint8_t> header(static_cast<std::size_t>(headerBytes), 0);
    uint8_t* h = header.data();
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, uint32_t(fileSize));
    Put32(h + 10, uint32_t(headerBytes));
    Put32(h + 14, 40);
    Put32(h + 18, uint32_t(width_));
    Put32(h + 22, uint32_t(height_));
    Put16(h + 26, 1);
    Put16(h + 28, uint32_t(bitsPerPixel_));
    Put32(h + 30, 0);  // uncompressed
    Put32(h + 34, uint32_t(pixelBytes));
    Put32(h + 38, 2835);  // 72 dots per inch
    Put32(h + 42, 2835);
    Put32(h + 46, uint32_t(entries));
    // Table entries that colours_ lacks stay zero from the header's initialisation.
    for (int i = 0; i < entries; ++i) {
        const std::size_t at = 4 * std::size_t(i);
        if (at + 3 < colours_.size())
            std::memcpy(h + 54 + at, colours_.data() + at, 4);
    }

    // A symbolic link planted in place of the file is not followed: the open fails instead.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return kImageFailed;
    bool ok = WriteAll(fd, header.data(), header.size());
    if (ok && pitch_ < 0) {
        // Rows already lie bottom-up in memory, as the file wants them: one write.
        ok = WriteAll(fd, bits_ + std::ptrdiff_t(height_ - 1) * pitch_, static_cast<std::size_t>(pixelBytes));
    } else {
        // Top-down rows are written last row first, because the file stores rows bottom-up,
        // matching the positive height in its header.
        for (int row = height_ - 1; ok && row >= 0; --row)
            ok = WriteAll(fd, bits_ + std::ptrdiff_t(row) * pitch_, static_cast<std::size_t>(rowBytes));
    }
    // A failure at close, for example one in writing data back, also counts as a failed save.
    if (::close(fd) != 0)
        ok = false;
    return ok ? kImageOk : kImageFailed;
}
