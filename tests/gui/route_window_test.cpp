// The route mode in the real window: the "Route" button and the menu's "Plan a route" turn it on
// with a cross cursor, a click adds a point, a drag on a point moves it, the right button on a
// point removes it, Backspace removes the last, Esc leaves the mode, the summary shows distance and
// time, and Save GPX... writes the route. The data folder has no walking data: straight legs.
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <memory>

#include "RidgeTrack.h"
#include "TempDir.h"
#include "WindowFixture.h"
#include "app/BrackwoldDlg.h"
#include "app/RoutePanel.h"
#include "app/RouteProfile.h"
#include "data/HillTable.h"
#include "grid/NationalGrid.h"
#include "grid/Osgb.h"
#include "lists/HillLists.h"

class RouteWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> folders_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<CBrackwoldDlg> dlg_;
    std::string routeFile_;

    bool Start()
    {
        TempDir::Write(folders_->LastUsed(), "NY300000");
        ShellHooks hooks = recorder_->Hooks();
        recorder_->AnswerClimbDialogs(hooks);
        hooks.askRouteFile = [this](bool) { return routeFile_; };
        dlg_ = std::make_unique<CBrackwoldDlg>(nullptr, hooks);
        if (!dlg_->OnInitDialog())
            return false;
        return QTest::qWaitForWindowExposed(dlg_.get());
    }
    const RoutePlan& Plan() { return dlg_->routePanel().editor().Plan(); }
    void Click(const QPoint& p) { QTest::mouseClick(dlg_.get(), Qt::LeftButton, {}, p); }
    QFrame* Panel() { return dlg_->findChild<QFrame*>("routePanel"); }

