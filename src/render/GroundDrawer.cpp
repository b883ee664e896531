// The free views' ground: pieces of the lattice drawn by the scale's source, cached, and copied
// into the view.
#include "render/GroundDrawer.h"

#include "platform/Memory.h"
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "map/MapFrame.h"
#include "platform/Memory.h"

namespace {

// Rounds down rather than toward zero, for a positive b, so that pixels left of or above the
// origin fall in the piece before it: FloorDiv(-1, b) is -1, where -1 / b would give 0 and put
// them in piece 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

// The source and the reason given when there is none are set together under the lock, so that Draw
// and CanDraw never pair one source with the other's reason.
void CGroundDrawer::SetFine(Source source, std::string why)
{
    std::lock_guard<std::mutex> lock(mutex_);
    fine_ = std::move(source);
    fineWhy_ = std::move(why);
}

void CGroundDrawer::SetCoarse(Source source, std::string why)
{
    std::lock_guard<std::mutex> lock(mutex_);
    coarse_ = std::move(source);
    coarseWhy_ = std::move(why);
}

bool CGroundDrawer::CanDraw(double metresPerPixel, std::string& why)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The same split as Draw's: below kMetresPerPixel the fine source, otherwise the coarse.
    const bool fine = metresPerPixel < kMetresPerPixel;
    if (fine ? bool(fine_) : bool(coarse_))
        return true;
    why = fine ? fineWhy_ : coarseWhy_;
    return false;
}

void CGroundDrawer::DrawMissing(const Source& source, double metresPerPixel, const std::vector<Key>& keys,
                                std::string& error)
{
    // One drawing over the rectangle of the missing pieces, in two bands on two cores, then cut:
    // a drawing has a cost of its own beyond its pixels, so pieces are not drawn one by one.
    int c0 = std::get<1>(keys.front()), c1 = c0, r0 = std::get<2>(keys.front()), r1 = r0;
    // The bounding box of the missing pieces; pieces inside it that are already cached are drawn
    // again but not stored, since only the keys are stored.
    for (const Key& k : keys) {
        c0 = std::min(c0, std::get<1>(k));
        c1 = std::max(c1, std::get<1>(k));
        r0 = std::min(r0, std::get<2>(k));
        r1 = std::max(r1, std::get<2>(k));
    }
    const int rows = r1 - r0 + 1;
    const int bands = rows > 1 ? 2 : 1;
    struct Band {
        RenderView view;
        QImage image;
        std::string error;
        bool ok = true;
    };
    std::vector<Band> band(static_cast<size_t>(bands));
    // The first band takes the odd row: 5 rows give bands of 3 and 2, and 1 row gives a single
    // band.
    const int firstRows = (rows + 1) / 2;
    for (int b = 0; b < bands; ++b) {
        RenderView& v = band[static_cast<size_t>(b)].view;
        v.metresPerPixel = metresPerPixel;
        v.left = c0 * kPiece;
        v.width = (c1 - c0 + 1) * kPiece;
        const int rFrom = b == 0 ? r0 : r0 + firstRows;
        const int rCount = bands == 1 ? rows : (b == 0 ? firstRows : rows - firstRows);
        v.top = rFrom * kPiece;
        v.height = rCount * kPiece;
    }
    auto draw = [&source](Band& b) {
        b.image = QImage(b.view.width, b.view.height, QImage::Format_RGB32);
        b.ok = source(b.view, b.image, b.error);
    };
    std::thread second;
    if (bands == 2) {
        // If no thread can be started, the second band is drawn on this one, after the first.
        try {
            second = std::thread(draw, std::ref(band[1]));
        } catch (const std::system_error&) {
            draw(band[1]);
        }
    }
    draw(band[0]);
    if (second.joinable())
        second.join();

    // The bands are drawn outside the lock, so other views can read the cache meanwhile; the lock
    // is taken only to store the pieces.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Band& b : band) {
        // Only the first band's failure is reported, but a failed band's pieces are still stored,
        // marked incomplete.
        if (!b.ok && error.empty())
            error = b.error;
        // A source may hand back another format; the pieces are kept as RGB32 so that each costs 4
        // bytes a pixel, as bytes_ counts it.
        const QImage image = b.image.format() == QImage::Format_RGB32 ? b.image
                                                                      : b.image.convertToFormat(QImage::Format_RGB32);
        for (const Key& k : keys) {
            const int x = std::get<1>(k) * kPiece - b.view.left, y = std::get<2>(k) * kPiece - b.view.top;
            // Each key lies in exactly one band; the other band passes over it.
            if (y < 0 || y >= b.view.height)
                continue;
            Piece piece{image.copy(x, y, kPiece, kPiece), b.ok};
            auto at = pieces_.find(k);
            // A piece already cached, one left incomplete by an earlier failure, is replaced, its
            // bytes and its place in the use order removed first.
            if (at != pieces_.end()) {
                recent_.remove(k);
                pieces_.erase(at);
                bytes_ -= size_t(kPiece) * kPiece * 4;
            }
            pieces_.emplace(k, std::move(piece));
            recent_.push_front(k);
            bytes_ += size_t(kPiece) * kPiece * 4;
        }
    }
}

