// The "Hill lists" window: how far the climbing log has got through every list, in a sortable
// table; a double-click shows that list on the map; the chosen list's hills are exported as GPX or
// CSV to a file the user picks.
#pragma once
#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class CHillListsDlg : public QDialog {
    Q_OBJECT
public:
    // climbedDates: the climbing log's dates, null when no log was found; logFolder: where the
    // program looks for the log; currentList: the list the map shows (kAllHills or a list).
    CHillListsDlg(const std::vector<int32_t>* climbedDates, const std::string& logFolder, int currentList,
                  QWidget* parent = nullptr);

    // The list of the selected row (kAllHills for the row of every hill).
    int ChosenList() const;
    // Exports the chosen list's hills (filter from the box) as "gpx" or "csv": asks for the file,
    // asks before replacing one (No asks for the file again), writes it and says below the export
    // buttons where it went. True when a file was written.
    bool Export(const QString& format);

    QTableWidget* Table() const { return table_; }

signals:
    // A list was double-clicked: the map is to show it.
    void ListChosen(int list);

private:
    void Fill();
    // The file to write, chosen by the user in a save dialog starting at suggested; empty on Cancel.
    QString AskForFile(const QString& suggested, const QString& filter);

    const std::vector<int32_t>* climbedDates_;
    std::string logFolder_;
    QLabel* logNote_ = nullptr;
    QTableWidget* table_ = nullptr;
    QComboBox* filter_ = nullptr;
    QPushButton* exportGpx_ = nullptr;
    QPushButton* exportCsv_ = nullptr;
    QLabel* exportNote_ = nullptr;
};
