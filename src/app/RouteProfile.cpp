// Painting the route's height profile and following the pointer over it.
#include "app/RouteProfile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/qt/QtText.h"

CRouteProfile::CRouteProfile(QWidget* parent) : QWidget(parent)
{
    // Mouse tracking makes move events arrive with no button held, so the pointer line follows
    // hovering.
    setMouseTracking(true);
    setMinimumSize(200, 90);
}

void CRouteProfile::SetSummary(const RouteSummary& summary)
{
    // Samples with a non-finite height are dropped, so the line joins straight across any gap; the
    // length comes from the summary's distance, not from the last sample.
    profile_.clear();
    for (const HeightSample& s : summary.profile)
        if (std::isfinite(s.height))
            profile_.push_back(s);
    length_ = summary.distance;
    low_ = high_ = 0;
    if (!profile_.empty()) {
        const auto [lo, hi] = std::minmax_element(profile_.begin(), profile_.end(),
                                                  [](const HeightSample& a, const HeightSample& b) { return a.height < b.height; });
        // Whole tens of metres around the ground, at least 50 m tall.
        low_ = std::floor(lo->height / 10.0) * 10.0;
        // Example: heights from 312 to 338 m give low 310 and high max(340, 360) = 360; the 50 m
        // floor also keeps high_ above low_ for yOf.
        high_ = std::max(std::ceil(hi->height / 10.0) * 10.0, low_ + 50.0);
    }
    hills_.clear();
    // Hills without a record are skipped; each kept hill copies its name.
    for (const RouteHill& h : summary.hills)
        if (h.hill != nullptr)
            hills_.push_back({h.along, h.hill->name, h.climbed});
    // The old pointer position may not lie on the new route, so it is dropped.
    pointer_ = -1;
    update();
}

QRect CRouteProfile::PlotArea() const
{
    // Margins leave room for the height labels on the left, the hill names above and the distance
    // labels below; max(1, ...) keeps the divisions in AlongAt and paintEvent away from zero.
    const int left = fontMetrics().horizontalAdvance("0000 m") + 6;
    const int top = fontMetrics().height() + 2;
    const int bottom = fontMetrics().height() + 4;
    return QRect(left, top, std::max(1, width() - left - 8), std::max(1, height() - top - bottom));
}

double CRouteProfile::AlongAt(int x) const
{
    const QRect area = PlotArea();
    // Example: with the area starting at x 50 and 200 wide, x 150 gives share 0.5, or 2000 m of a
    // 4000 m route; columns outside the area clamp to 0 or the full length.
    const double share = std::clamp(static_cast<double>(x - area.left()) / area.width(), 0.0, 1.0);
    return share * length_;
}

void CRouteProfile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 255, 235));
    p.setPen(QColor(122, 138, 168));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect area = PlotArea();
    // Fewer than two usable samples make no line: a route with length but no heights says so, and
    // an empty route asks for a click.
    if (profile_.size() < 2 || length_ <= 0) {
        p.setPen(Qt::darkGray);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                   length_ > 0 ? "No heights here" : "Click on the map to plan a route");
        return;
    }
    auto xOf = [&](double along) { return area.left() + along / length_ * area.width(); };
    auto yOf = [&](double h) { return area.bottom() - (h - low_) / (high_ - low_) * area.height(); };
    QPainterPath ground;
    // The fill path drops to the bottom at both ends so it closes over the area under the ground;
    // the outline is a separate path so it is not drawn along the bottom.
    ground.moveTo(xOf(profile_.front().along), area.bottom());
    for (const HeightSample& s : profile_)
        ground.lineTo(xOf(s.along), yOf(s.height));
    ground.lineTo(xOf(profile_.back().along), area.bottom());
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ground, QColor(255, 110, 0, 70));
    p.setPen(QPen(QColor(255, 110, 0), 1.5));
    QPainterPath line;
    line.moveTo(xOf(profile_.front().along), yOf(profile_.front().height));
    for (const HeightSample& s : profile_)
        line.lineTo(xOf(s.along), yOf(s.height));
    p.drawPath(line);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The heights at the top and bottom, the distance at the end.
    p.setPen(Qt::black);
    p.drawText(QRect(0, area.top() - fontMetrics().ascent() / 2, area.left() - 3, fontMetrics().height()),
               Qt::AlignRight, QString("%1 m").arg(high_, 0, 'f', 0));
    p.drawText(QRect(0, area.bottom() - fontMetrics().height() + 2, area.left() - 3, fontMetrics().height()),
               Qt::AlignRight, QString("%1 m").arg(low_, 0, 'f', 0));
    p.drawText(QRect(area.left(), area.bottom() + 2, area.width(), fontMetrics().height()), Qt::AlignLeft, "0");
    p.drawText(QRect(area.left(), area.bottom() + 2, area.width(), fontMetrics().height()), Qt::AlignRight,
               QString("%1 km").arg(length_ / 1000.0, 0, 'f', 1));

    // The hills: a triangle at their place along, filled red when climbed, with the name in the
    // first of two rows where it does not run into the name before it (else left unnamed).
    int rowEnd[2] = {-1, -1};
    for (const Hill& h : hills_) {
        const int x = static_cast<int>(xOf(h.along));
        p.setPen(QColor(90, 90, 90));
        p.drawLine(x, area.top(), x, area.bottom());
        const QPoint tri[3] = {QPoint(x, area.top() + 6), QPoint(x - 5, area.top() - 2), QPoint(x + 5, area.top() - 2)};
        p.setBrush(h.climbed ? QColor(200, 0, 0) : QColor(Qt::white));
        p.setPen(Qt::black);
        p.drawPolygon(tri, 3);
        const QString name = ToQt(h.name);
        const int w = fontMetrics().horizontalAdvance(name);
        const int tx = std::clamp(x + 7, 0, std::max(0, width() - w - 2));
        // Example: a name placed at 100 and 60 wide ends row 0 at 164; a next name at 140 goes to
        // row 1, and a third at 150, with the second also 60 wide, fits neither row and is left
        // unnamed.
        for (int row = 0; row < 2; ++row) {
            if (tx <= rowEnd[row])
                continue;
            p.drawText(tx, area.top() + fontMetrics().ascent() - 4 + row * fontMetrics().height(), name);
            rowEnd[row] = tx + w + 4;
            break;
        }
    }
    if (pointer_ >= 0) {
        const int x = static_cast<int>(xOf(pointer_));
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawLine(x, area.top(), x, area.bottom());
    }
}

void CRouteProfile::mouseMoveEvent(QMouseEvent* event)
{
    // Without heights the profile is blank, but the place along is still shown on the map.
    if (length_ <= 0)
        return;
    // The metres along are kept for the dashed line and passed to onPointer.
    pointer_ = AlongAt(event->position().toPoint().x());
    update();
    if (onPointer)
        onPointer(pointer_);
}

void CRouteProfile::leaveEvent(QEvent*)
{
    // Only a pointer that was shown is cleared, and onPointer gets -1 so the panel clears the
    // map's marker.
    if (pointer_ < 0)
        return;
    pointer_ = -1;
    update();
    if (onPointer)
        onPointer(-1);
}
