// The main window driven through its real widgets under the offscreen platform: start-up, the
// last-used square, the layout, keys, links, documents, the map under the mouse and the end.
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "WindowFixture.h"
#include "app/AboutDlg.h"
#include "app/BrackwoldDlg.h"
#include "app/Links.h"
#include "app/TermsText.h"
#include "grid/NationalGrid.h"

namespace {

// Finds the child whose object name is the decimal id and returns its geometry; when no such
// widget exists it returns an empty QRect, so a missing control makes the layout comparisons fail
// instead of crashing.
QRect Geo(CBrackwoldDlg& dlg, int id)
{
    QWidget* w = dlg.findChild<QWidget*>(QString::number(id));
    return w != nullptr ? w->geometry() : QRect();
}

// Gives the first x past the rectangle, unlike QRect::right(), which is one pixel less: for x 20
// and width 100 this gives 120, where right() gives 119. The layout checks use it so that
// "directly to the right" means the edges touch.
int Right(const QRect& r)
{
    return r.x() + r.width();
}

// Sums up the map's position as the first tile cell's letters, east digit and north digit, for
// example "NN 1 6". It returns "none" when the layout is empty, which the tests use both for a
// start-up that was refused and for a window that has ended.
std::string Origin(CBrackwoldDlg& dlg)
{
    const MapView& view = dlg.view();
    if (view.TileLayout.empty())
        return "none";
    // Only cell 0 is read, and only after the emptiness check, so an empty layout never reaches
    // this index.
    const TileCell& cell = view.TileLayout[0];
    return std::string(cell.letters) + " " + std::to_string(cell.eastDigit) + " " + std::to_string(cell.northDigit);
}

} // namespace

// Each test slot gets fresh folders and a fresh recorder from init(). Start() then builds a window
// on them, and cleanup() takes them down again, so no state carries over from one test to the
// next.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> folders_;
    // Records what the window sends through its hooks: message texts, captions, buttons and opened
    // paths. It also supplies the scripted answers, open result and lookup choice that the tests
    // set before they act.
    std::unique_ptr<Recorder> recorder_;
    // This is null until Start() runs. A test that never calls Start() leaves it null, which
    // cleanup() checks before it touches the pointer.
    std::unique_ptr<CBrackwoldDlg> dlg_;

    // Starts the window on the prepared folders; false when start-up ended the program.
    bool Start() { return Start(recorder_->Hooks()); }
    // The overload lets a test replace single hooks, as the shake test does with sleep. When
    // OnInitDialog() reports that start-up ended, there is no window to wait for. Otherwise the
    // call waits until the window is exposed, so that geometry, focus and screen grabs are real.
    bool Start(ShellHooks hooks)
    {
        // A second call replaces any earlier window, destroying it first.
        dlg_ = std::make_unique<CBrackwoldDlg>(nullptr, std::move(hooks));
        if (!dlg_->OnInitDialog())
            return false;
        return QTest::qWaitForWindowExposed(dlg_.get());
    }
    // Each control is looked up by an object name that is its numeric id. The helper returns null
    // when no child of that type has the name, so a renamed control fails at its first use.
    QLineEdit* SearchBox() { return dlg_->findChild<QLineEdit*>("1020"); }
    QPlainTextEdit* InfoBox() { return dlg_->findChild<QPlainTextEdit*>("1027"); }
    QListWidget* Results() { return dlg_->findChild<QListWidget*>("1046"); }
    QPushButton* Button(int id) { return dlg_->findChild<QPushButton*>(QString::number(id)); }
    QLabel* Text(int id) { return dlg_->findChild<QLabel*>(QString::number(id)); }
    // This must run before Start(), because start-up reads the file. As lastUsedSquare shows, an
    // existing file, even an empty one, means the terms prompt is never shown.
    void WriteLastUsed(const std::string& text) { TempDir::Write(folders_->LastUsed(), text); }
    // Moves the pointer onto p. The platform reports no movement to a point where the pointer
    // already is, so it comes from a neighbouring pixel.
    void Hover(const QPoint& p)
    {
        // The extra point is one pixel inward: to the left when x is above 0, and to the right at
        // x 0, so it is never negative. For p = (0, 5), the pointer goes first to (1, 5) and then
        // to (0, 5).
        QTest::mouseMove(dlg_.get(), p + QPoint(p.x() > 0 ? -1 : 1, 0));
        QTest::mouseMove(dlg_.get(), p);
    }
    // A point of the map by its pixel column and its height above the map's bottom edge.
    QPoint MapPoint(int x, int h) { return QPoint(x, dlg_->view().MapHeight - h); }

