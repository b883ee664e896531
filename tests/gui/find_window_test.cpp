// Find, the results list, Open to Print and the map double-click driven through the real main
// window: typing, Enter, Ctrl+F, the Find button, the list's double-click and the print button.
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <QThread>
#include <deque>
#include <functional>
#include <filesystem>
#include <memory>

#include "TempDir.h"
#include "app/BrackwoldDlg.h"
#include "search/Find.h"
#include "web/WebLookup.h"

namespace {

bool LessIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

} // namespace

class FindWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> root_;
    std::unique_ptr<CBrackwoldDlg> dlg_;
    struct Message {
        std::string text, caption;
    };
    std::vector<Message> messages_;
    std::deque<MessageAnswer> answers_;
    std::vector<std::string> opened_;
    int lookupChoice_ = 0;
    int sleeps_ = 0;                     // the pointer shake's waits
    std::function<void()> onSleep_;      // run in place of a wait when set

    QLineEdit* SearchBox() { return dlg_->findChild<QLineEdit*>("1020"); }
    QListWidget* Results() { return dlg_->findChild<QListWidget*>("1046"); }
    QPushButton* Button(int id) { return dlg_->findChild<QPushButton*>(QString::number(id)); }
    bool LinksShown()
    {
        for (int id = 1033; id <= 1038; ++id) {
            if (!dlg_->findChild<QLabel*>(QString::number(id))->isVisible())
                return false;
        }
        return true;
    }
    bool Said(const std::string& text) const
    {
        for (const Message& m : messages_) {
            if (m.text == text)
                return true;
        }
        return false;
    }
    void Type(const QString& text)
    {
        QTest::mouseClick(SearchBox(), Qt::LeftButton); // a click selects the whole text
        QTest::keyClicks(SearchBox(), text);
    }

