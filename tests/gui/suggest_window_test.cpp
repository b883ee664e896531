// The suggestions under the search box, driven through the real main window: they appear from the
// second character, Enter runs Find until the walker moves into them, and then Enter or a click
// takes one, marks it and points at it.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "WindowFixture.h"
#include "app/BrackwoldDlg.h"
#include "data/HillTable.h"

class SuggestWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> folders_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<CBrackwoldDlg> dlg_;

    QLineEdit* SearchBox() { return dlg_->findChild<QLineEdit*>("1020"); }
    QListWidget* Results() { return dlg_->findChild<QListWidget*>("1046"); }
    QListWidget* Popup() { return dlg_->findChild<QListWidget*>("suggestions"); }
    void Type(const QString& text)
    {
        QTest::mouseClick(SearchBox(), Qt::LeftButton);  // a click selects the whole text
        QTest::keyClicks(SearchBox(), text);
    }
    // Types text and waits for the popup to show its suggestions.
    bool TypeAndWait(const QString& text)
    {
        Type(text);
        return QTest::qWaitFor([this] { return Popup()->isVisible() && Popup()->count() > 0; }, 5000);
    }
    static int HillIndex(const char* name)
    {
        for (int i = 0; g_Hills[i].number != 0; ++i)
            if (std::string(g_Hills[i].name) == name)
                return i;
        return -1;
    }

private slots:
    void init()
    {
        folders_ = std::make_unique<TestFolders>();
        recorder_ = std::make_unique<Recorder>();
        TempDir::Write(folders_->LastUsed(), "NY200000");
        dlg_ = std::make_unique<CBrackwoldDlg>(nullptr, recorder_->Hooks());
        QVERIFY(dlg_->OnInitDialog());
        QVERIFY(QTest::qWaitForWindowExposed(dlg_.get()));
        recorder_->messages.clear();  // start-up's own messages (missing tiles) are not ours
    }
    void cleanup()
    {
        dlg_.reset();
        recorder_.reset();
        folders_.reset();
    }

    void enterWithoutMovingIntoThePopupRunsFind()
    {
        QVERIFY(TypeAndWait("helvel"));
        QVERIFY(Popup()->count() <= 10);
        QVERIFY2(Popup()->item(0)->text().startsWith("Helvellyn, hill 949 m, NY342151"),
                 qPrintable(Popup()->item(0)->text()));
        QTest::keyClick(SearchBox(), Qt::Key_Return);
        // Find's own outcome: the two hills whose names hold the text, in the results list.
        QVERIFY(!Popup()->isVisible());
        QVERIFY(Results()->isVisible());
        QCOMPARE(Results()->count(), 2);
        QCOMPARE(SearchBox()->text(), QString("helvel"));
        QVERIFY(recorder_->messages.empty());
    }

    void downThenEnterTakesTheSuggestion()
    {
        QVERIFY(TypeAndWait("scafel pike"));
        QCOMPARE(Popup()->item(0)->text(), QString("Scafell Pike, hill 978 m, NY215072"));
        QTest::keyClick(SearchBox(), Qt::Key_Down);
        QCOMPARE(Popup()->currentRow(), 0);
        QTest::keyClick(SearchBox(), Qt::Key_Return);
        QVERIFY(!Popup()->isVisible());
        QVERIFY(!Results()->isVisible());
        QCOMPARE(SearchBox()->text(), QString("NY215072"));
        QCOMPARE(SearchBox()->selectedText(), QString("NY215072"));
        QCOMPARE(dlg_->view().labelLayer.found, (ResultItem{ResultItem::Hill, HillIndex("Scafell Pike")}));
        // Find was not run: "scafel pike" would have said "No matches".
        QVERIFY(!recorder_->Has("No matches"));
        // The text the program wrote asks for no suggestions.
        QTest::qWait(50);
        QVERIFY(!Popup()->isVisible());
    }

    void upAndDownMoveAndEscapeLeavesThePopup()
    {
        QVERIFY(TypeAndWait("ben"));
        QCOMPARE(Popup()->count(), 10);
        QTest::keyClick(SearchBox(), Qt::Key_Up);  // from outside, Up goes to the last row
        QCOMPARE(Popup()->currentRow(), 9);
        QTest::keyClick(SearchBox(), Qt::Key_Down);
        QCOMPARE(Popup()->currentRow(), 9);
        QTest::keyClick(SearchBox(), Qt::Key_Up);
        QCOMPARE(Popup()->currentRow(), 8);
        QTest::keyClick(SearchBox(), Qt::Key_Escape);
        QVERIFY(!Popup()->isVisible());
        QCOMPARE(SearchBox()->text(), QString("ben"));
        // Typing on asks anew, and Enter runs Find once more.
        QTest::keyClicks(SearchBox(), " nevis");
        QVERIFY(QTest::qWaitFor([this] { return Popup()->isVisible(); }, 5000));
        QTest::keyClick(SearchBox(), Qt::Key_Enter);
        QCOMPARE(SearchBox()->text(), QString("NN166712"));  // Find's single match
        QCOMPARE(dlg_->view().labelLayer.found, (ResultItem{ResultItem::Hill, HillIndex("Ben Nevis")}));
    }

    void aClickTakesASuggestionAndOneCharacterAsksNothing()
    {
        Type("b");
        QTest::qWait(50);
        QVERIFY(!Popup()->isVisible());

        QVERIFY(TypeAndWait("nn 16 71"));
        QCOMPARE(Popup()->item(0)->text(), QString("NN1671, 1 km square, NN165715"));
        const QRect row = Popup()->visualItemRect(Popup()->item(0));
        QTest::mouseClick(Popup()->viewport(), Qt::LeftButton, {}, row.center());
        QVERIFY(!Popup()->isVisible());
        QCOMPARE(SearchBox()->text(), QString("NN165715"));
        QCOMPARE(dlg_->view().labelLayer.found, ResultItem{});
    }

    void theFindButtonRunsFindWhileThePopupShows()
    {
        QVERIFY(TypeAndWait("Black Hill"));
        QTest::keyClick(SearchBox(), Qt::Key_Down);
        QTest::mouseClick(dlg_->findChild<QPushButton*>("1028"), Qt::LeftButton);
        QVERIFY(!Popup()->isVisible());
        QVERIFY(Results()->isVisible());
        QCOMPARE(Results()->count(), 50);
    }
};

QTEST_MAIN(SuggestWindowTest)
#include "suggest_window_test.moc"
