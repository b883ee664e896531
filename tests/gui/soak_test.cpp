// A long run of the main window under the offscreen platform: 10,000 random pointer moves, 1,000
// arrow moves and drags that wander into the sea and off the grid, and 1,000 random searches.
// The window must keep handling events, never leave the wait cursor on, keep the last-used file
// naming the square at the map's bottom-left corner, and not grow its memory or open files after
// warm-up.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>

#include "WindowFixture.h"
#include "app/BrackwoldDlg.h"
#include "data/HillTable.h"
#include "data/PlaceTable.h"
#include "grid/NationalGrid.h"
#include "platform/Text.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every operation costs several times more and freed memory is held back
// on purpose, so the sanitizer pass runs a fifth of the soak and does not judge the memory; the
// normal build runs it whole.
constexpr int kRoundsAfterWarmUp = 1;
constexpr bool kMeasureMemory = false;
#else
constexpr int kRoundsAfterWarmUp = 9;
constexpr bool kMeasureMemory = true;
#endif

// Resident memory of this process in bytes.
long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

int OpenFiles()
{
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// A small tile of one colour (the composition paints whatever size a tile has).
bool WriteTinyTile(const std::string& path, unsigned char red, unsigned char green, unsigned char blue)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    const int size = 40;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, size);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, size);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, size);
    std::vector<unsigned char> row(size * 3);
    for (int x = 0; x < size; ++x) {
        row[x * 3] = red;
        row[x * 3 + 1] = green;
        row[x * 3 + 2] = blue;
    }
    bool ok = true;
    for (int y = 0; y < size && ok; ++y)
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    TIFFClose(tif);
    return ok;
}

} // namespace

class SoakTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> folders_;
    std::unique_ptr<CBrackwoldDlg> dlg_;
    std::mt19937 random_{20261217};
    // Message boxes are answered at once and only counted, so that the test itself keeps no
    // growing record.
    long messages_ = 0, noMatches_ = 0, tooMany_ = 0, tileFailures_ = 0, otherMessages_ = 0;
    long sleeps_ = 0;
    std::string lastOtherMessage_;

    int Random(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    QLineEdit* SearchBox() { return dlg_->findChild<QLineEdit*>("1020"); }
    QListWidget* Results() { return dlg_->findChild<QListWidget*>("1046"); }
    QPushButton* Button(int id) { return dlg_->findChild<QPushButton*>(QString::number(id)); }

    std::string Origin()
    {
        const MapView& view = dlg_->view();
        if (view.TileLayout.empty())
            return "none";
        const TileCell& cell = view.TileLayout[0];
        return FormatText("%s%03d%03d", cell.letters, cell.eastDigit * 100, cell.northDigit * 100);
    }

    // After every operation: the window handles events again, no wait cursor is left over, and
    // the last-used file names the map's bottom-left square.
    void CheckAfterOperation(const char* what, int step)
    {
        bool delivered = false;
        QTimer::singleShot(0, dlg_.get(), [&delivered] { delivered = true; });
        QCoreApplication::processEvents();
        if (!delivered)
            QFAIL(qPrintable(QString("%1 %2: the window handles no events").arg(what).arg(step)));
        if (QApplication::overrideCursor() != nullptr)
            QFAIL(qPrintable(QString("%1 %2: the wait cursor is still on").arg(what).arg(step)));
        const std::string lastUsed = TempDir::Read(folders_->LastUsed());
        if (lastUsed != Origin())
            QFAIL(qPrintable(QString("%1 %2: last-used file holds '%3', the map's corner is %4")
                                 .arg(what)
                                 .arg(step)
                                 .arg(QString::fromStdString(lastUsed), QString::fromStdString(Origin()))));
    }

    QPoint RandomPoint()
    {
        // Anywhere on the window and a little beyond it: the map, the controls and outside.
        return QPoint(Random(dlg_->width() + 40) - 20, Random(dlg_->height() + 40) - 20);
    }

    void PointerMoves(int count)
    {
        for (int i = 0; i < count; ++i)
            QTest::mouseMove(dlg_.get(), RandomPoint());
        CheckAfterOperation("pointer moves", count);
    }

    // Arrow clicks and drags with a drift that changes every 150 steps, so that the map is pushed
    // against every edge of the grid and into the sea.
    void MapMoves(int count, int& drift)
    {
        const int buttons[4] = {1029, 1030, 1032, 1031};  // north, east, south, west
        for (int i = 0; i < count; ++i) {
            if (i % 150 == 0)
                drift = (drift + 1) % 4;
            const int direction = Random(3) < 2 ? drift : Random(4);
            if (Random(2) == 0) {
                QTest::mouseClick(Button(buttons[direction]), Qt::LeftButton);
            } else {
                // A drag moves the map against its direction: dragging down moves it north.
                const int mapHeight = dlg_->view().MapHeight;
                const QPoint from(50 + Random(300), 50 + Random(std::max(1, mapHeight - 100)));
                const int length = Random(120) - 10;
                QPoint to = from;
                switch (direction) {
                case 0: to.ry() += length; break;
                case 1: to.rx() -= length; break;
                case 2: to.ry() -= length; break;
                default: to.rx() += length; break;
                }
                if (Random(10) == 0)
                    to = QPoint(from.x(), mapHeight + 5 + Random(30));  // released off the map
                QTest::mousePress(dlg_.get(), Qt::LeftButton, {}, from);
                QTest::mouseMove(dlg_.get(), to);
                QTest::mouseRelease(dlg_.get(), Qt::LeftButton, {}, to);
            }
            CheckAfterOperation("map move", i);
        }
    }

    std::string RandomSearchText()
    {
        static const char* const fragments[] = {"ben", "a", "Hill", "  Ben Nevis  ", "", " ", "e", "Creag", "'", "-"};
        int hills = 0;
        while (g_Hills[hills].number != 0)
            ++hills;
        int places = 0;
        while (g_Places[places].name[0] != '\0')
            ++places;
        switch (Random(8)) {
        case 0:
        case 1: return g_Hills[Random(hills)].name;
        case 2: return std::to_string(Random(Random(2) == 0 ? 30000 : 600));
        case 3: {
            const std::string letters = g_SquareLetters[Random(kSquareCells)];
            return FormatText("%s%03d%03d", letters.c_str(), Random(1000), Random(1000));
        }
        case 4: return fragments[Random(static_cast<int>(std::size(fragments)))];
        case 5: return g_Places[Random(places)].name;
        default: {
            std::string junk;
            const int length = Random(12);
            for (int i = 0; i < length; ++i)
                junk += static_cast<char>(32 + Random(95));
            return junk;
        }
        }
    }

    void Searches(int count)
    {
        for (int i = 0; i < count; ++i) {
            SearchBox()->setText(QString::fromUtf8(RandomSearchText().c_str()));
            if (Random(2) == 0)
                QTest::keyClick(SearchBox(), Qt::Key_Return);
            else
                QTest::mouseClick(Button(1028), Qt::LeftButton);
            // Sometimes a line of the list is chosen as well.
            if (Results()->isVisible() && Results()->count() > 0 && Random(3) == 0) {
                Results()->setCurrentRow(Random(Results()->count()));
                emit Results()->itemDoubleClicked(Results()->currentItem());
            }
            CheckAfterOperation("search", i);
        }
    }

private slots:
    void soak()
    {
        folders_ = std::make_unique<TestFolders>();
        // Tiny tiles for the squares around the start; everywhere else the tiles are missing.
        for (int e = 0; e < 10; ++e)
            for (int n = 0; n < 10; ++n)
                QVERIFY(WriteTinyTile(FormatText("%s/10kSquaresOutput/NN_%03d_%03d.tif", folders_->data.c_str(),
                                                 e * 100, n * 100),
                                      static_cast<unsigned char>(e * 25), static_cast<unsigned char>(n * 25), 90));
        TempDir::Write(folders_->LastUsed(), "NN400400");

        ShellHooks hooks;
        hooks.messageBox = [this](const std::string& text, const std::string& caption, MessageButtons buttons, bool) {
            ++messages_;
            if (text == "No matches")
                ++noMatches_;
            else if (caption == "Too Many Results")
                ++tooMany_;
            else if (text.rfind("oImage.Load() failed to open ", 0) == 0)
                ++tileFailures_;
            else {
                ++otherMessages_;
                lastOtherMessage_ = caption + "|" + text;
            }
            return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
        };
        hooks.open = [](const std::string&) { return 42; };
        hooks.askLookup = [] { return -1; };
        hooks.sleep = [this](int) { ++sleeps_; };  // the locate's shake, without the real waits
        dlg_ = std::make_unique<CBrackwoldDlg>(nullptr, std::move(hooks));
        QVERIFY(dlg_->OnInitDialog());
        QVERIFY(QTest::qWaitForWindowExposed(dlg_.get()));
        CheckAfterOperation("start-up", 0);

        // Warm-up: a tenth of everything, after which memory and open files must stay level.
        int drift = 0;
        PointerMoves(1000);
        MapMoves(100, drift);
        Searches(100);
        const long warmMemory = ResidentBytes();
        const int warmFiles = OpenFiles();

        for (int round = 0; round < kRoundsAfterWarmUp; ++round) {
            PointerMoves(1000);
            MapMoves(100, drift);
            Searches(100);
        }
        const long endMemory = ResidentBytes();
        const int endFiles = OpenFiles();

        qInfo("soak: resident memory %.1f MB after warm-up, %.1f MB at the end; open files %d and %d",
              warmMemory / 1048576.0, endMemory / 1048576.0, warmFiles, endFiles);
        qInfo("soak: %ld message boxes (%ld no matches, %ld too many results, %ld tile failures, %ld other); "
              "%ld waits of the pointer shake",
              messages_, noMatches_, tooMany_, tileFailures_, otherMessages_, sleeps_);
        QVERIFY2(otherMessages_ == 0, lastOtherMessage_.c_str());
        QVERIFY(noMatches_ > 0 && tooMany_ > 0 && tileFailures_ > 0 && sleeps_ > 0);
        // Nine tenths of the run after warm-up may not grow the program by more than 16 MB.
        if (kMeasureMemory) {
            QVERIFY2(endMemory - warmMemory < 16L * 1024 * 1024,
                     qPrintable(QString("memory grew from %1 to %2 bytes").arg(warmMemory).arg(endMemory)));
        }
        QCOMPARE(endFiles, warmFiles);
        QVERIFY(dlg_->isVisible());
    }

    void cleanupTestCase()
    {
        dlg_.reset();
        folders_.reset();
    }
};

QTEST_MAIN(SoakTest)
#include "soak_test.moc"
