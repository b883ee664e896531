// The walker's own log in the window, driven through the real widgets offscreen: the map's
// right-button menu over a hill, "Mark as climbed..." and "Unmark", "Import GPX track..." with the
// list of found hills, the track on the map, and the two dialogs themselves.
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <thread>

#include "RidgeTrack.h"
#include "WindowFixture.h"
#include "app/BrackwoldDlg.h"
#include "app/ClimbDialogs.h"
#include "lists/HillLists.h"
#include "map/TrackLayer.h"

namespace {

// Hill numbers as the own log writes them (the saved line reads "2515,2023-06-17,manual") and as
// the found-hills table shows them in its first column.
constexpr int32_t kHelvellyn = 2515, kNethermost = 2517, kDollywaggon = 2524;

// The colour of pixel (x, y) from the top of a 24- or 32-bit bottom-up BMP file, as a COLORREF.
uint32_t BmpPixel(const std::string& bmp, int x, int y)
{
    // Reads four bytes at `at` as a little-endian unsigned value, as every BMP header field is
    // stored.
    auto get32 = [&](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint32_t(uint8_t(bmp[at + 2])) << 16 |
               uint32_t(uint8_t(bmp[at + 3])) << 24;
    };
    // Header offsets 18 and 22 hold the width and height, and offset 10 holds where the pixel data
    // starts. A negative height (top-down file) is not handled.
    const int width = int(get32(18)), height = int(get32(22));
    // Offset 28 is the 16-bit bits-per-pixel field. The mask drops the two bytes of the next field
    // that get32 also reads. For example, 24 bits gives 3 bytes a pixel.
    const size_t bytes = (get32(28) & 0xFFFF) / 8;
    // Each row is padded up to a multiple of four bytes. For example, a width of 5 at 3 bytes is
    // 15 bytes, rounded to 16.
    const size_t row = (size_t(width) * bytes + 3) / 4 * 4;
    // Rows are stored bottom-up, so y counted from the top becomes row height-1-y from the start
    // of the data.
    const size_t at = get32(10) + size_t(height - 1 - y) * row + size_t(x) * bytes;
    // The file stores blue, green, red. Putting red in the low byte and blue in the third gives
    // COLORREF order, which is what kTrackColour is compared as.
    return uint8_t(bmp[at + 2]) | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint32_t(uint8_t(bmp[at])) << 16;
}

} // namespace

// Each test gets fresh folders, a fresh recorder and fresh tiles from init. cleanup throws them
// away, so nothing from one test's own log or track leaks into the next.
class OwnLogWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> folders_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<CBrackwoldDlg> dlg_;

    // Builds and shows the main window over the current folders. It returns false if
    // initialisation fails or the window is never exposed.
    bool Start()
    {
        // Helvellyn's square NY31 at the bottom-left of the map.
        TempDir::Write(folders_->LastUsed(), "NY300100");
        ShellHooks hooks = recorder_->Hooks();
        // The recorder answers the date, track-file and found-hills dialogs from its own fields
        // (dates, trackFile) and records what they showed.
        recorder_->AnswerClimbDialogs(hooks);
        dlg_ = std::make_unique<CBrackwoldDlg>(nullptr, hooks);
        // The window is created with the recorder's hooks, so every message and dialog goes
        // through the recorder.
        if (!dlg_->OnInitDialog())
            return false;
        return QTest::qWaitForWindowExposed(dlg_.get());
    }
    // Measured up from the map's bottom edge, so the point stays over the same ground whatever
    // height the map is.
    QPoint HelvellynPixel() const { return QPoint(169, dlg_->view().MapHeight - 204); }
    // The own log lives under dataHome, not data. The mark test reads this file back to check what
    // was saved.
    std::string OwnLogPath() const { return folders_->dataHome + "/brackwold/climbs.csv"; }

    // Opens the map's menu at pos and runs f on it.
    void WithMapMenu(const QPoint& pos, std::function<void(QMenu*)> f)
    {
        // The menu must be found from inside the event loop, once it is up. So the check is queued
        // before the event is sent, and `ran` tells the caller it got that far.
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failing QVERIFY only returns from this lambda. `ran` then stays false, so the
            // QTRY_VERIFY below fails after its timeout.
            QVERIFY(menu != nullptr);
            f(menu);
            ran = true;
            // Closing the menu lets the context-menu handling end. Any action triggered above is
            // left to the event loop.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, dlg_->mapToGlobal(pos));
        QApplication::sendEvent(dlg_.get(), &event);
        QTRY_VERIFY(ran);
        // Lets work queued by the triggered action run before the caller checks its effects.
        QApplication::processEvents();
    }
    // The window's info box, found by its numeric object name, where the hill under the cursor is
    // described.
    QString InfoText() { return dlg_->findChild<QPlainTextEdit*>("1027")->toPlainText(); }

