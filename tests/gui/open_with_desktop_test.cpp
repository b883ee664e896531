// Opening with the desktop's default program: a path, full or relative, is opened as a local file
// and never sent out as a web address; only a bare host name becomes one. An opener that reports
// at once that it cannot open the target is a failure the window reports; one still running after
// the short wait counts as started. The desktop's opener is replaced by a script of the test's,
// found first on PATH, so nothing is really started.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

#include "TempDir.h"
#include "WindowFixture.h"
#include "app/BrackwoldDlg.h"
#include "platform/Text.h"

namespace {

// The recorded arguments, one a line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

} // namespace

class OpenWithDesktopTest : public QObject {
    Q_OBJECT
    SystemTempFirst systemTemp_;
    std::unique_ptr<TempDir> openerDir_;
    QByteArray oldPath_;

    std::string OpenerLog() const { return *openerDir_ / "opened"; }
    std::vector<std::string> Opened() const { return Lines(TempDir::Read(OpenerLog())); }
    // How the fake opener ends: its exit status, after sleeping this many seconds.
    static void OpenerEnds(int status, int seconds = 0)
    {
        qputenv("FAKE_OPENER_STATUS", QByteArray::number(status));
        qputenv("FAKE_OPENER_SLEEP", QByteArray::number(seconds));
    }

