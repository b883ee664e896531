// The "Hill lists" window: progress table, choice of list for the map, export.
#include "app/HillListsDlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "lists/HillLists.h"
#include "platform/Folders.h"
#include "platform/SafeFiles.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"

namespace {

constexpr int kListRole = Qt::UserRole + 1;

// A cell shown as text that sorts by a number.
class NumberItem : public QTableWidgetItem {
public:
    NumberItem(const QString& text, double value) : QTableWidgetItem(text), value_(value)
    {
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    bool operator<(const QTableWidgetItem& other) const override
    {
        const auto* number = dynamic_cast<const NumberItem*>(&other);
        return number != nullptr ? value_ < number->value_ : QTableWidgetItem::operator<(other);
    }

private:
    double value_;
};

} // namespace

CHillListsDlg::CHillListsDlg(const std::vector<int32_t>* climbedDates, const std::string& logFolder, int currentList,
                             QWidget* parent)
    : QDialog(parent), climbedDates_(climbedDates), logFolder_(logFolder)
{
    setWindowTitle("Hill lists");
    auto* layout = new QVBoxLayout(this);

    logNote_ = new QLabel(this);
    logNote_->setObjectName("logNote");
    logNote_->setWordWrap(true);
    logNote_->setText(climbedDates_ == nullptr
                          ? ToQt(FormatText("No climbing log was found, so no hill counts as climbed. Brackwold "
                                            "looks for the most recently used mylogs*.csv in %s.",
                                            logFolder_.c_str()))
                          : ToQt(FormatText("Climbs from the most recently used mylogs*.csv in %s.",
                                            logFolder_.c_str())));
    layout->addWidget(logNote_);

    table_ = new QTableWidget(this);
    table_->setObjectName("lists");
    table_->setColumnCount(5);
    table_->setHorizontalHeaderLabels({"List", "Hills", "Climbed", "Per cent", "Latest climb"});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(table_);
    Fill();
    // Class order until the user sorts by a column.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setSortingEnabled(true);
    for (int row = 0; row < table_->rowCount(); ++row) {
        if (table_->item(row, 0)->data(kListRole).toInt() == currentList)
            table_->selectRow(row);
    }

    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(new QLabel("Export the chosen list's hills:", this));
    filter_ = new QComboBox(this);
    filter_->setObjectName("exportFilter");
    filter_->addItems({"All", "Climbed", "Not yet climbed"});
    exportRow->addWidget(filter_);
    exportGpx_ = new QPushButton("Export GPX...", this);
    exportGpx_->setObjectName("exportGpx");
    exportCsv_ = new QPushButton("Export CSV...", this);
    exportCsv_->setObjectName("exportCsv");
    exportRow->addWidget(exportGpx_);
    exportRow->addWidget(exportCsv_);
    exportRow->addStretch();
    auto* close = new QPushButton("Close", this);
    close->setObjectName("close");
    exportRow->addWidget(close);
    layout->addLayout(exportRow);
    // Where the last export went.
    exportNote_ = new QLabel(this);
    exportNote_->setObjectName("exportNote");
    exportNote_->setWordWrap(true);
    exportNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(exportNote_);

    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        emit ListChosen(table_->item(row, 0)->data(kListRole).toInt());
    });
    connect(exportGpx_, &QPushButton::clicked, this, [this] { Export("gpx"); });
    connect(exportCsv_, &QPushButton::clicked, this, [this] { Export("csv"); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 560);
}

void CHillListsDlg::Fill()
{
    const std::vector<ListProgress> progress = HillListProgress(climbedDates_);
    ListProgress all;
    for (const HillRecord* hill = g_Hills; hill->number != 0; ++hill) {
        ++all.hills;
        const int32_t date = ClimbDate(*hill, climbedDates_);
        if (date != 0) {
            ++all.climbed;
            all.latest = std::max(all.latest, date);
        }
    }
    table_->setRowCount(kClassCount + 1);
    for (int row = 0; row <= kClassCount; ++row) {
        const int list = row == 0 ? kAllHills : row - 1;
        const ListProgress& p = row == 0 ? all : progress[static_cast<size_t>(list)];
        auto* name = new QTableWidgetItem(ToQt(HillListName(list)));
        name->setData(kListRole, list);
        table_->setItem(row, 0, name);
        table_->setItem(row, 1, new NumberItem(QString::number(p.hills), p.hills));
        table_->setItem(row, 2, new NumberItem(QString::number(p.climbed), p.climbed));
        const double percent = p.hills > 0 ? 100.0 * p.climbed / p.hills : -1.0;
        table_->setItem(row, 3, new NumberItem(p.hills > 0 ? QString::number(percent, 'f', 1) : "-", percent));
        table_->setItem(row, 4, new NumberItem(ToQt(ClimbDateText(p.latest)), p.latest));
    }
}

int CHillListsDlg::ChosenList() const
{
    const int row = table_->currentRow();
    if (row < 0)
        return kAllHills;
    return table_->item(row, 0)->data(kListRole).toInt();
}

QString CHillListsDlg::AskForFile(const QString& suggested, const QString& filter)
{
    QFileDialog dialog(this, "Export hills", suggested, filter);
    dialog.setObjectName("exportFile");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Replacing a file is asked about once, by Export, whichever dialog the desktop offers.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool CHillListsDlg::Export(const QString& format)
{
    const int list = ChosenList();
    const ClimbFilter filter = filter_->currentIndex() == 1   ? ClimbFilter::Climbed
                               : filter_->currentIndex() == 2 ? ClimbFilter::Unclimbed
                                                              : ClimbFilter::All;
    const char* suffix = filter == ClimbFilter::Climbed ? " climbed" : filter == ClimbFilter::Unclimbed ? " to climb" : "";
    const std::string downloads = ProfileFolder().empty() ? std::string(".") : ProfileFolder() + "/Downloads";
    QString suggested = ToQt(downloads + "/" + HillListName(list) + suffix + "." + FromQt(format));
    // No to replacing a file goes back to the file dialog, at the refused name, for another choice.
    QString path;
    for (;;) {
        path = AskForFile(suggested, format == "gpx" ? "GPX files (*.gpx)" : "CSV files (*.csv)");
        if (path.isEmpty())
            return false;
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(FromQt(path), ec)))
            break;
        const auto answer = QMessageBox::question(this, "Export hills",
                                                  QString("%1 already exists. Do you want to replace it?").arg(path),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            break;
        suggested = path;
    }
    const std::string target = FromQt(path);

    const std::vector<const HillRecord*> hills = HillsToExport(g_Hills, list, filter, climbedDates_);
    std::string content;
    if (format == "gpx") {
        std::string error;
        if (!HillsGpx(hills, climbedDates_, HillListName(list), content, error)) {
            QMessageBox::warning(this, "Export hills", ToQt("The hills could not be exported: " + error));
            return false;
        }
    } else {
        content = HillsCsv(hills, climbedDates_);
    }
    int error = 0;
    if (ReplaceFileContent(target, content, error) != ReplaceResult::Ok) {
        QMessageBox::warning(this, "Export hills", ToQt(FormatText("Failed to write %s with 0x%x", target.c_str(), error)));
        return false;
    }
    exportNote_->setText(ToQt(FormatText("Exported %zu %s to %s", hills.size(), hills.size() == 1 ? "hill" : "hills",
                                         target.c_str())));
    return true;
}
