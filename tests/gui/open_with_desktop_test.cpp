// Opening with the desktop's default program: a path, full or relative, is opened as a local file
// and never sent out as a web address; only a bare host name becomes one. The desktop's handlers
// are replaced by the test's, so nothing is really started.
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>
#include <QtTest>
#include <filesystem>

#include "TempDir.h"
#include "app/DlgShell.h"

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

class OpenWithDesktopTest : public QObject {
    Q_OBJECT
    UrlCatcher catcher;

private slots:
    void initTestCase()
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
    }
    void cleanupTestCase()
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    void init() { catcher.urls.clear(); }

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
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls[0], QUrl::fromLocalFile(QString::fromStdString(dir / "temp/Brackwoldmap.bmp")));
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
        QCOMPARE(catcher.urls.size(), 3);
        QCOMPARE(catcher.urls[0], QUrl::fromLocalFile(QString::fromStdString(dir / "About.pdf")));
        QCOMPARE(catcher.urls[1], QUrl("https://www.streetmap.co.uk/grid/216600_771200_120"));
        QCOMPARE(catcher.urls[2], QUrl("https://www.hills-database.co.uk"));
    }
};

QTEST_MAIN(OpenWithDesktopTest)
#include "open_with_desktop_test.moc"
