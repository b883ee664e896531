// The printed page's frame over the window's map while the "Print map..." dialog is open: a
// rectangle drawn on a see-through layer above the map's picture, so that moving the frame or
// changing the page repaints only this layer and never draws the map again.
#pragma once
#include <QRectF>
#include <QString>
#include <QWidget>

#include "print/PageLayout.h"

// The frame's colour: a deep violet, unlike the grid's blue, the track's magenta and the route's orange.
inline const QColor kPageFrameColour(90, 0, 160);

class CPageFrameOverlay : public QWidget {
    Q_OBJECT
public:
    explicit CPageFrameOverlay(QWidget* parent);

    // Shows the page's box (in the map's pixels) over a map of that size, with a caption.
    void ShowPage(const PixelBox& box, int mapWidth, int mapHeight, const QString& caption);
    // The page's box as drawn now.
    const PixelBox& Box() const { return box_; }
    // Whether a point of the map lies on the page's frame or inside it, where a press takes the frame.
    bool Holds(int x, int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF Drawn() const;

    PixelBox box_;
    QString caption_;
};
