// The web look-up dialog, built in code to its template: a group of three options, a note, OK and
// Cancel, sized in dialog units of the dialog font.
#include "web/qt/ONDoubleClick.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/qt/DialogUnits.h"

CONDoubleClick::CONDoubleClick(QWidget* parent) : QDialog(parent)
{
    // The dialog font: the system's interface font at 8 points.
    QFont font = QApplication::font();
    font.setPointSize(8);
    setFont(font);
    const QFontMetrics metrics(font);
    // The character width and line height must be measured before any Place or setFixedSize call,
    // because DluX and DluY convert the template's dialog units through them.
    charWidth_ = DialogCharWidth(metrics);
    lineHeight_ = metrics.height();

    setWindowTitle("What do you want to do?");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // With the default 6-pixel width and 13-pixel height, 208 x 106 units gives 208*6/4 = 312 by
    // 106*13/8 = 172 pixels, with integer division dropping the fraction.
    setFixedSize(DluX(208), DluY(106));

    auto* group = new QGroupBox("Select Option", this);
    Place(group, 7, 7, 151, 54);

    options_ = new QButtonGroup(this);
    options_->setExclusive(true);
    const struct {
        int id, y, width;
        const char* text;
    } radios[] = {
        {1040, 17, 91, "View OS 1:50,000"},
        {1041, 31, 91, "View OS 1:25,000"},
        {1042, 44, 123, "View Post Code and What3Words"},
    };
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(radios[i].text, this);
        // The object name carries the template id, while the group id is the index i, so checkedId
        // yields 0, 1 or 2 as LookupChoice expects.
        radio->setObjectName(QString::number(radios[i].id));
        Place(radio, 7, radios[i].y, radios[i].width, 10);
        options_->addButton(radio, i);
    }

    auto* note = new QLabel("Clicking OK will open a page using your default web browser", this);
    Place(note, 7, 65, 194, 8);

    // Our font is not the template's: a text never gets less room than it needs, and the dialog
    // grows to hold it.
    int right = width();
    for (QWidget* control : {static_cast<QWidget*>(note), static_cast<QWidget*>(options_->button(0)),
                             static_cast<QWidget*>(options_->button(1)), static_cast<QWidget*>(options_->button(2))}) {
        // A control is only ever widened to its size hint, never narrowed below its template
        // width.
        const int needed = control->sizeHint().width();
        if (control->width() < needed)
            control->resize(needed, control->height());
        // The right edge plus a 7-unit margin is collected so that the dialog can grow to fit the
        // widest control.
        right = std::max(right, control->x() + control->width() + DluX(7));
    }
    // The dialog only grows; it keeps its template width when every text fits.
    if (right > width())
        setFixedSize(right, height());
    // The group frames the options, however wide they became.
    int optionsRight = group->x() + group->width();
    for (QAbstractButton* b : options_->buttons())
        optionsRight = std::max(optionsRight, b->x() + b->width() + DluX(7));
    // optionsRight starts at the group's own right edge, so the group widens to frame the options
    // but never shrinks.
    group->resize(optionsRight - group->x(), group->height());

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    ok->setAutoDefault(true);
    Place(ok, 47, 85, 50, 14);
    // accept and reject are overridden so that OK stores the checked option and Cancel stores -1.
    connect(ok, &QPushButton::clicked, this, &CONDoubleClick::accept);

    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    cancel->setAutoDefault(false);
    Place(cancel, 104, 85, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &CONDoubleClick::reject);
}

CONDoubleClick::~CONDoubleClick() = default;

// Integer division truncates: with charWidth_ 6, DluX(7) is 42/4 = 10 pixels.
int CONDoubleClick::DluX(int units) const { return units * charWidth_ / 4; }
int CONDoubleClick::DluY(int units) const { return units * lineHeight_ / 8; }

void CONDoubleClick::Place(QWidget* control, int x, int y, int width, int height)
{
    control->setGeometry(DluX(x), DluY(y), DluX(width), DluY(height));
}

void CONDoubleClick::DoDataExchange(bool saveAndValidate)
{
    if (saveAndValidate) {
        // checkedId gives -1 when no option is checked.
        LookupChoice = options_->checkedId();
        return;
    }
    // button returns null for an id outside 0..2, such as -1 after a Cancel.
    QAbstractButton* button = options_->button(LookupChoice);
    if (button != nullptr) {
        button->setChecked(true);
    } else {
        // No option to show as chosen: clear them all.
        options_->setExclusive(false);
        for (QAbstractButton* b : options_->buttons())
            b->setChecked(false);
        options_->setExclusive(true);
    }
}

void CONDoubleClick::showEvent(QShowEvent* event)
{
    // Only the first show loads LookupChoice into the buttons, so showing the dialog again keeps
    // the user's pick.
    if (!initialised_) {
        initialised_ = true;
        DoDataExchange(false);
        // Focus goes to the chosen option; none is focused when no option matches.
        if (QAbstractButton* first = options_->button(LookupChoice))
            first->setFocus();
    }
    QDialog::showEvent(event);
}

void CONDoubleClick::accept()
{
    DoDataExchange(true);
    QDialog::accept();
}

void CONDoubleClick::reject()
{
    // -1 is stored for every rejection, whether from Cancel, Esc or the close box.
    LookupChoice = -1;
    QDialog::reject();
}

int CONDoubleClick::Ask(QWidget* parent)
{
    CONDoubleClick dialog(parent);
    dialog.exec();
    // The result is read after exec returns, while the dialog is still alive on the stack.
    return dialog.LookupChoice;
}
