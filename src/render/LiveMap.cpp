// The live map: the view cut into parts at the 100 km squares' edges, each part drawn by the
// renderer with its square's extract (read once, kept in a cache bounded in bytes) on up to two
// threads (one, coarser than the tiles), and copied into the picture. Coarser than the tiles the
// extract is read with only the kinds the scale uses, so that the paths, tracks and service roads
// of a dense square take no memory where they are not drawn.
#include "render/LiveMap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "OsmExtract.h"
#include "grid/NationalGrid.h"
#include "render/DetailFolder.h"
#include "render/ExtractCache.h"
#include "render/HeightModel.h"
#include "render/HeightWindow.h"
#include "render/MapFeatures.h"
#include "render/OsmLayers.h"
#include "render/ShoreFile.h"
#include "render/SquareRenderer.h"

namespace fs = std::filesystem;

const char* const CLiveMap::kNoDetailMessage =
    "This map data was made by an older brackwold-mkdata and holds no detail for zooming in. Run brackwold-mkdata "
    "again to zoom in past 25 m a pixel.";

namespace {

constexpr double kSquareMetres = 100000.0;
constexpr size_t kDefaultCacheBytes = size_t(256) << 20;

// The 100 km square (east and north index from the grid's origin) that holds a lattice pixel:
// that of its south-west corner.
long SquareEastOf(long column, double metresPerPixel)
{
    return static_cast<long>(std::floor(column * metresPerPixel / kSquareMetres));
}
long SquareNorthOf(long row, double metresPerPixel)
{
    const long rows = std::lround(kGridTopMetres / metresPerPixel);
    return static_cast<long>(std::floor((rows - 1 - row) * metresPerPixel / kSquareMetres));
}

// The first of the pixels after `from`, up to `limit`, whose square differs from that of `from`
// (limit when none does), for a square index that never falls as the pixel grows (columns) or
// never rises (rows, given negated).
template <typename SquareOf> long NextSquareStart(long from, long limit, double metresPerPixel, SquareOf squareOf)
{
    const long here = squareOf(from);
    // The estimate from the square's size, kept within the view, then settled by the square
    // index itself.
    const double estimate = std::floor(from + kSquareMetres / metresPerPixel) - 1;
    long next = static_cast<long>(std::max<double>(from + 1, std::min<double>(estimate, limit)));
    while (next > from + 1 && squareOf(next - 1) != here)
        --next;
    while (next < limit && squareOf(next) == here)
        ++next;
    return next;
}

std::string SquareLetters(long east, long north)
{
    if (east < 0 || east >= kSquareColumns || north < 0 || north >= kSquareRows)
        return "";
    const char* letters = g_SquareLetters[(kSquareRows - 1 - north) * kSquareColumns + east];
    return letters[0] == ' ' ? "" : letters;
}

// A part of a view inside one 100 km square, at (x, y) of the view's picture.
struct ViewPart {
    RenderView view;
    int x = 0, y = 0;
    std::string letters; // empty beyond the named squares
};

std::vector<ViewPart> SplitAtSquares(const RenderView& view)
{
    const double m = view.metresPerPixel;
    auto eastOf = [m](long c) { return SquareEastOf(c, m); };
    auto southOf = [m](long r) { return -SquareNorthOf(r, m); };
    const long right = static_cast<long>(view.left) + view.width, bottom = static_cast<long>(view.top) + view.height;
    std::vector<ViewPart> parts;
    for (long top = view.top; top < bottom;) {
        const long rowEnd = NextSquareStart(top, bottom, m, southOf);
        for (long left = view.left; left < right;) {
            const long columnEnd = NextSquareStart(left, right, m, eastOf);
            ViewPart part;
            part.view.metresPerPixel = m;
            part.view.left = static_cast<int>(left);
            part.view.top = static_cast<int>(top);
            part.view.width = static_cast<int>(columnEnd - left);
            part.view.height = static_cast<int>(rowEnd - top);
            part.x = static_cast<int>(left - view.left);
            part.y = static_cast<int>(top - view.top);
            part.letters = SquareLetters(eastOf(left), SquareNorthOf(top, m));
            parts.push_back(part);
            left = columnEnd;
        }
        top = rowEnd;
    }
    return parts;
}

// Copies a part's picture into the view's picture at (x, y).
void CopyPart(const QImage& part, int x, int y, uchar* bits, qsizetype bytesPerLine)
{
    const QImage rgb = part.format() == QImage::Format_RGB32 ? part : part.convertToFormat(QImage::Format_RGB32);
    const size_t rowBytes = static_cast<size_t>(rgb.width()) * 4;
    for (int row = 0; row < rgb.height(); ++row)
        std::memcpy(bits + (y + row) * bytesPerLine + static_cast<qsizetype>(x) * 4, rgb.constScanLine(row), rowBytes);
}

// Reads the heights under a part (with a margin of two samples), so that the model's cache holds
// them when the renderer asks: done beside the first read of a square's extract.
void ReadHeightsUnder(const CHeightModel& heights, const RenderView& part)
{
    const double m = part.metresPerPixel;
    const double west = part.left * m, east = (static_cast<double>(part.left) + part.width) * m;
    const double north = kGridTopMetres - part.top * m;
    const double south = kGridTopMetres - (static_cast<double>(part.top) + part.height) * m;
    const int firstColumn = static_cast<int>(std::floor(west / kHeightSpacing)) - 2;
    const int lastColumn = static_cast<int>(std::ceil(east / kHeightSpacing)) + 2;
    const int firstRow = static_cast<int>(std::floor((kHeightTopNorthing - north) / kHeightSpacing)) - 2;
    const int lastRow = static_cast<int>(std::ceil((kHeightTopNorthing - south) / kHeightSpacing)) + 2;
    HeightWindow window;
    std::string error; // the renderer's own read tells it
    heights.Read(firstColumn, firstRow, lastColumn - firstColumn, lastRow - firstRow, window, error);
}

} // namespace

