// The hill list drop-down over the map and the "Hill lists" window, driven through their real
// widgets under the offscreen platform: choosing a list, remembering it, the progress table, its
// sorting, choosing a list by double-click, export to a file that is never replaced unasked, and the
// chosen list's hills, ticked, unticked and found on a track from the window itself.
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
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <deque>
#include <functional>
#include <memory>

#include "FakeShell.h"
#include "RidgeTrack.h"
#include "WindowFixture.h"
#include "app/BrackwoldDlg.h"
#include "app/HillListsDlg.h"
#include "lists/HillLists.h"
#include "log/ClimbingLog.h"
#include "log/OwnClimbs.h"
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

constexpr int32_t kBenNevis = 278, kHelvellyn = 2515, kNethermost = 2517, kDollywaggon = 2524;

// A cell of the hills table as shown.
QString HillCell(QTableView* hills, int row, int column)
{
    return hills->model()->index(row, column).data().toString();
}

// The row of the hill numbered number in the hills table, -1 when it is not there.
int HillRow(QTableView* hills, int32_t number)
{
    for (int row = 0; row < hills->model()->rowCount(); ++row)
        if (hills->model()->index(row, 0).data().toInt() == number)
            return row;
    return -1;
}

// Selects the hill's row with a click, as the walker does.
bool ClickHill(QTableView* hills, int32_t number)
{
    const int row = HillRow(hills, number);
    if (row < 0)
        return false;
    const QModelIndex index = hills->model()->index(row, 1);
    hills->scrollTo(index);
    QTest::mouseClick(hills->viewport(), Qt::LeftButton, {}, hills->visualRect(index).center());
    return hills->selectionModel()->isRowSelected(row, {});
}

// The hill numbers of the hills table, in the order shown.
std::vector<int32_t> HillNumbers(QTableView* hills)
{
    std::vector<int32_t> numbers;
    for (int row = 0; row < hills->model()->rowCount(); ++row)
        numbers.push_back(hills->model()->index(row, 0).data().toInt());
    return numbers;
}