    // The main window started and shown, opening through the test's opener and recording its
    // messages in recorder; null when it did not start.
    static std::unique_ptr<CBrackwoldDlg> StartWindow(Recorder& recorder)
    {
        ShellHooks hooks = recorder.Hooks();
        hooks.open = nullptr;  // the real opening, through the test's opener
        auto dlg = std::make_unique<CBrackwoldDlg>(nullptr, hooks);
        if (!dlg->OnInitDialog() || !QTest::qWaitForWindowExposed(dlg.get()))
            return nullptr;
        return dlg;
    }

private slots:
    void initTestCase()
    {
        openerDir_ = std::make_unique<TempDir>();
        const std::string opener = *openerDir_ / "xdg-open";
        TempDir::Write(opener, "#!/bin/sh\n"
                               "printf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n"
                               "sleep \"${FAKE_OPENER_SLEEP:-0}\"\n"
                               "exit \"${FAKE_OPENER_STATUS:-0}\"\n");
        ::chmod(opener.c_str(), 0755);
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(openerDir_->path()) + ":" + oldPath_);
    }
    void cleanupTestCase() { qputenv("PATH", oldPath_); }
    void init()
    {
        std::filesystem::remove(OpenerLog());
        OpenerEnds(0);
    }

    void relativePathIsALocalFileNeverAnAddress()
    {
        TempDir dir;
        std::filesystem::create_directories(dir / "temp");
        TempDir::Write(dir / "temp/Brackwoldmap.bmp", "BM");
        const QString old = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir.path()));
        const int found = OpenWithDesktop("temp/Brackwoldmap.bmp");
        const int missing = OpenWithDesktop("temp/no-such.bmp");
        QDir::setCurrent(old);
        QCOMPARE(found, 42);
        QCOMPARE(missing, 2);
        QCOMPARE(Opened(), std::vector<std::string>{dir / "temp/Brackwoldmap.bmp"});
    }

    void fullPathsAddressesAndHostNames()
    {
        TempDir dir;
        TempDir::Write(dir / "About.pdf", "%PDF");
        QCOMPARE(OpenWithDesktop(dir / "About.pdf"), 42);
        QCOMPARE(OpenWithDesktop(dir / "Missing.pdf"), 2);
        QCOMPARE(OpenWithDesktop("https://www.streetmap.co.uk/grid/216600_771200_120"), 42);
        QCOMPARE(OpenWithDesktop("www.hills-database.co.uk"), 42);
        QCOMPARE(OpenWithDesktop(""), 31);
        QCOMPARE(Opened(), (std::vector<std::string>{dir / "About.pdf", "https://www.streetmap.co.uk/grid/216600_771200_120",
                                                     "https://www.hills-database.co.uk"}));
    }

    void theOpenersVerdict_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("result");
        QTest::newRow("opened") << 0 << 0 << 42;
        QTest::newRow("no method available") << 3 << 0 << 31;
        QTest::newRow("action failed") << 4 << 0 << 31;
        QTest::newRow("still running after the wait") << 4 << 5 << 42;
    }
    void theOpenersVerdict()
    {
        QFETCH(int, status);
        QFETCH(int, seconds);
        QFETCH(int, result);
        OpenerEnds(status, seconds);
        QCOMPARE(OpenWithDesktop("https://www.nationalarchives.gov.uk/doc/open-government-licence/version/3/"), result);
        QCOMPARE(Opened().size(), size_t(1));
    }

    void noOpenerAtAll()
    {
        const QByteArray path = qgetenv("PATH");
        TempDir empty;
        qputenv("PATH", QByteArray::fromStdString(empty.path()));
        const int result = OpenWithDesktop("www.hills-database.co.uk");
        qputenv("PATH", path);
        QCOMPARE(result, 31);
    }

    // Every way out of the window reports an opener that cannot open its target.
    void theWindowReportsTheFailure()
    {
        TestFolders folders;
        std::filesystem::create_directories(folders.data + "/Documentation");
        for (const char* name : {"About.pdf", "Help Text.pdf", "index.html"})
            TempDir::Write(folders.data + "/Documentation/" + name, "document");
        TempDir::Write(folders.LastUsed(), "NN100600");
        Recorder recorder;
        const std::unique_ptr<CBrackwoldDlg> window = StartWindow(recorder);
        QVERIFY(window);
        CBrackwoldDlg& dlg = *window;
        recorder.messages.clear();
        OpenerEnds(3);

        auto button = [&](int id) { return dlg.findChild<QPushButton*>(QString::number(id)); };
        auto link = [&](int id) { return dlg.findChild<QLabel*>(QString::number(id)); };
        const std::string documents = dlg.view().DataFolder + "/Documentation/";
        struct Way {
            const char* name;
            std::function<void()> act;
            std::string target;
        };
        const std::vector<Way> ways = {
            {"F1", [&] { QTest::keyClick(dlg.findChild<QLineEdit*>("1020"), Qt::Key_F1); }, documents + "About.pdf"},
            {"About", [&] { QTest::mouseClick(button(1001), Qt::LeftButton); }, documents + "About.pdf"},
            {"User Guide", [&] { QTest::mouseClick(button(1003), Qt::LeftButton); }, documents + "Help Text.pdf"},
            {"home page", [&] { QTest::mouseClick(link(1038), Qt::LeftButton, {}, QPoint(3, 3)); },
             documents + "index.html"},
            {"hill database", [&] { QTest::mouseClick(link(1035), Qt::LeftButton, {}, QPoint(3, 3)); },
             "www.hills-database.co.uk"},
            {"Open to Print", [&] { QTest::mouseClick(button(1004), Qt::LeftButton); }, folders.MapBitmap()},
            {"street-map look-up",
             [&] { QTest::mouseDClick(&dlg, Qt::LeftButton, {}, QPoint(264, dlg.view().MapHeight - 48)); },
             "https://"},
        };
        for (const Way& way : ways) {
            const size_t before = recorder.messages.size();
            way.act();
            QVERIFY2(recorder.messages.size() == before + 1, way.name);
            const std::string& text = recorder.messages.back().text;
            if (way.target == "https://") {  // the page's address is the look-up's own business
                QVERIFY2(text.rfind("ShellExecute() failed to open https://", 0) == 0, text.c_str());
                QVERIFY2(text.size() > 8 && text.compare(text.size() - 8, 8, " with 31") == 0, text.c_str());
            } else {
                QCOMPARE(text, "ShellExecute() failed to open " + way.target + " with 31");
            }
            QVERIFY(dlg.isVisible());
        }
        QCOMPARE(Opened().size(), ways.size());

        // An opener that works says nothing.
        OpenerEnds(0);
        const size_t before = recorder.messages.size();
        QTest::mouseClick(button(1001), Qt::LeftButton);
        QCOMPARE(recorder.messages.size(), before);
        dlg.reject();
    }

    // Open to Print's screen map ("Yes" to the question a climbing log brings) with an opener that
    // a busy machine slows past the wait before it finds no program for bitmaps: the failure is
    // told when it comes, as one found at once is.
    void aFailureFoundAfterTheWaitIsStillReported()
    {
        TestFolders folders;
        TempDir::Write(folders.LastUsed(), "NN100600");
        TempDir::Write(folders.profile + "/Downloads/mylogs.csv", "header\n278,\"2019-05-12#\"\n");
        Recorder recorder;
        const std::unique_ptr<CBrackwoldDlg> window = StartWindow(recorder);
        QVERIFY(window);
        CBrackwoldDlg& dlg = *window;
        QVERIFY(dlg.view().ClimbedDates != nullptr);
        recorder.messages.clear();
        OpenerEnds(3, 2);

        recorder.answers = {MessageAnswer::Yes};
        QTest::mouseClick(dlg.findChild<QPushButton*>("1004"), Qt::LeftButton);
        QCOMPARE(recorder.messages.size(), size_t(1));  // the question; the opener is still at work
        QCOMPARE(recorder.messages[0].text, std::string("Print on screen display (Yes) or map of the hills you've "
                                                        "climbed (No)"));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.messages.size(), size_t(2), 8000);
        QCOMPARE(recorder.messages[1].text, "ShellExecute() failed to open " + folders.MapBitmap() + " with 31");
        QVERIFY(recorder.messages[1].owned);
        QCOMPARE(Opened(), std::vector<std::string>{folders.MapBitmap()});
        dlg.reject();
    }
};

QTEST_MAIN(OpenWithDesktopTest)
#include "open_with_desktop_test.moc"