void CGroundDrawer::Trim(size_t room, const Key& keepFrom, const Key& keepTo)
{
    auto kept = [&](const Key& k) {
        return std::get<0>(k) == std::get<0>(keepFrom) && std::get<1>(k) >= std::get<1>(keepFrom) &&
               std::get<1>(k) <= std::get<1>(keepTo) && std::get<2>(k) >= std::get<2>(keepFrom) &&
               std::get<2>(k) <= std::get<2>(keepTo);
    };
    // Stops at the first piece of the kept rectangle it meets at the back rather than passing over
    // it, so the cache may stay over the limit.
    while (bytes_ + room > cacheLimit_ && !recent_.empty() && !kept(recent_.back())) {
        pieces_.erase(recent_.back());
        recent_.pop_back();
        bytes_ -= size_t(kPiece) * kPiece * 4;
    }
}

bool CGroundDrawer::Draw(const MapFrame& frame, QImage& picture, std::string& error)
{
    const RenderView view = RenderView::Of(frame);
    const double m = view.metresPerPixel;
    Source source;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The source is copied under the lock and called outside it, so a later SetFine or
        // SetCoarse does not change a drawing under way.
        source = m < kMetresPerPixel ? fine_ : coarse_;
        if (!source) {
            error = m < kMetresPerPixel ? fineWhy_ : coarseWhy_;
            return false;
        }
    }
    if (picture.width() != view.width || picture.height() != view.height || picture.format() != QImage::Format_RGB32)
        picture = QImage(view.width, view.height, QImage::Format_RGB32);
    // The columns and rows of pieces the view overlaps, its last pixel included.
    const int c0 = FloorDiv(view.left, kPiece), c1 = FloorDiv(view.left + view.width - 1, kPiece);
    const int r0 = FloorDiv(view.top, kPiece), r1 = FloorDiv(view.top + view.height - 1, kPiece);

    std::vector<Key> missing;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const Key k{m, c, r};
                const auto at = pieces_.find(k);
                // Pieces drawn after a failure are drawn again on each call until they succeed.
                if (at == pieces_.end() || !at->second.complete)
                    missing.push_back(k);
            }
        }
    }
    if (!missing.empty()) {
        {
            // Room for the new pieces made before they are drawn, not after, keeping the view's own.
            std::lock_guard<std::mutex> lock(mutex_);
            Trim(missing.size() * size_t(kPiece) * kPiece * 4, Key{m, c0, r0}, Key{m, c1, r1});
        }
        DrawMissing(source, m, missing, error);
        // What Trim dropped and the bands' images leave the process now that the drawing is done.
        GiveFreedPagesBack();
    }

    std::lock_guard<std::mutex> lock(mutex_);
    QPainter painter(&picture);
    // Source mode copies the pieces' pixels as they are instead of blending them onto the picture.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const Key k{m, c, r};
            const auto at = pieces_.find(k);
            if (at == pieces_.end())
                continue;
            painter.drawImage(QPoint(c * kPiece - view.left, r * kPiece - view.top), at->second.image);
            // Each piece shown becomes the most recently used, so Trim drops those out of view
            // first.
            recent_.remove(k);
            recent_.push_front(k);
        }
    }
    painter.end();
    Trim();
    // The pieces are drawn even when a band failed, yet the call reports failure whenever an error
    // is set.
    return error.empty();
}

bool CGroundDrawer::Draw(const MapFrame& frame, CMyBitMap& picture, std::string& error)
{
    QImage image;
    const bool ok = Draw(frame, image, error);
    // A null image means no source could draw this scale; the bitmap is left untouched.
    if (image.isNull())
        return ok;
    // The map bitmap's rows hold blue, green, red (and a fourth byte at 32 bits), as a 32-bit
    // QImage holds them in memory on this machine.
    for (int y = 0; y < image.height(); ++y) {
        int bits = 0, width = 0;
        uint8_t* row = picture.RowPointer(y, bits, width);
        if (row == nullptr)
            continue;
        const uchar* in = image.constScanLine(y);
        const int columns = std::min(width, image.width());
        // Only 32- and 24-bit rows are filled; at 24 bits each pixel's fourth byte is dropped, and
        // rows of other depths stay as they were.
        if (bits == 32) {
            std::memcpy(row, in, static_cast<size_t>(columns) * 4);
        } else if (bits == 24) {
            for (int x = 0; x < columns; ++x) {
                row[3 * x] = in[4 * x];
                row[3 * x + 1] = in[4 * x + 1];
                row[3 * x + 2] = in[4 * x + 2];
            }
        }
    }
    return ok;
}
