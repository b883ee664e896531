// The "Hill lists" window: how far the climbing log has got through every list, in a sortable
// table; a double-click shows that list on the map; the chosen list's hills are shown in a second
// table, where the walker ticks and unticks them in the own log or imports a GPX track; the chosen
// list's hills are exported as GPX or CSV to a file the user picks.
#pragma once
#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class HillsModel;
class OwnClimbs;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTableWidget;
class QVBoxLayout;
class Shell;

class CHillListsDlg : public QDialog {
    Q_OBJECT
public:
    // shell: shows the window's messages; climbs: the joined logs of climbs, which the window reads
    // anew after every change, with "Mark as climbed...", "Unmark" and "Import GPX track..." acting
    // on the own log; logFolder: where the program looks for the log (empty when no profile folder
    // is known); currentList: the list the map shows (kAllHills or a list).
    CHillListsDlg(Shell& shell, OwnClimbs& climbs, const std::string& logFolder, int currentList,
                  QWidget* parent = nullptr);

    // The list of the selected row (kAllHills for the row of every hill).
    int ChosenList() const;
    // Exports the chosen list's hills (filter from the box) as "gpx" or "csv": asks for the file,
    // asks before replacing one (No asks for the file again), writes it and says below the export
    // buttons where it went. True when a file was written.
    bool Export(const QString& format);

    QTableWidget* Table() const { return table_; }
    // The chosen list's hills: number, name, height and the day climbed.
    QTableView* Hills() const { return hills_; }
    // The hill number of the selected row of the hills table, 0 when none is selected.
    int32_t SelectedHill() const;

signals:
    // A list was double-clicked: the map is to show it.
    void ListChosen(int list);

private:
    // Sizes the window for the screen it opens on.
    void FitToScreen(QWidget* parent);
    static constexpr int kNoList = -3;  // no list shown yet (kAllHills and kNoHills are lists here)
    // The climbs as they are now.
    const std::vector<int32_t>* ClimbedDates() const;
    void CreateLists(QVBoxLayout* layout, int currentList);
    void CreateHills(QVBoxLayout* layout);
    void CreateExportRow(QVBoxLayout* layout);
    // Selects the row of list in the lists table.
    void SelectList(int list);
    void Fill();
    // Says where the climbs come from.
    void ShowLogNote();
    // How many records the website's log held and how many of them had no usable date; empty
    // when the window was not given what start-up read.
    std::string LogRecordsNote() const;
    // Fills the hills table with the chosen list's hills, unless it shows them already.
    void ShowChosenList();
    // The climb buttons and menu items as the selected hill allows.
    void EnableClimbActions();
    // The hills table's right-button menu at pos.
    void ShowHillsMenu(const QPoint& pos);
    // Runs a change of the own log; when it changed something, both tables and the note show it.
    void ChangeClimbs(bool changed);
    // The file to write, chosen by the user in a save dialog starting at suggested; empty on Cancel.
    QString AskForFile(const QString& suggested, const QString& filter);

    Shell& shell_;
    OwnClimbs& climbs_;
    std::string logFolder_;
    QLabel* logNote_ = nullptr;
    QTableWidget* table_ = nullptr;
    QTableView* hills_ = nullptr;
    HillsModel* hillsModel_ = nullptr;
    int shownList_ = kNoList;                          // the list the hills table shows
    QAction* markAction_ = nullptr;
    QAction* unmarkAction_ = nullptr;
    QAction* importAction_ = nullptr;
    QPushButton* mark_ = nullptr;
    QPushButton* unmark_ = nullptr;
    QPushButton* import_ = nullptr;
    QComboBox* filter_ = nullptr;
    QPushButton* exportGpx_ = nullptr;
    QPushButton* exportCsv_ = nullptr;
    QLabel* exportNote_ = nullptr;
};