private slots:
    // Runs before every test slot, so each test starts with empty folders and a recorder that has
    // no messages, answers or opened paths.
    void init()
    {
        folders_ = std::make_unique<TestFolders>();
        recorder_ = std::make_unique<Recorder>();
    }
    // The three are reset in the reverse order of their creation. The window, built from the
    // recorder's hooks and the prepared folders, is destroyed before either of them.
    void cleanup()
    {
        if (dlg_) {
            // The offscreen pointer replays a locate's shake as moves with the button of the
            // double-click that started it still held down; let go of it, so that the next test
            // starts with no button held.
            QCoreApplication::processEvents();
            if (QGuiApplication::mouseButtons() != Qt::NoButton)
                QTest::mouseRelease(dlg_.get(), Qt::LeftButton, {}, QPoint(1, 1));
        }
        dlg_.reset();
        recorder_.reset();
        folders_.reset();
    }

    // No last-used file is written, so start-up treats this as the first use and asks for the
    // terms. The recorder's answers are left as they are, and the later checks show the prompt was
    // accepted.
    void firstUseShowsTheTermsAndYesStartsAtNN16()
    {
        QVERIFY(Start());
        // The check is "at least one" because tile requests can follow the prompt as further
        // messages, as lastUsedSquare shows.
        QCOMPARE(recorder_->messages.size() >= 1, true);
        const Recorder::Message& terms = recorder_->messages.front();
        QCOMPARE(terms.text, TermsText());
        QCOMPARE(terms.caption, std::string("No Warranty"));
        QVERIFY(terms.buttons == MessageButtons::YesNo);
        QVERIFY(terms.owned);
        // The four pieces, each of the first three followed by two line breaks.
        const std::string expected = std::string(kTermsPieces[0]) + "\r\n\r\n" + kTermsPieces[1] + "\r\n\r\n" +
                                     kTermsPieces[2] + "\r\n\r\n" + kTermsPieces[3];
        // The text is compared both with TermsText() and with the join built here, so a change to
        // either the pieces or the joining shows up.
        QCOMPARE(terms.text, expected);
        // This guards against an empty or near-empty piece, which would let the join comparison
        // pass with little tested.
        for (const char* piece : kTermsPieces)
            QVERIFY(std::string(piece).size() > 10);

        QCOMPARE(SearchBox()->text(), QString("NN100600"));
        QCOMPARE(SearchBox()->selectedText(), QString("NN100600"));
        QCOMPARE(dlg_->focusWidget(), static_cast<QWidget*>(SearchBox()));
        // The origin takes the first digit of each three-digit half of the reference: NN100600
        // gives easting digit 1 and northing digit 6.
        QCOMPARE(Origin(*dlg_), std::string("NN 1 6"));
        // Accepting the terms writes the default square, so the next start skips the prompt.
        QCOMPARE(TempDir::Read(folders_->LastUsed()), std::string("NN100600"));
        QCOMPARE(recorder_->Count(TermsText()), 1);
    }

    void refusedTermsEndTheStartUp()
    {
        recorder_->answers = {MessageAnswer::No};
        // The answer No makes start-up return false. The terms prompt is then the only message, no
        // last-used file is written and the view has no tiles.
        QVERIFY(!Start());
        QCOMPARE(recorder_->messages.size(), size_t(1));
        QCOMPARE(recorder_->messages[0].caption, std::string("No Warranty"));
        QVERIFY(!TestFolders::Exists(folders_->LastUsed()));
        QCOMPARE(Origin(*dlg_), std::string("none"));
        // The start picture written before the prompt stays behind.
        QVERIFY(TestFolders::Exists(folders_->MapBitmap()));
    }

    void lastUsedSquare_data()
    {
        // The columns hold the file's bytes, the search text and origin expected after start-up,
        // and the file's contents once start-up has rewritten it.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QByteArray>("rewritten");
        QTest::newRow("SV000000") << QByteArray("SV000000") << "SV000000" << "SV 0 0" << QByteArray("SV000000");
        // Leading blanks and a trailing CRLF are dropped. The search box keeps NN123456, but the
        // origin uses digits 1 and 4, and the file is rewritten as the square's corner, NN100400.
        QTest::newRow("blanks then NN123456") << QByteArray("  NN123456\r\n") << "NN123456" << "NN 1 4"
                                              << QByteArray("NN100400");
        // A reference with too few digits still names square NN. The search box keeps "NN1", while
        // the origin and the rewritten file fall back to the digits 0 and 0.
        QTest::newRow("NN1") << QByteArray("NN1") << "NN1" << "NN 0 0" << QByteArray("NN000000");
        // Letters that name no square start at NN16, as when there is no file, and are never
        // written back.
        QTest::newRow("empty") << QByteArray("") << "NN100600" << "NN 1 6" << QByteArray("NN100600");
        QTest::newRow("blanks only") << QByteArray(" \r\n") << "NN100600" << "NN 1 6" << QByteArray("NN100600");
        QTest::newRow("000000") << QByteArray("000000") << "NN100600" << "NN 1 6" << QByteArray("NN100600");
        QTest::newRow("XX123456") << QByteArray("XX123456") << "NN100600" << "NN 1 6" << QByteArray("NN100600");
        // Lower-case letters are not accepted as a square, so this row falls back to the default
        // like an unknown pair of letters.
        QTest::newRow("small letters") << QByteArray("nn300400") << "NN100600" << "NN 1 6" << QByteArray("NN100600");
    }
    void lastUsedSquare()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, searchText);
        QFETCH(QString, origin);
        QFETCH(QByteArray, rewritten);
        WriteLastUsed(file.toStdString());
        QVERIFY(Start());
        // The file exists in every row, including the empty one, so no terms prompt is expected.
        QCOMPARE(recorder_->Count(TermsText()), 0);
        QCOMPARE(SearchBox()->text(), searchText);
        QCOMPARE(SearchBox()->selectedText(), searchText);
        QCOMPARE(QString::fromStdString(Origin(*dlg_)), origin);
        QCOMPARE(QByteArray::fromStdString(TempDir::Read(folders_->LastUsed())), rewritten);
        // Only tiles of named squares are asked for.
        for (const Recorder::Message& m : recorder_->messages) {
            // Every message must contain a tile path. The two characters after the 17-character
            // "10kSquaresOutput/" are the square's letters, and they must name a real square. So
            // the fallback rows never ask for a tile of XX, and a message without a path fails
            // with its text shown.
            const size_t at = m.text.find("10kSquaresOutput/");
            QVERIFY2(at != std::string::npos && IsNamedSquare(m.text.substr(at + 17, 2)), m.text.c_str());
        }
    }

    // Takes the window's size and the geometry of eleven controls right after start-up. It then
    // checks that the window cannot be made any other size and that no control moves.
    void windowKeepsTheSizeItsLayoutWasMadeFor()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        const QSize size = dlg_->size();
        QList<QRect> controls;
        for (int id : {1014, 1020, 1027, 1028, 1029, 1030, 1031, 1032, 1002, 1033, 1038})
            controls.push_back(Geo(*dlg_, id));
        // The minimum and maximum are both the current size, on the widget and on its native
        // window.
        QCOMPARE(dlg_->minimumSize(), size);
        QCOMPARE(dlg_->maximumSize(), size);
        // What the window manager is told: no size but this one, so it offers no edge to drag.
        QCOMPARE(dlg_->windowHandle()->minimumSize(), size);
        QCOMPARE(dlg_->windowHandle()->maximumSize(), size);

        // Restored from maximised, and asked for another size: the same size, nothing moves.
        dlg_->showNormal();
        // Lets the restore take effect before the two resize attempts. The later processEvents()
        // call does the same for them, so the comparison sees their final result.
        QCoreApplication::processEvents();
        dlg_->resize(size.width() / 2, size.height() / 2);
        dlg_->setGeometry(10, 10, 640, 480);
        QCoreApplication::processEvents();
        QCOMPARE(dlg_->size(), size);
        int i = 0;
        // The list has the same ids in the same order as at capture, so controls[i] belongs to the
        // same id.
        for (int id : {1014, 1020, 1027, 1028, 1029, 1030, 1031, 1032, 1002, 1033, 1038})
            QCOMPARE(Geo(*dlg_, id), controls[i++]);
    }

    void emptyTempEndsWithItsMessage()
    {
        // TEMP is set to empty for this process. Start-up must then stop with a single OK message
        // that has an empty caption, and leave the prepared temp folder empty.
        qputenv("TEMP", "");
        QVERIFY(!Start());
        QCOMPARE(recorder_->messages.size(), size_t(1));
        QCOMPARE(recorder_->messages[0].text, std::string("Failed to get windows temporary folder"));
        QCOMPARE(recorder_->messages[0].caption, std::string(""));
        QVERIFY(recorder_->messages[0].buttons == MessageButtons::Ok);
        QVERIFY(std::filesystem::is_empty(folders_->temp));
    }

    void titleAndLayoutFollowTheMeasuredWindow()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        const MapView& view = dlg_->view();
        const QRect outer = dlg_->frameGeometry();
        // hE, the search box height, is the unit for the vertical layout and equals 14 vertical
        // dialog units.
        const int hE = Geo(*dlg_, 1020).height();
        QCOMPARE(hE, dlg_->DluY(14));
        QCOMPARE(view.MapWidth, outer.width());
        // The map height is the frame height less five and a half search-box heights and 25 more
        // pixels. For a frame 800 high with hE 28, this gives 800 - 140 - 14 - 25 = 621. hE / 2 is
        // integer division, so an odd hE of 27 contributes 13.
        QCOMPARE(view.MapHeight, outer.height() - 5 * hE - hE / 2 - 25);

        // Title: the version in parentheses, then six numbers.
        const QRegularExpression title(
            R"(^Brackwold - Gorvalen of Great Britain \( 18\.4\.0\.0\)\. (\d+) (\d+) (\d+) (\d+) (\d+) (\d+)$)");
        // The title must be the whole string: the name, the version in parentheses after a space,
        // and six space-separated numbers.
        const QRegularExpressionMatch m = title.match(dlg_->windowTitle());
        QVERIFY2(m.hasMatch(), qPrintable(dlg_->windowTitle()));
        const QRect work = dlg_->screen()->availableGeometry();
        // In order, the six numbers are the frame height, the work area's bottom, the work area's
        // top, the primary screen's height, the map height, and a last number. The last one is 0
        // here with no climbing log, and the log test expects 2 for a two-row log.
        QCOMPARE(m.captured(1).toInt(), outer.height());
        QCOMPARE(m.captured(2).toInt(), work.y() + work.height());
        QCOMPARE(m.captured(3).toInt(), work.y());
        QCOMPARE(m.captured(4).toInt(), QGuiApplication::primaryScreen()->geometry().height());
        QCOMPARE(m.captured(5).toInt(), view.MapHeight);
        QCOMPARE(m.captured(6).toInt(), 0);

        // Search box 5 pixels below the map, Find 10 pixels to its right.
        const int y0 = view.MapHeight + 5;
        // Rows below the map start from y0, five pixels under its bottom edge, with the search box
        // 20 pixels in from the left.
        QCOMPARE(Geo(*dlg_, 1020).topLeft(), QPoint(20, y0));
        QCOMPARE(Geo(*dlg_, 1028).topLeft(), QPoint(Right(Geo(*dlg_, 1020)) + 10, y0));
        QCOMPARE(Geo(*dlg_, 1014).topLeft(), QPoint(0, 0));
        QCOMPARE(Geo(*dlg_, 1014).size(), QSize(view.MapWidth, view.MapHeight));

        // Results list and the first line of texts directly below the search box.
        const int y1 = y0 + hE;
        // The results list takes the same top-left as text 1037 at y1: it is 245 horizontal units
        // wide and three Find-button heights plus 15 pixels tall. It is hidden until a search
        // shows it.
        const int hF = Geo(*dlg_, 1028).height();
        QCOMPARE(Geo(*dlg_, 1046), QRect(20, y1, dlg_->DluX(245), 3 * hF + 15));
        QVERIFY(!Results()->isVisible());
        QCOMPARE(Geo(*dlg_, 1037).topLeft(), QPoint(20, y1));
        QCOMPARE(Geo(*dlg_, 1038).topLeft(), QPoint(Right(Geo(*dlg_, 1037)), y1));
        const int y2 = y1 + Geo(*dlg_, 1037).height();
        QCOMPARE(Geo(*dlg_, 1034).topLeft(), QPoint(20, y2));
        QCOMPARE(Geo(*dlg_, 1035).topLeft(), QPoint(Right(Geo(*dlg_, 1034)), y2));
        const int y3 = y2 + Geo(*dlg_, 1034).height();
        QCOMPARE(Geo(*dlg_, 1033).topLeft(), QPoint(20, y3));
        QCOMPARE(Geo(*dlg_, 1036).topLeft(), QPoint(Right(Geo(*dlg_, 1033)), y3));

        // The button column under Find, and Close beside User Guide.
        const int x = Geo(*dlg_, 1028).x();
        // Buttons 1004, 1001 and 1003 form a column under Find, each 5 pixels below the one
        // before. Close (1002) shares 1003's row, 15 pixels right of Find's right edge.
        int yb = y0 + hE + 5;
        QCOMPARE(Geo(*dlg_, 1004).topLeft(), QPoint(x, yb));
        yb += Geo(*dlg_, 1004).height() + 5;
        QCOMPARE(Geo(*dlg_, 1001).topLeft(), QPoint(x, yb));
        yb += Geo(*dlg_, 1001).height() + 5;
        QCOMPARE(Geo(*dlg_, 1003).topLeft(), QPoint(x, yb));
        QCOMPARE(Geo(*dlg_, 1002).topLeft(), QPoint(Right(Geo(*dlg_, 1028)) + 15, yb));
        QCOMPARE(Geo(*dlg_, 1003).size(), QSize(dlg_->DluX(49), dlg_->DluY(15)));

        // The arrow cross: squares as tall as a button, the north top 11 pixels below the map.
        const int s = dlg_->DluY(14);
        // All four arrows are squares of side s, the same as hE. With s 28, north's top is 11
        // pixels under the map and south's top is 54 pixels lower, while east sits directly right
        // of west.
        const QRect west = Geo(*dlg_, 1031), east = Geo(*dlg_, 1030), north = Geo(*dlg_, 1029),
                    south = Geo(*dlg_, 1032);
        for (const QRect& r : {west, east, north, south})
            QCOMPARE(r.size(), QSize(s, s));
        QCOMPARE(west.topLeft(), QPoint(Right(Geo(*dlg_, 1028)) + 20, y0 + hE + 5));
        QCOMPARE(east.topLeft(), QPoint(Right(west) + s, west.y()));
        QCOMPARE(north.topLeft(), QPoint(Right(west), view.MapHeight + 11));
        QCOMPARE(south.topLeft(), QPoint(Right(west), north.y() + 2 * s - 2));
        for (int id : {1029, 1030, 1031, 1032})
            QVERIFY(!Button(id)->icon().isNull());

        // The information box right of the cross, as wide as the map leaves it.
        const QRect info = Geo(*dlg_, 1027);
        // The box reaches down to the frame height, not the inner height, and stops 15 pixels
        // short of the map's right edge.
        QCOMPARE(info.topLeft(), QPoint(Right(east) + 5, y0));
        QCOMPARE(info.width(), view.MapWidth - Right(east) - 15);
        QCOMPARE(info.height(), outer.height() - y0);
    }

    void setLinksVisibleTouchesOnlyTheSixTexts()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        QList<QWidget*> others;
        // Gathers every visible widget with a numeric name outside 1033–1038. Names that are not
        // numbers, including empty ones, fail toInt() and are skipped.
        for (QWidget* w : dlg_->findChildren<QWidget*>()) {
            bool ok = false;
            const int id = w->objectName().toInt(&ok);
            if (ok && (id < 1033 || id > 1038) && w->isVisible())
                others.push_back(w);
        }
        // At least twelve such widgets must be found, so the check below cannot pass on an almost
        // empty list.
        QVERIFY(others.size() >= 12);
        dlg_->SetLinksVisible(false);
        for (int id = 1033; id <= 1038; ++id)
            QVERIFY(!Text(id)->isVisible());
        // Hiding the links must leave every other control visible and must not show the results
        // list in their place.
        for (QWidget* w : others)
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(!Results()->isVisible());
        dlg_->SetLinksVisible(true);
        for (int id = 1033; id <= 1038; ++id)
            QVERIFY(Text(id)->isVisible());
    }

    void colours()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        const QColor background(228, 240, 254);
        // The window, the search box and the results list share one background colour, and the
        // information box uses a red text colour.
        QCOMPARE(dlg_->palette().color(QPalette::Window), background);
        QCOMPARE(InfoBox()->palette().color(QPalette::Text), QColor(225, 0, 0));
        QCOMPARE(SearchBox()->palette().color(QPalette::Base), background);
        QCOMPARE(Results()->palette().color(QPalette::Base), background);
        QCOMPARE(Text(1034)->text(), QString::fromUtf8("Hill data \u00a9 'The Database of British and Irish Hills v18.4'"));
        QCOMPARE(Text(1033)->text(), QString::fromUtf8("Maps \u00a9 OS OpenData"));
        QCOMPARE(Text(1036)->text(), QString("View License"));
        for (int id : {1035, 1036, 1038})
            QVERIFY(Text(id)->font().underline());
        for (int id : {1033, 1034, 1037})
            QVERIFY(!Text(id)->font().underline());
    }

    void linksTurnPurpleWhenClickedAndStaySo()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        const QColor blue(0, 0, 238), purple(85, 26, 139);
        auto colour = [&](int id) { return Text(id)->palette().color(QPalette::WindowText); };
        for (int id : {1035, 1036, 1038})
            QCOMPARE(colour(id), blue);

        // Each click lands at (3, 3), inside the label. LinkVisited[0] belongs to 1036, and only
        // that link turns purple.
        QTest::mouseClick(Text(1036), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(colour(1036), purple);
        QCOMPARE(colour(1035), blue);
        QCOMPARE(colour(1038), blue);
        QVERIFY(dlg_->LinkVisited[0] && !dlg_->LinkVisited[1] && !dlg_->LinkVisited[2]);
        QCOMPARE(recorder_->opened.back(), std::string(kLicenceAddress));
        QVERIFY(QString(kLicenceAddress).endsWith("/doc/open-government-licence/version/3/"));

        QTest::mouseClick(Text(1035), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(recorder_->opened.back(), std::string("www.hills-database.co.uk"));
        QTest::mouseClick(Text(1038), Qt::LeftButton, {}, QPoint(3, 3));
        // The double slash matches the path the window builds from the data folder.
        QCOMPARE(recorder_->opened.back(), folders_->data + "//Documentation/index.html");
        for (int id : {1035, 1036, 1038})
            QCOMPARE(colour(id), purple);
        // Clicking a visited link again keeps it purple and opens it again, which brings the total
        // to four.
        QTest::mouseClick(Text(1036), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(colour(1036), purple);
        QCOMPARE(recorder_->opened.size(), size_t(4));

        // The plain texts are no links.
        for (int id : {1033, 1034, 1037})
            QTest::mouseClick(Text(id), Qt::LeftButton, {}, QPoint(3, 3));
        // Clicks on plain texts open nothing, so the count stays at four.
        QCOMPARE(recorder_->opened.size(), size_t(4));
    }

    void documents()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        const std::string about = folders_->data + "//Documentation/About.pdf";
        const std::string guide = folders_->data + "//Documentation/Help Text.pdf";
        const size_t before = recorder_->messages.size();
        // F1 pressed in the search box opens About.pdf. Buttons 1001 and 1003 then open About.pdf
        // and the user guide, and none of these adds a message.
        QTest::keyClick(SearchBox(), Qt::Key_F1);
        QCOMPARE(recorder_->opened, std::vector<std::string>{about});
        QTest::mouseClick(Button(1001), Qt::LeftButton);
        QTest::mouseClick(Button(1003), Qt::LeftButton);
        QCOMPARE(recorder_->opened, (std::vector<std::string>{about, about, guide}));
        QCOMPARE(recorder_->messages.size(), before);

        // A document that is not there: the failure message, and the window goes on.
        recorder_->openResult = 2;
        // With openResult at 2, the open hook reports a failure. The window shows one message with
        // the path and the code and stays open.
        QTest::mouseClick(Button(1003), Qt::LeftButton);
        QCOMPARE(recorder_->messages.size(), before + 1);
        QCOMPARE(recorder_->messages.back().text, "ShellExecute() failed to open " + guide + " with 2");
        QVERIFY(dlg_->isVisible());
    }

    // Calls the real opener with inputs that launch nothing. About.pdf under the test data folder
    // gives 2, and an empty path and an unparsable URL both give 31.
    void openingWithTheDesktop()
    {
        // Real opening, for the cases that never start a program.
        QCOMPARE(OpenWithDesktop(folders_->data + "//Documentation/About.pdf"), 2);
        QCOMPARE(OpenWithDesktop(""), 31);
        QCOMPARE(OpenWithDesktop("http://exa mple.org/%zz"), 31);
    }

    void keyFilter()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        // The number of "No matches" messages counts how many times Find ran, since the search
        // text matches nothing.
        const std::string noMatches = "No matches";

        // Enter with the results list in focus runs Find and does not choose the line.
        SearchBox()->setText("zzqqxxnothing");
        // The list is filled and shown directly through the shell, without a search, so the Enter
        // test has a selected line to ignore.
        dlg_->shell().ShowResults({"Alpha (NN166712)", "Beta (SV000000)"});
        dlg_->shell().SetResultsVisible(true);
        Results()->setCurrentRow(0);
        Results()->setFocus();
        QTest::keyClick(Results(), Qt::Key_Return);
        QCOMPARE(recorder_->Count(noMatches), 1);
        QCOMPARE(SearchBox()->text(), QString("zzqqxxnothing"));

        // Enter on Close runs Find and leaves the window open.
        Button(1002)->setFocus();
        // Return and Enter each run Find once, which brings the count from 1 to 3.
        QTest::keyClick(Button(1002), Qt::Key_Return);
        QTest::keyClick(Button(1002), Qt::Key_Enter);
        QCOMPARE(recorder_->Count(noMatches), 3);
        QVERIFY(dlg_->isVisible());

        // Escape anywhere leaves the window open and runs nothing.
        for (QWidget* w : std::initializer_list<QWidget*>{SearchBox(), Button(1002), InfoBox(), dlg_.get()})
            QTest::keyClick(w, Qt::Key_Escape);
        // After Escape on each of four widgets, the window is still visible, its result() is
        // unchanged at 0 and no Find has run.
        QVERIFY(dlg_->isVisible());
        QCOMPARE(dlg_->result(), 0);
        QCOMPARE(recorder_->Count(noMatches), 3);

        // Ctrl+F in the information box: focus to the search box with its text selected, no search.
        InfoBox()->setFocus();
        // The selection is cleared first, so the check below shows that Ctrl+F selected the text
        // itself.
        SearchBox()->deselect();
        QTest::keyClick(InfoBox(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(dlg_->focusWidget(), static_cast<QWidget*>(SearchBox()));
        QCOMPARE(SearchBox()->selectedText(), QString("zzqqxxnothing"));
        QCOMPARE(recorder_->Count(noMatches), 3);
        // Pressed again, it searches.
        QTest::keyClick(SearchBox(), Qt::Key_F, Qt::ControlModifier);
        // With the search box already focused, Ctrl+F runs Find and keeps the whole text selected.
        QCOMPARE(recorder_->Count(noMatches), 4);
        QCOMPARE(SearchBox()->selectedText(), QString("zzqqxxnothing"));

        // A plain F is typed as usual.
        SearchBox()->setText("");
        // Without modifiers, the key reaches the box as a lower-case "f", so the filter claims
        // only Ctrl+F.
        QTest::keyClick(SearchBox(), Qt::Key_F);
        QCOMPARE(SearchBox()->text(), QString("f"));
    }

    void findButtonAndAClickInTheSearchBox()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        SearchBox()->setText("Ben Nevis");
        SearchBox()->deselect();
        // A left click in the box selects all of its text, even after deselect().
        QTest::mouseClick(SearchBox(), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(SearchBox()->selectedText(), QString("Ben Nevis"));

        QTest::mouseClick(Button(1028), Qt::LeftButton);
        // One hill matched: its reference is located at once and becomes the search text.
        QCOMPARE(SearchBox()->text(), QString("NN166712"));
        // A single match hides no links and shows no list, because its reference is located at
        // once.
        QVERIFY(!Results()->isVisible());
        QVERIFY(Text(1033)->isVisible());
    }

    void onlyALeftPressSelectsTheSearchText()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        SearchBox()->setText("Ben Nevis");
        for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
            // The cursor is placed first, which clears any selection, so each button press starts
            // unselected.
            SearchBox()->setCursorPosition(3);
            QVERIFY(!SearchBox()->hasSelectedText());
            QTest::mousePress(SearchBox(), button, {}, QPoint(4, 4));
            QTest::mouseRelease(SearchBox(), button, {}, QPoint(4, 4));
            // A right press opens the box's menu; close it before the next press.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            QVERIFY2(!SearchBox()->hasSelectedText(), qPrintable(SearchBox()->selectedText()));
            QCOMPARE(SearchBox()->text(), QString("Ben Nevis"));
        }
        // A left press alone, with no release, is enough to select the text.
        QTest::mousePress(SearchBox(), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(SearchBox()->selectedText(), QString("Ben Nevis"));
    }

    void locatedPointsRestOnTheMapAndAreDescribed_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("described");
        // Both end with the pointer on a cell whose northing ends in 00, in the map's bottom row.
        QTest::newRow("the start square's own corner") << "NN100600" << "OS Grid: NN100600";
        // The name is searched rather than a reference, so the description must come from the hill
        // data.
        QTest::newRow("hill 11940 by name") << "Hill of Lussetter" << "Hill of Lussetter";
    }
    void locatedPointsRestOnTheMapAndAreDescribed()
    {
        QFETCH(QString, search);
        QFETCH(QString, described);
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        SearchBox()->setText(search);
        QTest::keyClick(SearchBox(), Qt::Key_Return);
        // Locating leaves the pointer on the found point. Its position, mapped into the window,
        // must lie within the map's rows.
        const QPoint pointer = dlg_->mapFromGlobal(QCursor::pos());
        QVERIFY2(pointer.y() < dlg_->view().MapHeight && pointer.y() >= 0, qPrintable(QString::number(pointer.y())));
        // QTRY polls, because the description may be written by events that follow the key press.
        QTRY_VERIFY2(InfoBox()->toPlainText().contains(described), qPrintable(InfoBox()->toPlainText()));
    }

    void movesKeepTheTypedText()
    {
        WriteLastUsed("NN300600");
        QVERIFY(Start());
        // Typed, then Tab to the south arrow and Space.
        QTest::mouseClick(SearchBox(), Qt::LeftButton, {}, QPoint(4, 4));
        // The click selects the start text, so the typed letters replace it. At most 20 Tab
        // presses are tried, so an unreachable arrow fails below instead of looping forever.
        QTest::keyClicks(SearchBox(), "Ben Nevis");
        for (int i = 0; i < 20 && dlg_->focusWidget() != Button(1032); ++i)
            QTest::keyClick(dlg_->focusWidget(), Qt::Key_Tab);
        QCOMPARE(dlg_->focusWidget(), static_cast<QWidget*>(Button(1032)));
        QTest::keyClick(Button(1032), Qt::Key_Space);
        // South lowers the north digit by one: NN 3 6 becomes NN 3 5.
        QCOMPARE(Origin(*dlg_), std::string("NN 3 5"));
        QCOMPARE(SearchBox()->text(), QString("Ben Nevis"));
        QCOMPARE(SearchBox()->selectedText(), QString("Ben Nevis"));
        QCOMPARE(dlg_->focusWidget(), static_cast<QWidget*>(SearchBox()));

        // A click on an arrow and a drag of the map keep it too.
        QTest::keyClicks(SearchBox(), "Black Hill");
        // The arrow leaves the text selected in the search box, so "Black Hill" replaced "Ben
        // Nevis", and north gives NN 3 6 again.
        QTest::mouseClick(Button(1029), Qt::LeftButton);
        QCOMPARE(Origin(*dlg_), std::string("NN 3 6"));
        QCOMPARE(SearchBox()->text(), QString("Black Hill"));
        QTest::keyClicks(SearchBox(), "NN166712");
        // A 40-pixel drag to the right moves the map west, from NN 3 6 to NN 2 6. The text typed
        // before it is kept.
        QTest::mousePress(dlg_.get(), Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(dlg_.get(), QPoint(140, 100));
        QTest::mouseRelease(dlg_.get(), Qt::LeftButton, {}, QPoint(140, 100));
        QCOMPARE(Origin(*dlg_), std::string("NN 2 6"));
        QCOMPARE(SearchBox()->text(), QString("NN166712"));
    }

    void resultsListReplacesTheLinksAndADoubleClickLocates()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        SearchBox()->setText("Black Hill");
        QTest::keyClick(SearchBox(), Qt::Key_Return);
        // "Black Hill" matches several lines, so the list replaces the six texts.
        QVERIFY(Results()->isVisible());
        QVERIFY(Results()->count() >= 2);
        for (int id = 1033; id <= 1038; ++id)
            QVERIFY(!Text(id)->isVisible());
        // Sorted regardless of case, as the logic keeps it.
        for (int i = 1; i < Results()->count(); ++i)
            QVERIFY(Results()->item(i - 1)->text().compare(Results()->item(i)->text(), Qt::CaseInsensitive) <= 0);

        // A double-click on a line puts its reference into the search box and hides the list.
        const int row = 1;
        // The reference is taken from the line's parentheses: two capital letters and six digits.
        const QString line = Results()->item(row)->text();
        const QRegularExpressionMatch ref = QRegularExpression(R"(\(([A-Z]{2}\d{6})\))").match(line);
        QVERIFY(ref.hasMatch());
        const QRect itemRect = Results()->visualItemRect(Results()->item(row));
        // A single click comes before the double-click so that the line is current when it is
        // chosen, as with a real pointer.
        QTest::mouseClick(Results()->viewport(), Qt::LeftButton, {}, itemRect.center());
        QTest::mouseDClick(Results()->viewport(), Qt::LeftButton, {}, itemRect.center());
        QCOMPARE(SearchBox()->text(), ref.captured(1));
        QVERIFY(!Results()->isVisible());
        QVERIFY(Text(1033)->isVisible());
        QCOMPARE(dlg_->focusWidget(), static_cast<QWidget*>(SearchBox()));

        // Typing into the search box hides a shown list again.
        SearchBox()->setText("Black Hill");
        // After the list is shown again, a typed key at the end of the text hides it and brings
        // the links back.
        QTest::keyClick(SearchBox(), Qt::Key_Return);
        QVERIFY(Results()->isVisible());
        QTest::keyClick(SearchBox(), Qt::Key_End);
        QTest::keyClick(SearchBox(), Qt::Key_S);
        QCOMPARE(SearchBox()->text(), QString("Black Hills"));
        QVERIFY(!Results()->isVisible());
        QVERIFY(Text(1036)->isVisible());
    }

    void hoverDescribesTheCellUnderThePointer()
    {
        WriteLastUsed("NN100700");
        QVERIFY(Start());
        QCOMPARE(Origin(*dlg_), std::string("NN 1 7"));
        // MapPoint(0, 1) is the bottom-left pixel of the map, where the origin square's corner
        // NN100700 lies.
        Hover(MapPoint(0, 1));
        QVERIFY2(InfoBox()->toPlainText().startsWith("OS Grid: NN100700"), qPrintable(InfoBox()->toPlainText()));
        // 403 pixels across is past the first 400-pixel tile, giving square NN2, and 9 pixels up
        // gives northing 02, so NN200702.
        Hover(MapPoint(403, 9));
        QVERIFY2(InfoBox()->toPlainText().startsWith("OS Grid: NN200702"), qPrintable(InfoBox()->toPlainText()));
        // Line ends are shown once each: no empty lines in between.
        QVERIFY(!InfoBox()->toPlainText().contains("\n\n"));
        // Neither blank lines nor carriage returns may appear, so each line end is shown once as a
        // newline.
        QVERIFY(!InfoBox()->toPlainText().contains("\r"));

        // Off the map (below it, beside the search box) the box is cleared.
        Hover(QPoint(5, dlg_->view().MapHeight + 3));
        // A point three pixels below the map, beside the search box, clears the box.
        QCOMPARE(InfoBox()->toPlainText(), QString());
    }

    void pointerLeavingTheMapClearsTheBox()
    {
        WriteLastUsed("NN000600");
        QVERIFY(Start());
        // With origin NN000600, 664 pixels across and 448 up lead to NN166712.
        const QPoint nevis = MapPoint(664, 448);
        // Straight from the map onto a control of the panel below it, and onto the blank panel.
        for (QWidget* control : {static_cast<QWidget*>(SearchBox()), static_cast<QWidget*>(InfoBox()),
                                 static_cast<QWidget*>(Button(1028)), static_cast<QWidget*>(Text(1034)),
                                 static_cast<QWidget*>(dlg_.get())}) {
            // For the window itself, a point just below the map on the blank panel is used. Every
            // other control is entered at its centre.
            const QPoint onto = control == dlg_.get() ? QPoint(5, dlg_->view().MapHeight + 2)
                                                      : control->geometry().center();
            Hover(nevis);
            QVERIFY2(InfoBox()->toPlainText().contains("Ben Nevis"), qPrintable(InfoBox()->toPlainText()));
            // A single move, with no neighbouring pixel first, goes straight from the map onto the
            // control.
            QTest::mouseMove(dlg_.get(), onto);
            QVERIFY2(InfoBox()->toPlainText().isEmpty(),
                     qPrintable(control->objectName() + ": " + InfoBox()->toPlainText()));
        }
        // Out of the window altogether.
        Hover(nevis);
        // The box is filled again, so the Leave event below is what clears it.
        QVERIFY(!InfoBox()->toPlainText().isEmpty());
        QEvent leave(QEvent::Leave);
        // The offscreen pointer cannot leave the window, so a Leave event is sent by hand instead.
        QApplication::sendEvent(dlg_.get(), &leave);
        QCOMPARE(InfoBox()->toPlainText(), QString());
        // What the user typed is kept throughout.
        QCOMPARE(SearchBox()->text(), QString("NN000600"));
    }

    // After Find, the map around the found point is on the screen when the pointer starts to shake
    // over it, not the map that was there before.
    void newMapIsPaintedBeforeTheShake()
    {
        // Colours three tiles: the start tile, and the two that the bottom row shows after the
        // Find.
        WriteLastUsed("NN100600");
        for (const auto& [tile, colour] : {std::pair{"NN_100_600", QColor(200, 30, 40)},
                                           std::pair{"NN_600_300", QColor(30, 60, 200)},
                                           std::pair{"NN_700_300", QColor(20, 160, 60)}})
            QVERIFY(WriteTile(folders_->data + "/10kSquaresOutput/" + tile + ".tif", uchar(colour.red()),
                              uchar(colour.green()), uchar(colour.blue())));
        // What the window's own picture on the screen holds, without painting it anew.
        auto onScreen = [this] {
            // This grabs what is already on the screen and does not repaint the window, so it
            // shows what was painted when the grab was taken.
            return dlg_->screen()->grabWindow(dlg_->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        QImage atShake;
        ShellHooks hooks = recorder_->Hooks();
        // Only the first sleep call takes the grab. That call is taken to be the shake's, and
        // later sleeps keep that first picture.
        hooks.sleep = [&](int) {
            if (atShake.isNull())
                atShake = onScreen();
        };
        QVERIFY(Start(hooks));
        // The bottom row of tiles, the two written tiles after the Find, as far as the window shows
        // the map.
        const int mapHeight = dlg_->view().MapHeight;
        // The bottom 200 pixels of the map, no wider than the window, are compared.
        const QRect bottomRow(0, mapHeight - 200, std::min(dlg_->view().MapWidth, dlg_->width()), 200);
        // Waits until the screen can be grabbed at all, then lets pending paints finish before the
        // "before" picture is taken.
        QTRY_VERIFY(!onScreen().isNull());
        QApplication::processEvents();
        const QImage before = onScreen().copy(bottomRow);

        SearchBox()->setText("NN773308");
        QTest::keyClick(SearchBox(), Qt::Key_Return);
        // After the Find, the first cell is NN 6 3, and the map's bottom row shows the NN_600_300
        // tile, which is blue.
        QCOMPARE(Origin(*dlg_), std::string("NN 6 3"));
        const QImage composed = dlg_->findChild<QLabel*>("1014")->pixmap().toImage().convertToFormat(
            QImage::Format_RGB32).copy(bottomRow);
        QCOMPARE(QColor(composed.pixel(5, 100)), QColor(30, 60, 200));
        // The bottom row must change, or the comparison at the shake would pass even with the old
        // map on the screen.
        QVERIFY(composed != before);
        QVERIFY(!atShake.isNull());
        QVERIFY(atShake.copy(bottomRow) == composed);
    }

    void hoverOverBenNevisShowsTheHill()
    {
        WriteLastUsed("NN000600");
        QVERIFY(Start());
        // The map must reach 664 by 448 pixels, or the hover point would fall outside it.
        QVERIFY(dlg_->view().MapHeight > 448 && dlg_->view().MapWidth > 664);
        Hover(MapPoint(664, 448));
        const QString text = InfoBox()->toPlainText();
        QVERIFY2(text.startsWith("OS Grid: NN166712\n"), qPrintable(text));
        QVERIFY2(text.contains("Ben Nevis"), qPrintable(text));
        // What the user typed meanwhile is kept.
        QCOMPARE(SearchBox()->text(), QString("NN000600"));
    }

    void arrowsMoveTheMapAndReturnTheFocus()
    {
        WriteLastUsed("NN300900");
        QVERIFY(Start());
        struct Step {
            int button;
            const char* origin;
        };
        // North from NN 3 9 crosses into square NH with north digit 0. East, south and west then
        // move one digit each, and south crosses back into NN 4 9.
        const Step steps[] = {{1029, "NH 3 0"}, {1030, "NH 4 0"}, {1032, "NN 4 9"}, {1031, "NN 3 9"}};
        for (const Step& step : steps) {
            // Focus starts elsewhere with nothing selected, so each step checks that the arrow
            // itself returns the focus and selects the text.
            Button(1028)->setFocus();
            SearchBox()->deselect();
            QTest::mouseClick(Button(step.button), Qt::LeftButton);
            QCOMPARE(Origin(*dlg_), std::string(step.origin));
            QCOMPARE(dlg_->focusWidget(), static_cast<QWidget*>(SearchBox()));
            QCOMPARE(SearchBox()->selectedText(), SearchBox()->text());
        }
        // Arrows never rewrite the last-used file, which still holds the start square.
        QCOMPARE(TempDir::Read(folders_->LastUsed()), std::string("NN300900"));
    }

    void dragsMoveTheMapOneSquare()
    {
        WriteLastUsed("NN300600");
        QVERIFY(Start());
        struct Drag {
            QPoint from, to;
            const char* origin;
        };
        // Positions relative to a press at (100, 100).
        const Drag drags[] = {
            {{100, 100}, {120, 100}, "NN 3 6"},  // 20 pixels right: nothing
            {{100, 100}, {121, 100}, "NN 2 6"},  // 21 right: west
            {{100, 100}, {130, 130}, "NN 1 6"},  // diagonal tie: horizontal, west
            {{100, 100}, {90, 125}, "NN 1 7"},   // 25 down, 10 left: north
            {{100, 130}, {100, 100}, "NN 1 6"},  // 30 up: south
            {{130, 100}, {100, 100}, "NN 2 6"},  // 30 left: east
        };
        // Each drag is a press, a single move and a release. The larger of the horizontal and
        // vertical distances picks the direction, and ties go to horizontal. Exactly 20 pixels
        // moves nothing, and 21 pixels moves the map.
        for (const Drag& d : drags) {
            QTest::mousePress(dlg_.get(), Qt::LeftButton, {}, d.from);
            QTest::mouseMove(dlg_.get(), d.to);
            QTest::mouseRelease(dlg_.get(), Qt::LeftButton, {}, d.to);
            QCOMPARE(Origin(*dlg_), std::string(d.origin));
        }
        // A press on the map released off it moves nothing.
        const QPoint below(5, dlg_->view().MapHeight + 3);
        // The press is on the map, but the release is three pixels below it, so no move happens
        // and the search box keeps the focus.
        QTest::mousePress(dlg_.get(), Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseRelease(dlg_.get(), Qt::LeftButton, {}, below);
        QCOMPARE(Origin(*dlg_), std::string("NN 2 6"));
        QCOMPARE(dlg_->focusWidget(), static_cast<QWidget*>(SearchBox()));
    }

    void doubleClickAsksForTheStreetMapPage()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        // A lookup choice of -1 cancels, so nothing is opened. A choice of 0 opens one address
        // starting with "http", and neither choice moves the map.
        recorder_->lookupChoice = -1;
        QTest::mouseDClick(dlg_.get(), Qt::LeftButton, {}, MapPoint(264, 48));
        QCOMPARE(recorder_->opened.size(), size_t(0));
        recorder_->lookupChoice = 0;
        QTest::mouseDClick(dlg_.get(), Qt::LeftButton, {}, MapPoint(264, 48));
        QCOMPARE(recorder_->opened.size(), size_t(1));
        QVERIFY(recorder_->opened[0].rfind("http", 0) == 0);
        QCOMPARE(Origin(*dlg_), std::string("NN 1 6"));
    }

    void mapPictureShowsTheComposedTiles()
    {
        WriteLastUsed("NN100600");
        QVERIFY(WriteTile(folders_->data + "/10kSquaresOutput/NN_100_600.tif", 200, 30, 40));
        QVERIFY(Start());
        const QLabel* picture = dlg_->findChild<QLabel*>("1014");
        const QImage shown = picture->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(dlg_->view().MapWidth, dlg_->view().MapHeight));
        // Tiles are 400 pixels wide: pixel 399 across is still the first tile, as pixel 5 of the
        // bottom row is.
        QCOMPARE(QColor(shown.pixel(5, dlg_->view().MapHeight - 1)), QColor(200, 30, 40));
        QCOMPARE(QColor(shown.pixel(399, dlg_->view().MapHeight - 399)), QColor(200, 30, 40));

        // Each composition rewrites the same file: the picture shown is always the newest one.
        QVERIFY(WriteTile(folders_->data + "/10kSquaresOutput/NN_000_600.tif", 20, 160, 60));
        QTest::mouseClick(Button(1031), Qt::LeftButton);
        QCOMPARE(Origin(*dlg_), std::string("NN 0 6"));
        const QImage moved = picture->pixmap().toImage();
        QCOMPARE(QColor(moved.pixel(5, dlg_->view().MapHeight - 1)), QColor(20, 160, 60));
        QCOMPARE(QColor(moved.pixel(405, dlg_->view().MapHeight - 1)), QColor(200, 30, 40));
        QTest::mouseClick(Button(1030), Qt::LeftButton);
        // East returns to NN 1 6, and the bottom-left pixel shows the red tile again.
        QCOMPARE(QColor(picture->pixmap().toImage().pixel(5, dlg_->view().MapHeight - 1)), QColor(200, 30, 40));
    }

    void contextMenuOffersTheAboutBox()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        QString aboutTitle, versionLine;
        // The menu and the About box each run a modal loop, so the checks run from timers. The
        // outer timer fires once the menu is up, and the inner one fires 50 ms after the About
        // action is triggered. A failing QVERIFY there leaves only the lambda, so the QTRY_COMPARE
        // below then times out.
        QTimer::singleShot(0, this, [&] {
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            QAction* about = menu->findChild<QAction*>("about");
            QVERIFY(about != nullptr);
            QCOMPARE(about->text(), QString("&About..."));
            QTimer::singleShot(50, this, [&] {
                QWidget* box = QApplication::activeModalWidget();
                QVERIFY(box != nullptr);
                aboutTitle = box->windowTitle();
                if (auto* label = box->findChild<QLabel*>("version"))
                    versionLine = label->text();
                box->close();
            });
            about->trigger();
            menu->close();
        });
        // The event is sent for a point on the map, with its global position for where the menu
        // appears.
        QContextMenuEvent event(QContextMenuEvent::Mouse, MapPoint(100, 100), dlg_->mapToGlobal(MapPoint(100, 100)));
        QApplication::sendEvent(dlg_.get(), &event);
        QTRY_COMPARE(aboutTitle, QString("About Brackwold"));
        QCOMPARE(versionLine, QString("Brackwold Version 1.0"));
        QVERIFY(dlg_->isVisible());
    }

    void openToPrintWithoutALogOpensTheOnScreenMap()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        // Without a climbing log, Open to Print opens the on-screen map bitmap at once, and no
        // message is shown.
        const size_t before = recorder_->messages.size();
        QTest::mouseClick(Button(1004), Qt::LeftButton);
        QCOMPARE(recorder_->opened, std::vector<std::string>{folders_->MapBitmap()});
        QCOMPARE(recorder_->messages.size(), before);
    }

    void climbingLogReachesTheTitleTheHoverAndOpenToPrint()
    {
        // A two-row log is placed in the profile's Downloads folder. Its dates have the form
        // 2019-05-12#, and the hover shows that date as 12/05/2019.
        TempDir::Write(folders_->profile + "/Downloads/mylogs.csv",
                       "Hill,Name,Date\r\n278,Ben Nevis,2019-05-12#,\r\n1,Ben Chonzie,2020-01-02#,\r\n");
        WriteLastUsed("NN000600");
        QVERIFY(Start());
        // The title ends with the map height and then 2, one for each row of the log.
        QVERIFY2(dlg_->windowTitle().endsWith(QString(" %1 2").arg(dlg_->view().MapHeight)),
                 qPrintable(dlg_->windowTitle()));
        Hover(MapPoint(664, 448));
        QVERIFY2(InfoBox()->toPlainText().contains("Ben Nevis") &&
                     InfoBox()->toPlainText().contains("Date Climbed 12/05/2019"),
                 qPrintable(InfoBox()->toPlainText()));

        // With a log, Open to Print asks which map; Cancel opens nothing, Yes the on-screen map.
        const size_t before = recorder_->messages.size();
        // With a log, a question comes first. The answer Cancel opens nothing, and Yes opens the
        // on-screen map bitmap.
        recorder_->answers = {MessageAnswer::Cancel};
        QTest::mouseClick(Button(1004), Qt::LeftButton);
        QCOMPARE(recorder_->messages.size(), before + 1);
        QCOMPARE(recorder_->messages.back().caption, std::string("What do you want to open to print?"));
        QVERIFY(recorder_->opened.empty());
        recorder_->answers = {MessageAnswer::Yes};
        QTest::mouseClick(Button(1004), Qt::LeftButton);
        QCOMPARE(recorder_->opened, std::vector<std::string>{folders_->MapBitmap()});
    }

    void normalEndRemovesTheBitmapsAndKeepsTheLastUsedFile()
    {
        WriteLastUsed("NN100600");
        QVERIFY(Start());
        QVERIFY(TestFolders::Exists(folders_->MapBitmap()));
        // A relief bitmap file is made so that its removal can be checked.
        TempDir::Write(folders_->ReliefBitmap(), "BM");
        // Close ends the window: both bitmaps are removed, the last-used file keeps its square and
        // the tile layout is emptied.
        QTest::mouseClick(Button(1002), Qt::LeftButton);
        QVERIFY(!dlg_->isVisible());
        QVERIFY(!TestFolders::Exists(folders_->MapBitmap()));
        QVERIFY(!TestFolders::Exists(folders_->ReliefBitmap()));
        QCOMPARE(TempDir::Read(folders_->LastUsed()), std::string("NN100600"));
        QVERIFY(dlg_->view().TileLayout.empty());
    }
};

// The macro supplies main(), creates the application and runs each private slot between init() and
// cleanup(). The moc include is needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