// Opens the hills table's right-button menu over the hill's row.
QMenu* OpenHillsMenu(QTableView* hills, int32_t number)
{
    const QModelIndex index = hills->model()->index(HillRow(hills, number), 1);
    hills->scrollTo(index);
    const QPoint at = hills->visualRect(index).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, hills->viewport()->mapToGlobal(at));
    QApplication::sendEvent(hills->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The menu's item of that text (null when there is none).
QAction* MenuItem(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Closes the window however the checks run on it end, so that a failed check never leaves it open.
struct AcceptOnExit {
    CHillListsDlg* lists;
    ~AcceptOnExit() { lists->accept(); }
};

} // namespace

class HillListsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> folders_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<CBrackwoldDlg> dlg_;

    bool Start()
    {
        TempDir::Write(folders_->LastUsed(), "NN100600");
        ShellHooks hooks = recorder_->Hooks();
        recorder_->AnswerClimbDialogs(hooks);
        dlg_ = std::make_unique<CBrackwoldDlg>(nullptr, hooks);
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
        QCOMPARE(dlg_->view().labelLayer.selection, kAllHills);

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
        QCOMPARE(dlg_->view().labelLayer.selection, kMunro);
        QVERIFY(!dlg_->view().labelLayer.Markers().empty());
        for (const LabelLayer::Marker& m : dlg_->view().labelLayer.Markers()) {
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
        QCOMPARE(dlg_->view().labelLayer.selection, kMunro);
    }

    // The window and its frame stay on the screen it opens on: run offscreen on a 1366 x 768 screen
    // (the test's second run) as well as on the default one.
    void windowFitsTheScreenItOpensOn()
    {
        QVERIFY(Start());
        QRect frame, room;
        WhenModal<CHillListsDlg>(this, [&](CHillListsDlg* lists) {
            frame = lists->frameGeometry();
            room = lists->screen()->availableGeometry();
            lists->accept();
        });
        QTimer::singleShot(0, this, [&] { dlg_->findChild<QPushButton*>("hillLists")->click(); });
        QTRY_VERIFY(frame.isValid());
        QVERIFY2(room.contains(frame), qPrintable(QString("%1x%2+%3+%4 in %5x%6")
                                                     .arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())
                                                     .arg(room.width()).arg(room.height())));
        // A desktop's title bar and frame (about 30 pixels) still fit; offscreen has none.
        QVERIFY2(frame.height() + 30 <= room.height(), qPrintable(QString::number(frame.height())));
        QVERIFY(frame.height() >= std::min(room.height() - 40, 700));
    }

    // A choice the settings file cannot keep (a folder stands in its place) still shows on the map,
    // and the walker is told that it will not be remembered, and why.
    void aListChoiceThatCannotBeRememberedIsSaid()
    {
        const std::string settings = folders_->root / "config/brackwold/settings.conf";
        std::filesystem::create_directories(settings);
        QVERIFY(Start());
        PickFromDropDown("Munro");
        QTRY_COMPARE(dlg_->view().labelLayer.selection, kMunro);
        QCOMPARE(recorder_->Count("The map shows the Munro list until Brackwold closes, but the choice cannot be "
                                  "remembered for the next start: " + settings + " cannot be written: " +
                                  std::strerror(EISDIR) + "."),
                 1);
        QVERIFY(std::filesystem::is_directory(settings));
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
        QCOMPARE(dlg_->view().labelLayer.selection, kCorbett);
    }

    // With Scotland on the map, a double-click on Wainwright closes the window, shows the
    // Wainwrights and brings the nearest of them onto the map with the pointer on it, as Find does.
    void doubleClickBringsTheNearestHillOfTheListOntoTheMap()
    {
        QVERIFY(Start());
        QVERIFY(dlg_->view().labelLayer.Markers().size() > 0);  // hills of NN16 on the map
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
        QCOMPARE(dlg_->view().labelLayer.selection, kWainwright);
        // The map moved to the Lake District, where Wainwrights now stand.
        const TileCell origin = dlg_->view().TileLayout.at(0);
        QCOMPARE(std::string(origin.letters), std::string("NY"));
        QVERIFY(!dlg_->view().labelLayer.Markers().empty());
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
        auto dates = std::make_unique<std::vector<int32_t>>(static_cast<size_t>(LargestHillNumber()) + 1, 0);
        (*dates)[278] = 20190512;
        MapView view(shell);
        OwnClimbs climbs(view, folders_->root / "own/climbs.csv");
        climbs.Start(std::move(dates));
        auto lists = std::make_unique<CHillListsDlg>(shell, climbs, DownloadsFolder(), kAllHills);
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
    // The second table shows exactly the chosen list's hills, in table order until sorted, each with
    // the day it was climbed.
    void hillsTableShowsTheChosenListsHillsWithTheirClimbs()
    {
        TempDir::Write(folders_->profile + "/Downloads/mylogs.csv", "header\n278,\"2019-05-12#\"\n");
        QVERIFY(Start());
        // What the lists hold, straight from the hill table.
        std::vector<int32_t> every, munros;
        for (const HillRecord* hill = g_Hills; hill->number != 0; ++hill) {
            every.push_back(hill->number);
            if (hill->classes[kMunro] == 1)
                munros.push_back(hill->number);
        }
        const int32_t unclimbedMunro = munros.at(0) == kBenNevis ? munros.at(1) : munros.at(0);
        QStringList headers, benNevis;
        std::vector<int32_t> allShown, munrosShown, byHeight;
        QString munroCount, unclimbed;
        bool heightsFall = true, done = false;
        WhenModal<CHillListsDlg>(this, [&](CHillListsDlg* lists) {
            AcceptOnExit close{lists};
            QTableView* hills = lists->findChild<QTableView*>("hills");
            QVERIFY(hills != nullptr && hills == lists->Hills());
            for (int column = 0; column < hills->model()->columnCount(); ++column)
                headers << hills->model()->headerData(column, Qt::Horizontal).toString();
            // The map shows every hill, so the window starts with all of them.
            allShown = HillNumbers(hills);
            QTableWidget* table = lists->Table();
            table->selectRow(RowOf(table, "Munro"));
            munrosShown = HillNumbers(hills);
            munroCount = table->item(RowOf(table, "Munro"), 1)->text();
            for (int column = 0; column < 4; ++column)
                benNevis << HillCell(hills, HillRow(hills, kBenNevis), column);
            unclimbed = HillCell(hills, HillRow(hills, unclimbedMunro), 3);
            // Sorted by height, highest first after a second click.
            QHeaderView* header = hills->horizontalHeader();
            const QPoint height(header->sectionViewportPosition(2) + 5, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, height);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, height);
            byHeight = HillNumbers(hills);
            for (int row = 1; row < hills->model()->rowCount(); ++row)
                heightsFall = heightsFall && HillCell(hills, row - 1, 2).toInt() >= HillCell(hills, row, 2).toInt();
            done = true;
        });
        QTest::mouseClick(dlg_->findChild<QPushButton*>("hillLists"), Qt::LeftButton);
        QTRY_VERIFY(done);
        QCOMPARE(headers, (QStringList{"Number", "Name", "Height (m)", "Climbed"}));
        QCOMPARE(allShown.size(), every.size());
        QVERIFY(allShown == every);
        QVERIFY(munrosShown == munros);
        QCOMPARE(munroCount, QString::number(munros.size()));
        QCOMPARE(benNevis, (QStringList{"278", "Ben Nevis", "1344", "2019-05-12"}));
        QCOMPARE(unclimbed, QString());
        QCOMPARE(byHeight.size(), munros.size());
        QCOMPARE(byHeight.front(), kBenNevis);
        QVERIFY(heightsFall);
    }

    // A plain log saved from a spreadsheet, one climb a line: every row's date goes to its own hill,
    // and the window says how many records it read and how many had no usable date.
    void aPlainLogGivesEveryRowItsOwnDateAndTheWindowCountsThem()
    {
        TempDir::Write(folders_->profile + "/Downloads/mylogs.csv", "Number,Name,Date\n"
                                                                   "278,Ben Nevis,2024-07-20\n"
                                                                   "2515,Helvellyn,2023-06-17\n"
                                                                   "2517,Nethermost Pike,17 June\n"
                                                                   "2524,Dollywaggon Pike,2023-06-18\n");
        QVERIFY(Start());
        QString note, benNevis, helvellyn, nethermost, dollywaggon;
        bool done = false;
        WhenModal<CHillListsDlg>(this, [&](CHillListsDlg* lists) {
            AcceptOnExit close{lists};
            note = lists->findChild<QLabel*>("logNote")->text();
            QTableView* hills = lists->Hills();
            benNevis = HillCell(hills, HillRow(hills, kBenNevis), 3);
            helvellyn = HillCell(hills, HillRow(hills, kHelvellyn), 3);
            nethermost = HillCell(hills, HillRow(hills, kNethermost), 3);
            dollywaggon = HillCell(hills, HillRow(hills, kDollywaggon), 3);
            done = true;
        });
        QTest::mouseClick(dlg_->findChild<QPushButton*>("hillLists"), Qt::LeftButton);
        QTRY_VERIFY(done);
        QCOMPARE(note, QString::fromStdString("Climbs from the most recently used mylogs*.csv in " + folders_->profile +
                                              "/Downloads. Read from mylogs.csv: 4 records, 1 of them without a "
                                              "usable date."));
        QCOMPARE(benNevis, QString("2024-07-20"));
        QCOMPARE(helvellyn, QString("2023-06-17"));
        QCOMPARE(nethermost, QString());
        QCOMPARE(dollywaggon, QString("2023-06-18"));
        QCOMPARE(dlg_->ClimbingLogCount(), 4);
    }

    // With no log of either kind the map's dates are absent; the first tick from the window makes
    // them, and the window shows the tick in both tables and in its note at once.
    void firstTickWithNoLogAtAllShowsInBothTablesAndOnTheMap()
    {
        QVERIFY(Start());
        QVERIFY(dlg_->view().ClimbedDates == nullptr);
        recorder_->dates = {20230617};
        QString noteBefore, noteAfter, climbedCell, munroClimbed, munroLatest, allClimbed;
        bool markBeforeChoice = true, markEnabled = false, unmarkBefore = true, unmarkAfter = false;
        bool stillChosen = false, done = false;
        WhenModal<CHillListsDlg>(this, [&](CHillListsDlg* lists) {
            AcceptOnExit close{lists};
            QTableWidget* table = lists->Table();
            QTableView* hills = lists->Hills();
            noteBefore = lists->findChild<QLabel*>("logNote")->text();
            auto* mark = lists->findChild<QPushButton*>("markClimbed");
            auto* unmark = lists->findChild<QPushButton*>("unmark");
            QVERIFY(mark != nullptr && unmark != nullptr);
            table->selectRow(RowOf(table, "Munro"));
            markBeforeChoice = mark->isEnabled();  // no hill chosen yet
            QVERIFY(ClickHill(hills, kBenNevis));
            markEnabled = mark->isEnabled();
            unmarkBefore = unmark->isEnabled();
            QTest::mouseClick(mark, Qt::LeftButton);
            QTRY_VERIFY(!HillCell(hills, HillRow(hills, kBenNevis), 3).isEmpty());
            climbedCell = HillCell(hills, HillRow(hills, kBenNevis), 3);
            munroClimbed = table->item(RowOf(table, "Munro"), 2)->text();
            munroLatest = table->item(RowOf(table, "Munro"), 4)->text();
            allClimbed = table->item(RowOf(table, "All hills"), 2)->text();
            noteAfter = lists->findChild<QLabel*>("logNote")->text();
            unmarkAfter = unmark->isEnabled();
            stillChosen = lists->ChosenList() == kMunro && lists->SelectedHill() == kBenNevis;
            done = true;
        });
        QTest::mouseClick(dlg_->findChild<QPushButton*>("hillLists"), Qt::LeftButton);
        QTRY_VERIFY(done);
        QCOMPARE(recorder_->datePrompts, std::vector<std::string>{"On which day did you climb Ben Nevis (1344 m)?"});
        QCOMPARE(TempDir::Read(folders_->data + "/climbs.csv"), std::string("number,date,source\n278,2023-06-17,manual\n"));
        QCOMPARE(climbedCell, QString("2023-06-17"));
        QCOMPARE(munroClimbed, QString("1"));
        QCOMPARE(munroLatest, QString("2023-06-17"));
        QCOMPARE(allClimbed, QString("1"));
        QVERIFY(!markBeforeChoice && markEnabled && !unmarkBefore && unmarkAfter && stillChosen);
        QVERIFY(noteBefore.startsWith("No climbing log was found"));
        QCOMPARE(noteAfter, QString::fromStdString("No mylogs*.csv was found in " + folders_->profile +
                                                   "/Downloads. Your own ticks come from " + folders_->data +
                                                   "/climbs.csv."));
        // The map reads the same dates.
        QVERIFY(dlg_->view().ClimbedDates != nullptr);
        QCOMPARE((*dlg_->view().ClimbedDates)[kBenNevis], 20230617);
    }

    // A climb of the website's log cannot be unmarked, from the button or the right-button menu; the
    // own log's can, and the window shows it gone while the website's climb stays.
    void unmarkTakesAwayOnlyTheOwnLogsTick()
    {
        TempDir::Write(folders_->profile + "/Downloads/mylogs.csv", "header\n278,\"2019-05-12#\"\n");
        const std::string ownLog = folders_->data + "/climbs.csv";
        TempDir::Write(ownLog, "number,date,source\n2515,2023-06-17,manual\n");
        QVERIFY(Start());
        bool buttonForWebsite = true, menuForWebsite = true, menuForOwn = false, buttonAfter = true, done = false;
        QString menuTitle, noteBefore, noteAfter, wainwrightBefore, wainwrightAfter, helvellynAfter, benNevisAfter;
        WhenModal<CHillListsDlg>(this, [&](CHillListsDlg* lists) {
            AcceptOnExit close{lists};
            QTableWidget* table = lists->Table();
            QTableView* hills = lists->Hills();
            auto* unmark = lists->findChild<QPushButton*>("unmark");
            noteBefore = lists->findChild<QLabel*>("logNote")->text();
            wainwrightBefore = table->item(RowOf(table, "Wainwright"), 2)->text();
            QVERIFY(ClickHill(hills, kBenNevis));
            buttonForWebsite = unmark->isEnabled();
            QMenu* menu = OpenHillsMenu(hills, kBenNevis);
            QVERIFY(menu != nullptr);
            QVERIFY(MenuItem(menu, "Mark as climbed...") != nullptr && MenuItem(menu, "Import GPX track...") != nullptr);
            menuForWebsite = MenuItem(menu, "Unmark")->isEnabled();
            menu->close();
            // The menu acts on the row under the pointer.
            menu = OpenHillsMenu(hills, kHelvellyn);
            QVERIFY(menu != nullptr);
            menuTitle = menu->actions().value(0)->text();
            QAction* item = MenuItem(menu, "Unmark");
            menuForOwn = item->isEnabled();
            item->trigger();
            menu->close();
            QTRY_VERIFY(HillCell(hills, HillRow(hills, kHelvellyn), 3).isEmpty());
            helvellynAfter = HillCell(hills, HillRow(hills, kHelvellyn), 3);
            benNevisAfter = HillCell(hills, HillRow(hills, kBenNevis), 3);
            wainwrightAfter = table->item(RowOf(table, "Wainwright"), 2)->text();
            noteAfter = lists->findChild<QLabel*>("logNote")->text();
            buttonAfter = unmark->isEnabled();
            done = true;
        });
        QTest::mouseClick(dlg_->findChild<QPushButton*>("hillLists"), Qt::LeftButton);
        QTRY_VERIFY(done);
        QVERIFY(!buttonForWebsite && !menuForWebsite && menuForOwn && !buttonAfter);
        QCOMPARE(menuTitle, QString("Helvellyn 949 m"));
        QCOMPARE(TempDir::Read(ownLog), std::string("number,date,source\n"));
        QCOMPARE(wainwrightBefore, QString("1"));
        QCOMPARE(wainwrightAfter, QString("0"));
        QCOMPARE(helvellynAfter, QString());
        QCOMPARE(benNevisAfter, QString("2019-05-12"));
        const std::string website = "Climbs from the most recently used mylogs*.csv in " + folders_->profile +
                                    "/Downloads. Read from mylogs.csv: 1 record, 0 of them without a usable date.";
        QCOMPARE(noteBefore, QString::fromStdString(website + " Your own ticks come from " + ownLog + "."));
        QCOMPARE(noteAfter, QString::fromStdString(website));
        QCOMPARE((*dlg_->view().ClimbedDates)[kHelvellyn], 0);
    }

    void importingATrackFromTheWindowTicksTheHillsOnIt()
    {
        QVERIFY(Start());
        TempDir::Write(folders_->root / "ridge.gpx", HelvellynRidgeGpx(false));
        recorder_->trackFile = folders_->root / "ridge.gpx";
        recorder_->dates = {20230618};
        QStringList climbed;
        bool done = false;
        WhenModal<CHillListsDlg>(this, [&](CHillListsDlg* lists) {
            AcceptOnExit close{lists};
            QTableWidget* table = lists->Table();
            QTableView* hills = lists->Hills();
            table->selectRow(RowOf(table, "Wainwright"));
            // No hill needs choosing for a track.
            QTest::mouseClick(lists->findChild<QPushButton*>("importTrack"), Qt::LeftButton);
            QTRY_COMPARE(table->item(RowOf(table, "Wainwright"), 2)->text(), QString("3"));
            for (int32_t number : {kDollywaggon, kNethermost, kHelvellyn})
                climbed << HillCell(hills, HillRow(hills, number), 3);
            done = true;
        });
        QTest::mouseClick(dlg_->findChild<QPushButton*>("hillLists"), Qt::LeftButton);
        QTRY_VERIFY(done);
        QCOMPARE(recorder_->shownRows.size(), size_t{3});
        QCOMPARE(climbed, QStringList(QVector<QString>(3, "2023-06-18").toList()));
        QCOMPARE(TempDir::Read(folders_->data + "/climbs.csv"),
                 std::string("number,date,source\n2524,2023-06-18,ridge.gpx\n2517,2023-06-18,ridge.gpx\n"
                             "2515,2023-06-18,ridge.gpx\n"));
        QVERIFY(!dlg_->view().trackLayer.Empty());  // drawn on the map
    }
};

QTEST_MAIN(HillListsWindowTest)
#include "hill_lists_window_test.moc"
