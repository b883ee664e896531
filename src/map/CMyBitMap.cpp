// Loading and saving the in-memory BMP file, and the checks that keep every pixel store inside it.
#include "map/CMyBitMap.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Shell.h"
#include "platform/Text.h"

namespace {

constexpr int64_t kFileHeaderSize = 14;
constexpr int64_t kInfoHeaderSize = 40;
constexpr int64_t kCoreHeaderSize = 12;  // the old information header, the smallest there is

const char* const kLoadCaption = "CMyBitMap::LoadFromFile";
const char* const kSaveCaption = "CMyBitMap::SaveToFile";

// Reads up to count bytes, retrying after interruptions and partial reads. Returns the bytes read,
// or -1 on an error (errno set).
int64_t ReadFully(int fd, uint8_t* buffer, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, buffer + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool WriteFully(int fd, const uint8_t* buffer, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, buffer + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// Why pixel stores cannot use the bitmap whose file image (size bytes, file header included) is
// given; empty when they can. fileBytes is the length of the file itself, which may hold more
// than its size field says.
std::string PixelStoreRefusal(const uint8_t* image, int64_t size, int64_t fileBytes)
{
    auto read32 = [image](int at) {
        return image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) | (uint32_t(image[at + 3]) << 24);
    };
    const int64_t infoSize = read32(14);
    if (infoSize == kCoreHeaderSize)
        return "it has the old 12-byte information header, which pixel stores cannot read";
    // The Windows headers (40, 52, 56, 108 and 124 bytes) and OS/2's second one (16 or 64 bytes).
    const bool os2 = infoSize == 16 || infoSize == 64;
    if (!os2 && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return FormatText("its information header size of %lld bytes is not that of any bitmap", (long long)infoSize);
    if (kFileHeaderSize + infoSize > size)
        return "its information header does not fit in the file";
    if (infoSize == 16)
        return "it has the short 16-byte OS/2 information header, which pixel stores cannot read";

    const int32_t w = static_cast<int32_t>(read32(18));
    const int32_t h = static_cast<int32_t>(read32(22));
    const int64_t bits = image[28] | (image[29] << 8);
    const uint32_t compression = read32(30);
    const int64_t offset = read32(10);
    // Uncompressed, or uncompressed with colour masks (three, or four with alpha). OS/2's header
    // gives 3 and 4 to Huffman and run-length coding.
    constexpr uint32_t kBitFields = 3, kAlphaBitFields = 6;
    const bool masked = !os2 && (compression == kBitFields || compression == kAlphaBitFields);
    if (compression != 0 && !masked)
        return "its pixel data is compressed";
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return FormatText("it has %lld bits per pixel; pixels can be stored only at 1, 4, 8, 24 or 32",
                          (long long)bits);
    if (masked) {
        // Pixel stores write blue, green and red bytes: the masks must say the same.
        if (bits != 32 || kFileHeaderSize + 40 + 12 > size || read32(54) != 0xFF0000 || read32(58) != 0xFF00 ||
            read32(62) != 0xFF)
            return "its colour masks are not blue, green and red bytes";
    }
    if (w <= 0 || h == 0 || h == INT32_MIN)
        return "its width or height is not a picture size";
    if (h < 0)
        return "its rows are stored from the top down, and pixels can be stored only in bottom-up rows";
    // Compared by division, so that no claimed size can overflow.
    const int64_t rowLength = ((bits * w + 7) / 8 + 3) / 4 * 4;
    auto rowsFit = [&](int64_t end) { return offset <= end && h <= (end - offset) / rowLength; };
    if (offset < kFileHeaderSize + infoSize || !rowsFit(fileBytes))
        return "its pixel rows lie outside the file";
    if (!rowsFit(size))
        return FormatText("the size in its header, %lld bytes, ends before its pixel rows do", (long long)size);
    return "";
}

} // namespace

void CMyBitMap::Message(const std::string& text, const char* caption)
{
    if (shell_ != nullptr)
        shell_->MessageBox(text, caption, MessageButtons::Ok, false);
    else
        std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
}

void CMyBitMap::LoadFromFile(const std::string& path)
{
    image_.reset();
    size_ = 0;
    headerView_ = nullptr;

    // The file lies in the private temporary folder: a symbolic link planted in its place is not
    // followed, and a pipe fails the load instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Message(FormatText("::CreateFile failed to open %s with 0x%x", path.c_str(), errno), kLoadCaption);
        return;
    }

    // Why a file is refused; empty while it is acceptable.
    std::string refusal;
    uint8_t fileHeader[kFileHeaderSize];
    struct stat st {};
    const int64_t headerRead = ReadFully(fd, fileHeader, kFileHeaderSize);
    if (headerRead < 0) {
        Message(FormatText("::ReadFile failed to on %s with 0x%x", path.c_str(), errno), kLoadCaption);
    } else if (headerRead < kFileHeaderSize || ::fstat(fd, &st) != 0) {
        refusal = "the file is shorter than a bitmap's headers";
    } else if (fileHeader[0] == 'B' && fileHeader[1] == 'A') {
        refusal = "it is an OS/2 bitmap array, which holds bitmaps rather than being one";
    } else if (fileHeader[0] != 'B' || fileHeader[1] != 'M') {
        refusal = "it does not begin with \"BM\", the mark of a bitmap file";
    } else {
        headerView_ = fileHeader;
        const int64_t fileSize = Read32(headerView_ + 2);
        if (fileSize < kFileHeaderSize + kCoreHeaderSize) {
            refusal = "the size in its header is smaller than the headers";
        } else if (fileSize > static_cast<int64_t>(st.st_size)) {
            refusal = FormatText("the file is shorter than the size in its header: %lld bytes of %lld",
                                 (long long)st.st_size, (long long)fileSize);
        } else {
            image_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(fileSize)]());
            if (!image_) {
                headerView_ = nullptr;
                Message("Failed to allocate memory", kLoadCaption);
            } else {
                size_ = static_cast<size_t>(fileSize);
                std::memcpy(image_.get(), fileHeader, kFileHeaderSize);
                headerView_ = image_.get();
                const int64_t rest = fileSize - kFileHeaderSize;
                const int64_t got = ReadFully(fd, image_.get() + kFileHeaderSize, rest);
                if (got < 0) {
                    // What was read stays; the rest of the buffer is zero.
                    Message(FormatText("::ReadFile failed to on %s with 0x%x", path.c_str(), errno), kLoadCaption);
                } else if (got < rest) {
                    refusal = "the file is shorter than the size in its header";
                }
            }
        }
    }

    // The numbers that pixel stores rely on must describe an uncompressed, bottom-up picture at a
    // depth that PutPixel writes, lying inside the file.
    if (refusal.empty() && image_)
        refusal = PixelStoreRefusal(image_.get(), static_cast<int64_t>(size_), static_cast<int64_t>(st.st_size));
    if (!refusal.empty()) {
        image_.reset();
        size_ = 0;
        headerView_ = nullptr;
        Message(FormatText("%s is not a bitmap that can be used: %s", path.c_str(), refusal.c_str()), kLoadCaption);
    }
    if (image_) {
        width = static_cast<int32_t>(Read32(image_.get() + 18));
        height = static_cast<int32_t>(Read32(image_.get() + 22));
    }

    if (::close(fd) != 0)
        Message(FormatText("::CloseHandle failed to on %s with 0x%x", path.c_str(), errno), kLoadCaption);
}

