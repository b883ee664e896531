// The main window's printing at true scale: the "Print map..." dialog beside the map, the page's
// frame over the map while it is open, and the frame's drag, which moves the page's centre.
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>

#include "app/BrackwoldDlg.h"
#include "app/PageFrameOverlay.h"
#include "app/RoutePanel.h"
#include "platform/Folders.h"
#include "platform/qt/QtText.h"
#include "print/PageLayout.h"
#include "print/qt/PageMapSource.h"

CPrintMapDlg::MapState CBrackwoldDlg::PrintMapState() const
{
    CPrintMapDlg::MapState state;
    state.hills = view_.labelLayer.selection;
    state.climbedDates = climbs_.ClimbedDates();
    state.track = view_.trackLayer.lines;
    if (routePanel_ != nullptr) {
        state.route = routePanel_->editor().Line();
        state.routePoints = routePanel_->editor().Plan().Points();
    }
    return state;
}

void CBrackwoldDlg::ShowPrintMap()
{
    if (!started_)
        return;
    if (printDlg_) {
        printDlg_->raise();
        printDlg_->activateWindow();
        return;
    }
    MapDrawing drawing = pageDrawing_;
    std::string error;
    if (!drawing)
        drawing = OpenPageMap(view_.DataFolder, error);
    if (!drawing) {
        shell_.MessageBox(error, "Print map", MessageButtons::Ok, true);
        return;
    }
    CPrintMapDlg::MapState state = PrintMapState();
    std::vector<std::vector<GridMetres>> route{state.route, state.routePoints};
    if (!MiddleOfLines(route, state.centreEast, state.centreNorth) &&
        !MiddleOfLines(state.track, state.centreEast, state.centreNorth)) {
        const MapFrame frame = view_.Frame();
        frame.GridOf(frame.Width() / 2, frame.Height() / 2, state.centreEast, state.centreNorth);
    }
    auto* dialog = new CPrintMapDlg(shell_, std::move(state), std::move(drawing), DownloadsFolder(), this);
    printDlg_ = dialog;
    dialog->SetMapNow([this] { return PrintMapState(); });
    connect(dialog, &CPrintMapDlg::PageChanged, this, [this] { PlacePageFrame(); });
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        printDlg_.clear();
        pageDragging_ = false;
        PlacePageFrame();
        dialog->deleteLater();
    });
    if (pageFrame_ == nullptr)
        pageFrame_ = new CPageFrameOverlay(this);
    // Over a top corner of the map, on the side away from the page, so that the frame stays in view:
    // the left corner, or the right one below the controls there.
    dialog->adjustSize();
    double x = 0, y = 0;
    view_.Frame().PixelCentreOf(dialog->Request().centreEast, dialog->Request().centreNorth, x, y);
    const QPoint corner = x < view_.MapWidth / 2.0
                              ? QPoint(view_.MapWidth - dialog->width() - 16, hillList_->geometry().bottom() + 12)
                              : QPoint(12, 12);
    dialog->move(mapToGlobal(corner));
    dialog->show();
    PlacePageFrame();
}

void CBrackwoldDlg::PlacePageFrame()
{
    if (pageFrame_ == nullptr)
        return;
    PageLayout layout;
    std::string error;
    const MapFrame frame = view_.Frame();
    if (!printDlg_ || !frame.Valid() || !LayOutPage(printDlg_->Request(), layout, error)) {
        pageFrame_->hide();
        return;
    }
    const std::string caption = PaperText(layout.request.paper, layout.request.landscape) + " " +
                                ScaleText(layout.request.scale);
    pageFrame_->ShowPage(PageOnView(layout, frame), view_.MapWidth, view_.MapHeight, ToQt(caption));
    // Above the map's picture, under every control that lies over the map.
    pageFrame_->lower();
    picture_->lower();
}

bool CBrackwoldDlg::PageFramePress(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!printDlg_ || pageFrame_ == nullptr || !pageFrame_->Holds(p.x(), p.y()))
        return false;
    pageDragging_ = true;
    pageDragStart_ = p;
    const PageRequest request = printDlg_->Request();
    pageStartEast_ = request.centreEast;
    pageStartNorth_ = request.centreNorth;
    return true;
}

bool CBrackwoldDlg::PageFrameMove(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!pageDragging_ || !printDlg_) {
        // The hand shows over the frame, where a press takes it.
        const bool over = printDlg_ && pageFrame_ != nullptr && pageFrame_->Holds(p.x(), p.y());
        if (over)
            setCursor(Qt::SizeAllCursor);
        else if (RouteMode())
            setCursor(Qt::CrossCursor);
        else
            unsetCursor();
        return false;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    DragPageTo(p);
    return true;
}

void CBrackwoldDlg::DragPageTo(const QPoint& p)
{
    // The page follows the hand, at the map's scale.
    const double m = view_.MetresPerPixel();
    if (printDlg_)
        printDlg_->MovePage(pageStartEast_ + (p.x() - pageDragStart_.x()) * m,
                            pageStartNorth_ - (p.y() - pageDragStart_.y()) * m);
}

bool CBrackwoldDlg::PageFrameRelease(QMouseEvent* event)
{
    if (!pageDragging_)
        return false;
    pageDragging_ = false;
    DragPageTo(event->position().toPoint());
    return true;
}
