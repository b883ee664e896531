// The main window: start-up, layout, colours, keys and the routing of events to the map view.
#include "app/BrackwoldDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/AboutDlg.h"
#include "app/FindEdit.h"
#include "app/RoutePanel.h"
#include "app/HillListsDlg.h"
#include "app/Links.h"
#include "app/AppPictures.h"
#include "app/DialogUnits.h"
#include "app/TermsText.h"
#include "data/HillTable.h"
#include "lists/HillLists.h"
#include "log/ClimbingLog.h"
#include "map/OpenToPrint.h"
#include "map/LastUsedSquare.h"
#include "map/StartPicture.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "search/Find.h"
#include "search/Suggest.h"
#include "web/WebLookup.h"

namespace {

const QColor kBackground(228, 240, 254);
const QColor kInfoText(225, 0, 0);
const QColor kLinkText(0, 0, 238);
const QColor kVisitedLinkText(85, 26, 139);

// Controls 1033 .. 1038 by index into texts_.
constexpr int kFirstText = 1033;

// The most suggestions the popup shows, and the shortest text that asks for them.
constexpr int kSuggestionRows = 10;
constexpr int kSuggestFrom = 2;

// A button's look: a flat face in the background colour with a one-pixel frame.
const char* const kButtonStyle =
    "QPushButton { background-color: rgb(228,240,254); border: 1px solid rgb(122,138,168); padding: 0px; }"
    "QPushButton:pressed { background-color: rgb(196,214,242); }"
    "QPushButton:focus { border: 1px solid rgb(0,0,160); }";

int RightEdge(const QWidget* w)
{
    return w->x() + w->width();
}

} // namespace

CBrackwoldDlg::CBrackwoldDlg(QWidget* parent, ShellHooks hooks)
    : QDialog(parent), shell_(*this, std::move(hooks)), view_(shell_), climbs_(view_)
{
    view_.mapBitmap.SetShell(&shell_);
    view_.labelLayer.painter = &hillPainter_;
    view_.labelLayer.places = true;  // the tiles carry no names: the layer draws them
    view_.drawer = &ground_;
    view_.scaleBar = true;
    view_.gridNumbers = true;
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle("Brackwold - Gorvalen of Great Britain");
    setModal(true);
    dialogFont_ = QApplication::font();
    dialogFont_.setPointSize(8);
    setFont(dialogFont_);
    const QFontMetrics metrics(dialogFont_);
    charWidth_ = DialogCharWidth(metrics);
    lineHeight_ = metrics.height();
    setWindowIcon(ProgramIcon());
    setMouseTracking(true);
    CreateControls();
    resize(DluX(762), DluY(415));
}

CBrackwoldDlg::~CBrackwoldDlg()
{
    if (started_)
        OnDestroy();
    if (indexBuilder_.joinable())
        indexBuilder_.join();
}

int CBrackwoldDlg::DluX(int units) const
{
    return units * charWidth_ / 4;
}

int CBrackwoldDlg::DluY(int units) const
{
    return units * lineHeight_ / 8;
}

