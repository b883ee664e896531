// The "Print map..." dialog driven through its real widgets: the page written where the file field
// says and opened, an existing file replaced only when the walker says so, an unwritable path
// refused with a message and the dialog left open.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>

#include "FakeShell.h"
#include "TempDir.h"
#include "app/PrintMapDlg.h"
#include "lists/HillLists.h"

class PrintMapDialogTest : public QObject {
    Q_OBJECT

private:
    // A drawing that only fills the page white and reports success, so the written page needs no
    // map tiles.
    static MapDrawing Plain()
    {
        return [](const RenderView&, QImage& image, std::string&) {
            image.fill(Qt::white);
            return true;
        };
    }
    // Grid centre 328500 east, 506500 north, with every hill list shown. The title takes this
    // centre, giving NY 285 065.
    static CPrintMapDlg::MapState Langdale()
    {
        CPrintMapDlg::MapState state;
        state.centreEast = 328500;
        state.centreNorth = 506500;
        state.hills = kAllHills;
        return state;
    }

private slots:
    void WritesThePageAndOpensIt()
    {
        TempDir dir;
        FakeShell shell;
        // The last argument is the folder where the default file name is placed.
        CPrintMapDlg d(shell, Langdale(), Plain(), dir.path());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* file = d.findChild<QLineEdit*>("file");
        QCOMPARE(file->text(), QString::fromStdString(dir / "brackwold-map.pdf"));
        QCOMPARE(d.findChild<QLineEdit*>("title")->text(), QString("NY 285 065"));
        // The state has no track, so the track option is disabled.
        QVERIFY(!d.findChild<QCheckBox*>("track")->isEnabled());
        d.findChild<QComboBox*>("scale")->setCurrentIndex(1);
        // Index 1 of the paper list is A3, as the page-move test also shows.
        d.findChild<QComboBox*>("paper")->setCurrentIndex(1);
        d.findChild<QCheckBox*>("landscape")->setChecked(true);
        QTest::mouseClick(d.findChild<QPushButton*>("print"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const std::string pdf = TempDir::Read(dir / "brackwold-map.pdf");
        QVERIFY(pdf.rfind("%PDF", 0) == 0);
        // A3 landscape: 1191 x 842 points.
        QVERIFY(pdf.find("/MediaBox [0 0 1190") != std::string::npos || pdf.find("/MediaBox [0 0 1191") != std::string::npos);
        QCOMPARE(shell.opened.size(), size_t(1));
        // After writing, the page is handed to the shell to open, exactly once and by its full
        // path.
        QCOMPARE(shell.opened.front(), dir / "brackwold-map.pdf");
    }

    void ReplacesAnExistingFileOnlyWhenTold()
    {
        TempDir dir;
        TempDir::Write(dir / "brackwold-map.pdf", "old");
        FakeShell shell;
        // The first answer refuses replacing the file, the second allows it.
        shell.answers = {MessageAnswer::No, MessageAnswer::Yes};
        CPrintMapDlg d(shell, Langdale(), Plain(), dir.path());
        // Refused: PrintPage returns false and the old file stays as it was.
        QVERIFY(!d.PrintPage());
        QCOMPARE(TempDir::Read(dir / "brackwold-map.pdf"), std::string("old"));
        QCOMPARE(shell.messages.size(), size_t(1));
        QVERIFY(shell.messages[0].text.find("already exists") != std::string::npos);
        QVERIFY(d.PrintPage());
        QVERIFY(TempDir::Read(dir / "brackwold-map.pdf").rfind("%PDF", 0) == 0);
    }

    void PageMovesWithItsTitleUntilTheWalkerWritesOne()
    {
        TempDir dir;
        FakeShell shell;
        CPrintMapDlg d(shell, Langdale(), Plain(), dir.path());
        QSignalSpy changed(&d, &CPrintMapDlg::PageChanged);
        // Moving emits PageChanged once and moves the centre. The automatic title follows: 330500
        // and 507500 give NY 305 075.
        d.MovePage(330500, 507500);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(d.Request().centreEast, 330500.0);
        QCOMPARE(d.Request().centreNorth, 507500.0);
        QCOMPARE(d.findChild<QLineEdit*>("title")->text(), QString("NY 305 075"));
        d.findChild<QComboBox*>("paper")->setCurrentIndex(1);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(d.Request().paper, Paper::A3);
        // A title of the walker's own stays where the page goes.
        auto* title = d.findChild<QLineEdit*>("title");
        title->setFocus();
        title->selectAll();
        // Typing over the title makes it the walker's own, so later moves leave it alone.
        QTest::keyClicks(title, "Langdale Pikes");
        d.MovePage(328500, 506500);
        QCOMPARE(title->text(), QString("Langdale Pikes"));
    }

    void OffersWhatTheMapShowsWhenThePageIsWritten()
    {
        // The route is planned while the dialog is open: offered, ticked and taken at Print.
        TempDir dir;
        FakeShell shell;
        CPrintMapDlg d(shell, Langdale(), Plain(), dir.path());
        auto* route = d.findChild<QCheckBox*>("route");
        QVERIFY(!route->isEnabled());
        CPrintMapDlg::MapState now = Langdale();
        // Only the route is taken from this state. The page centre stays at the dialog's own
        // 328500.
        now.centreEast = 0;  // the window's centre is never taken: the page stays where it is
        now.route = {{328000, 506000}, {329000, 506500}};
        now.routePoints = now.route;
        // The dialog reads the map's current state through this function each time the page is
        // written.
        d.SetMapNow([&] { return now; });
        QVERIFY(d.PrintPage());
        // A route present when printing is offered and ticked at once.
        QVERIFY(route->isEnabled() && route->isChecked());
        QCOMPARE(d.Request().centreEast, 328500.0);
        // The route gone again: no longer offered.
        now.route.clear();
        now.routePoints.clear();
        QVERIFY(d.PrintPage());
        // With no route, the option is disabled and unticked again.
        QVERIFY(!route->isEnabled() && !route->isChecked());
    }

    void RefusesAnUnwritablePathAndStaysOpen()
    {
        TempDir dir;
        // A plain file where a folder is needed, so no file can be created under it.
        TempDir::Write(dir / "plain", "x");
        FakeShell shell;
        CPrintMapDlg d(shell, Langdale(), Plain(), dir.path());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.findChild<QLineEdit*>("file")->setText(QString::fromStdString(dir / "plain/page.pdf"));
        QTest::mouseClick(d.findChild<QPushButton*>("print"), Qt::LeftButton);
        // A failed write leaves the dialog open, with one message and nothing opened.
        QVERIFY(d.isVisible());
        QCOMPARE(shell.messages.size(), size_t(1));
        QVERIFY(shell.messages[0].text.find("Cannot write") != std::string::npos);
        QVERIFY(shell.opened.empty());
        // The folder still holds only the plain file, so nothing was left behind by the failed
        // write.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
};

QTEST_MAIN(PrintMapDialogTest)
#include "print_map_dialog_test.moc"
