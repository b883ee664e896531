// The "Hill lists" window: progress table, choice of list for the map, export.
#include "app/HillListsDlg.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include <QAbstractTableModel>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include "app/NumberCell.h"
#include "lists/HillLists.h"
#include "log/OwnClimbs.h"
#include "map/LabelLayer.h"
#include "platform/Folders.h"
#include "platform/SafeFiles.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"

namespace {

// Item data role on the first cell of each lists-table row, holding that row's list number;
// SelectList, ChosenList and the double-click read the list through it, so rows can be sorted
// freely.
constexpr int kListRole = Qt::UserRole + 1;
const char* const kExportCaption = "Export hills";

// kHillColumns is the number of columns: columnCount returns it, it sizes the header names, and
// Order treats any column outside 0..kHillColumns-1 as no sort.
enum HillColumn { kNumberColumn, kNameColumn, kHeightColumn, kClimbedColumn, kHillColumns };

} // namespace

// The hills of one list for the hills table: number, name, height and the day climbed, sortable by
// each. A model rather than a cell per item, so that every hill (some 20,000 rows) shows at once; the
// dates are read on every look, so a change of the log shows on the next paint.
class HillsModel : public QAbstractTableModel {
public:
    // dates is called again on every data() and sort, so the model never holds a copy of the log's
    // dates and always reads the current ones.
    HillsModel(std::function<const std::vector<int32_t>*()> dates, QObject* parent)
        : QAbstractTableModel(parent), dates_(std::move(dates))
    {
    }