QWidget* CBrackwoldDlg::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void CBrackwoldDlg::CreateControls()
{
    auto button = [&](int id, const char* caption, int w, int h) {
        auto* b = new QPushButton(ToQt(caption), this);
        b->setObjectName(QString::number(id));
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setStyleSheet(kButtonStyle);
        b->resize(DluX(w), DluY(h));
        return b;
    };
    // Template order.
    searchBox_ = new CFindEdit(this);
    searchBox_->setObjectName("1020");
    searchBox_->resize(DluX(245), DluY(14));
    find_ = button(1028, "&Find", 50, 14);
    west_ = button(1031, "", 50, 14);
    north_ = button(1029, "", 50, 14);
    south_ = button(1032, "", 50, 14);
    east_ = button(1030, "", 50, 14);
    about_ = button(1001, "About", 50, 14);
    userGuide_ = button(1003, "User Guide", 49, 15);
    close_ = button(1002, "Close", 50, 14);
    zoomIn_ = button(0, "+", 14, 14);
    zoomIn_->setObjectName("zoomIn");
    zoomIn_->setToolTip("Zoom in (Ctrl++ or the mouse wheel)");
    zoomOut_ = button(0, "\u2212", 14, 14);
    zoomOut_->setObjectName("zoomOut");
    zoomOut_->setToolTip("Zoom out (Ctrl+- or the mouse wheel)");

    infoBox_ = new QPlainTextEdit(this);
    infoBox_->setObjectName("1027");
    infoBox_->setReadOnly(true);
    infoBox_->setFrameShape(QFrame::NoFrame);
    infoBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    infoBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    infoBox_->resize(DluX(367), DluY(57));

    struct TextDef {
        int id;
        const char* text;
        int w, h;
    };
    const TextDef texts[6] = {
        {1033, kMapsText, 75, 11},       {1034, kHillDataText, 177, 13}, {1035, kHillDatabaseText, 65, 8},
        {1036, kLicenceText, 56, 11},    {1037, kCreditText, 95, 11},    {1038, kProjectHomePageText, 39, 11},
    };
    for (const TextDef& t : texts) {
        auto* label = new QLabel(ToQt(t.text), this);
        label->setObjectName(QString::number(t.id));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Our font is not the template's: a text never gets less room than it needs.
        const int needed = QFontMetrics(dialogFont_).horizontalAdvance(label->text()) + 2;
        label->resize(std::max(DluX(t.w), needed), DluY(t.h));
        texts_[t.id - kFirstText] = label;
    }

    picture_ = new QLabel(this);
    picture_->setObjectName("1014");
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture_->setGeometry(0, 0, DluX(15), DluY(13));

    openToPrint_ = button(1004, "Open to Print", 50, 14);
    printMap_ = button(0, "Print map...", 50, 14);
    printMap_->setObjectName("printMap");

    // The hill list drop-down and the "Hill lists" button lie over the map's top-right corner, so
    // that the controls below the map keep their places.
    hillList_ = new QComboBox(this);
    hillList_->setObjectName("hillList");
    hillList_->addItem(kAllHillsName, kAllHills);
    for (int list = 0; list < kClassCount; ++list)
        hillList_->addItem(ToQt(HillListName(list)), list);
    hillList_->setMaxVisibleItems(20);
    hillList_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    hillList_->adjustSize();
    hillListsButton_ = button(0, "Hill lists", 50, 14);
    hillListsButton_->setObjectName("hillLists");

    results_ = new QListWidget(this);
    results_->setObjectName("1046");
    results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    results_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    results_->resize(DluX(245), DluY(40));

    for (int id : {1035, 1036, 1038}) {
        QLabel* link = texts_[id - kFirstText];
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }

    // The suggestions never take the keyboard focus: the walker goes on typing in the search box.
    suggestionsBox_ = new QListWidget(this);
    suggestionsBox_->setObjectName("suggestions");
    suggestionsBox_->setFocusPolicy(Qt::NoFocus);
    suggestionsBox_->setMouseTracking(true);
    suggestionsBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    suggestionsBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    suggestionsBox_->setSelectionMode(QAbstractItemView::SingleSelection);
    suggestionsBox_->setFrameShape(QFrame::Box);
    suggestionsBox_->hide();
    suggestTimer_ = new QTimer(this);
    suggestTimer_->setSingleShot(true);
    suggestTimer_->setInterval(0);
    connect(suggestTimer_, &QTimer::timeout, this, [this] { RefreshSuggestions(); });

    CreateRouteControls();

    // Every key reaches the window's filter first, wherever the focus is.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    connect(find_, &QPushButton::clicked, this, [this] { RunFind(); });
    connect(north_, &QPushButton::clicked, this, [this] { if (started_) view_.MoveMapNorth(); });
    connect(east_, &QPushButton::clicked, this, [this] { if (started_) view_.MoveMapEast(); });
    connect(west_, &QPushButton::clicked, this, [this] { if (started_) view_.MoveMapWest(); });
    connect(south_, &QPushButton::clicked, this, [this] { if (started_) view_.MoveMapSouth(); });
    connect(zoomIn_, &QPushButton::clicked, this, [this] { Zoom(1, view_.MapWidth / 2, view_.MapHeight / 2); });
    connect(zoomOut_, &QPushButton::clicked, this, [this] { Zoom(-1, view_.MapWidth / 2, view_.MapHeight / 2); });
    connect(about_, &QPushButton::clicked, this, [this] { ShowAboutDocument(); });
    connect(userGuide_, &QPushButton::clicked, this, [this] { ShowUserGuide(); });
    connect(close_, &QPushButton::clicked, this, [this] { reject(); });
    connect(openToPrint_, &QPushButton::clicked, this, [this] { if (started_) OpenToPrint(view_); });
    connect(printMap_, &QPushButton::clicked, this, [this] { ShowPrintMap(); });
    connect(hillList_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (started_)
            ChooseHillList(hillList_->itemData(index).toInt());
    });
    connect(hillListsButton_, &QPushButton::clicked, this, [this] { if (started_) ShowHillLists(); });
    connect(searchBox_, &QLineEdit::textChanged, this, [this] { OnSearchTextChanged(view_); });
    // Only the walker's own typing asks for suggestions; a text the program writes hides them.
    connect(searchBox_, &QLineEdit::textEdited, this, [this] {
        if (started_)
            suggestTimer_->start();
    });
    connect(suggestionsBox_, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) {
        suggestionsBox_->setCurrentItem(item);
        inSuggestions_ = true;
    });
    connect(suggestionsBox_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { TakeSuggestion(suggestionsBox_->row(item)); });
    connect(results_, &QListWidget::itemDoubleClicked, this, [this] {
        if (started_)
            OnResultChosen(view_, results_->currentRow());
    });

    ApplyColours();
}

