// The route planner's panel: its controls and the summary it keeps in view.
#include "app/RoutePanel.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/RouteProfile.h"
#include "lists/HillLists.h"
#include "map/MapView.h"
#include "platform/qt/QtText.h"

// The editor gets each leg between two grid points from data_; data_ is declared before editor_,
// so it is built first, but it is only opened by OpenData.
CRoutePanel::CRoutePanel(MapView& view, QWidget* parent)
    : QFrame(parent), view_(view),
      editor_([this](GridMetres a, GridMetres b, bool straight) { return data_.Leg(a, b, straight); })
{
    setObjectName("routePanel");
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // With auto-fill and a white Window colour the frame paints an opaque background instead of
    // letting the map show through.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(palette);

    title_ = new QLabel(this);
    title_->setObjectName("routeTitle");
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    // Title, note and moving time start hidden: ShowTrack shows the title and moving time in track
    // mode, and OpenData shows the note when the data has no network.
    title_->hide();
    totals_ = new QLabel(this);
    totals_->setObjectName("routeTotals");
    hills_ = new QLabel(this);
    hills_->setObjectName("routeHills");
    note_ = new QLabel(this);
    note_->setObjectName("routeNote");
    note_->setWordWrap(true);
    note_->hide();
    moving_ = new QLabel(this);
    moving_->setObjectName("routeMoving");
    moving_->hide();
    profile_ = new CRouteProfile(this);
    profile_->setObjectName("routeProfile");
    profile_->setFixedSize(340, 110);
    straight_ = new QCheckBox("Straight line", this);
    straight_->setObjectName("routeStraight");
    straight_->setToolTip("Join the next points with straight lines (or hold Shift as you click)");
    auto* save = new QPushButton("Save GPX...", this);
    save->setObjectName("routeSave");
    auto* open = new QPushButton("Open GPX...", this);
    open->setObjectName("routeOpen");
    auto* clear = new QPushButton("Clear", this);
    clear->setObjectName("routeClear");
    // No focus and no auto-default, so pressing these controls leaves the keyboard focus where it
    // was.
    for (QPushButton* b : {save, open, clear}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    straight_->setFocusPolicy(Qt::NoFocus);
    clearTrack_ = new QPushButton("Clear track", this);
    clearTrack_->setObjectName("trackClear");
    clearTrack_->setAutoDefault(false);
    clearTrack_->setFocusPolicy(Qt::NoFocus);
    clearTrack_->hide();

    // The toggle and the buttons share one widget so that ShowTrack can hide or show them
    // together.
    routeControls_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(routeControls_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(straight_);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(open);
    buttons->addWidget(clear);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    layout->addWidget(title_);
    layout->addWidget(totals_);
    layout->addWidget(moving_);
    layout->addWidget(hills_);
    layout->addWidget(note_);
    layout->addWidget(profile_);
    layout->addWidget(routeControls_);
    layout->addWidget(clearTrack_, 0, Qt::AlignRight);

    connect(straight_, &QCheckBox::toggled, this, [this](bool on) { editor_.straightLine = on; });
    connect(save, &QPushButton::clicked, this, [this] { editor_.SaveGpx(view_.shell(), Heights()); });
    // Opening a GPX file always opens the walking data first; the panel is refreshed only when
    // OpenGpx returns true.
    connect(open, &QPushButton::clicked, this, [this] {
        OpenData();
        if (editor_.OpenGpx(view_.shell()))
            Refresh();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        editor_.Clear();
        Refresh();
    });
    connect(clearTrack_, &QPushButton::clicked, this, [this] {
        if (onClearTrack)
            onClearTrack();
    });
    // A negative distance clears the marker. In track mode the distance becomes a point along the
    // map's track lines; otherwise the editor places the marker at that distance along its route.
    // The overlays are redrawn in every case.
    profile_->onPointer = [this](double along) {
        if (along < 0)
            editor_.ClearMarker();
        else if (showsTrack_)
            editor_.SetMarkerPoint(PointAlong(view_.trackLayer.lines, along));
        else
            editor_.SetMarker(along);
        view_.RedrawOverlays();
    };
    Refresh();
    adjustSize();
}

void CRoutePanel::OpenData()
{
    if (dataOpen_)
        return;
    // The flag is set before Open, so Open runs at most once per panel, even when it leaves no
    // network.
    dataOpen_ = true;
    data_.Open(view_.DataFolder);
    if (!data_.HasNetwork()) {
        note_->setText(ToQt("Straight lines only: " + data_.Why() + "."));
        note_->show();
    }
}

void CRoutePanel::SetTrack(const std::vector<std::vector<GridMetres>>& lines, const std::string& name,
                           int64_t movingSeconds, const std::vector<TrackHill>& hills)
{
    // Empty lines mean no track: the summary is reset and the title and moving time cleared;
    // showsTrack_ itself only changes in ShowTrack.
    hasTrack_ = !lines.empty();
    trackSummary_ = RouteSummary();
    if (!hasTrack_) {
        title_->clear();
        moving_->clear();
        return;
    }
    // The walking data is opened here because Heights() returns a default HeightAt until the
    // height model is open.
    OpenData();
    GpxTrack track;
    track.lines = lines;
    trackSummary_ = SummariseTrack(track, Heights(), view_.ClimbedDates, &hills);
    title_->setText(ToQt("Track: " + name));
    // In whole minutes, rounded as the companion's moving_min is.
    const long long minutes = std::llround(static_cast<double>(movingSeconds) / 60.0);
    // For 5430 s, 90.5 minutes rounds to 91 and shows as "Moving time 1:31"; 65 minutes shows as
    // "1:05". The negative test is on the seconds, before rounding.
    moving_->setText(movingSeconds < 0 ? QString("No moving time: the track has no times")
                                       : QString("Moving time %1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar('0')));
}

void CRoutePanel::ShowTrack(bool track)
{
    // Track mode needs a track: with hasTrack_ false the panel stays on the route whatever is
    // asked. The marker is cleared because its distance means a place on the route in one mode and
    // on the track in the other.
    showsTrack_ = track && hasTrack_;
    title_->setVisible(showsTrack_);
    moving_->setVisible(showsTrack_);
    clearTrack_->setVisible(showsTrack_);
    routeControls_->setVisible(!showsTrack_);
    editor_.ClearMarker();
}

void CRoutePanel::Refresh(bool again)
{
    // With again, the track's stored summary re-marks its hills against the current climbed dates,
    // while in route mode the editor is told its summary changed before it is asked for it.
    if (again && showsTrack_)
        MarkClimbedHills(trackSummary_, view_.ClimbedDates);
    if (again && !showsTrack_)
        editor_.SummaryChanged();
    const RouteSummary& summary =
        showsTrack_ ? trackSummary_ : editor_.Summary(Heights(), view_.ClimbedDates);
    totals_->setText(ToQt(RouteTotalsText(summary)));
    // A negative selection means no list is chosen, and all hills are listed.
    const int list = view_.labelLayer.selection;
    const std::string hills = RouteHillsText(summary.hills, list >= 0 ? list : kAllHills);
    hills_->setText(hills.empty() ? QString("No hills within 50 m") : ToQt(hills));
    profile_->SetSummary(summary);
    // The panel grows and shrinks about its bottom-right corner.
    const QPoint corner = geometry().bottomRight();
    adjustSize();
    if (isVisible())
        move(corner.x() - width() + 1, corner.y() - height() + 1);
    view_.RedrawOverlays();
}

HeightAt CRoutePanel::Heights() const
{
    return data_.Heights().IsOpen() ? data_.Heights().Function() : HeightAt();
}

QString CRoutePanel::TotalsText() const
{
    return totals_->text();
}

QString CRoutePanel::HillsText() const
{
    return hills_->text();
}

QString CRoutePanel::TitleText() const
{
    return title_->text();
}

QString CRoutePanel::MovingText() const
{
    return moving_->text();
}

void CRoutePanel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void CRoutePanel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CRoutePanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void CRoutePanel::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}
