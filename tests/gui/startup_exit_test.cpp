// How a run of the program ends: the exit status and what is left in the temporary folder, seen
// from outside. The test program starts itself again as the program (CBrackwoldApp), with message
// boxes answered from its command line and reported on standard output.
#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "WindowFixture.h"
#include "app/BrackwoldApp.h"
#include "app/BrackwoldDlg.h"

namespace {

// The program itself, as the child process runs it: "--program yes|no".
int RunProgram(int argc, char** argv)
{
    // main calls this only when argc is at least 3, so argv[2] exists; the answer "yes" agrees to
    // every Yes/No question, and any other word declines it.
    const bool agree = std::strcmp(argv[2], "yes") == 0;
    CBrackwoldApp app(argc, argv);
    ShellHooks hooks;
    // Each box is printed as "message:caption|text", with the text cut to its first 60 characters,
    // and flushed at once so the parent reads it in order with the later lines. A box with only Ok
    // is answered Ok; any other box gets Yes or No from the command line.
    hooks.messageBox = [agree](const std::string& text, const std::string& caption, MessageButtons buttons, bool) {
        std::printf("message:%s|%s\n", caption.c_str(), text.substr(0, 60).c_str());
        std::fflush(stdout);
        if (buttons == MessageButtons::Ok)
            return MessageAnswer::Ok;
        return agree ? MessageAnswer::Yes : MessageAnswer::No;
    };
    // Neither hook shows anything: open returns a fixed number, and askLookup returns -1, which is
    // what the look-up dialog's Ask gives when it is cancelled.
    hooks.open = [](const std::string&) { return 42; };
    hooks.askLookup = [] { return -1; };
    // Once the window has finished starting (its title carries the version), close it as a user would.
    QTimer closer;
    // Every tick looks at all top-level widgets and acts only on a visible CBrackwoldDlg whose
    // title holds "18.4". Its title is printed, and reject is queued so that the window closes
    // from the event loop after this slot returns.
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<CBrackwoldDlg*>(w);
            if (dlg != nullptr && dlg->isVisible() && dlg->windowTitle().contains("18.4")) {
                std::printf("window:%s\n", dlg->windowTitle().toUtf8().constData());
                std::fflush(stdout);
                dlg->findChild<QWidget*>("1002")->setFocus();
                QMetaObject::invokeMethod(dlg, "reject", Qt::QueuedConnection);
            }
        }
    });
    // The 20 ms timer is started before InitInstance, so it can fire only while InitInstance runs
    // an event loop.
    closer.start(20);
    // The hooks are moved into the program. The status is printed last, and the tests match it
    // with endsWith.
    const int status = app.InitInstance(std::move(hooks));
    std::printf("status:%d\n", status);
    return status;
}

} // namespace

class StartupExitTest : public QObject {
    Q_OBJECT

    struct Run {
        // Stays -1 when the child times out or does not exit normally; out then stays empty after
        // a timeout.
        int exitCode = -1;
        QString out;
    };

    // Runs the program in a child process with the given environment changes.
    Run RunChild(const char* answer, const QProcessEnvironment& env)
    {
        QProcess child;
        child.setProcessEnvironment(env);
        // Starts this same executable again with "--program answer", so main sends it to
        // RunProgram.
        child.start(QCoreApplication::applicationFilePath(), {"--program", answer});
        Run run;
        // After 60 seconds the child is killed and waited for, so QProcess is not destroyed while
        // the process still runs.
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            return run;
        }
        // A crash gives -1 rather than whatever exit code QProcess reports.
        run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        run.out = QString::fromUtf8(child.readAllStandardOutput());
        return run;
    }

    static QProcessEnvironment Environment(const TestFolders& folders)
    {
        // Starts from the parent's environment. The offscreen platform needs no display, and every
        // folder the program may use is pointed into this test's own folders.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TEMP", QString::fromStdString(folders.temp));
        env.insert("XDG_DATA_HOME", QString::fromStdString(folders.dataHome));
        env.insert("XDG_DATA_DIRS", QString::fromStdString(folders.root / "none"));
        env.insert("XDG_CACHE_HOME", QString::fromStdString(folders.root / "cache"));
        env.insert("USERPROFILE", QString::fromStdString(folders.profile));
        return env;
    }

