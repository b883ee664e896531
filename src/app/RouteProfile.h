// The route's height profile: distance along the route against the ground's height, the hills
// within reach marked on it. The pointer over it tells where along the route it points, so that
// the map can show that place.
#pragma once
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "route/RouteSummary.h"

class CRouteProfile : public QWidget {
    Q_OBJECT
public:
    explicit CRouteProfile(QWidget* parent = nullptr);

    // Shows the profile and hills of summary (an empty profile shows a hint).
    void SetSummary(const RouteSummary& summary);
    // Called with the metres along the route under the pointer, and with a negative number when
    // the pointer leaves the profile.
    std::function<void(double along)> onPointer;

    // The metres along the route shown at widget column x (clamped to the profile's ends).
    double AlongAt(int x) const;
    // The profile's plotting area within the widget.
    QRect PlotArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Hill {
        double along = 0;
        std::string name;
        bool climbed = false;
    };
    std::vector<HeightSample> profile_;
    std::vector<Hill> hills_;
    double length_ = 0, low_ = 0, high_ = 0;
    double pointer_ = -1;  // metres along under the pointer; negative when none
};
