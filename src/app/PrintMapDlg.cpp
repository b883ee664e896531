// The "Print map..." dialog: its fields, the page's centre that the map's frame moves, and the page
// written from them.
#include "app/PrintMapDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "lists/HillLists.h"
#include "platform/Shell.h"
#include "print/PageLayout.h"

// Builds the fields with the page's frame still unplaced; EnableChoices(false, false, false) then
// enables and ticks each of hills, track and route that the starting state has to show, since
// every one counts as newly come.
CPrintMapDlg::CPrintMapDlg(Shell& shell, MapState state, MapDrawing drawing, const std::string& downloads,
                           QWidget* parent)
    : QDialog(parent), shell_(shell), state_(std::move(state)), drawing_(std::move(drawing))
{
    setWindowTitle("Print map");
    scale_ = new QComboBox(this);
    scale_->setObjectName("scale");
    scale_->addItems({"1:25 000", "1:50 000"});
    paper_ = new QComboBox(this);
    paper_->setObjectName("paper");
    paper_->addItems({"A4", "A3"});
    landscape_ = new QCheckBox("Landscape", this);
    landscape_->setObjectName("landscape");
    hills_ = new QCheckBox("The chosen list's hills, climbed and not yet climbed", this);
    hills_->setObjectName("hills");
    places_ = new QCheckBox("Place names", this);
    places_->setObjectName("places");
    places_->setChecked(true);
    track_ = new QCheckBox("The imported track", this);
    track_->setObjectName("track");
    route_ = new QCheckBox("The planned route", this);
    route_->setObjectName("route");
    EnableChoices(false, false, false);
    title_ = new QLineEdit(PageReference(state_.centreEast, state_.centreNorth).c_str(), this);
    title_->setObjectName("title");
    // textEdited fires only on the walker's own typing, not on setText, so the titles MovePage
    // writes never set titleWritten_.
    connect(title_, &QLineEdit::textEdited, this, [this] { titleWritten_ = true; });
    file_ = new QLineEdit(QString::fromStdString(downloads + "/brackwold-map.pdf"), this);
    file_->setObjectName("file");
    auto* choose = new QPushButton("Choose...", this);
    connect(choose, &QPushButton::clicked, this, [this] {
        // Overwriting is not confirmed here because PrintPage asks before replacing an existing
        // file.
        const QString path = QFileDialog::getSaveFileName(this, "Save the page as", file_->text(), "PDF (*.pdf)",
                                                          nullptr, QFileDialog::DontConfirmOverwrite);
        if (!path.isEmpty())
            file_->setText(path);
    });

    auto* form = new QFormLayout;
    auto* paperRow = new QHBoxLayout;
    paperRow->addWidget(paper_);
    paperRow->addWidget(landscape_);
    form->addRow("Scale:", scale_);
    form->addRow("Paper:", paperRow);
    form->addRow("Show:", hills_);
    form->addRow("", places_);
    form->addRow("", track_);
    form->addRow("", route_);
    form->addRow("Title:", title_);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_);
    fileRow->addWidget(choose);
    form->addRow("File:", fileRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* print = buttons->addButton("Print", QDialogButtonBox::AcceptRole);
    print->setObjectName("print");
    print->setDefault(true);
    // accept() runs only when PrintPage returns true, so a failed or declined write leaves the
    // dialog and its fields as they were.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (PrintPage())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Scale, paper and orientation change the page's size on the map, so each re-emits PageChanged
    // for the frame to be drawn again.
    for (QComboBox* box : {scale_, paper_})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPrintMapDlg::PageChanged);
    connect(landscape_, &QCheckBox::toggled, this, &CPrintMapDlg::PageChanged);
    auto* hint = new QLabel("The frame on the map shows the page: drag it to move the page.", this);
    hint->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Compares availability before and after, so a box the walker unticked stays unticked while its
