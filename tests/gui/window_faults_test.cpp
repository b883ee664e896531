// The main window started and used on broken folders: a temporary folder that cannot be written,
// links and folders planted in place of its files, a full disk, broken tiles. Each time the window
// starts, says what failed, keeps working, and leaves the user's files alone.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WindowFixture.h"
#include "app/BrackwoldDlg.h"
#include "app/TermsText.h"
#include "platform/Text.h"

namespace {

std::string Origin(CBrackwoldDlg& dlg)
{
    const MapView& view = dlg.view();
    if (view.TileLayout.empty())
        return "none";
    const TileCell& cell = view.TileLayout[0];
    return std::string(cell.letters) + " " + std::to_string(cell.eastDigit) + " " + std::to_string(cell.northDigit);
}

// Mounts a small file system at path for the life of the object; mounted() tells whether it could.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& path, const char* options) : path_(path)
    {
        std::filesystem::create_directories(path);
        mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
        error_ = mounted_ ? "" : std::strerror(errno);
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

private:
    std::string path_;
    bool mounted_ = false;
    std::string error_;
};

} // namespace

class WindowFaultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> folders_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<CBrackwoldDlg> dlg_;

    bool Start()
    {
        dlg_ = std::make_unique<CBrackwoldDlg>(nullptr, recorder_->Hooks());
        if (!dlg_->OnInitDialog())
            return false;
        return QTest::qWaitForWindowExposed(dlg_.get());
    }
    QPushButton* Button(int id) { return dlg_->findChild<QPushButton*>(QString::number(id)); }
    QLineEdit* SearchBox() { return dlg_->findChild<QLineEdit*>("1020"); }

    // The window still does its work: an arrow moves the map, a search finds Ben Nevis.
    void ExpectWindowStillWorks(const char* originAfterEast)
    {
        QTest::mouseClick(Button(1030), Qt::LeftButton);
        QCOMPARE(Origin(*dlg_), std::string(originAfterEast));
        SearchBox()->setText("Ben Nevis");
        QTest::keyClick(SearchBox(), Qt::Key_Return);
        QCOMPARE(SearchBox()->text(), QString("NN166712"));
        QVERIFY(dlg_->isVisible());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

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

    void lastUsedFilePlantedAsALinkToAUserFile()
    {
        const std::string userFile = folders_->root / "diary.txt";
        TempDir::Write(userFile, "NH000000 is where I went");
        QCOMPARE(::symlink(userFile.c_str(), folders_->LastUsed().c_str()), 0);
        QVERIFY(Start());
        // Not read through the link: the terms come up as on a first run, then the file cannot be
        // written, which is said, and the window starts at NN16.
        QCOMPARE(recorder_->Count(TermsText()), 1);
        QCOMPARE(recorder_->Count("Failed to open " + folders_->LastUsed()), 1);
        QCOMPARE(Origin(*dlg_), std::string("NN 1 6"));
        ExpectWindowStillWorks("NN 2 6");
        QCOMPARE(QString::fromStdString(TempDir::Read(userFile)), QString("NH000000 is where I went"));
        struct stat st {};
        QCOMPARE(::lstat(folders_->LastUsed().c_str(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
    }

    void mapBitmapPlantedAsALinkToAUserPicture()
    {
        const std::string userFile = folders_->root / "photo.bmp";
        const std::string photo = "BM" + std::string(5000, 'p');
        TempDir::Write(userFile, photo);
        QCOMPARE(::symlink(userFile.c_str(), folders_->MapBitmap().c_str()), 0);
        TempDir::Write(folders_->LastUsed(), "NN100600");
        QVERIFY(Start());
        QVERIFY(recorder_->messages.size() >= 2);
        QCOMPARE(recorder_->messages[0].caption, std::string("CMyBitMap::LoadFromFile"));
        QCOMPARE(recorder_->messages[0].text,
                 FormatText("::CreateFile failed to open %s with 0x%x", folders_->MapBitmap().c_str(), ELOOP));
        ExpectWindowStillWorks("NN 2 6");
        // Open to Print neither stamps nor opens the user's picture.
        QTest::mouseClick(Button(1004), Qt::LeftButton);
        QVERIFY(recorder_->opened.empty());
        QCOMPARE(TempDir::Read(userFile), photo);
        // At the end the planted link is removed, never what it points at.
        dlg_->OnDestroy();
        QVERIFY(!std::filesystem::exists(std::filesystem::symlink_status(folders_->MapBitmap())));
        QCOMPARE(TempDir::Read(userFile), photo);
    }

    void temporaryFolderThatCannotBeWritten()
    {
        // Read-only by mounting when running as root (permissions do not stop root), by its mode
        // otherwise.
        std::unique_ptr<SmallFileSystem> readOnly;
        if (::geteuid() == 0) {
            readOnly = std::make_unique<SmallFileSystem>(folders_->temp, "ro,size=64k");
            if (!readOnly->mounted())
                QSKIP(qPrintable(QString("cannot mount a read-only folder here: %1")
                                     .arg(QString::fromStdString(readOnly->error()))));
        } else {
            QCOMPARE(::chmod(folders_->temp.c_str(), 0555), 0);
        }
        QVERIFY(Start());
        QCOMPARE(recorder_->Count(TermsText()), 1);
        QCOMPARE(recorder_->Count("Failed to open " + folders_->LastUsed()), 1);
        QCOMPARE(Origin(*dlg_), std::string("NN 1 6"));
        ExpectWindowStillWorks("NN 2 6");
        QCOMPARE(recorder_->Count("Failed to open " + folders_->LastUsed()), 3);  // once per composition
        QVERIFY(std::filesystem::is_empty(folders_->temp));
        readOnly.reset();
        ::chmod(folders_->temp.c_str(), 0755);
    }

    void diskFullsUpAtStartUp()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        SmallFileSystem small(folders_->temp, "size=96k");
        if (!small.mounted())
            QSKIP(qPrintable(QString("cannot mount a small file system here: %1").arg(QString::fromStdString(small.error()))));
        TempDir::Write(folders_->LastUsed(), "NN300600");
        QVERIFY(Start());
        // The map bitmap is larger than the whole disk: its write fails, which is said, and the
        // square remembered before stays whole.
        bool writeFailure = false;
        for (const Recorder::Message& m : recorder_->messages)
            writeFailure = writeFailure || (m.caption == "CMyBitMap::SaveToFile" &&
                                            m.text.rfind("::WriteFile failed to on " + folders_->MapBitmap(), 0) == 0);
        QVERIFY(writeFailure);
        QCOMPARE(Origin(*dlg_), std::string("NN 3 6"));
        QTest::mouseClick(Button(1030), Qt::LeftButton);
        QCOMPARE(Origin(*dlg_), std::string("NN 4 6"));
        const std::string lastUsed = TempDir::Read(folders_->LastUsed());
        QVERIFY2(lastUsed == "NN300600" || lastUsed == "NN400600", lastUsed.c_str());
        QVERIFY(dlg_->isVisible());
        dlg_.reset();
    }

    void brokenTilesAreReportedAndTheOthersShown()
    {
        TempDir::Write(folders_->LastUsed(), "NN100600");
        const std::string tiles = folders_->data + "/10kSquaresOutput/";
        QVERIFY(WriteTile(tiles + "NN_200_600.tif", 200, 30, 40));
        TempDir::Write(tiles + "NN_100_600.tif", "");                       // zero bytes
        std::filesystem::create_directory(tiles + "NN_100_700.tif");       // a folder
        QVERIFY(Start());
        QCOMPARE(recorder_->Count("oImage.Load() failed to open " + tiles + "NN_100_600.tif with 0x80004005"), 1);
        if (dlg_->view().MapHeight > 400)
            QCOMPARE(recorder_->Count("oImage.Load() failed to open " + tiles + "NN_100_700.tif with 0x80070015"), 1);
        const QImage shown = dlg_->findChild<QLabel*>("1014")->pixmap().toImage();
        QCOMPARE(QColor(shown.pixel(405, dlg_->view().MapHeight - 1)), QColor(200, 30, 40));
        ExpectWindowStillWorks("NN 2 6");
        QCOMPARE(TempDir::Read(tiles + "NN_100_600.tif"), std::string());
    }
};

QTEST_MAIN(WindowFaultsTest)
#include "window_faults_test.moc"