void CMyBitMap::SaveToFile(const std::string& path)
{
    if (!image_)
        return;
    // A symbolic link planted in place of the file is not followed: the open fails instead. The
    // file is written over in place and then cut to length, not emptied first: on ext4 a file
    // emptied and written again is flushed to disk on close, which cost every composition several
    // milliseconds, and the next small file replaced in the folder (the last-used square) as many.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        Message(FormatText("::CreateFile failed to open %s with 0x%x", path.c_str(), errno), kSaveCaption);
        return;
    }
    const int64_t fileSize = Read32(headerView_ + 2);
    // Only a plain file has a length to set; a device stands as it is.
    struct stat st {};
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!WriteFully(fd, image_.get(), fileSize) || (plain && ::ftruncate(fd, static_cast<off_t>(fileSize)) != 0))
        Message(FormatText("::WriteFile failed to on %s with 0x%x", path.c_str(), errno), kSaveCaption);
    if (::close(fd) != 0)
        Message(FormatText("::CloseHandle failed to on %s with 0x%x", path.c_str(), errno), kSaveCaption);
}

bool CMyBitMap::CreateBlank(int32_t newWidth, int32_t newHeight, uint32_t colour)
{
    if (newWidth <= 0 || newHeight <= 0)
        return false;
    const int64_t rowLength = int64_t(newWidth) * 4;
    const int64_t fileSize = kFileHeaderSize + kInfoHeaderSize + rowLength * newHeight;
    if (fileSize > 0x7FFFFFFF)
        return false;
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[static_cast<size_t>(fileSize)]());
    if (!image)
        return false;
    uint8_t* p = image.get();
    auto put32 = [](uint8_t* at, uint32_t v) {
        at[0] = uint8_t(v);
        at[1] = uint8_t(v >> 8);
        at[2] = uint8_t(v >> 16);
        at[3] = uint8_t(v >> 24);
    };
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, uint32_t(fileSize));
    put32(p + 10, uint32_t(kFileHeaderSize + kInfoHeaderSize));
    put32(p + 14, uint32_t(kInfoHeaderSize));
    put32(p + 18, uint32_t(newWidth));
    put32(p + 22, uint32_t(newHeight));
    p[26] = 1;   // planes
    p[28] = 32;  // bits per pixel
    put32(p + 34, uint32_t(rowLength * newHeight));
    put32(p + 38, 2835);  // 72 dots per inch
    put32(p + 42, 2835);
    uint8_t* pixel = p + kFileHeaderSize + kInfoHeaderSize;
    for (int64_t i = 0; i < int64_t(newWidth) * newHeight; ++i, pixel += 4) {
        pixel[0] = uint8_t(colour >> 16);
        pixel[1] = uint8_t(colour >> 8);
        pixel[2] = uint8_t(colour);
    }
    image_ = std::move(image);
    size_ = static_cast<size_t>(fileSize);
    headerView_ = image_.get();
    width = newWidth;
    height = newHeight;
    return true;
}

uint8_t* CMyBitMap::RowPointer(int y, int& bitsPerPixel, int& rowWidth)
{
    if (!image_)
        return nullptr;
    uint8_t* const image = image_.get();
    const int64_t offset = Read32(image + 10);
    const int32_t w = static_cast<int32_t>(Read32(image + 18));
    const int32_t h = static_cast<int32_t>(Read32(image + 22));
    const int bits = Read16(image + 28);
    if (y < 0 || y > int64_t(h) - 1 || w <= 0)
        return nullptr;
    const int64_t rowLength = ((int64_t(bits) * w + 7) / 8 + 3) / 4 * 4;
    const int64_t rowStart = offset + rowLength * (int64_t(h) - 1 - y);
    if (rowStart + (int64_t(bits) * w + 7) / 8 > static_cast<int64_t>(size_))
        return nullptr;
    bitsPerPixel = bits;
    rowWidth = w;
    return image + rowStart;
}