void CBrackwoldDlg::ApplyColours()
{
    QPalette palette = this->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, kBackground);
    setPalette(palette);
    setAutoFillBackground(true);

    QPalette info = infoBox_->palette();
    info.setColor(QPalette::Text, kInfoText);
    // The box lies over the window's own background; painting none keeps the frame of the Close
    // button visible where the layout lets the two touch.
    info.setColor(QPalette::Base, Qt::transparent);
    infoBox_->setPalette(info);
    infoBox_->viewport()->setAutoFillBackground(false);

    for (int id : {1035, 1036, 1038})
        UpdateLinkColour(id);

    // The suggestions stand out in white over the map and the texts below it.
    QPalette popup = suggestionsBox_->palette();
    popup.setColor(QPalette::Base, Qt::white);
    suggestionsBox_->setPalette(popup);
}

void CBrackwoldDlg::UpdateLinkColour(int control)
{
    const int flag = control == 1036 ? 0 : control == 1038 ? 1 : 2;
    QLabel* link = texts_[control - kFirstText];
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, LinkVisited[flag] ? kVisitedLinkText : kLinkText);
    link->setPalette(palette);
    link->update();
}

bool CBrackwoldDlg::OnInitDialog()
{
    // Nothing composed yet.
    view_.firstComposition = 1;
    view_.TileLayout.clear();

    // The data and temporary folders.
    const std::string dataFolder = DataFolder();
    std::string tempFolder;
    if (!TempFolder(tempFolder)) {
        shell_.MessageBox("Failed to get windows temporary folder", "", MessageButtons::Ok, true);
        return false;
    }

    // The version for the title, the climbing log from Downloads with the walker's own log joined to
    // it, and the map's file paths.
    versionText_ = BRACKWOLD_VERSION_TEXT;
    ClimbingLogSummary websiteLog;
    std::unique_ptr<std::vector<int32_t>> websiteDates = LoadClimbingLog(&websiteLog);
    logCount_ = websiteLog.records;
    climbs_.Start(std::move(websiteDates), websiteLog);
    view_.SetFolders(dataFolder, tempFolder);
    // The detail and the overview pictures, for the scales other than the tiles'. A test may have
    // given the drawer sources of its own.
    std::string ignored;
    if (!ground_.CanDraw(kMapScales[0], ignored) && !ground_.CanDraw(kMapScales[kMapScaleCount - 1], ignored))
        sources_.Open(dataFolder, ground_);

    // Maximise, then measure the map from the window's outer size.
    WaitUntilMaximised();
    const QRect outer = frameGeometry();
    outerHeight_ = outer.height();
    const int hE = searchBox_->height();
    view_.MapWidth = outer.width();
    view_.MapHeight = outer.height() - 5 * hE - hE / 2 - 25;
    // The layout is made once for this size: the window keeps it, restored or not, and offers no
    // edge to drag.
    setFixedSize(size());
    // Some window managers drop the maximised state of a window that can no longer be resized
    // and place it anew, partly off the screen; put it back where it was measured.
    QTimer::singleShot(500, this, [this, corner = outer.topLeft()] {
        if (QWindow* window = windowHandle())
            window->setFramePosition(corner);
    });

    // The start picture shown until the first map, then the controls laid out for this size.
    WriteStartPicture(view_);
    LayOutControls();

    // The last-used square, or the terms on first use.
    std::string text = kDefaultSquareText;
    if (!ReadLastUsedSquare(view_.LastUsedPath, text)) {
        if (shell_.MessageBox(TermsText(), kTermsCaption, MessageButtons::YesNo, true) != MessageAnswer::Yes)
            return false;
        text = kDefaultSquareText;
    }
    text = StartSquareText(text);

    SetLinkFont();

    // The square's text into the search box.
    view_.searchText = text;
    shell_.TextsToControls(view_.searchText, view_.infoText);

    // The hill list chosen last time, or every hill.
    int list = kAllHills;
    if (!FindHillList(settings_.Get("HillList", kAllHillsName), list))
        list = kAllHills;
    view_.labelLayer.selection = list;
    hillList_->setCurrentIndex(hillList_->findData(list));

    // The first map, at that square.
    std::string letters;
    int eastDigit = 0, northDigit = 0;
    SquareFromText(text, letters, eastDigit, northDigit);
    view_.ComposeTileMap(letters, eastDigit, northDigit);
    RestoreView();

    // The title: version, window and work-area measures, map height and the log's count.
    const QRect workArea = screen()->availableGeometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    setWindowTitle(ToQt(FormatText("Brackwold - Gorvalen of Great Britain (%s). %d %d %d %d %d %d",
                                   versionText_.c_str(), outerHeight_, workArea.y() + workArea.height(),
                                   workArea.y(), primary->geometry().height(), view_.MapHeight, logCount_)));

    // Ready for typing: the search text selected, the suggestions' index built meanwhile.
    shell_.SelectSearchText(true);
    indexBuilder_ = std::thread([this] {
        SuggestionIndex::Shared();
        indexReady_ = true;
    });
    started_ = true;
    return true;
}

