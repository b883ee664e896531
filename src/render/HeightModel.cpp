// Reading windows of the height model from the extract's square files through a bounded cache of
// decoded blocks.
#include "render/HeightModel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <thread>
#include <tiffio.h>
#include <unordered_map>

#include "grid/NationalGrid.h"

namespace fs = std::filesystem;

namespace {

constexpr int kModelTopSquareNorthing = 1300000; // northern edge of the grid's top row of squares
constexpr int kSquareMetres = 100000;
constexpr size_t kDefaultCacheBytes = size_t(96) << 20;

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// libtiff's messages for one open file, kept instead of printed.
int KeepTiffMessage(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    // The message is formatted into a fixed buffer, so text past 511 characters is cut off.
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    auto* kept = static_cast<std::string*>(user);
    // Only the first error of a file is kept; later ones are dropped, so Message reports the
    // earliest failure.
    if (kept->empty())
        *kept = std::string(module != nullptr ? module : "") + (module != nullptr ? ": " : "") + text;
    // A nonzero return keeps libtiff from also passing the message to its global handlers.
    return 1;
}

// A TIFF opened for reading whose errors and warnings land in `message`.
class CTiffReader {
public:
    explicit CTiffReader(const std::string& path)
    {
        // Errors go to message_ through KeepTiffMessage, and warnings go to a handler that drops
        // them. A file that cannot be opened leaves tif_ null, and Message then tells why.
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, KeepTiffMessage, &message_);
        TIFFOpenOptionsSetWarningHandlerExtR(options, [](TIFF*, void*, const char*, const char*, va_list) { return 1; },
                                             nullptr);
        tif_ = TIFFOpenExt(path.c_str(), "r", options);
        TIFFOpenOptionsFree(options);
    }
    ~CTiffReader()
    {
        if (tif_ != nullptr)
            TIFFClose(tif_);
    }
    // Not copyable, since the handle is closed once, by the destructor.
    CTiffReader(const CTiffReader&) = delete;
    CTiffReader& operator=(const CTiffReader&) = delete;

    TIFF* Get() const { return tif_; }
    // Falls back to a generic text when the failure left no libtiff message.
    std::string Message() const { return message_.empty() ? "not a readable TIFF" : message_; }

private:
    std::string message_;
    TIFF* tif_ = nullptr;
};

// The layout of a square file: blocks of blockColumns x blockRows samples (strips are blocks as
// wide as the square).
struct SquareLayout {
    bool tiled = false;
    int blockColumns = 0, blockRows = 0;
};

bool CheckSquareFile(TIFF* tif, SquareLayout& layout, std::string& why)
{
    // Fields missing from the file keep these starting values or libtiff's defaults, so a file
    // without a width or height reads as 0 and is rejected below.
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (width != kHeightSquareSamples || height != kHeightSquareSamples || bits != 16 || samples != 1 ||
        format != SAMPLEFORMAT_INT) {
        why = "not 2000 x 2000 signed 16-bit samples";
        return false;
    }
    layout.tiled = TIFFIsTiled(tif) != 0;
    if (layout.tiled) {
        uint32_t tw = 0, th = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        layout.blockColumns = static_cast<int>(tw);
        layout.blockRows = static_cast<int>(th);
    } else {
        uint32_t rows = 0;
        // In a stripped file each block spans the full 2000 columns. A rows-per-strip larger than
        // the square, as in a file stored as one strip, is clamped so a block holds at most the
        // square's rows.
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
        layout.blockColumns = kHeightSquareSamples;
        layout.blockRows = static_cast<int>(std::min<uint32_t>(rows, kHeightSquareSamples));
    }
    // Caps a block at twice the square's side each way, which bounds the buffer Load allocates for
    // one block at 4000 x 4000 samples.
    if (layout.blockColumns <= 0 || layout.blockRows <= 0 || layout.blockColumns > kHeightSquareSamples * 2 ||
        layout.blockRows > kHeightSquareSamples * 2) {
        why = "blocks of an unusable size";
        return false;
    }
    return true;
}

