// The ground of the map at the scales other than the tiles', as the window and the companion draw
// it: pieces of the scale's lattice drawn by a source (live from the detail data at the fine
// scales, from the overview pictures at the coarse ones), kept in a cache bounded in bytes, so
// that a move or a zoom back over ground already drawn only copies pixels.
#pragma once
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "map/MapDrawer.h"
#include "render/RenderView.h"

class CGroundDrawer final : public MapDrawer {
public:
    // Draws a view of the lattice into a picture of its size; false with a message when part of it
    // could not be drawn (the rest is drawn all the same).
    using Source = std::function<bool(const RenderView& view, QImage& image, std::string& error)>;

    // The sources of the scales finer and coarser than the tiles'. An empty source can't draw its
    // scales; why says so to the walker.
    void SetFine(Source source, std::string why);
    void SetCoarse(Source source, std::string why);
    // The most memory the drawn pieces may hold (160 MB unless changed).
    void SetCacheLimit(size_t bytes) { cacheLimit_ = bytes; }

    bool CanDraw(double metresPerPixel, std::string& why) override;
    bool Draw(const MapFrame& frame, CMyBitMap& picture, std::string& error) override;
    // The same into a picture of the frame's size.
    bool Draw(const MapFrame& frame, QImage& picture, std::string& error);

    // Side of the pieces in pixels.
    static constexpr int kPiece = 256;

private:
    using Key = std::tuple<double, int, int>;  // scale, piece column, piece row
    struct Piece {
        QImage image;
        bool complete = true;  // drawn without a failure (else drawn again next time)
    };
    // The piece at key, drawn when missing; null when it could not be drawn at all.
    const QImage* PieceAt(const Source& source, const Key& key, std::string& error);
    void DrawMissing(const Source& source, double metresPerPixel, const std::vector<Key>& keys, std::string& error);
    // Drops the least recently used pieces while they hold more than the limit less room bytes;
    // it stops at a piece of the rectangle kept (scale, columns c0 to c1, rows r0 to r1).
    void Trim(size_t room = 0, const Key& keepFrom = Key(), const Key& keepTo = Key());

    Source fine_, coarse_;
    std::string fineWhy_ = "The map can't be drawn at that scale.";
    std::string coarseWhy_ = "The map can't be drawn at that scale.";
    size_t cacheLimit_ = size_t(160) << 20;
    std::map<Key, Piece> pieces_;
    std::list<Key> recent_;  // most recently used first
    size_t bytes_ = 0;
    std::mutex mutex_;
};
