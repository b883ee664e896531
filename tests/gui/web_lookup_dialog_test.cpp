// The web look-up dialog driven through its real widgets: texts, the preselected option, OK,
// Enter, Cancel, Esc and the close box.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "web/qt/ONDoubleClick.h"

// Each slot builds a fresh CONDoubleClick, shows it and waits until it is exposed before it checks
// texts or drives the controls.
class WebLookupDialogTest : public QObject {
    Q_OBJECT

private:
    // Controls are found by their object name, which is the decimal form of their numeric id;
    // findChild gives null when no child has that name.
    static QRadioButton* Radio(CONDoubleClick& d, int id) { return d.findChild<QRadioButton*>(QString::number(id)); }
    static QPushButton* Button(CONDoubleClick& d, int id) { return d.findChild<QPushButton*>(QString::number(id)); }

private slots:
    void TextsAndPreselection()
    {
        CONDoubleClick d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QString("What do you want to do?"));
        QCOMPARE(d.findChild<QGroupBox*>()->title(), QString("Select Option"));
        QCOMPARE(Radio(d, 1040)->text(), QString("View OS 1:50,000"));
        QCOMPARE(Radio(d, 1041)->text(), QString("View OS 1:25,000"));
        QCOMPARE(Radio(d, 1042)->text(), QString("View Post Code and What3Words"));
        bool noteFound = false;
        // The note is accepted on any label in the dialog whose text matches exactly.
        for (QLabel* label : d.findChildren<QLabel*>())
            noteFound |= label->text() == "Clicking OK will open a page using your default web browser";
        QVERIFY(noteFound);
        QCOMPARE(Button(d, 1)->text(), QString("OK"));
        // OK must be the default button, so that Enter accepts the dialog.
        QVERIFY(Button(d, 1)->isDefault());
        QCOMPARE(Button(d, 2)->text(), QString("Cancel"));
        QVERIFY(Radio(d, 1040)->isChecked());
        QVERIFY(!Radio(d, 1041)->isChecked());
        QVERIFY(!Radio(d, 1042)->isChecked());
        // Every control lies inside the dialog, the three options inside the group's height.
        for (QWidget* w : d.findChildren<QWidget*>())
            QVERIFY2(d.rect().contains(w->geometry()), qPrintable(w->objectName()));
        QVERIFY(Radio(d, 1042)->geometry().bottom() <= d.findChild<QGroupBox*>()->geometry().bottom());
        // Every text has the room it needs in the dialog's font, and the group frames the options.
        for (QWidget* w : d.findChildren<QWidget*>()) {
            // Only radio buttons and labels are checked, so that no option or note text is cut
            // short.
            if (qobject_cast<QRadioButton*>(w) || qobject_cast<QLabel*>(w))
                QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
        }
        for (int id : {1040, 1041, 1042})
            QVERIFY(d.findChild<QGroupBox*>()->geometry().right() >= Radio(d, id)->geometry().right());
    }

    void OkGivesTheClickedOption_data()
    {
        // click 0 means no option is clicked; otherwise choice is the zero-based position of the
        // clicked option, for example 1041 gives 1.
        QTest::addColumn<int>("click");
        QTest::addColumn<int>("choice");
        QTest::newRow("first, untouched") << 0 << 0;
        QTest::newRow("1:50,000") << 1040 << 0;
        QTest::newRow("1:25,000") << 1041 << 1;
        QTest::newRow("post code") << 1042 << 2;
    }
    void OkGivesTheClickedOption()
    {
        QFETCH(int, click);
        QFETCH(int, choice);
        CONDoubleClick d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        if (click != 0) {
            // Another option is checked first, 1042 when the target is 1040 and 1040 otherwise.
            // The final click then changes the selection, so the result comes from the click and
            // not from the preselection.
            QTest::mouseClick(Radio(d, 1040 == click ? 1042 : 1040), Qt::LeftButton); // move away first
            QTest::mouseClick(Radio(d, click), Qt::LeftButton);
        }
        QTest::mouseClick(Button(d, 1), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.LookupChoice, choice);
    }

    void EnterTakesTheDefaultButton()
    {
        CONDoubleClick d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(Radio(d, 1042), Qt::LeftButton);
        // Return goes to the focused widget when there is one, and otherwise to the dialog itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.LookupChoice, 2);
    }

    void CancelEscAndCloseBoxGiveMinusOne_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void CancelEscAndCloseBoxGiveMinusOne()
    {
        QFETCH(int, how);
        CONDoubleClick d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // 1041 is chosen first, so the -1 shows that each way of closing drops a selection already
        // made.
        QTest::mouseClick(Radio(d, 1041), Qt::LeftButton);
        if (how == 0)
            QTest::mouseClick(Button(d, 2), Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Escape);
        else
            d.close();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.LookupChoice, -1);
    }

    void AskRunsModallyAndReturnsTheChoice()
    {
        // Each question is a fresh dialog, so the first option is preselected again.
        for (int round = 0; round < 2; ++round) {
            // A zero-delay single shot runs inside the modal loop that Ask starts. By then the
            // dialog is the active modal widget and can be driven from there.
            QTimer::singleShot(0, [] {
                auto* d = qobject_cast<CONDoubleClick*>(QApplication::activeModalWidget());
                QVERIFY(d != nullptr);
                QVERIFY(Radio(*d, 1040)->isChecked());
                QTest::mouseClick(Radio(*d, 1041), Qt::LeftButton);
                QTest::mouseClick(Button(*d, 1), Qt::LeftButton);
            });
            // Ask blocks until the dialog closes and returns 1 for the 1:25,000 option in both
            // rounds.
            QCOMPARE(CONDoubleClick::Ask(nullptr), 1);
        }
        QTimer::singleShot(0, [] {
            QWidget* d = QApplication::activeModalWidget();
            QVERIFY(d != nullptr);
            // Escape on the third dialog makes Ask return -1.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(CONDoubleClick::Ask(nullptr), -1);
    }
};

QTEST_MAIN(WebLookupDialogTest)
#include "web_lookup_dialog_test.moc"
