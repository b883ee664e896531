// The main window's route mode: the "Route" button and menu item, the panel over the map, and the
// map's mouse and key events handed to the route's rules (RouteEditor) while the mode is on.
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include "app/BrackwoldDlg.h"
#include "app/FindEdit.h"
#include "app/RoutePanel.h"

// Called only from PlaceRouteControls, on its first call, so hillList_ and the map view already
// exist when the button and the panel are made.
void CBrackwoldDlg::CreateRouteControls()
{
    routeButton_ = new QPushButton("Route", this);
    routeButton_->setObjectName("route");
    routeButton_->setCheckable(true);
    routeButton_->setAutoDefault(false);
    routeButton_->setToolTip("Plan a route: click on the map to add points (Esc leaves)");
    routeButton_->setStyleSheet(
        "QPushButton { background-color: rgb(228,240,254); border: 1px solid rgb(122,138,168); padding: 0px 6px; }"
        "QPushButton:checked { background-color: rgb(255,200,150); border: 1px solid rgb(200,90,0); }");
    routeButton_->adjustSize();
    routePanel_ = new CRoutePanel(view_, this);
    routePanel_->hide();
    routePanel_->setCursor(Qt::ArrowCursor);
    // The panel's editor joins the view's overlays, so each RedrawOverlays draws the route too;
    // the panel itself stays hidden until the mode is on or a track is shown.
    view_.overlays.push_back(&routePanel_->editor());
    // Another list chosen: the hills' line for that list (after the window has shown the list).
    climbs_.onTrackChanged = [this] { TrackChanged(); };
    routePanel_->onClearTrack = [this] { ClearTrack(); };
    connect(hillList_, QOverload<int>::of(&QComboBox::activated), this, [this] {
        if (routePanel_->isVisible())
            routePanel_->Refresh(true);
    }, Qt::QueuedConnection);
    // SetRouteMode sets the button's check itself, so the comparison keeps a toggle made from
    // there from calling it a second time.
    connect(routeButton_, &QPushButton::toggled, this, [this](bool on) {
        if (on != RouteMode())
            SetRouteMode(on);
    });
}

// Each later call only places the button again, so this must run after the hill list and "Print
// map..." have their places.
void CBrackwoldDlg::PlaceRouteControls()
{
    if (routeButton_ == nullptr)
        CreateRouteControls();
    // Left of "Print map..." and the hill list drop-down, over the map's top-right corner.
    routeButton_->setFixedHeight(hillList_->height());
    // Four pixels left of "Print map...": with that button at x 600 and this one 60 wide, the
    // button goes to x 536, level with the drop-down.
    routeButton_->move(printMap_->x() - routeButton_->width() - 4, hillList_->y());
    routeButton_->raise();
    routeButton_->show();
}

bool CBrackwoldDlg::RouteMode() const
{
    return routePanel_ != nullptr && routePanel_->editor().On();
}

void CBrackwoldDlg::SetRouteMode(bool on)
{
    // Before start-up is complete, or before the panel exists, the mode stays off and the button
    // is unchecked again, so the button never shows a mode that is not on.
    if (!started_ || routePanel_ == nullptr) {
        if (routeButton_ != nullptr)
            routeButton_->setChecked(false);
        return;
    }
    RouteEditor& editor = routePanel_->editor();
    editor.SetOn(on);
    routeButton_->setChecked(on);
    if (on) {
        routePanel_->OpenData();
        routePanel_->ShowTrack(false);
        routePanel_->Refresh(true);
        // Eight pixels in from the map's bottom-right corner: a map of 800 by 600 and a panel of
        // 240 by 180 put the panel at (552, 412).
        routePanel_->move(view_.MapWidth - routePanel_->width() - 8, view_.MapHeight - routePanel_->height() - 8);
        routePanel_->show();
        routePanel_->raise();
        setCursor(Qt::CrossCursor);
        // The keys of the mode (Backspace, Ctrl+Z) reach the window, not the search box.
        setFocus(Qt::OtherFocusReason);
    } else {
        // With the mode off, the panel goes back to the imported track's summary, or hides when
        // there is none, and the overlays are drawn again.
        unsetCursor();
        ShowTrackPanel();
        view_.RedrawOverlays();
    }
}

