// The own log's two small dialogs: the day a hill was climbed ("Mark as climbed..." and a track
// without time stamps), and the list of the hills a track went over, with the ones to add ticked.
#pragma once
#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Shell.h"

class QDateEdit;
class QTableWidget;

class CClimbDateDlg : public QDialog {
    Q_OBJECT
public:
    // prompt: the question; date: the day shown first (yyyymmdd).
    CClimbDateDlg(const std::string& prompt, int32_t date, QWidget* parent = nullptr);
    int32_t Date() const;
    QDateEdit* DateEdit() const { return edit_; }

    // Shows the dialog; true with date set on OK.
    static bool Ask(QWidget* parent, const std::string& prompt, int32_t& date);

private:
    QDateEdit* edit_ = nullptr;
};

class CTrackHillsDlg : public QDialog {
    Q_OBJECT
public:
    CTrackHillsDlg(const std::string& trackName, const std::vector<TrackHillRow>& rows, int32_t date,
                   QWidget* parent = nullptr);
    QTableWidget* Table() const { return table_; }
    // The rows with the ticks as the walker left them.
    std::vector<TrackHillRow> Rows() const;

    // Shows the dialog; true with the ticks copied into rows on OK.
    static bool Ask(QWidget* parent, const std::string& trackName, std::vector<TrackHillRow>& rows, int32_t date);

private:
    std::vector<TrackHillRow> rows_;
    QTableWidget* table_ = nullptr;
};