void CBrackwoldDlg::WaitUntilMaximised()
{
    showMaximized();
    // The window manager maximises the window in its own time; measure only once it has.
    const QSize target = screen()->availableGeometry().size();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QWindow* window = windowHandle();
        if (window != nullptr && window->isExposed() && (windowState() & Qt::WindowMaximized) &&
            frameGeometry().size() == target)
            break;
        QThread::msleep(2);
    }
}

void CBrackwoldDlg::Place(QWidget* control, int x, int y, int width, int height)
{
    control->setGeometry(x, y, width < 0 ? control->width() : width, height < 0 ? control->height() : height);
    control->raise();
    control->show();
}

void CBrackwoldDlg::LayOutControls()
{
    const int y0 = view_.MapHeight + 5;
    Place(searchBox_, 20, y0);
    Place(find_, RightEdge(searchBox_) + 10, y0);
    const int hE = searchBox_->height();
    const int hF = find_->height();

    const int y1 = y0 + hE;
    Place(results_, 20, y1, results_->width(), 3 * hF + 15);
    results_->hide();

    auto text = [&](int id) { return texts_[id - kFirstText]; };
    Place(text(1037), 20, y1);
    Place(text(1038), RightEdge(text(1037)), y1);
    const int y2 = y1 + text(1037)->height();
    Place(text(1034), 20, y2);
    Place(text(1035), RightEdge(text(1034)), y2);
    const int y3 = y2 + text(1034)->height();
    Place(text(1033), 20, y3);
    Place(text(1036), RightEdge(text(1033)), y3);

    const int x = find_->x();
    int yb = y0 + hE + 5;
    Place(openToPrint_, x, yb);
    yb += openToPrint_->height() + 5;
    Place(about_, x, yb);
    yb += about_->height() + 5;
    Place(userGuide_, x, yb);
    Place(close_, RightEdge(find_) + 15, yb);

    // The arrow cross around an empty square of side s.
    const int s = west_->height();
    const int ya = y0 + hE + 5;
    auto arrow = [&](QPushButton* b, const char* picture, int ax, int ay) {
        Place(b, ax, ay, s, s);
        const QPixmap glyph = EmbeddedPixmap(picture);
        if (!glyph.isNull()) {
            b->setIcon(QIcon(glyph.scaled(s, s, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
            b->setIconSize(QSize(s, s));
        }
    };
    arrow(west_, "arrow_west.bmp", RightEdge(find_) + 20, ya);
    const int xm = RightEdge(west_);
    arrow(east_, "arrow_east.bmp", xm + s, ya);
    arrow(north_, "arrow_north.bmp", xm, y0 + 6);
    arrow(south_, "arrow_south.bmp", xm, y0 + 6 + 2 * s - 2);
    // Zooming about the middle: in the cross's two western corners.
    Place(zoomIn_, RightEdge(find_) + 20, y0 + 6, s, s);
    Place(zoomOut_, RightEdge(find_) + 20, y0 + 6 + 2 * s - 2, s, s);

    Place(infoBox_, RightEdge(east_) + 5, y0, view_.MapWidth - RightEdge(east_) - 15, outerHeight_ - y0);

    const int comboX = view_.MapWidth - hillListsButton_->width() - hillList_->width() - 12;
    Place(hillList_, comboX, 6);
    Place(hillListsButton_, RightEdge(hillList_) + 4, 6, -1, hillList_->height());
    // "Print map..." stands over the map's top-right corner too, left of the hill list.
    Place(printMap_, comboX - printMap_->width() - 4, 6, -1, hillList_->height());

    PlaceRouteControls();

    // The picture stays at the top-left corner, below every other control.
    picture_->move(0, 0);
    picture_->lower();

    // The tab key walks the controls in the reverse order of their placement.
    QWidget* order[] = {infoBox_, south_, north_, east_, west_, close_, userGuide_, about_, openToPrint_,
                        results_, find_, searchBox_};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void CBrackwoldDlg::SetLinkFont()
{
    QFont underlined = texts_[1038 - kFirstText]->font();
    underlined.setUnderline(true);
    for (int id : {1035, 1036, 1038}) {
        texts_[id - kFirstText]->setFont(underlined);
        texts_[id - kFirstText]->update();
    }
}

void CBrackwoldDlg::SetLinksVisible(bool show)
{
    for (int id : {1033, 1036, 1034, 1035, 1037, 1038})
        texts_[id - kFirstText]->setVisible(show);
}

std::string CBrackwoldDlg::DocumentPath(const char* name) const
{
    return FormatText("%s/Documentation/%s", view_.DataFolder.c_str(), name);
}

void CBrackwoldDlg::ShowAboutDocument()
{
    OpenWithDefaultProgram(shell_, DocumentPath(kAboutDocument));
}

void CBrackwoldDlg::ShowUserGuide()
{
    OpenWithDefaultProgram(shell_, DocumentPath(kUserGuideDocument));
}

void CBrackwoldDlg::ShowAboutBox()
{
    CAboutDlg about(this);
    about.exec();
}

void CBrackwoldDlg::OnLinkClicked(int control)
{
    const int flag = control == 1036 ? 0 : control == 1038 ? 1 : 2;
    LinkVisited[flag] = true;
    UpdateLinkColour(control);
    const std::string address = control == 1036   ? std::string(kLicenceAddress)
                                : control == 1038 ? DocumentPath(kHomePageDocument)
                                                  : std::string(kHillDatabaseHost);
    OpenWithDefaultProgram(shell_, address);
}

void CBrackwoldDlg::ChooseHillList(int list)
{
    hillList_->setCurrentIndex(hillList_->findData(list));
    view_.ChooseHillList(list);
    std::string error;
    if (!settings_.Set("HillList", HillListName(list), error))
        shell_.MessageBox(FormatText("The map shows the %s list until Brackwold closes, but the choice cannot be "
                                     "remembered for the next start: %s.",
                                     HillListName(list).c_str(), error.c_str()),
                          "Hill list", MessageButtons::Ok, true);
    shell_.SelectSearchText(true);
}

void CBrackwoldDlg::ShowHillLists()
{
    CHillListsDlg lists(shell_, climbs_, DownloadsFolder(), view_.labelLayer.selection, this);
    // A double-click on a list closes the window and shows that list on the map; when none of its
    // hills lies on the map, the nearest one is brought onto it and pointed at, as Find does.
    bool chosen = false;
    int chosenList = kAllHills;
    connect(&lists, &CHillListsDlg::ListChosen, this, [&](int list) {
        chosen = true;
        chosenList = list;
        lists.accept();
    });
    lists.exec();
    if (!chosen)
        return;
    ChooseHillList(chosenList);
    view_.LocateNearestHillOfList();
}

void CBrackwoldDlg::RunFind()
{
    // One Find at a time: a key that reaches the window while a Find still shows its result (the
    // pointer's shake, a message) starts no other.
    if (!started_ || finding_)
        return;
    HideSuggestions();
    finding_ = true;
    Find(view_);
    finding_ = false;
}

void CBrackwoldDlg::RefreshSuggestions()
{
    const QString typed = searchBox_->text().trimmed();
    if (!started_ || typed.size() < kSuggestFrom || !searchBox_->isVisible()) {
        HideSuggestions();
        return;
    }
    if (!indexReady_) {
        // The index is still being built: ask again shortly, typing goes on meanwhile.
        suggestTimer_->start(20);
        return;
    }
    suggestTimer_->setInterval(0);
    suggestions_ = SuggestionIndex::Shared().Suggest(searchBox_->text().toStdString(), kSuggestionRows,
                                                    view_.labelLayer.selection);
    inSuggestions_ = false;
    suggestionsBox_->clear();
    if (suggestions_.empty()) {
        HideSuggestions();
        return;
    }
    for (const Suggestion& s : suggestions_)
        suggestionsBox_->addItem(ToQt(s.text));
    suggestionsBox_->setCurrentRow(-1);
    PlaceSuggestions();
}

void CBrackwoldDlg::PlaceSuggestions()
{
    // Under the search box when the rows fit there, otherwise over the map above it.
    const int rowHeight = std::max(suggestionsBox_->sizeHintForRow(0), lineHeight_);
    const int frame = 2 * suggestionsBox_->frameWidth();
    const int height = rowHeight * suggestionsBox_->count() + frame;
    const int width = std::max(searchBox_->width(), suggestionsBox_->sizeHintForColumn(0) + frame + 8);
    const int below = searchBox_->y() + searchBox_->height();
    const int y = below + height <= this->height() ? below : std::max(0, searchBox_->y() - height);
    suggestionsBox_->setGeometry(searchBox_->x(), y, width, height);
    suggestionsBox_->raise();
    suggestionsBox_->show();
}

void CBrackwoldDlg::HideSuggestions()
{
    suggestTimer_->stop();
    suggestTimer_->setInterval(0);
    inSuggestions_ = false;
    suggestionsBox_->hide();
}

bool CBrackwoldDlg::InSuggestions() const
{
    return suggestionsBox_->isVisible() && inSuggestions_ && suggestionsBox_->currentRow() >= 0;
}

void CBrackwoldDlg::MoveInSuggestions(int step)
{
    const int count = suggestionsBox_->count();
    const int current = suggestionsBox_->currentRow();
    const int row = current < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(current + step, 0, count - 1);
    suggestionsBox_->setCurrentRow(row);
    inSuggestions_ = true;
}

void CBrackwoldDlg::TakeSuggestion(int row)
{
    if (!started_ || row < 0 || row >= static_cast<int>(suggestions_.size()))
        return;
    const Suggestion chosen = suggestions_[static_cast<size_t>(row)];
    HideSuggestions();
    OnSuggestionChosen(view_, chosen);
}

bool CBrackwoldDlg::HandleKey(QObject*, QKeyEvent* key)
{
    if (RouteKeyPress(key))
        return true;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key is one press: its repeats, queued while the Find's shake held the window,
        // would each run the Find again.
        if (key->isAutoRepeat())
            return true;
        if (InSuggestions())
            TakeSuggestion(suggestionsBox_->currentRow());
        else
            RunFind();
        return true;
    case Qt::Key_Escape:
        HideSuggestions();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!suggestionsBox_->isVisible() || focusWidget() != searchBox_)
            return false;
        MoveInSuggestions(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_F1:
        if (started_)
            ShowAboutDocument();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
        // Ctrl with + or - zooms wherever the focus is; the keys alone do away from the search box,
        // where they are letters of names ("Pen-y-Pass").
        if (!(key->modifiers() & Qt::ControlModifier) && (focusWidget() == searchBox_ || key->key() == Qt::Key_Equal))
            return false;
        if (started_)
            Zoom(key->key() == Qt::Key_Minus ? -1 : 1, view_.MapWidth / 2, view_.MapHeight / 2);
        return true;
    case Qt::Key_F:
        if (!(key->modifiers() & Qt::ControlModifier))
            return false;
        if (started_) {
            if (focusWidget() != searchBox_)
                searchBox_->setFocus(Qt::ShortcutFocusReason);
            else if (!key->isAutoRepeat())
                RunFind();
            shell_.SelectSearchText(false);
        }
        return true;
    default:
        return false;
    }
}

bool CBrackwoldDlg::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return HandleKey(watched, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        for (int id : {1035, 1036, 1038}) {
            if (watched == texts_[id - kFirstText]) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
                    texts_[id - kFirstText]->rect().contains(mouse->position().toPoint()))
                    OnLinkClicked(id);
                return true;
            }
        }
        return false;
    case QEvent::Enter:
        // The window hears no pointer moves over its controls: when the pointer comes onto one,
        // the box describes the point there, and is cleared below the map as for any point off it.
        if (const auto* enter = dynamic_cast<QEnterEvent*>(event); started_ && watched != this && enter != nullptr) {
            const QPoint p = mapFromGlobal(enter->globalPosition().toPoint());
            view_.UpdateHoverInfo(p.x(), p.y());
        }
        return false;
    case QEvent::FocusOut:
        // Leaving the search box (to another control or window) puts the suggestions away.
        if (watched == searchBox_)
            HideSuggestions();
        return false;
    case QEvent::Leave:
        // The pointer left the window (or a window came over it): it is off the map.
        if (started_ && watched == this)
            view_.UpdateHoverInfo(view_.MapWidth, view_.MapHeight);
        return false;
    case QEvent::ContextMenu:
        // The edit boxes keep their own menus, with the About item added.
        if (watched == searchBox_ || watched == infoBox_->viewport()) {
            const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            QMenu* menu = watched == searchBox_
                              ? searchBox_->createStandardContextMenu()
                              : infoBox_->createStandardContextMenu(menuEvent->pos());
            ShowContextMenu(menuEvent->globalPos(), menu);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void CBrackwoldDlg::ShowContextMenu(const QPoint& globalPos, QMenu* menu)
{
    if (menu == nullptr)
        menu = new QMenu(this);
    else
        menu->addSeparator();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* about = menu->addAction("&About...");
    about->setObjectName("about");
    connect(about, &QAction::triggered, this, [this] { ShowAboutBox(); }, Qt::QueuedConnection);
    QAction* lists = menu->addAction("&Hill lists...");
    lists->setObjectName("hillLists");
    connect(lists, &QAction::triggered, this, [this] { if (started_) ShowHillLists(); }, Qt::QueuedConnection);
    QAction* print = menu->addAction("&Print map...");
    print->setObjectName("printMap");
    connect(print, &QAction::triggered, this, [this] { ShowPrintMap(); }, Qt::QueuedConnection);
    menu->popup(globalPos);
}

void CBrackwoldDlg::contextMenuEvent(QContextMenuEvent* event)
{
    if (RouteRightPress(event->pos()))
        return;
    ShowMapMenu(event->pos(), event->globalPos());
}

void CBrackwoldDlg::ShowMapMenu(const QPoint& pos, const QPoint& globalPos)
{
    const bool overMap = started_ && pos.x() >= 0 && pos.y() >= 0 && pos.x() < view_.MapWidth &&
                         pos.y() < view_.MapHeight;
    if (!overMap) {
        ShowContextMenu(globalPos, nullptr);
        return;
    }
    menuPoint_ = pos;
    auto* menu = new QMenu(this);
    AddClimbItems(menu, climbs_.HillAt(pos.x(), pos.y()));
    AddRouteItem(menu);
    ShowContextMenu(globalPos, menu);
}

void CBrackwoldDlg::AddClimbItems(QMenu* menu, const HillRecord* hill)
{
    if (hill != nullptr) {
        menu->addSection(ToQt(LabelLayer::LabelText(hill->name, hill->heightMetres)));
        const int32_t number = hill->number;
        QAction* mark = menu->addAction("Mark as climbed...");
        mark->setObjectName("markClimbed");
        connect(mark, &QAction::triggered, this, [this, number] { MarkAsClimbed(number); }, Qt::QueuedConnection);
        QAction* unmark = menu->addAction("Unmark");
        unmark->setObjectName("unmark");
        // Only a climb of the own log can be taken away; the website's log is never changed.
        unmark->setEnabled(climbs_.InOwnLog(number));
        connect(unmark, &QAction::triggered, this, [this, number] { Unmark(number); }, Qt::QueuedConnection);
        menu->addSeparator();
    }
    QAction* import = menu->addAction("Import GPX track...");
    import->setObjectName("importTrack");
    connect(import, &QAction::triggered, this, [this] { ImportTrack(); }, Qt::QueuedConnection);
    QAction* clear = menu->addAction("Clear track");
    clear->setObjectName("clearTrack");
    clear->setEnabled(climbs_.HasTrack());
    connect(clear, &QAction::triggered, this, [this] { ClearTrack(); }, Qt::QueuedConnection);
}

void CBrackwoldDlg::RefreshHoverAfterChange()
{
    if (menuPoint_.x() >= 0)
        view_.UpdateHoverInfo(menuPoint_.x(), menuPoint_.y());
    // The route's or the track's hills, climbed or not.
    if (routePanel_ != nullptr && routePanel_->isVisible())
        routePanel_->Refresh(true);
}

void CBrackwoldDlg::MarkAsClimbed(int32_t number)
{
    if (started_ && climbs_.MarkAsClimbed(number))
        RefreshHoverAfterChange();
}

void CBrackwoldDlg::Unmark(int32_t number)
{
    if (started_ && climbs_.Unmark(number))
        RefreshHoverAfterChange();
}

void CBrackwoldDlg::ImportTrack()
{
    if (started_)
        climbs_.ImportTrack();
}

void CBrackwoldDlg::ClearTrack()
{
    if (started_)
        climbs_.ClearTrack();
}

void CBrackwoldDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (started_) {
        const QPoint p = event->position().toPoint();
        // A free view follows the hand while the button is held (not while a route's point or
        // the page's frame does).
        if (!PageFrameMove(event) && !RouteMove(event) && (event->buttons() & Qt::LeftButton) &&
            !view_.AtTileScale())
            view_.DragMapTo(p.x(), p.y());
        view_.UpdateHoverInfo(p.x(), p.y());
    }
    QDialog::mouseMoveEvent(event);
}

void CBrackwoldDlg::mousePressEvent(QMouseEvent* event)
{
    if (started_ && event->button() == Qt::LeftButton && !PageFramePress(event) && !RoutePress(event)) {
        const QPoint p = event->position().toPoint();
        view_.BeginMapDrag(p.x(), p.y());
    }
    QDialog::mousePressEvent(event);
}

void CBrackwoldDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (started_ && event->button() == Qt::LeftButton && !PageFrameRelease(event)) {
        const QPoint p = event->position().toPoint();
        view_.EndMapDrag(p.x(), p.y());
        RouteRelease(event);
    }
    QDialog::mouseReleaseEvent(event);
}

void CBrackwoldDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // While planning, the second click of a double click is a click like the first.
    if (RouteMode()) {
        mousePressEvent(event);
        return;
    }
    if (started_ && event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        OpenWebLookup(view_, p.x(), p.y());
    }
    QDialog::mouseDoubleClickEvent(event);
}

