// The hill list drop-down over the map and the "Hill lists" window, driven through their real
// widgets under the offscreen platform: choosing a list, remembering it, the progress table, its
// sorting, choosing a list by double-click, and export to a file that is never replaced unasked.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "FakeShell.h"
#include "WindowFixture.h"
#include "app/BrackwoldDlg.h"
#include "app/HillListsDlg.h"
#include "lists/HillLists.h"
#include "log/ClimbingLog.h"
#include "platform/Folders.h"

namespace {

// Runs f on the modal widget of type T as soon as one is showing (and is not `besides`), trying
// for up to half a minute: a loaded machine can be slow to show a file dialog.
template <typename T>
void WhenModal(QObject* context, std::function<void(T*)> f, QWidget* besides = nullptr, int tries = 1500)
{
    QTimer::singleShot(20, context, [=] {
        T* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (widget != nullptr && widget != besides && widget->isVisible())
            f(widget);
        else if (tries > 0)
            WhenModal<T>(context, f, besides, tries - 1);
    });
}

int RowOf(QTableWidget* table, const QString& list)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->text() == list)
            return row;
    return -1;
}

} // namespace

class HillListsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> folders_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<CBrackwoldDlg> dlg_;

    bool Start()
    {
        TempDir::Write(folders_->LastUsed(), "NN100600");
        dlg_ = std::make_unique<CBrackwoldDlg>(nullptr, recorder_->Hooks());
        if (!dlg_->OnInitDialog())
            return false;
        return QTest::qWaitForWindowExposed(dlg_.get());
    }
    QComboBox* ListBox() { return dlg_->findChild<QComboBox*>("hillList"); }
    void PickFromDropDown(const QString& name)
    {
        QComboBox* box = ListBox();
        box->showPopup();
        QAbstractItemView* items = box->view();
        QTRY_VERIFY(items->isVisible());
        const QModelIndex index = items->model()->index(box->findText(name), 0);
        items->scrollTo(index);
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(index).center());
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

    void dropDownShowsOneListOverTheMapAndIsRemembered()
    {
        QVERIFY(Start());
        QComboBox* box = ListBox();
        QVERIFY(box != nullptr);
        QCOMPARE(box->count(), 1 + kClassCount);
        QCOMPARE(box->itemText(0), QString("All hills"));
        QCOMPARE(box->itemText(1 + kWainwright), QString("Wainwright"));
        QCOMPARE(box->currentText(), QString("All hills"));
        QCOMPARE(dlg_->view().hillLayer.selection, kAllHills);

        // It lies on the map, clear of every control below it.
        const QRect map(0, 0, dlg_->view().MapWidth, dlg_->view().MapHeight);
        QVERIFY(map.contains(box->geometry()));
        for (QWidget* control : dlg_->findChildren<QWidget*>()) {
            const int id = control->objectName().toInt();
            if (id >= 1001 && id <= 1046 && id != 1014 && control->isVisible())
                QVERIFY2(!control->geometry().intersects(box->geometry()), qPrintable(control->objectName()));
        }

        PickFromDropDown("Munro");
        QCOMPARE(box->currentText(), QString("Munro"));
        QCOMPARE(dlg_->view().hillLayer.selection, kMunro);
        QVERIFY(!dlg_->view().hillLayer.Markers().empty());
        for (const HillLayer::Marker& m : dlg_->view().hillLayer.Markers()) {
            const HillRecord* hill = g_Hills;
            while (hill->number != 0 && hill->number != m.number)
                ++hill;
            QVERIFY2(hill->classes[kMunro] == 1, hill->name);
        }
        // Remembered in a settings file of our own; the last-used file keeps its eight bytes.
        QCOMPARE(TempDir::Read(folders_->root / "config/brackwold/settings.conf"), std::string("HillList=Munro\n"));
        QCOMPARE(TempDir::Read(folders_->LastUsed()), std::string("NN100600"));

        dlg_.reset();
        QVERIFY(Start());
        QCOMPARE(ListBox()->currentText(), QString("Munro"));
        QCOMPARE(dlg_->view().hillLayer.selection, kMunro);
    }

    void hillListsWindowSortsSaysThereIsNoLogAndChoosesAList()
    {
        QVERIFY(Start());
        QString note;
        int rows = 0;
        QStringList climbed, firstAfterSort;
        WhenModal<CHillListsDlg>(this, [&](CHillListsDlg* lists) {
            note = lists->findChild<QLabel*>("logNote")->text();
            QTableWidget* table = lists->Table();
            rows = table->rowCount();
            for (int row = 0; row < rows; ++row)
                climbed << table->item(row, 2)->text();
            // Sorting by the number of hills, most first after a second click.
            QHeaderView* header = table->horizontalHeader();
            const QPoint hills(header->sectionViewportPosition(1) + 5, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, hills);
            firstAfterSort << table->item(0, 0)->text();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, hills);
            firstAfterSort << table->item(0, 0)->text() << table->item(1, 0)->text();
            // Double-clicking Corbett shows the Corbetts on the map.
            QTableWidgetItem* corbett = table->item(RowOf(table, "Corbett"), 1);
            table->scrollToItem(corbett);
            QApplication::processEvents();
            const QPoint at = table->visualItemRect(corbett).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
            lists->accept();
        });
        // Opened from the right-button menu.
        QTimer::singleShot(0, this, [&] {
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            QAction* action = menu->findChild<QAction*>("hillLists");
            QVERIFY(action != nullptr);
            action->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100), dlg_->mapToGlobal(QPoint(100, 100)));
        QApplication::sendEvent(dlg_.get(), &event);
        QTRY_COMPARE(rows, 1 + kClassCount);
        QVERIFY(note.startsWith("No climbing log was found"));
        QVERIFY2(note.contains(QString::fromStdString(folders_->profile + "/Downloads")), qPrintable(note));
        QCOMPARE(climbed, QStringList(QVector<QString>(1 + kClassCount, "0").toList()));
        QCOMPARE(firstAfterSort, (QStringList{"Marilyn Twin", "All hills", "Tump"}));
        QTRY_COMPARE(ListBox()->currentText(), QString("Corbett"));
        QCOMPARE(dlg_->view().hillLayer.selection, kCorbett);
    }

    // With Scotland on the map, a double-click on Wainwright closes the window, shows the
    // Wainwrights and brings the nearest of them onto the map with the pointer on it, as Find does.
    void doubleClickBringsTheNearestHillOfTheListOntoTheMap()
    {
        QVERIFY(Start());
        QVERIFY(dlg_->view().hillLayer.Markers().size() > 0);  // hills of NN16 on the map
        bool closedByDoubleClick = false;
        WhenModal<CHillListsDlg>(this, [&](CHillListsDlg* lists) {
            QTableWidget* table = lists->Table();
            QTableWidgetItem* wainwright = table->item(RowOf(table, "Wainwright"), 0);
            table->scrollToItem(wainwright);
            QApplication::processEvents();
            const QPoint at = table->visualItemRect(wainwright).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
            closedByDoubleClick = !lists->isVisible();
        });
        QTest::mouseClick(dlg_->findChild<QPushButton*>("hillLists"), Qt::LeftButton);
        QTRY_COMPARE(ListBox()->currentText(), QString("Wainwright"));
        QVERIFY(closedByDoubleClick);
        QCOMPARE(dlg_->view().hillLayer.selection, kWainwright);
        // The map moved to the Lake District, where Wainwrights now stand.
        const TileCell origin = dlg_->view().TileLayout.at(0);
        QCOMPARE(std::string(origin.letters), std::string("NY"));
        QVERIFY(!dlg_->view().hillLayer.Markers().empty());
        // The pointer rests on the summit of Binsey, the Wainwright nearest to the map's middle.
        const QPoint p = dlg_->mapFromGlobal(QCursor::pos());
        dlg_->view().UpdateHoverInfo(p.x(), p.y());
        const QString info = dlg_->findChild<QPlainTextEdit*>("1027")->toPlainText();
        QVERIFY2(info.contains("Binsey (446m"), qPrintable(info));
    }

    void exportWritesTheChosenListAndNeverReplacesUnasked()
    {
        TempDir::Write(folders_->profile + "/Downloads/mylogs.csv", "header\n278,\"2019-05-12#\"\n");
        QVERIFY(Start());
        const std::string target = folders_->root / "munros.csv";
        const std::string other = folders_->root / "munros 2.csv";
        const std::string expected = "Number,Name,Metres,Grid reference,Climbed\r\n278,Ben Nevis,1344,NN166712,2019-05-12\r\n";
        std::string first, afterNo, toOther, afterYes;
        QString note, suggested, offeredAgain, firstSaid, otherSaid;
        bool done = false;
        WhenModal<CHillListsDlg>(this, [&](CHillListsDlg* lists) {
            note = lists->findChild<QLabel*>("logNote")->text();
            QLabel* exportNote = lists->findChild<QLabel*>("exportNote");
            QTableWidget* table = lists->Table();
            table->selectRow(RowOf(table, "Munro"));
            lists->findChild<QComboBox*>("exportFilter")->setCurrentIndex(1);  // climbed
            QPushButton* exportCsv = lists->findChild<QPushButton*>("exportCsv");
            // Answers the next file dialog with path, typed into the name box as a user does; next
            // (when given) waits for what the answer brings, from the moment it is given.
            std::function<void(const std::string&, QString*, std::function<void()>)> answerFile =
                [this, lists](const std::string& path, QString* offered, std::function<void()> next) {
                    WhenModal<QFileDialog>(this, [path, offered, next](QFileDialog* files) {
                        if (offered != nullptr)
                            *offered = files->selectedFiles().value(0);
                        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
                        name->setText(QString::fromStdString(path));
                        // The name box's completion list, when it has popped up, would take the click.
                        if (QWidget* popup = QApplication::activePopupWidget())
                            popup->close();
                        if (next)
                            next();
                        QDialogButtonBox* buttons = files->findChild<QDialogButtonBox*>();
                        QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
                    }, lists);
                };
            answerFile(target, &suggested, nullptr);
            QTest::mouseClick(exportCsv, Qt::LeftButton);
            first = TempDir::Read(target);
            firstSaid = exportNote->text();

            // No to replacing (asked through the main window's Shell) goes back to the file dialog, at
            // the refused name; another name there is written and the file asked about is left alone.
            TempDir::Write(target, "old");
            recorder_->answers = {MessageAnswer::No, MessageAnswer::Yes};
            // The dialog that No brings back is answered with another name, once the question was asked.
            int sightings = 0;
            std::function<void()> answerAgain = [&, lists] {
                QTimer::singleShot(20, lists, [&, lists] {
                    auto* again = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    const bool asked = std::any_of(recorder_->messages.begin(), recorder_->messages.end(),
                                                   [](const Recorder::Message& m) { return m.caption == "Export hills"; });
                    // Answered a moment after it shows, once it has put the refused name into its name box.
                    if (again == nullptr || !again->isVisible() || !asked || sightings++ < 5) {
                        answerAgain();
                        return;
                    }
                    offeredAgain = again->selectedFiles().value(0);
                    again->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(other));
                    if (QWidget* popup = QApplication::activePopupWidget())
                        popup->close();
                    QTest::mouseClick(again->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save),
                                      Qt::LeftButton);
                });
            };
            answerFile(target, nullptr, answerAgain);
            QTest::mouseClick(exportCsv, Qt::LeftButton);
            afterNo = TempDir::Read(target);
            toOther = TempDir::Read(other);
            otherSaid = exportNote->text();

            answerFile(target, nullptr, nullptr);
            QTest::mouseClick(exportCsv, Qt::LeftButton);
            afterYes = TempDir::Read(target);
            lists->accept();
            done = true;
        });
        QTest::mouseClick(dlg_->findChild<QPushButton*>("hillLists"), Qt::LeftButton);
        QTRY_VERIFY(done);
        QVERIFY(note.startsWith("Climbs from"));
        QCOMPARE(suggested, QString::fromStdString(folders_->profile + "/Downloads/Munro climbed.csv"));
        QCOMPARE(first, expected);
        QCOMPARE(firstSaid, QString::fromStdString("Exported 1 hill to " + target));
        QCOMPARE(offeredAgain, QString::fromStdString(target));
        QCOMPARE(afterNo, std::string("old"));
        QCOMPARE(toOther, expected);
        QCOMPARE(otherSaid, QString::fromStdString("Exported 1 hill to " + other));
        QCOMPARE(afterYes, expected);
        // The window's own messages (the map's, about its missing tiles, come before them).
        int questions = 0;
        for (const Recorder::Message& m : recorder_->messages) {
            if (m.caption != "Export hills")
                continue;
            ++questions;
            QCOMPARE(m.text, target + " already exists. Do you want to replace it?");
            QVERIFY(m.buttons == MessageButtons::YesNo);
        }
        QCOMPARE(questions, 2);
    }

    void onItsOwnItTellsExportFailuresThroughTheShellAndNamesNoMadeUpFolder()
    {
        // No profile folder: no Downloads folder to look in, none named, none offered.
        const QByteArray home = qgetenv("HOME");
        qunsetenv("USERPROFILE");
        qunsetenv("HOME");
        FakeShell shell;
        std::vector<int32_t> dates(static_cast<size_t>(LargestHillNumber()) + 1, 0);
        dates[278] = 20190512;
        auto lists = std::make_unique<CHillListsDlg>(shell, &dates, DownloadsFolder(), kAllHills);
        qputenv("HOME", home);
        lists->show();
        QVERIFY(QTest::qWaitForWindowExposed(lists.get()));
        const QString note = lists->findChild<QLabel*>("logNote")->text();
        QCOMPARE(note, QString("Climbs from the most recently used mylogs*.csv in the Downloads folder, and no home "
                               "folder is set."));
        QTableWidget* table = lists->Table();
        table->selectRow(RowOf(table, "Munro"));

        // A file in a folder that does not exist cannot be written: the Shell tells so, once.
        const std::string target = folders_->root / "no-such-folder/munros.gpx";
        QString suggested;
        WhenModal<QFileDialog>(this, [&](QFileDialog* files) {
            suggested = files->selectedFiles().value(0);
            files->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(target));
            QTest::mouseClick(files->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save), Qt::LeftButton);
        }, lists.get());
        QVERIFY(!lists->Export("gpx"));
        QCOMPARE(suggested, QDir::current().absoluteFilePath("Munro.gpx"));
        QCOMPARE(shell.calls.size(), size_t(1));
        QCOMPARE(shell.calls.at(0), "message:Failed to write " + target + " with 0x2|Export hills");
        QVERIFY(shell.messages.at(0).buttons == MessageButtons::Ok);
        QVERIFY(!TestFolders::Exists(target));
    }
};

QTEST_MAIN(HillListsWindowTest)
#include "hill_lists_window_test.moc"
