// The ground drawer's pieces: room for a view's new pieces is made before they are drawn, from the
// pieces used least recently, never from those of the view in hand.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <mutex>
#include <string>
#include <vector>

#include "map/MapFrame.h"
#include "render/GroundDrawer.h"
#include "render/RenderView.h"

namespace {

constexpr int kPiece = CGroundDrawer::kPiece;
constexpr double kMetres = 10; // a fine scale

// A view of two by two pieces whose top-left piece is (column, 1) of the lattice.
MapFrame TwoByTwoAt(int column)
{
    const int top = kPiece, height = 2 * kPiece;
    return MapFrame(column * kPiece * kMetres, kGridTopMetres - (top + height + 1) * kMetres, kMetres, 2 * kPiece,
                    height);
}

TEST(GroundDrawer, RoomForNewPiecesIsNeverTakenFromTheViewInHand)
{
    CGroundDrawer drawer;
    drawer.SetCacheLimit(size_t(4) * kPiece * kPiece * 4); // one view's four pieces
    std::mutex mutex;
    std::vector<RenderView> asked;
    drawer.SetFine(
        [&](const RenderView& view, QImage& image, std::string&) {
            std::lock_guard<std::mutex> lock(mutex);
            asked.push_back(view);
            image.fill(QColor(Qt::red));
            return true;
        },
        "");
    std::string error;
    QImage picture;
    ASSERT_TRUE(drawer.Draw(TwoByTwoAt(1), picture, error)) << error;
    EXPECT_EQ(RenderView::Of(TwoByTwoAt(1)).left, kPiece);
    // One piece column further: two pieces are new, two were drawn already and must stay for
    // this view although the bound leaves room for only four.
    asked.clear();
    picture.fill(QColor(Qt::black));
    ASSERT_TRUE(drawer.Draw(TwoByTwoAt(2), picture, error)) << error;
    ASSERT_FALSE(asked.empty());
    for (const RenderView& v : asked) {
        EXPECT_EQ(3 * kPiece, v.left);
        EXPECT_EQ(kPiece, v.width);
    }
    int unpainted = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            unpainted += picture.pixel(x, y) != QColor(Qt::red).rgb();
    EXPECT_EQ(0, unpainted);
    // The view drawn again needs nothing new.
    asked.clear();
    ASSERT_TRUE(drawer.Draw(TwoByTwoAt(2), picture, error)) << error;
    EXPECT_TRUE(asked.empty());
}

} // namespace