private slots:
    void init()
    {
        folders_ = std::make_unique<TestFolders>();
        recorder_ = std::make_unique<Recorder>();
        // Writes 7 x 4 = 28 tiles, eastings 300 to 900 and northings 100 to 400 in steps of 100
        // (NY_300_100.tif up to NY_900_400.tif). This puts ground under the pixels the track test
        // reads.
        for (int e = 3; e <= 9; ++e)
            for (int n = 1; n <= 4; ++n) {
                char name[64];
                std::snprintf(name, sizeof name, "/10kSquaresOutput/NY_%03d_%03d.tif", e * 100, n * 100);
                QVERIFY(WriteTile(folders_->data + name, 236, 240, 226));
            }
    }
    void cleanup()
    {
        // The window is destroyed first, because it holds hooks taken from the recorder. The
        // folders go last, because both use them.
        dlg_.reset();
        recorder_.reset();
        folders_.reset();
    }

    void markFromTheMapMenuShowsAtOnceAndSurvivesARestart()
    {
        QVERIFY(Start());
        // No own log exists yet in the fresh data folder, so no climbed dates are loaded.
        QVERIFY(dlg_->view().ClimbedDates == nullptr);
        // The date the recorder gives when asked; its format is yyyymmdd.
        recorder_->dates = {20230617};
        WithMapMenu(HelvellynPixel(), [&](QMenu* menu) {
            QAction* mark = menu->findChild<QAction*>("markClimbed");
            QAction* unmark = menu->findChild<QAction*>("unmark");
            QVERIFY(mark != nullptr && unmark != nullptr);
            QCOMPARE(mark->text(), QString("Mark as climbed..."));
            QCOMPARE(unmark->text(), QString("Unmark"));
            // Unmark is disabled while the own log has nothing for this hill.
            QVERIFY(!unmark->isEnabled());  // nothing of the own log to take away yet
            QVERIFY(!menu->findChild<QAction*>("clearTrack")->isEnabled());
            QVERIFY(menu->findChild<QAction*>("about") != nullptr);
            mark->trigger();
        });
        // Marking runs through the event loop, so the test waits for the dates to appear rather
        // than checking at once.
        QTRY_VERIFY(dlg_->view().ClimbedDates != nullptr);
        QCOMPARE((*dlg_->view().ClimbedDates)[kHelvellyn], 20230617);
        QCOMPARE(recorder_->datePrompts, std::vector<std::string>{"On which day did you climb Helvellyn (949 m)?"});
        QVERIFY2(InfoText().contains("Helvellyn") && InfoText().contains("Date Climbed 17/06/2023"),
                 qPrintable(InfoText()));
        // The log is written at once as CSV with a header. The yyyymmdd date becomes 2023-06-17,
        // tagged as a manual entry.
        QCOMPARE(TempDir::Read(OwnLogPath()), std::string("number,date,source\n2515,2023-06-17,manual\n"));

        // Open to Print now offers the climbed-hills map: a log counts as loaded.
        recorder_->answers = {MessageAnswer::Cancel};
        // Cancel ends the question without drawing anything. The test only needs to see that the
        // climbed-hills choice is offered.
        QTest::mouseClick(dlg_->findChild<QPushButton*>("1004"), Qt::LeftButton);
        QVERIFY(recorder_->Has("Print on screen display (Yes) or map of the hills you've climbed (No)"));

        // The next run shows it.
        dlg_.reset();
        // The new window reads the own log from disk, so the mark survives without the old window.
        QVERIFY(Start());
        QVERIFY(dlg_->view().ClimbedDates != nullptr);
        QCOMPARE((*dlg_->view().ClimbedDates)[kHelvellyn], 20230617);

        // Unmark, from the same menu.
        WithMapMenu(HelvellynPixel(), [&](QMenu* menu) {
            QAction* unmark = menu->findChild<QAction*>("unmark");
            QVERIFY(unmark->isEnabled());
            unmark->trigger();
        });
        // With the only marked hill taken away, no climbed dates remain loaded at all, not just an
        // empty set.
        QTRY_VERIFY(dlg_->view().ClimbedDates == nullptr);
        QVERIFY2(!InfoText().contains("Date Climbed"), qPrintable(InfoText()));
    }

    void importATrackFromTheMenuDrawsItAndAddsTheHills()
    {
        QVERIFY(Start());
        // The file is then chosen through recorder_->trackFile, in place of a file dialog.
        TempDir::Write(folders_->root / "ridge.gpx", HelvellynRidgeGpx(false));
        recorder_->trackFile = folders_->root / "ridge.gpx";
        recorder_->dates = {20230618};
        const int height = dlg_->view().MapHeight;
        // Hides hill labels, so the pixel compared below shows only tile or track colour.
        dlg_->view().labelLayer.selection = kNoHills;  // no label over the pixels looked at
        // Away from any summit, the menu still offers the track.
        WithMapMenu(QPoint(20, 20), [&](QMenu* menu) {
            // (20, 20) is away from every summit, so no mark action is offered there.
            QVERIFY(menu->findChild<QAction*>("markClimbed") == nullptr);
            QAction* import = menu->findChild<QAction*>("importTrack");
            QVERIFY(import != nullptr);
            QCOMPARE(import->text(), QString("Import GPX track..."));
            import->trigger();
        });
        // The found-hills dialog is shown with one row for each of the three summits along the
        // ridge.
        QTRY_COMPARE(recorder_->shownRows.size(), size_t{3});
        // The track has no time stamps, so the day is asked once. That one date goes to every
        // ticked hill.
        QVERIFY2(recorder_->datePrompts.size() == 1 && recorder_->datePrompts[0].find("has no time stamps") != std::string::npos,
                 recorder_->datePrompts.empty() ? "no date asked" : recorder_->datePrompts[0].c_str());
        QCOMPARE((*dlg_->view().ClimbedDates)[kDollywaggon], 20230618);
        QCOMPARE((*dlg_->view().ClimbedDates)[kNethermost], 20230618);
        QCOMPARE((*dlg_->view().ClimbedDates)[kHelvellyn], 20230618);
        // The track lies over the tiles in the written map.
        QCOMPARE(BmpPixel(TempDir::Read(folders_->MapBitmap()), 175, height - 160), kTrackColour);

        WithMapMenu(QPoint(20, 20), [&](QMenu* menu) {
            QAction* clear = menu->findChild<QAction*>("clearTrack");
            QVERIFY(clear->isEnabled());
            clear->trigger();
        });
        QTRY_VERIFY(!dlg_->climbs().HasTrack());
        // Clearing rewrites the bitmap without the track, so the same pixel no longer has the
        // track colour.
        QVERIFY(BmpPixel(TempDir::Read(folders_->MapBitmap()), 175, height - 160) != kTrackColour);
    }

    // Long work runs on a thread of its own while the window's thread goes on; the box shows how far
    // it has gone, and its Cancel stops the work.
    void longWorkRunsOffTheWindowsThreadAndCancelStopsIt()
    {
        QVERIFY(Start());
        // This fires only if the window thread's event loop keeps turning while RunWithProgress
        // waits.
        bool windowRan = false;
        QTimer::singleShot(0, this, [&] { windowRan = true; });
        int shownValue = -1;
        QString shownTitle, shownText;
        QTimer poll;
        // Polls every 20 ms for the progress box. It acts only once the box is visible and past
        // zero, so Cancel is pressed after real progress has been shown.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || box->value() <= 0)
                return;
            poll.stop();
            shownValue = box->value();
            shownTitle = box->windowTitle();
            shownText = box->labelText();
            QPushButton* cancel = box->findChild<QPushButton*>();
            QVERIFY(cancel != nullptr);
            QCOMPARE(cancel->text(), QString("Cancel"));
            // Cancelling makes the next progress call return false, which ends the work below.
            cancel->click();
        });
        poll.start(20);
        std::thread::id worker;
        bool stopped = false;
        const bool finished =
            dlg_->shell().RunWithProgress("Import GPX track", "Reading the track long.gpx...", [&](const Progress& progress) {
                worker = std::this_thread::get_id();
                // 3000 steps of 10 ms each. The fraction passed runs from 0 up to just under 1.
                for (int i = 0; i < 3000; ++i) {  // some 30 seconds unless stopped
                    if (!progress(i / 3000.0)) {
                        stopped = true;
                        return false;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return true;
            });
        // A cancelled run makes RunWithProgress report false, and the work saw the stop itself.
        QVERIFY(!finished);
        QVERIFY(stopped);
        // The work ran on another thread, yet the window's timer still fired.
        QVERIFY(worker != std::this_thread::get_id());
        QVERIFY(windowRan);
        QVERIFY(shownValue > 0);
        QCOMPARE(shownTitle, QString("Import GPX track"));
        QCOMPARE(shownText, QString("Reading the track long.gpx..."));

        // Work that runs to its end says so.
        QVERIFY(dlg_->shell().RunWithProgress("Import GPX track", "Quick", [](const Progress& progress) {
            // Reporting the full amount once and returning true is a run to its end.
            return progress(1);
        }));
    }

    void theDateDialogAsksWithTodayByDefault()
    {
        // The second argument is the default date as yyyymmdd, shown in the date field.
        CClimbDateDlg dialog("On which day did you climb Helvellyn (949 m)?", 20230617);
        QCOMPARE(dialog.findChild<QLabel*>("prompt")->text(), QString("On which day did you climb Helvellyn (949 m)?"));
        QCOMPARE(dialog.DateEdit()->date(), QDate(2023, 6, 17));
        dialog.DateEdit()->setDate(QDate(2024, 2, 29));
        // Date() reads the field back as yyyymmdd, including a leap day such as 29 February 2024.
        QCOMPARE(dialog.Date(), 20240229);

        int32_t date = 20230617;
        // Ask shows the dialog modally. So the answer is set up beforehand and runs once the
        // dialog is the active modal widget.
        QTimer::singleShot(0, this, [] {
            auto* shown = qobject_cast<CClimbDateDlg*>(QApplication::activeModalWidget());
            QVERIFY(shown != nullptr);
            shown->DateEdit()->setDate(QDate(2019, 5, 12));
            shown->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
        });
        // OK makes Ask return true and write the chosen day into date.
        QVERIFY(CClimbDateDlg::Ask(nullptr, "When?", date));
        QCOMPARE(date, 20190512);
        QTimer::singleShot(0, this, [] {
            auto* shown = qobject_cast<CClimbDateDlg*>(QApplication::activeModalWidget());
            QVERIFY(shown != nullptr);
            shown->reject();
        });
        // A refused dialog returns false and leaves date as it was.
        QVERIFY(!CClimbDateDlg::Ask(nullptr, "When?", date));
        QCOMPARE(date, 20190512);
    }

    void theFoundHillsDialogListsThemWithTheUnclimbedTicked()
    {
        // Fields in order: number, name, height, a distance shown in metres, date climbed (0 for
        // none, shown as "not yet"), and the tick.
        std::vector<TrackHillRow> rows = {{kDollywaggon, "Dollywaggon Pike", 858, 9, 0, true},
                                          {kNethermost, "Nethermost Pike", 891, 30, 0, true},
                                          {kHelvellyn, "Helvellyn", 949, 23, 20200101, false}};
        CTrackHillsDlg dialog("ridge.gpx", rows, 20230618);
        QTableWidget* table = dialog.Table();
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->item(1, 0)->text(), QString("2517"));
        QCOMPARE(table->item(1, 1)->text(), QString("Nethermost Pike"));
        QCOMPARE(table->item(1, 2)->text(), QString("891 m"));
        QCOMPARE(table->item(1, 3)->text(), QString("30 m"));
        QCOMPARE(table->item(1, 4)->text(), QString("not yet"));
        QCOMPARE(table->item(2, 4)->text(), QString("2020-01-01"));
        QCOMPARE(table->item(0, 0)->checkState(), Qt::Checked);
        QCOMPARE(table->item(2, 0)->checkState(), Qt::Unchecked);
        // The note names the date the ticked hills will be given.
        QVERIFY(dialog.findChild<QLabel*>("note")->text().contains("2023-06-18"));
        // Sorted by height, the ticks still belong to their hills.
        table->setSortingEnabled(true);
        // Descending by height: Helvellyn 949, Nethermost 891, Dollywaggon 858. Table row 0 is now
        // Helvellyn and row 2 Dollywaggon.
        table->sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(table->item(0, 1)->text(), QString("Helvellyn"));
        table->item(0, 0)->setCheckState(Qt::Checked);
        table->item(2, 0)->setCheckState(Qt::Unchecked);  // Dollywaggon Pike, the lowest
        // Rows() comes back in the order given, not the table's order. So index 0 is Dollywaggon
        // (now unticked) and index 2 is Helvellyn (now ticked).
        const std::vector<TrackHillRow> after = dialog.Rows();
        QVERIFY(!after[0].ticked && after[1].ticked && after[2].ticked);
    }
};

QTEST_MAIN(OwnLogWindowTest)
#include "own_log_window_test.moc"