using Block = std::shared_ptr<const std::vector<int16_t>>;

} // namespace

// Shared by copies of the model. Open fills squares once, and afterwards it is only read. The
// cache and its recency list change under mutex, which is why they are mutable for the const Read.
struct CHeightModel::Impl {
    struct Square {
        std::string path;
        // Whole-model indices of the square's north-west sample, from HeightSquareOrigin.
        int firstColumn = 0, firstRow = 0;
        SquareLayout layout;
    };
    std::vector<Square> squares;

    // Decoded blocks, most recently used first; the key packs the square and the block index.
    mutable std::mutex mutex;
    mutable std::list<uint64_t> order;
    struct Entry {
        Block block;
        std::list<uint64_t>::iterator place;
    };
    mutable std::unordered_map<uint64_t, Entry> cache;
    mutable size_t cachedBytes = 0;
    size_t cacheLimit = kDefaultCacheBytes;

    Block Find(uint64_t key) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = cache.find(key);
        if (it == cache.end())
            return nullptr;
        // A hit moves the key to the front of order, so Keep evicts it last.
        order.splice(order.begin(), order, it->second.place);
        return it->second.block;
    }

    void Keep(uint64_t key, const Block& block) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Load does not hold the lock while decoding, so two threads may decode the same block.
        // The block stored first stays, and the later caller still returns its own copy.
        if (cache.count(key) != 0)
            return;
        order.push_front(key);
        cache[key] = Entry{block, order.begin()};
        cachedBytes += block->size() * sizeof(int16_t);
        // Evicts from the back, the least recently used, but never the last entry, so a block
        // larger than the whole limit is still kept and the block just added survives. Example:
        // with a 1 MB limit and 256 x 256 tiles of 131,072 bytes each, at most 8 stay.
        while (cachedBytes > cacheLimit && order.size() > 1) {
            const auto last = cache.find(order.back());
            cachedBytes -= last->second.block->size() * sizeof(int16_t);
            cache.erase(last);
            order.pop_back();
        }
    }

    // The decoded block, from the cache or from the file (opened at most once per call through
    // `open`). Null, with error, when the file cannot be decoded.
    Block Load(size_t squareIndex, int blockIndex, std::unique_ptr<CTiffReader>& open, std::string& error) const
    {
        // The square index goes in the high 32 bits and the block index in the low: square 3,
        // block 7 gives 0x0000000300000007.
        const uint64_t key = (static_cast<uint64_t>(squareIndex) << 32) | static_cast<uint32_t>(blockIndex);
        if (Block found = Find(key))
            return found;
        const Square& sq = squares[squareIndex];
        // Opened lazily, so a Read served wholly from the cache touches no file; later blocks of
        // the same square in one Read reuse the handle.
        if (!open)
            open = std::make_unique<CTiffReader>(sq.path);
        TIFF* tif = open->Get();
        auto data = std::make_shared<std::vector<int16_t>>(static_cast<size_t>(sq.layout.blockColumns) *
                                                           static_cast<size_t>(sq.layout.blockRows));
        const tmsize_t bytes = static_cast<tmsize_t>(data->size() * sizeof(int16_t));
        tmsize_t got = -1;
        if (tif != nullptr) {
            got = sq.layout.tiled ? TIFFReadEncodedTile(tif, static_cast<uint32_t>(blockIndex), data->data(), bytes)
                                  : TIFFReadEncodedStrip(tif, static_cast<uint32_t>(blockIndex), data->data(), bytes);
        }
        // Tiles always decode to full size, but the last strip of a square may be shorter. With
        // strips of 300 rows, strip 6 holds 2000 - 6 x 300 = 200 rows, so 800,000 bytes are
        // expected rather than 1,200,000.
        const int rowsHere = sq.layout.tiled ? sq.layout.blockRows
                                             : std::min(sq.layout.blockRows,
                                                        kHeightSquareSamples - blockIndex * sq.layout.blockRows);
        // A short read, a failed one (-1) or a missing handle is reported as damage, with
        // libtiff's first message or the generic text.
        if (got != static_cast<tmsize_t>(rowsHere) * sq.layout.blockColumns * 2) {
            error = "the height extract file " + sq.path + " is damaged (" + open->Message() +
                    "): make it again with brackwold-heights";
            return nullptr;
        }
        Keep(key, data);
        return data;
    }
};