struct CLiveMap::Impl {
    MapFeatures summits; // before the renderer, which keeps a reference to them
    CHeightModel heights;
    std::unique_ptr<CSquareRenderer> renderer;
    std::string osmFolder;

    std::mutex mutex; // guards heightsLimit and reported
    CExtractCache extracts{kDefaultCacheBytes};
    size_t heightsLimit = 0;  // 0: the height model's own bound
    unsigned partsAtOnce = 0; // 0: one a core, up to four
    std::set<std::string> reported; // squares whose damage has been told

    LoadedSquare Read(const std::string& letters, OsmKindSet kinds) const;
    // The square's extract with at least these kinds, from the cache or read.
    LoadedSquare Square(const std::string& letters, OsmKindSet kinds);
    // Whether the square's damage is still to be told (true once per square).
    bool FirstReport(const std::string& letters);
};

LoadedSquare CLiveMap::Impl::Read(const std::string& letters, OsmKindSet kinds) const
{
    LoadedSquare out;
    const std::string path = osmFolder + "/" + OsmSquareFileName(letters);
    std::error_code ec;
    if (!fs::exists(path, ec))
        return out; // a square the extract has nothing of
    auto square = std::make_shared<OsmSquare>();
    std::string why;
    if (ReadOsmSquare(path, *square, why, kinds))
        out.square = std::move(square);
    else
        out.error = "The OpenStreetMap data of square " + letters + " cannot be read, so it is drawn without roads, "
                    "paths, woods and towns (" + why + ").";
    return out;
}

LoadedSquare CLiveMap::Impl::Square(const std::string& letters, OsmKindSet kinds)
{
    // Decoded, a square of the plain form the data folder keeps takes about seven times its bytes.
    constexpr size_t kDecodedPerFileByte = 7;
    auto estimate = [this](const std::string& l, OsmKindSet) {
        std::error_code ec;
        const auto bytes = fs::file_size(osmFolder + "/" + OsmSquareFileName(l), ec);
        return ec ? size_t(0) : static_cast<size_t>(bytes) * kDecodedPerFileByte;
    };
    return extracts.Get(letters, kinds, [this](const std::string& l, OsmKindSet k) { return Read(l, k); }, estimate);
}

bool CLiveMap::Impl::FirstReport(const std::string& letters)
{
    std::lock_guard<std::mutex> lock(mutex);
    return reported.insert(letters).second;
}

CLiveMap::CLiveMap() = default;
CLiveMap::~CLiveMap() = default;

bool CLiveMap::Open(const std::string& dataFolder, std::string& error)
{
    std::error_code ec;
    if (!fs::is_regular_file(DetailShoresPath(dataFolder), ec)) {
        error = kNoDetailMessage;
        return false;
    }
    auto impl = std::make_shared<Impl>();
    CoastData coast;
    std::string why;
    if (!ReadShoreFile(DetailShoresPath(dataFolder), coast, why) ||
        !impl->heights.Open(DetailHeightsFolder(dataFolder), why)) {
        error = "The map data's detail for zooming in cannot be read (" + why +
                "). Run brackwold-mkdata again to zoom in past 25 m a pixel.";
        return false;
    }
    impl->osmFolder = DetailOsmFolder(dataFolder);
    impl->summits = BuiltInSummits();
    const CHeightModel* heights = &impl->heights;
    impl->renderer = std::make_unique<CSquareRenderer>(
        coast, impl->summits,
        [heights](int column, int row, int columns, int rows, HeightWindow& out, std::string& err) {
            return heights->Read(column, row, columns, rows, out, err);
        });
    if (auto old = std::atomic_load(&impl_)) {
        impl->extracts.SetLimit(old->extracts.Limit());
        std::lock_guard<std::mutex> lock(old->mutex);
        impl->heightsLimit = old->heightsLimit;
        impl->partsAtOnce = old->partsAtOnce;
    }
    if (impl->heightsLimit > 0)
        impl->heights.SetCacheLimit(impl->heightsLimit);
    std::atomic_store(&impl_, impl);
    return true;
}