private slots:
    void tempSetButEmptyEndsWithTheMessage()
    {
        TestFolders folders;
        QProcessEnvironment env = Environment(folders);
        // TEMP is present but empty: the run must print one message with an empty caption, end
        // with status 0 and write nothing to the temporary folder.
        env.insert("TEMP", "");
        const Run run = RunChild("yes", env);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QString("message:|Failed to get windows temporary folder\nstatus:0\n"));
        QVERIFY(std::filesystem::is_empty(folders.temp));
    }

    void temporaryFolderThatCannotBeMadeEndsWithTheMessage()
    {
        TestFolders folders;
        QProcessEnvironment env = Environment(folders);
        env.remove("TEMP");
        // Without TEMP, a plain file sits where the cache folder would be made, so the folder
        // cannot be created and the same message follows.
        TempDir::Write(folders.root / "cache", "a file where the cache folder should be");
        const Run run = RunChild("yes", env);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QString("message:|Failed to get windows temporary folder\nstatus:0\n"));
    }

    void withoutTempThePrivateCacheFolderIsUsed()
    {
        TestFolders folders;
        QProcessEnvironment env = Environment(folders);
        env.remove("TEMP");
        // Without TEMP, even a run that declines the terms makes cache/brackwold and writes the
        // map bitmap there.
        const Run run = RunChild("no", env);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("message:No Warranty|"));
        const std::string cache = folders.root / "cache/brackwold";
        struct stat st {};
        QCOMPARE(::stat(cache.c_str(), &st), 0);
        // Masking with 0777 keeps only the permission bits, which must allow the owner alone.
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QVERIFY(TestFolders::Exists(cache + "/Brackwoldmap.bmp"));
    }

    void termsRefusedEndWithStatusZero()
    {
        TestFolders folders;
        // Declining the terms: exactly one warranty box, no window, status 0 as the last line, and
        // no last-used file.
        const Run run = RunChild("no", Environment(folders));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.count("message:No Warranty|"), 1);
        QVERIFY(!run.out.contains("window:"));
        QVERIFY(run.out.endsWith("status:0\n"));
        QVERIFY(!TestFolders::Exists(folders.LastUsed()));
    }

    void termsAcceptedRunTheWindowUntilClosed()
    {
        TestFolders folders;
        // Accepting the terms: the window opens with its full title, the last-used file holds
        // "NN100600" after the window closes, and both bitmaps are gone.
        const Run run = RunChild("yes", Environment(folders));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.count("message:No Warranty|"), 1);
        QVERIFY2(run.out.contains("window:Brackwold - Gorvalen of Great Britain ( 18.4.0.0). "), qPrintable(run.out));
        QCOMPARE(TempDir::Read(folders.LastUsed()), std::string("NN100600"));
        QVERIFY(!TestFolders::Exists(folders.MapBitmap()));
        QVERIFY(!TestFolders::Exists(folders.ReliefBitmap()));

        // The next run finds the last-used file and asks nothing.
        const Run again = RunChild("no", Environment(folders));
        QCOMPARE(again.exitCode, 0);
        QVERIFY(!again.out.contains("No Warranty"));
        QVERIFY(again.out.contains("window:"));
    }
};

int main(int argc, char** argv)
{
    // The child run constructs CBrackwoldApp; only the test run constructs a QApplication of its
    // own.
    if (argc >= 3 && std::strcmp(argv[1], "--program") == 0)
        return RunProgram(argc, argv);
    QApplication app(argc, argv);
    StartupExitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "startup_exit_test.moc"