bool CHeightModel::Open(const std::string& folder, std::string& error)
{
    folder_ = folder;
    // The old squares and cache are dropped before anything is read, so a failed Open leaves the
    // model closed and Read refuses it.
    impl_.reset();
    auto impl = std::make_shared<Impl>();
    const std::string indexPath = folder + "/" + kHeightIndexName;
    std::ifstream index(indexPath);
    if (!index) {
        error = "the height extract is missing: cannot read " + indexPath;
        return false;
    }
    std::string line;
    while (std::getline(index, line)) {
        const std::string letters = Trim(line);
        if (letters.empty())
            continue;
        Impl::Square sq;
        if (!HeightSquareOrigin(letters, sq.firstColumn, sq.firstRow)) {
            error = "the height extract's index " + indexPath + " names no square: \"" + letters + "\"";
            return false;
        }
        sq.path = folder + "/" + letters + ".tif";
        // Each file is opened and checked once here to learn its layout, then closed at the end of
        // the iteration; Read reopens it only when it needs an uncached block.
        CTiffReader file(sq.path);
        std::string why;
        if (file.Get() == nullptr) {
            std::error_code ec;
            // A file that exists but will not open reports libtiff's message, and an absent one
            // says so plainly; the error_code form keeps exists from throwing.
            why = fs::exists(sq.path, ec) ? file.Message() : "no such file";
        } else {
            CheckSquareFile(file.Get(), sq.layout, why);
        }
        if (!why.empty()) {
            error = "the height extract file " + sq.path + " cannot be read (" + why +
                    "): make it again with brackwold-heights";
            return false;
        }
        impl->squares.push_back(std::move(sq));
    }
    // Published only after every listed square has passed, so a partly read index is never used.
    impl_ = std::move(impl);
    return true;
}

void CHeightModel::SetCacheLimit(size_t bytes)
{
    // Does nothing before a successful Open. A lower limit drops nothing at once; the next Keep
    // trims down to it.
    if (impl_) {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->cacheLimit = bytes;
    }
}