    // Shows hills, in table order or in the order last sorted by.
    void Show(std::vector<const HillRecord*> hills)
    {
        // A full reset because the whole row set changes; the rows are ordered before
        // endResetModel, so the view never sees them unsorted.
        beginResetModel();
        hills_ = std::move(hills);
        // The sort column and order outlive a change of list, so the next list shows sorted as the
        // last one was.
        Order();
        endResetModel();
    }
    // The dates changed: the Climbed column is shown anew (the rows stay where they are).
    void DatesChanged()
    {
        // Without rows, index(rowCount() - 1, ...) would ask for row -1, so an empty model sends
        // no change.
        if (!hills_.empty())
            emit dataChanged(index(0, kClimbedColumn), index(rowCount() - 1, kClimbedColumn));
    }
    const HillRecord* Hill(int row) const
    {
        // Any row out of range, including the -1 of an invalid index, gives nullptr; data() and
        // the context menu rely on this.
        return row >= 0 && row < rowCount() ? hills_[static_cast<size_t>(row)] : nullptr;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: rows and columns exist only under the invisible root.
        return parent.isValid() ? 0 : static_cast<int>(hills_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kHillColumns; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const HillRecord* hill = Hill(index.row());
        if (hill == nullptr)
            return {};
        // Every column but the name is right-aligned, since they hold numbers or dates.
        if (role == Qt::TextAlignmentRole && index.column() != kNameColumn)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        // Number and height go out as numbers, not text; sorting still happens in Order, not in
        // the view.
        case kNumberColumn: return hill->number;
        case kNameColumn: return ToQt(hill->name);
        case kHeightColumn: return hill->heightMetres;
        // The climbed text is worked out from the current dates on each paint, which is what lets
        // DatesChanged work without a reset.
        case kClimbedColumn: return ToQt(ClimbDateText(ClimbDate(*hill, dates_())));
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const names[kHillColumns] = {"Number", "Name", "Height (m)", "Climbed"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kHillColumns)
            return QString(names[section]);
        // Other sections and roles fall back to the base class.
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // Sorts by a column; hills that tie keep table order. The selection follows its hill.
    void sort(int column, Qt::SortOrder order) override
    {
        // Stored first, because Order reads the column and order from these fields.
        sortColumn_ = column;
        sortOrder_ = order;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Each persistent index (the selection and current cell among them) is remembered by the
        // hill it points at, not by its row, so that after the reorder it can be put on that
        // hill's new row.
        const QModelIndexList before = persistentIndexList();
        std::vector<const HillRecord*> held;
        for (const QModelIndex& index : before)
            held.push_back(Hill(index.row()));
        Order();
        // Maps every hill to its new row; each held hill came from hills_, so its look-up always
        // finds a row.
        std::unordered_map<const HillRecord*, int> rows;
        for (size_t row = 0; row < hills_.size(); ++row)
            rows[hills_[row]] = static_cast<int>(row);
        QModelIndexList after;
        for (int i = 0; i < before.size(); ++i)
            after.push_back(held[static_cast<size_t>(i)] != nullptr
                                ? index(rows[held[static_cast<size_t>(i)]], before[i].column())
                                : QModelIndex());
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    // Orders hills_ by the sort column (no column: as given).
    void Order()
    {
        // -1, the column the constructor and the header's initial sort indicator use, leaves the
        // rows as given.
        if (sortColumn_ < 0 || sortColumn_ >= kHillColumns)
            return;
        // The dates are fetched once for the whole sort, not once per comparison.
        const std::vector<int32_t>* dates = dates_();
        const int column = sortColumn_;
        // -1, 0 or 1 as a sorts before, with or after b by the column.
        auto compare = [column, dates](const HillRecord* a, const HillRecord* b) {
            switch (column) {
            // (a > b) - (a < b) gives -1, 0 or 1 without a subtraction that could overflow.
            case kNumberColumn: return (a->number > b->number) - (a->number < b->number);
            // strcmp compares bytes, so names sort by byte value and upper case comes before lower
            // case.
            case kNameColumn: return std::strcmp(a->name, b->name);
            case kHeightColumn: return (a->heightMetres > b->heightMetres) - (a->heightMetres < b->heightMetres);
            default: {
                const int32_t da = ClimbDate(*a, dates), db = ClimbDate(*b, dates);
                return (da > db) - (da < db);
            }
            }
        };
        // Descending only flips the column's verdict; ties are broken the same way in both
        // directions.
        const bool descending = sortOrder_ == Qt::DescendingOrder;
        std::sort(hills_.begin(), hills_.end(), [&](const HillRecord* a, const HillRecord* b) {
            const int c = compare(a, b);
            if (c != 0)
                return descending ? c > 0 : c < 0;
            // The pointer tie-break gives std::sort, which is not stable, a strict total order, so
            // equal keys come out in the same relative order every time.
            return std::less<const HillRecord*>()(a, b);  // table order
        });
    }

    std::function<const std::vector<int32_t>*()> dates_;
    std::vector<const HillRecord*> hills_;
    // -1 means unsorted; set by sort().
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// The order matters: CreateLists and CreateHills must both have run before ShowChosenList fills
// the model, and the current-cell signal is connected only after that first explicit fill.
CHillListsDlg::CHillListsDlg(Shell& shell, OwnClimbs& climbs, const std::string& logFolder, int currentList,
                             QWidget* parent)
    : QDialog(parent), shell_(shell), climbs_(climbs), logFolder_(logFolder)
{
    setWindowTitle("Hill lists");
    auto* layout = new QVBoxLayout(this);

    logNote_ = new QLabel(this);
    logNote_->setObjectName("logNote");
    logNote_->setWordWrap(true);
    ShowLogNote();
    layout->addWidget(logNote_);

    CreateLists(layout, currentList);
    CreateHills(layout);
    CreateExportRow(layout);
    ShowChosenList();
    connect(table_, &QTableWidget::currentCellChanged, this, [this] { ShowChosenList(); });
    FitToScreen(parent);
}

void CHillListsDlg::FitToScreen(QWidget* parent)
{
    // 680 x 760 where there is room; on a smaller screen (1366 x 768, say) the window, its title
    // bar and frame included, stays inside the room the desktop leaves on the screen it opens on.
    constexpr int kWidth = 680, kHeight = 760, kFrameAllowance = 40;
    // The parent's screen when there is a parent, else the primary one; with no screen at all the
    // window just takes its full size.
    QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        resize(kWidth, kHeight);
        return;
    }
    const QRect room = screen->availableGeometry();
    // Example: a 1366 x 768 screen whose desktop leaves 1366 x 728 gives min(760, 688) = 688 high
    // and min(680, 1346) = 680 wide.
    const int height = std::min(kHeight, room.height() - kFrameAllowance);
    const int width = std::min(kWidth, room.width() - kFrameAllowance / 2);
    // The minimum size is capped at the fitted size, so a large size hint cannot push the window
    // past the screen's room.
    setMinimumSize(std::min(minimumSizeHint().width(), width), std::min(minimumSizeHint().height(), height));
    // Shown, the dialog is centred on its parent and kept inside the screen's room.
    resize(width, height);
}

const std::vector<int32_t>* CHillListsDlg::ClimbedDates() const
{
    return climbs_.ClimbedDates();
}

std::string CHillListsDlg::LogRecordsNote() const
{
    // No website log read: no sentence.
    if (climbs_.WebsiteLog().path.empty())
        return "";
    const ClimbingLogSummary& read = climbs_.WebsiteLog();
    const size_t slash = read.path.find_last_of('/');
    // Only the file name after the last "/"; for "/d/mylogs2.csv" with 12 records, 1 undated, the
    // note reads " Read from mylogs2.csv: 12 records, 1 of them without a usable date.", starting
    // with a space because ShowLogNote appends it.
    const std::string name = slash == std::string::npos ? read.path : read.path.substr(slash + 1);
    return FormatText(" Read from %s: %d record%s, %d of them without a usable date.", name.c_str(), read.records,
                      read.records == 1 ? "" : "s", read.undated);
}

void CHillListsDlg::ShowLogNote()
{
    // Without a profile folder there is no Downloads folder to look in.
    const std::string folder = logFolder_.empty() ? "the Downloads folder, and no home folder is set" : logFolder_;
    // Three cases: a website log, no log of either kind, or only the own log; the own log's file
    // is then named after whichever came first.
    const bool websiteLog = climbs_.HasWebsiteLog();
    const bool ownLog = !climbs_.Own().Empty();
    std::string note;
    if (websiteLog)
        note = FormatText("Climbs from the most recently used mylogs*.csv in %s.", folder.c_str()) + LogRecordsNote();
    else if (!ownLog)
        note = FormatText("No climbing log was found, so no hill counts as climbed. Brackwold looks for the most "
                          "recently used mylogs*.csv in %s.",
                          folder.c_str());
    else
        note = FormatText("No mylogs*.csv was found in %s.", folder.c_str());
    if (ownLog)
        note += FormatText(" Your own ticks come from %s.", climbs_.Own().Path().c_str());
    logNote_->setText(ToQt(note));
}

void CHillListsDlg::CreateLists(QVBoxLayout* layout, int currentList)
{
    table_ = new QTableWidget(this);
    table_->setObjectName("lists");
    // Five columns, filled in this order by Fill.
    table_->setColumnCount(5);
    table_->setHorizontalHeaderLabels({"List", "Hills", "Climbed", "Per cent", "Latest climb"});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(table_);
    // Filled before sorting is enabled, so each setItem lands in the row it was given.
    Fill();
    // Class order until the user sorts by a column.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // With the indicator at -1, enabling sorting leaves the rows in class order.
    table_->setSortingEnabled(true);
    SelectList(currentList);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Row 0 carries kAllHills, so a double-click can also choose all hills.
        emit ListChosen(table_->item(row, 0)->data(kListRole).toInt());
    });
}

void CHillListsDlg::SelectList(int list)
{
    // Searches by the stored list, not by row, because the user may have sorted the rows; a list
    // found in no row leaves the selection as it was.
    for (int row = 0; row < table_->rowCount(); ++row) {
        if (table_->item(row, 0)->data(kListRole).toInt() == list)
            table_->selectRow(row);
    }
}

void CHillListsDlg::CreateHills(QVBoxLayout* layout)
{
    // The model reads the dates through the dialog on each look, so a change of the log needs only
    // DatesChanged.
    hillsModel_ = new HillsModel([this] { return ClimbedDates(); }, this);
    hills_ = new QTableView(this);
    hills_->setObjectName("hills");
    hills_->setModel(hillsModel_);
    hills_->setSelectionBehavior(QAbstractItemView::SelectRows);
    hills_->setSelectionMode(QAbstractItemView::SingleSelection);
    hills_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hills_->verticalHeader()->hide();
    // Rows of one height: the view never measures 20,000 rows one by one.
    hills_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    hills_->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    // Table order until the user sorts by a column.
    hills_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    hills_->setSortingEnabled(true);
    layout->addWidget(hills_, 1);

    // The own log's changes, from the buttons below the table or its right-button menu. Queued, so
    // that the menu has closed before a dialog asks for the day.
    markAction_ = new QAction("Mark as climbed...", this);
    markAction_->setObjectName("markClimbed");
    unmarkAction_ = new QAction("Unmark", this);
    unmarkAction_->setObjectName("unmark");
    importAction_ = new QAction("Import GPX track...", this);
    importAction_->setObjectName("importTrack");
    connect(markAction_, &QAction::triggered, this, [this] {
        // SelectedHill gives 0 with nothing selected, so the action then does nothing; the call's
        // result says whether the log changed.
        if (const int32_t number = SelectedHill())
            ChangeClimbs(climbs_.MarkAsClimbed(number));
    }, Qt::QueuedConnection);
    connect(unmarkAction_, &QAction::triggered, this, [this] {
        if (const int32_t number = SelectedHill())
            ChangeClimbs(climbs_.Unmark(number));
    }, Qt::QueuedConnection);
    connect(importAction_, &QAction::triggered, this, [this] { ChangeClimbs(climbs_.ImportTrack()); },
            Qt::QueuedConnection);

    auto* climbRow = new QHBoxLayout;
    // Each button starts enabled like a new action, so following enabledChanged from here keeps
    // button and action matched.
    for (QAction* action : {markAction_, unmarkAction_, importAction_}) {
        auto* button = new QPushButton(action->text(), this);
        button->setObjectName(action->objectName());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        // The button is enabled as its action is.
        connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
        climbRow->addWidget(button);
    }
    climbRow->addStretch();
    layout->addLayout(climbRow);

    hills_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(hills_, &QTableView::customContextMenuRequested, this, &CHillListsDlg::ShowHillsMenu);
    connect(hills_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { EnableClimbActions(); });
    // Sets the initial state: nothing is selected yet, so both mark and unmark start disabled.
    EnableClimbActions();
}

void CHillListsDlg::CreateExportRow(QVBoxLayout* layout)
{
    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(new QLabel("Export the chosen list's hills:", this));
    filter_ = new QComboBox(this);
    filter_->setObjectName("exportFilter");
    // The item order must match the index mapping at the top of Export: 0 all, 1 climbed, 2 not
    // yet climbed.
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

    connect(exportGpx_, &QPushButton::clicked, this, [this] { Export("gpx"); });
    connect(exportCsv_, &QPushButton::clicked, this, [this] { Export("csv"); });
    // Close accepts the dialog.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void CHillListsDlg::Fill()
{
    const std::vector<int32_t>* dates = ClimbedDates();
    const std::vector<ListProgress> progress = HillListProgress(dates);
    const ListProgress all = HillListProgress(g_Hills, kAllHills, dates);
    // Row 0 is all hills; row r from 1 to kClassCount is class r - 1, read from progress at r - 1.
    table_->setRowCount(kClassCount + 1);
    for (int row = 0; row <= kClassCount; ++row) {
        const int list = row == 0 ? kAllHills : row - 1;
        const ListProgress& p = row == 0 ? all : progress[static_cast<size_t>(list)];
        auto* name = new QTableWidgetItem(ToQt(HillListName(list)));
        name->setData(kListRole, list);
        table_->setItem(row, 0, name);
        table_->setItem(row, 1, new NumberCell(QString::number(p.hills), p.hills));
        table_->setItem(row, 2, new NumberCell(QString::number(p.climbed), p.climbed));
        // An empty list has no percentage: it shows "-" and gets -1 as its number, below any real
        // percentage. For 282 hills with 141 climbed the cell shows "50.0".
        const double percent = p.hills > 0 ? 100.0 * p.climbed / p.hills : -1.0;
        table_->setItem(row, 3, new NumberCell(p.hills > 0 ? QString::number(percent, 'f', 1) : "-", percent));
        table_->setItem(row, 4, new NumberCell(ToQt(ClimbDateText(p.latest)), p.latest));
    }
}

void CHillListsDlg::ShowChosenList()
{
    const int list = ChosenList();
    // Skipping an unchanged list keeps the hills table's rows and selection when the lists table
    // is refilled or the same row is chosen again.
    if (list == shownList_)
        return;
    shownList_ = list;
    // The hills table always shows the whole list; the export filter applies only to Export.
    hillsModel_->Show(HillsToExport(g_Hills, list, ClimbFilter::All, ClimbedDates()));
    EnableClimbActions();
}

int32_t CHillListsDlg::SelectedHill() const
{
    const QModelIndexList rows = hills_->selectionModel()->selectedRows();
    const HillRecord* hill = rows.isEmpty() ? nullptr : hillsModel_->Hill(rows.first().row());
    // 0 stands for no selected hill.
    return hill != nullptr ? hill->number : 0;
}

void CHillListsDlg::EnableClimbActions()
{
    const int32_t number = SelectedHill();
    markAction_->setEnabled(number != 0);
    // Only a climb of the own log can be taken away; the website's log is never changed.
    unmarkAction_->setEnabled(number != 0 && climbs_.InOwnLog(number));
}

void CHillListsDlg::ShowHillsMenu(const QPoint& pos)
{
    const QModelIndex index = hills_->indexAt(pos);
    // A right press on a row selects it first, so the menu's actions act on that row; outside the
    // rows the index is invalid, row -1 gives no hill and no section title, and the selection
    // stays.
    if (index.isValid())
        hills_->selectRow(index.row());
    auto* menu = new QMenu(this);
    menu->setObjectName("hillsMenu");
    // The menu deletes itself once closed; the actions belong to the dialog and survive it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (const HillRecord* hill = hillsModel_->Hill(index.row()))
        menu->addSection(ToQt(LabelLayer::LabelText(hill->name, hill->heightMetres)));
    menu->addAction(markAction_);
    menu->addAction(unmarkAction_);
    menu->addSeparator();
    menu->addAction(importAction_);
    // popup does not block; the actions' queued connections run after the menu has gone.
    menu->popup(hills_->viewport()->mapToGlobal(pos));
}

void CHillListsDlg::ChangeClimbs(bool changed)
{
    // Nothing to redo when the log was not changed, or the change was refused or cancelled.
    if (!changed)
        return;
    // The progress anew, sorted as the user sorted it, with the chosen list still chosen; the hills
    // table keeps its list and its selection.
    {
        const int list = ChosenList();
        // Blocking the table's signals keeps currentCellChanged from firing while rows are
        // replaced and the list reselected.
        const QSignalBlocker quiet(table_);
        // Sorting off while Fill runs, so setItem does not move rows mid-loop; turning it back on
        // sorts once by the user's indicator.
        table_->setSortingEnabled(false);
        Fill();
        table_->setSortingEnabled(true);
        SelectList(list);
    }
    hillsModel_->DatesChanged();
    ShowLogNote();
    EnableClimbActions();
}

int CHillListsDlg::ChosenList() const
{
    const int row = table_->currentRow();
    // No current row counts as all hills.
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
    // An empty path means cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool CHillListsDlg::Export(const QString& format)
{
    const int list = ChosenList();
    // Combo box index 1 and 2 pick the filters; anything else exports all.
    const ClimbFilter filter = filter_->currentIndex() == 1   ? ClimbFilter::Climbed
                               : filter_->currentIndex() == 2 ? ClimbFilter::Unclimbed
                                                              : ClimbFilter::All;
    const char* suffix = filter == ClimbFilter::Climbed ? " climbed" : filter == ClimbFilter::Unclimbed ? " to climb" : "";
    // For example the climbed hills of list "X" as GPX are suggested as "X climbed.gpx" in the
    // Downloads folder, or bare when there is none.
    const std::string name = HillListName(list) + suffix + "." + FromQt(format);
    const std::string downloads = DownloadsFolder();
    QString suggested = ToQt(downloads.empty() ? name : downloads + "/" + name);
    // No to replacing a file goes back to the file dialog, at the refused name, for another choice.
    QString path;
    for (;;) {
        path = AskForFile(suggested, format == "gpx" ? "GPX files (*.gpx)" : "CSV files (*.csv)");
        if (path.isEmpty())
            return false;
        std::error_code ec;
        // symlink_status makes a link count as existing even when its target is missing; a status
        // that cannot be read (ec set) counts as no file, and the write goes ahead.
        if (!std::filesystem::exists(std::filesystem::symlink_status(FromQt(path), ec)))
            break;
        if (shell_.MessageBox(FromQt(path) + " already exists. Do you want to replace it?", kExportCaption,
                              MessageButtons::YesNo, true) == MessageAnswer::Yes)
            break;
        // The refused name becomes the dialog's next suggestion.
        suggested = path;
    }
    const std::string target = FromQt(path);

    const std::vector<int32_t>* dates = ClimbedDates();
    // The filter is applied here; the count in the closing note is of these hills.
    const std::vector<const HillRecord*> hills = HillsToExport(g_Hills, list, filter, dates);
    std::string content;
    if (format == "gpx") {
        std::string error;
        // Only the GPX writer can fail, with a reason in error; the CSV is always built.
        if (!HillsGpx(hills, dates, HillListName(list), content, error)) {
            shell_.MessageBox("The hills could not be exported: " + error, kExportCaption, MessageButtons::Ok, true);
            return false;
        }
    } else {
        content = HillsCsv(hills, dates);
    }
    int error = 0;
    // The error code from ReplaceFileContent is shown in hex in the message.
    if (ReplaceFileContent(target, content, error) != ReplaceResult::Ok) {
        shell_.MessageBox(FormatText("Failed to write %s with 0x%x", target.c_str(), error), kExportCaption,
                          MessageButtons::Ok, true);
        return false;
    }
    // The note keeps the full path, selectable with the mouse, for the walker to find the file.
    exportNote_->setText(ToQt(FormatText("Exported %zu %s to %s", hills.size(), hills.size() == 1 ? "hill" : "hills",
                                         target.c_str())));
    return true;
}
