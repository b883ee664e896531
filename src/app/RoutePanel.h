// The route planner's panel over the map: the totals (distance, ascent, descent, Naismith's time),
// the hills of the chosen list along the route, the height profile, the "Straight line" toggle and
// the Save GPX..., Open GPX... and Clear buttons. It owns the walking data and the route's rules
// (RouteEditor); the window forwards the map's events to the editor and calls Refresh after an edit.
// Out of the route mode it sums up an imported track the same way: "Track: NAME", the totals,
// the hills, the moving time and the profile, with a "Clear track" button.
#pragma once
#include <QFrame>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "route/RouteData.h"
#include "route/RouteEditor.h"

class MapView;
class QCheckBox;
class QLabel;
class QPushButton;
class CRouteProfile;

class CRoutePanel : public QFrame {
    Q_OBJECT
public:
    CRoutePanel(MapView& view, QWidget* parent);

    RouteEditor& editor() { return editor_; }
    RouteData& data() { return data_; }
    // Opens the data folder's walking data, once, before the first route.
    void OpenData();
    // The summary, the profile and the map anew after the route changed; again, when the chosen
    // list or the climbs changed.
    void Refresh(bool again = false);
    // The imported track (its lines, its file's name, its moving time in seconds, negative when it
    // has no times, and the hills its import found along it) summed up anew; no lines: no track.
    void SetTrack(const std::vector<std::vector<GridMetres>>& lines, const std::string& name, int64_t movingSeconds,
                  const std::vector<TrackHill>& hills);
    bool HasTrack() const { return hasTrack_; }
    // What the panel shows: the route being planned (with its controls), or the imported track.
    void ShowTrack(bool track);
    bool ShowsTrack() const { return showsTrack_; }
    // The "Clear track" button.
    std::function<void()> onClearTrack;
    // The summary's texts as shown: the totals and the hills' line; the track's name and moving time.
    QString TotalsText() const;
    QString HillsText() const;
    QString TitleText() const;
    QString MovingText() const;
    CRouteProfile* profile() const { return profile_; }

protected:
    // Clicks on the panel stay on it: they never reach the map below.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The ground's heights; none without the height model.
    HeightAt Heights() const;

    MapView& view_;
    RouteData data_;
    bool dataOpen_ = false;
    RouteEditor editor_;
    QLabel* totals_ = nullptr;
    QLabel* hills_ = nullptr;
    QLabel* note_ = nullptr;
    CRouteProfile* profile_ = nullptr;
    QCheckBox* straight_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* moving_ = nullptr;
    QWidget* routeControls_ = nullptr;
    QPushButton* clearTrack_ = nullptr;
    bool hasTrack_ = false;
    bool showsTrack_ = false;
    RouteSummary trackSummary_;
};