bool CHeightModel::Read(int firstColumn, int firstRow, int columns, int rows, HeightWindow& out,
                        std::string& error) const
{
    if (!impl_) {
        error = "the height model is not open";
        return false;
    }
    // At most the whole model with a margin all round: anything larger is a caller's mistake.
    constexpr int64_t kMaxSamples = int64_t(kHeightColumns + 4000) * (kHeightRows + 4000);
    // kMaxSamples is 17,200 x 28,600 = 491,920,000. A negative size, or a product past that, fails
    // before any memory is taken.
    if (columns < 0 || rows < 0 || int64_t(columns) * rows > kMaxSamples) {
        error = "cannot read a window of " + std::to_string(columns) + " x " + std::to_string(rows) + " heights";
        return false;
    }
    out.firstColumn = firstColumn;
    out.firstRow = firstRow;
    out.columns = columns;
    out.rows = rows;
    // Filled with kNoHeight first, so samples outside every square and outside the model stay
    // kNoHeight with no further work.
    out.metres.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), kNoHeight);

    // The window inside the model, in int64 so that windows far outside cannot overflow.
    const int64_t c0 = std::max<int64_t>(firstColumn, 0), r0 = std::max<int64_t>(firstRow, 0);
    const int64_t c1 = std::min<int64_t>(int64_t(firstColumn) + columns, kHeightColumns);
    const int64_t r1 = std::min<int64_t>(int64_t(firstRow) + rows, kHeightRows);
    // A window wholly outside the model succeeds with every sample kNoHeight. Example: firstColumn
    // -10 with 30 columns clips to columns 0 to 20.
    if (c0 >= c1 || r0 >= r1)
        return true;

    for (size_t s = 0; s < impl_->squares.size(); ++s) {
        const Impl::Square& sq = impl_->squares[s];
        const int64_t sc0 = std::max<int64_t>(c0, sq.firstColumn);
        const int64_t sr0 = std::max<int64_t>(r0, sq.firstRow);
        const int64_t sc1 = std::min<int64_t>(c1, sq.firstColumn + kHeightSquareSamples);
        const int64_t sr1 = std::min<int64_t>(r1, sq.firstRow + kHeightSquareSamples);
        if (sc0 >= sc1 || sr0 >= sr1)
            continue;
        const int bw = sq.layout.blockColumns, bh = sq.layout.blockRows;
        // The number of blocks in one row of the square: 8 for 256-wide tiles (the last reaching
        // 48 samples past the edge), and 1 for strips, whose block index is then the strip number.
        const int across = (kHeightSquareSamples + bw - 1) / bw;
        std::unique_ptr<CTiffReader> open;
        // Square-local sample ranges, then the blocks that cover them.
        const int lc0 = static_cast<int>(sc0 - sq.firstColumn), lc1 = static_cast<int>(sc1 - sq.firstColumn);
        const int lr0 = static_cast<int>(sr0 - sq.firstRow), lr1 = static_cast<int>(sr1 - sq.firstRow);
        // Example with 256 x 256 tiles: local sample (column 600, row 300) lies in bx 2 and by 1,
        // so it is block 1 x 8 + 2 = 10.
        for (int by = lr0 / bh; by * bh < lr1; ++by) {
            for (int bx = lc0 / bw; bx * bw < lc1; ++bx) {
                const Block block = impl_->Load(s, by * across + bx, open, error);
                // A failing block stops the whole read with false; out then holds only what was
                // copied so far.
                if (!block)
                    return false;
                const int cFrom = std::max(lc0, bx * bw), cTo = std::min(lc1, (bx + 1) * bw);
                const int rFrom = std::max(lr0, by * bh), rTo = std::min(lr1, (by + 1) * bh);
                for (int r = rFrom; r < rTo; ++r) {
                    // Points at the first wanted sample of row r within the block, whose rows are
                    // bw samples long.
                    const int16_t* src = block->data() + static_cast<size_t>(r - by * bh) * bw + (cFrom - bx * bw);
                    // Offsets are taken against the window as asked, not the clipped part, since
                    // out covers the whole requested rectangle.
                    const int64_t outRow = sq.firstRow + r - int64_t(firstRow);
                    const int64_t outCol = sq.firstColumn + cFrom - int64_t(firstColumn);
                    std::memcpy(out.metres.data() + outRow * columns + outCol, src,
                                static_cast<size_t>(cTo - cFrom) * sizeof(int16_t));
                }
            }
        }
    }
    return true;
}

bool HeightSquareOrigin(const std::string& letters, int& firstColumn, int& firstRow)
{
    const int cell = FindSquare(letters);
    // Letters that FindSquare rejects, or two spaces, name no square.
    if (cell < 0 || letters == "  ")
        return false;
    const int64_t east = SquareFalseEastingMetres(cell);
    const int64_t north = SquareFalseNorthingMetres(cell);
    firstColumn = static_cast<int>(east / kHeightSpacing);
    // Row 0 lies at kHeightTopNorthing, so the square's north edge (north + 100,000) gives its
    // first row. Example: false easting 400,000 and northing 1,000,000 give column 8,000 and row
    // (1,230,000 - 1,100,000) / 50 = 2,600.
    firstRow = static_cast<int>((static_cast<int64_t>(kHeightTopNorthing) - (north + kSquareMetres)) / kHeightSpacing);
    return true;
}