private slots:
    void init()
    {
        folders_ = std::make_unique<TestFolders>();
        recorder_ = std::make_unique<Recorder>();
    }
    void cleanup()
    {
        dlg_.reset();
        recorder_.reset();
        folders_.reset();
    }

    void clicksPlanAndTheSummaryShowsDistanceAndTime()
    {
        QVERIFY(Start());
        auto* button = dlg_->findChild<QPushButton*>("route");
        QVERIFY(button != nullptr && button->isVisible());
        QVERIFY(!Panel()->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(dlg_->RouteMode());
        QVERIFY(button->isChecked());
        QCOMPARE(dlg_->cursor().shape(), Qt::CrossCursor);
        QVERIFY(Panel()->isVisible());
        // The panel lies over the map's bottom-right corner.
        QVERIFY(Panel()->geometry().right() < dlg_->view().MapWidth);
        QVERIFY(Panel()->geometry().bottom() < dlg_->view().MapHeight);

        // 25 m a pixel: 200 pixels east are 5.0 km, an hour at 5 km/h.
        Click(QPoint(200, 200));
        Click(QPoint(400, 200));
        QCOMPARE(Plan().Points().size(), size_t(2));
        const QString totals = dlg_->findChild<QLabel*>("routeTotals")->text();
        QVERIFY2(totals.startsWith("5.0 km"), qPrintable(totals));
        QVERIFY2(totals.contains("1:00"), qPrintable(totals));
        // The pointer half way along the profile marks the place 2.5 km along on the map.
        auto* profile = Panel()->findChild<CRouteProfile*>("routeProfile");
        const QRect plot = profile->PlotArea();
        const QPoint half(plot.left() + plot.width() / 2, plot.center().y());
        QMouseEvent over(QEvent::MouseMove, QPointF(half), QPointF(profile->mapToGlobal(half)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(profile, &over);
        RouteEditor& editor = dlg_->routePanel().editor();
        QVERIFY(editor.HasMarker());
        const double metresAPixel = 5000.0 / plot.width();
        QVERIFY(std::abs(editor.Marker().easting - (Plan().Points()[0].easting + 2500)) <= metresAPixel);
        QCOMPARE(editor.Marker().northing, Plan().Points()[0].northing);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(profile, &leave);
        QVERIFY(!editor.HasMarker());
        // A click on the panel (its profile) adds nothing to the route under it.
        QTest::mouseClick(profile, Qt::LeftButton, {}, profile->rect().center());
        QCOMPARE(Plan().Points().size(), size_t(2));

        QTest::keyClick(dlg_.get(), Qt::Key_Backspace);
        QCOMPARE(Plan().Points().size(), size_t(1));
        QVERIFY(dlg_->findChild<QLabel*>("routeTotals")->text().startsWith("0.0 km"));
        QTest::keyClick(dlg_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Plan().Points().size(), size_t(2));

        QTest::keyClick(dlg_.get(), Qt::Key_Escape);
        QVERIFY(!dlg_->RouteMode());
        QVERIFY(!button->isChecked());
        QVERIFY(!Panel()->isVisible());
        QVERIFY(dlg_->cursor().shape() != Qt::CrossCursor);
        // Out of the mode a click plans nothing.
        Click(QPoint(300, 300));
        QCOMPARE(Plan().Points().size(), size_t(2));
    }

    void dragMovesAPointAndTheRightButtonRemovesIt()
    {
        QVERIFY(Start());
        dlg_->SetRouteMode(true);
        Click(QPoint(200, 200));
        Click(QPoint(300, 200));
        Click(QPoint(400, 200));
        // Dragged from beside the middle point to below it.
        QTest::mousePress(dlg_.get(), Qt::LeftButton, {}, QPoint(302, 201));
        const QPoint to(300, 260);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(dlg_->mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dlg_.get(), &move);
        QTest::mouseRelease(dlg_.get(), Qt::LeftButton, {}, to);
        QCOMPARE(Plan().Points().size(), size_t(3));
        double east = 0, north = 0;
        dlg_->view().Frame().GridOf(to.x(), to.y(), east, north);
        QCOMPARE(Plan().Points()[1].easting, east);
        QCOMPARE(Plan().Points()[1].northing, north);

        QContextMenuEvent right(QContextMenuEvent::Mouse, to, dlg_->mapToGlobal(to));
        QApplication::sendEvent(dlg_.get(), &right);
        QCOMPARE(Plan().Points().size(), size_t(2));
        QVERIFY(dlg_->findChildren<QMenu*>().isEmpty() || !dlg_->findChild<QMenu*>()->isVisible());
    }

    void theMenuTurnsTheModeOnAndSaveWritesTheRoute()
    {
        QVERIFY(Start());
        const QPoint at(250, 250);
        dlg_->ShowMapMenu(at, dlg_->mapToGlobal(at));
        QMenu* menu = dlg_->findChild<QMenu*>();
        QVERIFY(menu != nullptr);
        QAction* plan = menu->findChild<QAction*>("planRoute");
        QVERIFY(plan != nullptr);
        QCOMPARE(plan->text(), QString("Plan a route"));
        plan->trigger();
        menu->close();
        QTRY_VERIFY(dlg_->RouteMode());
        Click(QPoint(200, 200));
        Click(QPoint(260, 280));
        routeFile_ = folders_->root / "walk.gpx";
        const size_t said = recorder_->messages.size();
        QTest::mouseClick(dlg_->findChild<QPushButton*>("routeSave"), Qt::LeftButton);
        QVERIFY(std::filesystem::exists(routeFile_));
        // Cleared, then opened again from the file: the same two points.
        QTest::mouseClick(dlg_->findChild<QPushButton*>("routeClear"), Qt::LeftButton);
        QVERIFY(Plan().Empty());
        QTest::mouseClick(dlg_->findChild<QPushButton*>("routeOpen"), Qt::LeftButton);
        QCOMPARE(Plan().Points().size(), size_t(2));
        // Nothing said but the empty data folder's missing tiles.
        for (size_t i = said; i < recorder_->messages.size(); ++i)
            QVERIFY2(recorder_->messages[i].text.find("10kSquaresOutput") != std::string::npos,
                     recorder_->messages[i].text.c_str());
    }

    void theHillsLineFollowsTheListChosen()
    {
        QVERIFY(Start());
        // A route over Helvellyn's summit, with the map found there.
        const HillRecord* helvellyn = nullptr;
        for (const HillRecord* h = g_Hills; h->number != 0; ++h)
            if (h->number == 2515)
                helvellyn = h;
        QVERIFY(helvellyn != nullptr);
        ReferencePoint summit;
        QVERIFY(ReadGridReference(helvellyn->gridRef10, summit));
        int64_t east = 0, north = 0;
        QVERIFY(FullCoordinatesMetres(summit.letters, summit.eastMetres, summit.northMetres, east, north));
        QVERIFY(dlg_->view().LocateGridRef("NY341151"));
        dlg_->SetRouteMode(true);
        int x = 0, y = 0;
        QVERIFY(dlg_->view().Frame().PixelOf(east, north, x, y));
        Click(QPoint(x - 40, y));
        Click(QPoint(x + 40, y));
        QCOMPARE(Plan().Points().size(), size_t(2));
        auto* hills = dlg_->findChild<QLabel*>("routeHills");
        QVERIFY2(hills->text().contains(" hill"), qPrintable(hills->text()));
        int wainwrights = -1;
        for (int list = 0; list < kClassCount; ++list)
            if (HillListName(list) == "Wainwright")
                wainwrights = list;
        QVERIFY(wainwrights >= 0);
        auto* combo = dlg_->findChild<QComboBox*>("hillList");
        const int index = combo->findData(wainwrights);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        QTRY_VERIFY2(hills->text().startsWith("1 Wainwright"), qPrintable(hills->text()));
    }

    // An imported track is summed up in the panel while no route is planned: its name, distance,
    // hills, moving time and profile, whose pointer marks the map; the route mode shows the route
    // instead, and Clear track takes the track and the panel away. A track without times says so.
    void anImportedTrackIsSummedUpWithItsMovingTime()
    {
        QVERIFY(Start());
        // The ridge of Helvellyn walked at 20 m every 15 s, with ten minutes' rest half way.
        const std::vector<double> east = {334636, 334396, 334396, 334245, 334755};
        const std::vector<double> north = {513068, 513500, 514900, 515156, 515823};
        std::vector<double> x, y;
        std::vector<int> seconds;
        double length = 0;
        int t = 0, walking = 0;
        for (size_t leg = 0; leg + 1 < east.size(); ++leg) {
            const double metres = std::hypot(east[leg + 1] - east[leg], north[leg + 1] - north[leg]);
            length += metres;
            const int steps = static_cast<int>(std::ceil(metres / 20));
            for (int k = 0; k < steps; ++k, t += 15, walking += 15) {
                x.push_back(east[leg] + (east[leg + 1] - east[leg]) * k / steps);
                y.push_back(north[leg] + (north[leg + 1] - north[leg]) * k / steps);
                seconds.push_back(t);
            }
            if (leg == 1)
                for (int rest = 0; rest < 20; ++rest, t += 30) {
                    x.push_back(east[2]);
                    y.push_back(north[2]);
                    seconds.push_back(t);
                }
        }
        x.push_back(east.back());
        y.push_back(north.back());
        seconds.push_back(t);
        COsgbTransform transform;
        QVERIFY(transform.Inverse(x, y));
        std::string gpx = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>";
        char point[200];
        for (size_t i = 0; i < x.size(); ++i) {
            std::snprintf(point, sizeof point, "<trkpt lat=\"%.9f\" lon=\"%.9f\"><time>2023-06-17T%02d:%02d:%02dZ</time></trkpt>",
                          y[i], x[i], 9 + seconds[i] / 3600, seconds[i] / 60 % 60, seconds[i] % 60);
            gpx += point;
        }
        gpx += "</trkseg></trk></gpx>";
        TempDir::Write(folders_->root / "ridge.gpx", gpx);
        recorder_->trackFile = folders_->root / "ridge.gpx";
        dlg_->ImportTrack();
        QTRY_VERIFY(Panel()->isVisible());
        CRoutePanel& panel = dlg_->routePanel();
        QVERIFY(panel.ShowsTrack());
        QCOMPARE(panel.TitleText(), QString("Track: ridge.gpx"));
        QVERIFY2(panel.TotalsText().startsWith(QString::number(length / 1000, 'f', 1) + " km"),
                 qPrintable(panel.TotalsText()));
        // The three summits, climbed now that the import has added them.
        QVERIFY2(panel.HillsText().startsWith("3 hills, all climbed"), qPrintable(panel.HillsText()));
        // Moving: the walking less the first step after the rest, which ends a stretch too long.
        const int minutes = static_cast<int>(std::lround((walking - 15) / 60.0));
        QCOMPARE(panel.MovingText(), QString("Moving time 0:%1").arg(minutes, 2, 10, QChar('0')));
        QVERIFY(!dlg_->findChild<QPushButton*>("routeSave")->isVisible());
        QVERIFY(dlg_->findChild<QPushButton*>("trackClear")->isVisible());

        // The pointer over the profile's middle marks the track half way along.
        auto* profile = panel.profile();
        const QRect plot = profile->PlotArea();
        const QPoint half(plot.left() + plot.width() / 2, plot.center().y());
        QMouseEvent over(QEvent::MouseMove, QPointF(half), QPointF(profile->mapToGlobal(half)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(profile, &over);
        RouteEditor& editor = panel.editor();
        QVERIFY(editor.HasMarker());
        const GridMetres expected = PointAlong(dlg_->view().trackLayer.lines, profile->AlongAt(half.x()));
        QVERIFY(std::hypot(editor.Marker().easting - expected.easting, editor.Marker().northing - expected.northing) < 1);
        QVERIFY(std::abs(editor.Marker().northing - 514300) < 400);

        // Planning shows the route; leaving the mode shows the track again.
        dlg_->SetRouteMode(true);
        QVERIFY(!panel.ShowsTrack());
        QVERIFY(dlg_->findChild<QPushButton*>("routeSave")->isVisible());
        QVERIFY(!dlg_->findChild<QLabel*>("routeTitle")->isVisible());
        dlg_->SetRouteMode(false);
        QVERIFY(Panel()->isVisible());
        QVERIFY(panel.ShowsTrack());

        // Without times: no moving time, and it says so.
        TempDir::Write(folders_->root / "plain.gpx", HelvellynRidgeGpx(false));
        recorder_->trackFile = folders_->root / "plain.gpx";
        recorder_->dates = {20230618};
        dlg_->ImportTrack();
        QTRY_COMPARE(panel.TitleText(), QString("Track: plain.gpx"));
        QCOMPARE(panel.MovingText(), QString("No moving time: the track has no times"));

        QTest::mouseClick(dlg_->findChild<QPushButton*>("trackClear"), Qt::LeftButton);
        QTRY_VERIFY(!dlg_->climbs().HasTrack());
        QVERIFY(!Panel()->isVisible());
    }
};

QTEST_MAIN(RouteWindowTest)
#include "route_window_test.moc"
