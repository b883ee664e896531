// The day-climbed dialog and the found-hills dialog of the own log.
#include "app/ClimbDialogs.h"

#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/NumberCell.h"
#include "lists/HillLists.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"

namespace {

// Dates are held as numbers year × 10000 + month × 100 + day; a number that makes no valid date,
// such as 0 (year, month and day all 0), falls back to today.
QDate ToDate(int32_t date)
{
    const QDate d(date / 10000, date / 100 % 100, date % 100);
    return d.isValid() ? d : QDate::currentDate();
}

// Stored on each number cell as the row's index into rows_, so Rows maps a table row back to its
// record by this index rather than by its position in the table.
constexpr int kRowRole = Qt::UserRole + 1;

} // namespace

CClimbDateDlg::CClimbDateDlg(const std::string& prompt, int32_t date, QWidget* parent) : QDialog(parent)
{
    setObjectName("climbDate");
    setWindowTitle("Mark as climbed");
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(ToQt(prompt), this);
    question->setObjectName("prompt");
    question->setWordWrap(true);
    layout->addWidget(question);
    edit_ = new QDateEdit(ToDate(date), this);
    edit_->setObjectName("date");
    edit_->setDisplayFormat("yyyy-MM-dd");
    edit_->setCalendarPopup(true);
    // The years kept to four digits, so the number Date builds has eight digits and ToDate reads
    // it back the same way.
    edit_->setMaximumDate(QDate(9999, 12, 31));
    edit_->setMinimumDate(QDate(1000, 1, 1));
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttons");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int32_t CClimbDateDlg::Date() const
{
    const QDate d = edit_->date();
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// On Cancel, date is left as it was and false is returned; on OK, it takes the chosen day.
bool CClimbDateDlg::Ask(QWidget* parent, const std::string& prompt, int32_t& date)
{
    CClimbDateDlg dialog(prompt, date, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    date = dialog.Date();
    return true;
}

CTrackHillsDlg::CTrackHillsDlg(const std::string& trackName, const std::vector<TrackHillRow>& rows, int32_t date,
                               QWidget* parent)
    : QDialog(parent), rows_(rows)
{
    setObjectName("trackHills");
    setWindowTitle("Hills on the track");
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(
        ToQt(FormatText("The track %s passes within 50 m of %zu %s. The ticked ones are added to your climbs "
                        "on %s.",
                        trackName.c_str(), rows.size(), rows.size() == 1 ? "summit" : "summits",
                        ClimbDateText(date).c_str())),
        this);
    note->setObjectName("note");
    note->setWordWrap(true);
    layout->addWidget(note);

    table_ = new QTableWidget(static_cast<int>(rows.size()), 5, this);
    table_->setObjectName("hills");
    table_->setHorizontalHeaderLabels({"Number", "Name", "Height", "Closest", "Climbed"});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TrackHillRow& row = rows[static_cast<size_t>(r)];
        auto* number = new NumberCell(QString::number(row.number), row.number);
        // The number column also carries the tick box, which starts from each row's ticked flag.
        number->setFlags(number->flags() | Qt::ItemIsUserCheckable);
        number->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
        number->setData(kRowRole, r);
        table_->setItem(r, 0, number);
        table_->setItem(r, 1, new QTableWidgetItem(ToQt(row.name)));
        table_->setItem(r, 2, new NumberCell(QString("%1 m").arg(row.metres), row.metres));
        table_->setItem(r, 3, new NumberCell(QString("%1 m").arg(row.distance), row.distance));
        // A climbedDate of 0 stands for a hill not yet climbed.
        table_->setItem(r, 4, new QTableWidgetItem(row.climbedDate != 0 ? ToQt(ClimbDateText(row.climbedDate))
                                                                         : QString("not yet")));
    }
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(table_);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("buttons");
    QPushButton* add = buttons->addButton("Add to my climbs", QDialogButtonBox::AcceptRole);
    add->setObjectName("add");
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(560, 360);
}

// Starts from a copy of the rows given at construction and only sets each ticked flag from its
// number cell's check state, found through kRowRole; every other field stays as given.
std::vector<TrackHillRow> CTrackHillsDlg::Rows() const
{
    std::vector<TrackHillRow> rows = rows_;
    for (int r = 0; r < table_->rowCount(); ++r) {
        const QTableWidgetItem* item = table_->item(r, 0);
        rows[static_cast<size_t>(item->data(kRowRole).toInt())].ticked = item->checkState() == Qt::Checked;
    }
    return rows;
}

// rows is replaced only when the dialog is accepted; on Cancel the caller's rows keep their ticks.
bool CTrackHillsDlg::Ask(QWidget* parent, const std::string& trackName, std::vector<TrackHillRow>& rows, int32_t date)
{
    CTrackHillsDlg dialog(trackName, rows, date, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    rows = dialog.Rows();
    return true;
}