// Runs through climbs_.onTrackChanged; the panel always takes the new track, but only shows it
// while no route is being planned.
void CBrackwoldDlg::TrackChanged()
{
    routePanel_->SetTrack(view_.trackLayer.lines, climbs_.TrackName(), climbs_.TrackMovingSeconds(),
                          climbs_.TrackHills());
    if (!RouteMode()) {
        ShowTrackPanel();
        view_.RedrawOverlays();
    }
}

void CBrackwoldDlg::ShowTrackPanel()
{
    routePanel_->ShowTrack(routePanel_->HasTrack());
    if (!routePanel_->ShowsTrack()) {
        routePanel_->hide();
        return;
    }
    routePanel_->Refresh(true);
    routePanel_->move(view_.MapWidth - routePanel_->width() - 8, view_.MapHeight - routePanel_->height() - 8);
    routePanel_->show();
    routePanel_->raise();
}

void CBrackwoldDlg::AddRouteItem(QMenu* menu)
{
    menu->addSeparator();
    QAction* plan = menu->addAction("Plan a route");
    plan->setObjectName("planRoute");
    plan->setCheckable(true);
    plan->setChecked(RouteMode());
    // Queued, so SetRouteMode runs from the event loop after the triggered signal has returned.
    connect(plan, &QAction::triggered, this, [this](bool on) { SetRouteMode(on); }, Qt::QueuedConnection);
}

bool CBrackwoldDlg::RoutePress(QMouseEvent* event)
{
    // True only when the editor took the press, so a press it leaves goes on to the map's own
    // handling.
    if (!started_ || !RouteMode() || event->button() != Qt::LeftButton)
        return false;
    const QPoint p = event->position().toPoint();
    return routePanel_->editor().Press(p.x(), p.y(), view_.Frame());
}

bool CBrackwoldDlg::RouteMove(QMouseEvent* event)
{
    if (!started_ || !RouteMode() || !(event->buttons() & Qt::LeftButton))
        return false;
    const QPoint p = event->position().toPoint();
    if (!routePanel_->editor().DragTo(p.x(), p.y(), view_.Frame()))
        return false;
    view_.RedrawOverlays();
    return true;
}

void CBrackwoldDlg::RouteRelease(QMouseEvent* event)
{
    if (!started_ || !RouteMode() || event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // Read before Release, which may end the drag: a drag that changed nothing still needs the
    // overlays drawn again.
    const bool wasDragging = routePanel_->editor().Dragging();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Finding the way may read the walking data of a square first.
    shell_.SetWaitCursor(true);
    const bool changed = routePanel_->editor().Release(p.x(), p.y(), view_.Frame(), shift);
    shell_.SetWaitCursor(false);
    if (changed) {
        routePanel_->Refresh();
        // The focus returns to the window so that Backspace and Ctrl+Z reach the mode after the
        // click.
        setFocus(Qt::MouseFocusReason);
    } else if (wasDragging) {
        view_.RedrawOverlays();
    }
}

bool CBrackwoldDlg::RouteRightPress(const QPoint& pos)
{
    // True only when the editor took the right press; otherwise the map's menu can open as usual.
    if (!started_ || !RouteMode() || !routePanel_->editor().RightPress(pos.x(), pos.y(), view_.Frame()))
        return false;
    routePanel_->Refresh();
    return true;
}

bool CBrackwoldDlg::RouteKeyPress(QKeyEvent* key)
{
    if (!started_ || !RouteMode())
        return false;
    // In the search box Backspace and Ctrl+Z edit its text; Esc first puts its suggestions away.
    const bool typing = focusWidget() == searchBox_;
    RouteKey which;
    if (key->key() == Qt::Key_Escape && !suggestionsBox_->isVisible())
        which = RouteKey::Escape;
    else if (key->key() == Qt::Key_Backspace && !typing)
        which = RouteKey::Backspace;
    else if (key->matches(QKeySequence::Undo) && !typing)
        which = RouteKey::Undo;
    else
        return false;
    // Esc leaves the mode from anywhere, the search box included, once no suggestions are showing.
    if (which == RouteKey::Escape) {
        SetRouteMode(false);
        return true;
    }
    // Every key chosen above counts as taken, even when the editor changed nothing and the panel
    // is left as it is.
    if (routePanel_->editor().Key(which))
        routePanel_->Refresh();
    return true;
}