private slots:
    void init()
    {
        if (qEnvironmentVariableIsEmpty("TMPDIR"))
            qputenv("TMPDIR", "/tmp");
        root_ = std::make_unique<TempDir>();
        const std::string temp = *root_ / "temp";
        const std::string dataHome = *root_ / "share";
        const std::string profile = *root_ / "home";
        for (const std::string& dir : {temp, dataHome + "/brackwold/ReliefMap", profile + "/Downloads"})
            std::filesystem::create_directories(dir);
        qputenv("TEMP", temp.c_str());
        qputenv("XDG_DATA_HOME", dataHome.c_str());
        qputenv("XDG_DATA_DIRS", (*root_ / "none").c_str());
        qputenv("USERPROFILE", profile.c_str());
        // A climbing log with Ben Nevis climbed on 15 July 2023 and one record over two lines.
        TempDir::Write(profile + "/Downloads/mylogs.csv",
                       "Hill,Name,Date#,\r\n278,\"Ben Nevis\",\"2023-07-15#\"\r\n1,\"Ben Chonzie\",\"2019-\r\n05-12#\"\r\n");

        messages_.clear();
        answers_.clear();
        opened_.clear();
        ShellHooks hooks;
        hooks.messageBox = [this](const std::string& text, const std::string& caption, MessageButtons buttons, bool) {
            messages_.push_back({text, caption});
            if (!answers_.empty()) {
                const MessageAnswer a = answers_.front();
                answers_.pop_front();
                return a;
            }
            return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
        };
        hooks.open = [this](const std::string& target) {
            opened_.push_back(target);
            return 42;
        };
        hooks.askLookup = [this] { return lookupChoice_; };
        sleeps_ = 0;
        onSleep_ = nullptr;
        hooks.sleep = [this](int milliseconds) {
            ++sleeps_;
            if (onSleep_)
                onSleep_();
            else
                QThread::msleep(static_cast<unsigned long>(milliseconds));
        };
        dlg_ = std::make_unique<CBrackwoldDlg>(nullptr, hooks);
        QVERIFY(dlg_->OnInitDialog());
        QVERIFY(QTest::qWaitForWindowExposed(dlg_.get()));
        messages_.clear(); // start-up's own messages (terms, missing tiles) are not ours
    }

    void cleanup()
    {
        dlg_.reset();
        root_.reset();
        qunsetenv("TEMP");
    }

    void startUpReadsTheLog()
    {
        QVERIFY(dlg_->windowTitle().endsWith(" 2"));
        QCOMPARE(dlg_->ClimbingLogCount(), 2);
        QVERIFY(dlg_->view().ClimbedDates != nullptr);
        QCOMPARE((*dlg_->view().ClimbedDates)[278], 20230715);
        QCOMPARE((*dlg_->view().ClimbedDates)[1], 20190512);
    }

    void typingANameAndEnterListsTheMatches()
    {
        Type("Black Hill");
        QTest::keyClick(SearchBox(), Qt::Key_Return);
        QVERIFY(Results()->isVisible());
        QVERIFY(!LinksShown());
        QCOMPARE(Results()->count(), 50);
        QStringList lines;
        for (int i = 0; i < Results()->count(); ++i)
            lines << Results()->item(i)->text();
        QVERIFY(std::is_sorted(lines.begin(), lines.end(), LessIgnoringCase));
        QVERIFY(lines.filter("Black Hill (").size() == 45);
        QVERIFY(messages_.empty());

        // Typing hides the list and shows the links again; the list keeps its lines.
        QTest::keyClick(SearchBox(), Qt::Key_S);
        QVERIFY(!Results()->isVisible());
        QVERIFY(LinksShown());
        QCOMPARE(Results()->count(), 50);
    }

    void aSingleMatchIsWrittenIntoTheBoxAndPointedAt()
    {
        Type("ben nevis");
        QTest::keyClick(SearchBox(), Qt::Key_Enter);
        QCOMPARE(SearchBox()->text(), QString("NN166712"));
        QCOMPARE(SearchBox()->selectedText(), QString("NN166712"));
        QVERIFY(!Results()->isVisible());
        QVERIFY(LinksShown());
        QVERIFY(!Said("No matches"));

        // The pointer rests on the summit's cell: the hover there shows Ben Nevis with its date.
        const QPoint p = dlg_->mapFromGlobal(QCursor::pos());
        QTest::mouseMove(dlg_.get(), p);
        dlg_->view().UpdateHoverInfo(p.x(), p.y()); // the platform may not report a set pointer as a move
        const QString info = dlg_->findChild<QPlainTextEdit*>("1027")->toPlainText();
        QVERIFY2(info.contains("Ben Nevis (1344m"), qPrintable(info));
        QVERIFY2(info.contains("Date Climbed 15/07/2023"), qPrintable(info));
    }

    void aReferenceIsLocatedAndNothingMatchedIsSaid()
    {
        Type("NN773308");
        QTest::keyClick(SearchBox(), Qt::Key_Return);
        QVERIFY(!Said("No matches")); // composing shows only the missing tiles of this data folder
        QVERIFY(!Results()->isVisible());
        QCOMPARE(Results()->count(), 0);
        QCOMPARE(SearchBox()->text(), QString("NN773308"));

        Type("nn773308");
        QTest::mouseClick(Button(1028), Qt::LeftButton); // the Find button
        QVERIFY(Said("No matches"));
        QCOMPARE(messages_.back().caption, std::string("No Matches"));
        QCOMPARE(SearchBox()->text(), QString("nn773308"));
    }

    // Enter held down in the search box: the first press locates the reference with the pointer's
    // shake; Enter pressed again while it shows, and the key's repeats queued behind the shake,
    // start no other Find.
    void holdingEnterRunsOneFind()
    {
        Type("NN773308");
        onSleep_ = [this] {
            if (sleeps_ != 1)
                return;
            QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(SearchBox(), &again);
            for (int i = 0; i < 30; ++i) {
                QApplication::postEvent(SearchBox(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                                                   QString(), true));
                QApplication::postEvent(SearchBox(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier,
                                                                   QString(), true));
            }
        };
        QTest::keyClick(SearchBox(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(sleeps_, 20);  // one shake: ten moves there and back
        // A fresh press after the shake finds again.
        QTest::keyClick(SearchBox(), Qt::Key_Return);
        QCOMPARE(sleeps_, 40);
    }

    void ctrlFFindsAndADoubleClickedLineIsLocated()
    {
        Type("Blackhill");
        QTest::keyClick(SearchBox(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Results()->isVisible());
        QVERIFY(Results()->count() >= 2);
        QListWidgetItem* item = Results()->item(1);
        const std::string ref = GridRefFromLine(item->text().toStdString());
        const QRect rect = Results()->visualItemRect(item);
        QTest::mouseClick(Results()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(Results()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(SearchBox()->text().toStdString(), ref);
        QVERIFY(!Results()->isVisible());
        QVERIFY(LinksShown());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(SearchBox()));
        QCOMPARE(SearchBox()->selectedText().toStdString(), ref);
    }

    void tooManyResultsAreSaidAndListed()
    {
        Type("a");
        QTest::keyClick(SearchBox(), Qt::Key_Return);
        QVERIFY(Said("Search results are limited to 200"));
        QCOMPARE(messages_.back().caption, std::string("Too Many Results"));
        QCOMPARE(Results()->count(), 200);
        QVERIFY(Results()->isVisible());

        // The list scrolls sideways to the end of its longest line.
        int longest = 0;
        for (int i = 0; i < Results()->count(); ++i)
            longest = std::max(longest, Results()->fontMetrics().horizontalAdvance(Results()->item(i)->text()));
        QApplication::processEvents();
        QVERIFY(longest > Results()->viewport()->width());
        QVERIFY(Results()->horizontalScrollBar()->maximum() >= longest - Results()->viewport()->width());
    }

    void openToPrintAsksAndMakesTheChosenMap()
    {
        answers_ = {MessageAnswer::Cancel};
        QTest::mouseClick(Button(1004), Qt::LeftButton);
        QCOMPARE(messages_.size(), size_t(1));
        QCOMPARE(messages_[0].text, std::string("Print on screen display (Yes) or map of the hills you've climbed (No)"));
        QCOMPARE(messages_[0].caption, std::string("What do you want to open to print?"));
        QVERIFY(opened_.empty());

        answers_ = {MessageAnswer::Yes};
        QTest::mouseClick(Button(1004), Qt::LeftButton);
        QCOMPARE(opened_, std::vector<std::string>{dlg_->view().MapBitmapPath});

        // No relief map in this data folder: its load message, nothing opened.
        messages_.clear();
        opened_.clear();
        answers_ = {MessageAnswer::No};
        QTest::mouseClick(Button(1004), Qt::LeftButton);
        QCOMPARE(messages_.size(), size_t(2));
        QVERIFY2(messages_[1].text.rfind("oImage.Load() failed to open ", 0) == 0, messages_[1].text.c_str());
        QVERIFY(opened_.empty());
    }

    void aDoubleClickOnTheMapOpensTheChosenPage()
    {
        lookupChoice_ = kLookupPostCode;
        // The lowest pixel row of the leftmost tile: the south-west corner cell of the origin square.
        const int y = dlg_->view().MapHeight - 1;
        QTest::mouseDClick(dlg_.get(), Qt::LeftButton, {}, QPoint(0, y));
        const TileCell& origin = dlg_->view().TileLayout.at(0);
        int e = 0, n = 0;
        QVERIFY(WebLookupPosition(origin, 0, 1, e, n)); // the first map shows land at its origin
        QCOMPARE(opened_, std::vector<std::string>{WebLookupAddress(kLookupPostCode, e, n)});
    }
};

QTEST_MAIN(FindWindowTest)
#include "find_window_test.moc"