void CBrackwoldDlg::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!started_ || p.x() < 0 || p.y() < 0 || p.x() >= view_.MapWidth || p.y() >= view_.MapHeight) {
        QDialog::wheelEvent(event);
        return;
    }
    // A notch of the wheel (120) is one step; a touchpad's small turns add up to one.
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / 120;
    wheelAngle_ -= steps * 120;
    if (steps != 0)
        Zoom(steps, p.x(), p.y());
    event->accept();
}

void CBrackwoldDlg::Zoom(int steps, int x, int y)
{
    if (!started_ || steps == 0)
        return;
    if (view_.ZoomAbout(steps, x, y))
        RememberView();
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    view_.UpdateHoverInfo(pointer.x(), pointer.y());
}

void CBrackwoldDlg::RememberView()
{
    double east = 0, north = 0;
    view_.ViewCentre(east, north);
    settings_.Set("MapScale", FormatText("%g", view_.MetresPerPixel()));
    settings_.Set("MapCentre", FormatText("%.0f %.0f", east, north));
}

void CBrackwoldDlg::RestoreView()
{
    const int index = MapScaleIndex(std::atof(settings_.Get("MapScale", "25").c_str()));
    double east = 0, north = 0;
    if (index < 0 || index == kTileScaleIndex ||
        std::sscanf(settings_.Get("MapCentre", "").c_str(), "%lf %lf", &east, &north) != 2)
        return;
    // A scale this data folder can't draw leaves the tiles' map shown, without a word at start.
    view_.ShowAt(index, east, north, false);
}

void CBrackwoldDlg::done(int result)
{
    if (started_ && !destroyed_)
        RememberView();
    QDialog::done(result);
    if (started_)
        OnDestroy();
}

void CBrackwoldDlg::OnDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    view_.TileLayout.clear();
    view_.TileLayout.shrink_to_fit();
    ::unlink(view_.MapBitmapPath.c_str());
    ::unlink(view_.ReliefBitmapPath.c_str());
    climbs_.Close();
    picture_->clear();
}
