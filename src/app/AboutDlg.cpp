// The About box, built as its template lays it out (sizes in dialog units of the dialog font).
#include "app/AboutDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "app/AppPictures.h"
#include "app/DialogUnits.h"

// Controls are placed by template units: x and widths in quarters of the average character width,
// y and heights in eighths of the line height.
CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("About Brackwold");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont font = QApplication::font();
    font.setPointSize(8);
    setFont(font);
    const QFontMetrics metrics(font);
    const int cx = DialogCharWidth(metrics);
    const int cy = metrics.height();
    // For example, with cx 6 and cy 13, rect(40, 10, 119, 8) gives x 60, y 16 (130/8 truncated),
    // width 178 and height 13.
    auto rect = [&](int x, int y, int w, int h) { return QRect(x * cx / 4, y * cy / 8, w * cx / 4, h * cy / 8); };
    // Only ever enlarges the template's box, so a line wider than its box in this font is shown
    // whole, with 2 pixels of slack.
    auto fitText = [&](QLabel* label, QRect r) {
        r.setWidth(std::max(r.width(), metrics.horizontalAdvance(label->text()) + 2));
        r.setHeight(std::max(r.height(), metrics.height()));
        label->setGeometry(r);
    };

    auto* icon = new QLabel(this);
    icon->setObjectName("icon");
    const QRect iconRect = rect(11, 17, 20, 20);
    icon->setGeometry(iconRect);
    icon->setPixmap(EmbeddedPixmap("icon.png").scaled(iconRect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto* version = new QLabel(kAboutVersionLine, this);
    version->setObjectName("version");
    fitText(version, rect(40, 10, 119, 8));
    auto* second = new QLabel(kAboutSecondLine, this);
    second->setObjectName("second");
    fitText(second, rect(40, 25, 119, 8));

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    // OK keeps its template x unless a widened text line reaches past it; then it sits 8 pixels
    // right of the longer line.
    const int okLeft = std::max(rect(178, 7, 50, 14).x(), std::max(version->geometry().right(), second->geometry().right()) + 8);
    ok->setGeometry(QRect(QPoint(okLeft, rect(178, 7, 50, 14).y()), rect(178, 7, 50, 14).size()));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The width grows with the button so that OK stays 8 pixels inside the right edge; the height
    // stays at 55 units.
    setFixedSize(std::max(rect(0, 0, 235, 55).width(), ok->geometry().right() + 8), rect(0, 0, 235, 55).height());
}
