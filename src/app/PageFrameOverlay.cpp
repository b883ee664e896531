// The printed page's frame over the window's map.
#include "app/PageFrameOverlay.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// A page smaller than this many pixels on the map (at the coarse scales) is drawn this size
// about its centre, so that it can still be seen and taken.
constexpr double kSmallestFrame = 12.0;
// How far outside the frame's line a press still takes it.
constexpr double kGrabSlack = 4.0;

} // namespace

CPageFrameOverlay::CPageFrameOverlay(QWidget* parent) : QWidget(parent)
{
    setObjectName("pageFrame");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void CPageFrameOverlay::ShowPage(const PixelBox& box, int mapWidth, int mapHeight, const QString& caption)
{
    box_ = box;
    caption_ = caption;
    if (geometry() != QRect(0, 0, mapWidth, mapHeight))
        setGeometry(0, 0, mapWidth, mapHeight);
    show();
    update();
}

QRectF CPageFrameOverlay::Drawn() const
{
    QRectF r(box_.left, box_.top, box_.Width(), box_.Height());
    if (r.width() < kSmallestFrame || r.height() < kSmallestFrame) {
        const QPointF centre = r.center();
        r.setSize(QSizeF(std::max(r.width(), kSmallestFrame), std::max(r.height(), kSmallestFrame)));
        r.moveCenter(centre);
    }
    return r;
}

bool CPageFrameOverlay::Holds(int x, int y) const
{
    return isVisible() && Drawn().adjusted(-kGrabSlack, -kGrabSlack, kGrabSlack, kGrabSlack).contains(x + 0.5, y + 0.5);
}

void CPageFrameOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF r = Drawn();
    // The ground off the page a little paler, the page's edge in a line with a white halo.
    QPainterPath outside;
    outside.addRect(rect());
    outside.addRect(r);
    p.fillPath(outside, QColor(255, 255, 255, 70));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), 5));
    p.drawRect(r);
    p.setPen(QPen(kPageFrameColour, 2));
    p.drawRect(r);
    // A cross at the page's centre.
    const QPointF c = r.center();
    p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
    p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
    if (!caption_.isEmpty()) {
        const QRectF text = p.fontMetrics().boundingRect(caption_).adjusted(-3, -1, 3, 1);
        const QPointF at(r.left() + 2, std::max(0.0, r.top() - text.height() - 2));
        const QRectF label(at, text.size());
        p.fillRect(label, QColor(255, 255, 255, 220));
        p.setPen(kPageFrameColour);
        p.drawText(label, Qt::AlignCenter, caption_);
    }
}