void CLiveMap::SetHeightsCacheLimit(size_t bytes)
{
    auto impl = std::atomic_load(&impl_);
    if (!impl) {
        impl = std::make_shared<Impl>();
        std::atomic_store(&impl_, impl);
    }
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->heightsLimit = bytes;
    impl->heights.SetCacheLimit(bytes);
}

void CLiveMap::SetPartsAtOnce(unsigned parts)
{
    // Kept for a map opened later too.
    auto impl = std::atomic_load(&impl_);
    if (!impl) {
        impl = std::make_shared<Impl>();
        std::atomic_store(&impl_, impl);
    }
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->partsAtOnce = parts;
}

void CLiveMap::SetCacheLimit(size_t bytes)
{
    // Kept for a map opened later too.
    auto impl = std::atomic_load(&impl_);
    if (!impl) {
        impl = std::make_shared<Impl>();
        std::atomic_store(&impl_, impl);
    }
    impl->extracts.SetLimit(bytes);
}

bool CLiveMap::Draw(const RenderView& view, QImage& image, std::string& error)
{
    const std::shared_ptr<Impl> impl = std::atomic_load(&impl_);
    if (view.width <= 0 || view.height <= 0 || !(view.metresPerPixel >= 0.01 && view.metresPerPixel <= 1e6)) {
        error = "the view is empty, or its scale is none the map can be drawn at";
        return false;
    }
    if (!impl || !impl->renderer) {
        FillSeaAndGrid(view, image);
        error = "no map data is open";
        return false;
    }
    const std::vector<ViewPart> parts = SplitAtSquares(view);
    if (image.width() != view.width || image.height() != view.height || image.format() != QImage::Format_RGB32)
        image = QImage(view.width, view.height, QImage::Format_RGB32);
    if (image.isNull()) {
        error = "the view is too large to draw";
        return false;
    }
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();

    const OsmKindSet kinds = OsmKindsUsedAt(view.metresPerPixel);
    std::vector<std::string> messages(parts.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        QImage picture;
        for (size_t i = next++; i < parts.size(); i = next++) {
            const ViewPart& part = parts[i];
            // A square's first read takes long (its extract is one xz stream): the heights under
            // the part are read beside it.
            std::future<void> heights;
            if (!part.letters.empty() && !impl->extracts.Has(part.letters, kinds))
                heights = std::async(std::launch::async, [&impl, &part] { ReadHeightsUnder(impl->heights, part.view); });
            const LoadedSquare loaded = part.letters.empty() ? LoadedSquare() : impl->Square(part.letters, kinds);
            if (heights.valid())
                heights.wait();
            if (!loaded.error.empty() && impl->FirstReport(part.letters))
                messages[i] = loaded.error;
            std::string drawError;
            impl->renderer->Draw(part.view, picture, drawError, {}, nullptr, loaded.square.get());
            if (!drawError.empty() && messages[i].empty())
                messages[i] = drawError;
            CopyPart(picture, part.x, part.y, bits, bytesPerLine);
        }
    };
    // Coarser than the tiles a view spans up to four squares, and every square's whole extract is
    // in memory while its part is drawn: there the parts are drawn one after another, so that one
    // extract at a time is held (the ground drawer's two bands keep both cores busy all the same).
    unsigned atOnce = std::min(std::max(2u, std::thread::hardware_concurrency()), 4u);
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        if (impl->partsAtOnce > 0)
            atOnce = impl->partsAtOnce;
    }
    const size_t helpers = view.metresPerPixel > kMetresPerPixel ? 0 : std::min<size_t>(parts.size(), atOnce) - 1;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads)
        t.join();

    std::string told;
    for (const std::string& m : messages) {
        if (!m.empty() && told.find(m) == std::string::npos)
            told += (told.empty() ? "" : "\n") + m;
    }
    if (!told.empty()) {
        error = told;
        return false;
    }
    return true;
}
