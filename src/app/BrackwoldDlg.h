// The main window: the map picture with the search box, the buttons, the arrow cross, the
// information box and the link texts below it. It starts the program, lays itself out once, routes
// every key and mouse event to one operation of the map view, and cleans up at the end.
#pragma once
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/DlgShell.h"
#include "app/PrintMapDlg.h"
#include "log/OwnClimbs.h"
#include "map/MapView.h"
#include "map/qt/QtHillPainter.h"
#include "platform/Settings.h"
#include "render/GroundDrawer.h"
#include "render/MapSources.h"
#include "search/Suggest.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class CFindEdit;
class CRoutePanel;
class CPageFrameOverlay;

class CBrackwoldDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBrackwoldDlg(QWidget* parent = nullptr, ShellHooks hooks = {});
    ~CBrackwoldDlg() override;

    // The start-up sequence. False when the program is to end at once (status 0): no temporary
    // folder, or the terms refused. The window is then not run.
    bool OnInitDialog();
    // The clean-up at the end of the run: the map's arrays freed and the two bitmap files deleted.
    void OnDestroy();

    void SetLinksVisible(bool show);
    // A document of the data folder's Documentation folder.
    std::string DocumentPath(const char* name) const;
    void ShowAboutDocument();
    void ShowUserGuide();
    void ShowAboutBox();
    void OnLinkClicked(int control);
    void RunFind();
    // The suggestions under the search box: filled anew from the box's text once the typing has
    // paused for the events already queued; hidden below two characters.
    void RefreshSuggestions();
    // Takes the suggestion of row of the popup: hides the popup and locates it.
    void TakeSuggestion(int row);
    void HideSuggestions();
    // Whether the walker has moved into the popup (arrow keys or pointer), so that Enter takes its
    // current suggestion instead of running Find.
    bool InSuggestions() const;
    // Shows list (kAllHills or a list) on the map, in the drop-down, and remembers it.
    void ChooseHillList(int list);
    // Opens the "Hill lists" window.
    void ShowHillLists();

    // The map's right-button menu at client point pos (the climb and track items over the map).
    void ShowMapMenu(const QPoint& pos, const QPoint& globalPos);
    // The map's menu items (the Hill lists window runs the same OwnClimbs operations): each changes
    // the own log or the track and shows the change at once.
    void MarkAsClimbed(int32_t number);
    void Unmark(int32_t number);
    void ImportTrack();
    void ClearTrack();

    MapView& view() { return view_; }
    // The route mode: on or off (the "Route" button, the menu's "Plan a route", Esc), and the
    // panel with the route being planned.
    void SetRouteMode(bool on);
    bool RouteMode() const;
    CRoutePanel& routePanel() { return *routePanel_; }
    OwnClimbs& climbs() { return climbs_; }
    // What draws the map at the scales other than the tiles'.
    CGroundDrawer& ground() { return ground_; }
    Shell& shell() { return shell_; }
    const std::string& VersionText() const { return versionText_; }
    // Height of the outer rectangle and the count of climbing-log records, as measured at start-up.
    int OuterHeight() const { return outerHeight_; }
    int ClimbingLogCount() const { return logCount_; }

    // One flag per link text, for controls 1036, 1038 and 1035 in this order.
    bool LinkVisited[3] = {false, false, false};

    // The "Print map..." dialog while it is open (null otherwise), and the page's frame over the map.
    CPrintMapDlg* PrintMapDialog() const { return printDlg_.data(); }
    CPageFrameOverlay* PageFrame() const { return pageFrame_; }
    // Puts the page's frame where the open dialog's page lies on the map as shown now, or takes it
    // away when the dialog is closed.
    void PlacePageFrame();
    // What draws the printed page's map: the data folder's detail unless a test gives its own.
    void SetPageDrawing(MapDrawing drawing) { pageDrawing_ = std::move(drawing); }

    // Dialog units to pixels with the dialog font.
    int DluX(int units) const;
    int DluY(int units) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void done(int result) override;