// item remains. For example, a track present and unticked stays unticked; if the track goes, the
// box is disabled and unticked; when a track returns, it is ticked again.
void CPrintMapDlg::EnableChoices(bool wasHills, bool wasTrack, bool wasRoute)
{
    // A choice is offered while the map has it to show, and ticked when it comes.
    auto offer = [](QCheckBox* box, bool was, bool now) {
        box->setEnabled(now);
        if (now != was)
            box->setChecked(now);
    };
    offer(hills_, wasHills, state_.hills != kNoHills);
    offer(track_, wasTrack, !state_.track.empty());
    offer(route_, wasRoute, !state_.route.empty() || !state_.routePoints.empty());
}

void CPrintMapDlg::RefreshMapState()
{
    // Without SetMapNow the state given at construction is used for every page.
    if (!mapNow_)
        return;
    // Taken before state_ is replaced, so EnableChoices can tell which items newly appeared or
    // vanished.
    const bool hadHills = state_.hills != kNoHills, hadTrack = !state_.track.empty();
    const bool hadRoute = !state_.route.empty() || !state_.routePoints.empty();
    MapState now = mapNow_();
    // The centre is kept because only MovePage, driven by the frame's drag, sets it; the map's own
    // answer would undo the drag.
    now.centreEast = state_.centreEast;
    now.centreNorth = state_.centreNorth;
    state_ = std::move(now);
    EnableChoices(hadHills, hadTrack, hadRoute);
}

bool CPrintMapDlg::event(QEvent* event)
{
    // Back from the map, where the walker may have changed what it shows.
    if (event->type() == QEvent::WindowActivate)
        RefreshMapState();
    return QDialog::event(event);
}

PageRequest CPrintMapDlg::Request() const
{
    PageRequest request;
    request.centreEast = state_.centreEast;
    request.centreNorth = state_.centreNorth;
    // Index 1 is the second item, "1:50 000"; any other index gives 25 000.
    request.scale = scale_->currentIndex() == 1 ? 50000 : 25000;
    request.paper = paper_->currentIndex() == 1 ? Paper::A3 : Paper::A4;
    request.landscape = landscape_->isChecked();
    return request;
}

void CPrintMapDlg::MovePage(double east, double north)
{
    state_.centreEast = east;
    state_.centreNorth = north;
    if (!titleWritten_)
        title_->setText(QString::fromStdString(PageReference(east, north)));
    // Emitted even when only the centre moved, so the frame follows the drag.
    emit PageChanged();
}

bool CPrintMapDlg::PrintPage()
{
    // Refreshed here too, since Print can be pressed without the dialog being activated after a
    // change on the map.
    RefreshMapState();
    const PageRequest request = Request();
    PageLayout layout;
    std::string error;
    // A page that cannot be laid out is reported and nothing is written.
    if (!LayOutPage(request, layout, error)) {
        shell_.MessageBox(error, "Print map", MessageButtons::Ok, true);
        return false;
    }
    PageContent content;
    content.title = title_->text().toStdString();
    content.date = PageDate();
    // An unticked box prints no hills rather than the chosen list.
    content.hills = hills_->isChecked() ? state_.hills : kNoHills;
    content.places = places_->isChecked();
    // The log's dates go to the page whatever the boxes say; they only mark climbs among hills
    // shown.
    content.climbedDates = state_.climbedDates;
    if (track_->isChecked())
        content.track = state_.track;
    if (route_->isChecked()) {
        content.route = state_.route;
        content.routePoints = state_.routePoints;
    }
    const std::string path = file_->text().toStdString();
    std::error_code ec;
    // The error_code form keeps exists from throwing; on an error it returns false and the file is
    // written without asking.
    if (std::filesystem::exists(path, ec) &&
        shell_.MessageBox(path + " already exists. Do you want to replace it?", "Print map", MessageButtons::YesNo,
                          true) != MessageAnswer::Yes)
        return false;
    // The wait cursor is set off again before any error message is shown.
    shell_.SetWaitCursor(true);
    const bool written = WritePagePdf(path, true, layout, content, drawing_, error);
    shell_.SetWaitCursor(false);
    if (!written) {
        shell_.MessageBox(error, "Print map", MessageButtons::Ok, true);
        return false;
    }
    // The PDF is opened only after a successful write; returning true then closes the dialog.
    OpenWithDefaultProgram(shell_, path);
    return true;
}