private:
    friend class CDlgShell;

    void CreateControls();
    void ApplyColours();
    void WaitUntilMaximised();
    void LayOutControls();
    void SetLinkFont();
    void UpdateLinkColour(int control);
    bool HandleKey(QObject* watched, QKeyEvent* key);
    void ShowContextMenu(const QPoint& globalPos, QMenu* menu);
    // Opens the "Print map..." dialog beside the map, the page centred on the planned route, else
    // on the imported track, else on the map's centre; brings it forward when it is open already.
    void ShowPrintMap();
    // What the map shows that a page can show too.
    CPrintMapDlg::MapState PrintMapState() const;
    // The page's frame takes presses inside it and follows the pointer while the button is held
    // (each true when the frame took the event).
    bool PageFramePress(QMouseEvent* event);
    bool PageFrameMove(QMouseEvent* event);
    bool PageFrameRelease(QMouseEvent* event);
    void DragPageTo(const QPoint& p);
    // The climb and track items of the map's menu, for the hill under the pointer (or none).
    void AddClimbItems(QMenu* menu, const HillRecord* hill);
    // The information box anew at the point the menu was opened, after the climbs changed.
    void RefreshHoverAfterChange();
    void MoveDone();
    // Zooms by steps about client point (x, y) and describes the point there anew.
    void Zoom(int steps, int x, int y);
    // Remembers the scale and the middle of the map for the next start.
    void RememberView();
    // Shows the scale and place remembered from the last run, when it was not the tiles' scale.
    void RestoreView();
    void PlaceSuggestions();
    void MoveInSuggestions(int step);
    QWidget* Control(int id) const;
    // The route mode's controls and events (each true when the route took the event).
    void CreateRouteControls();
    void PlaceRouteControls();
    void AddRouteItem(QMenu* menu);
    bool RoutePress(QMouseEvent* event);
    bool RouteMove(QMouseEvent* event);
    void RouteRelease(QMouseEvent* event);
    bool RouteRightPress(const QPoint& pos);
    bool RouteKeyPress(QKeyEvent* key);
    // The imported track's summary in the route panel, shown while no route is being planned.
    void TrackChanged();
    void ShowTrackPanel();
    void Place(QWidget* control, int x, int y, int width = -1, int height = -1);

    CDlgShell shell_;
    MapView view_;
    OwnClimbs climbs_;
    QPoint menuPoint_{-1, -1};  // where the map's menu was opened, in client coordinates
    bool started_ = false;     // start-up complete: input is handled from then on
    bool finding_ = false;     // a Find is running (and showing its result)
    bool destroyed_ = false;
    std::string versionText_;
    int outerHeight_ = 0;
    int logCount_ = 0;
    QFont dialogFont_;
    int charWidth_ = 6;
    int lineHeight_ = 13;

    QLabel* picture_ = nullptr;          // 1014
    CFindEdit* searchBox_ = nullptr;     // 1020
    QPlainTextEdit* infoBox_ = nullptr;  // 1027
    QPushButton* find_ = nullptr;        // 1028
    QPushButton* west_ = nullptr;        // 1031
    QPushButton* north_ = nullptr;       // 1029
    QPushButton* south_ = nullptr;       // 1032
    QPushButton* east_ = nullptr;        // 1030
    QPushButton* about_ = nullptr;       // 1001
    QPushButton* userGuide_ = nullptr;   // 1003
    QPushButton* close_ = nullptr;       // 1002
    QPushButton* openToPrint_ = nullptr; // 1004
    QPushButton* printMap_ = nullptr;    // "Print map...": the page at true scale
    QListWidget* results_ = nullptr;     // 1046
    QLabel* texts_[6] = {};              // 1033 .. 1038
    QComboBox* hillList_ = nullptr;      // the list whose hills the map shows, over the map's top-right corner
    QPushButton* hillListsButton_ = nullptr;
    QPushButton* routeButton_ = nullptr;     // the route mode, left of the hill list drop-down
    CRoutePanel* routePanel_ = nullptr;      // over the map's bottom-right corner while planning
    QPointer<CPrintMapDlg> printDlg_;         // the "Print map..." dialog while it is open
    CPageFrameOverlay* pageFrame_ = nullptr;  // the page's frame over the map meanwhile
    MapDrawing pageDrawing_;                  // a test's drawing of the page's map
    bool pageDragging_ = false;               // the frame follows the pointer
    QPoint pageDragStart_;                    // where the frame was taken, and the page's centre then
    double pageStartEast_ = 0, pageStartNorth_ = 0;
    QPushButton* zoomIn_ = nullptr;          // in the arrow cross's top-left corner
    QPushButton* zoomOut_ = nullptr;         // in its bottom-left corner
    int wheelAngle_ = 0;                     // wheel turns not yet a whole step
    QListWidget* suggestionsBox_ = nullptr;  // the popup of suggestions, over whatever lies there
    QTimer* suggestTimer_ = nullptr;         // fills the popup once the queued keys are handled
    std::vector<Suggestion> suggestions_;    // what the popup shows, row by row
    bool inSuggestions_ = false;             // the walker moved into the popup
    std::thread indexBuilder_;               // builds the suggestions' index while the window starts
    std::atomic<bool> indexReady_{false};
    Settings settings_;
    CMapSources sources_;  // before the drawer that uses it
    CGroundDrawer ground_;
    CQtHillPainter hillPainter_;
};
