// Printing from the real window: the "Print map..." dialog stays open beside the map, which shows
// the page's frame at the page's size in pixels for every scale, paper and orientation; dragging
// the frame moves the page, which is then written centred where the frame was left, while a drag
// off the frame still moves the map; the frame starts on a planned route and goes with the dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <memory>
#include <mutex>

#include "WindowFixture.h"
#include "app/BrackwoldDlg.h"
#include "app/PageFrameOverlay.h"
#include "app/PrintMapDlg.h"
#include "app/RoutePanel.h"
#include "print/PageLayout.h"

namespace {

bool PlainGround(const RenderView& view, QImage& image, std::string&)
{
    image = QImage(view.width, view.height, QImage::Format_RGB32);
    image.fill(QColor(200, 220, 180));
    return true;
}

bool NearColour(QRgb p, const QColor& c, int slack)
{
    return std::abs(qRed(p) - c.red()) <= slack && std::abs(qGreen(p) - c.green()) <= slack &&
           std::abs(qBlue(p) - c.blue()) <= slack;
}

} // namespace

class PrintWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> folders_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<CBrackwoldDlg> dlg_;
    std::mutex mutex_;
    std::vector<RenderView> pageViews_;  // what the page's map was drawn from, band by band

    bool Start()
    {
        TempDir::Write(folders_->LastUsed(), "NY300000");
        dlg_ = std::make_unique<CBrackwoldDlg>(nullptr, recorder_->Hooks());
        dlg_->ground().SetFine(PlainGround, "");
        dlg_->ground().SetCoarse(PlainGround, "");
        dlg_->SetPageDrawing([this](const RenderView& view, QImage& image, std::string&) {
            image.fill(Qt::white);
            std::lock_guard<std::mutex> lock(mutex_);
            pageViews_.push_back(view);
            return true;
        });
        if (!dlg_->OnInitDialog())
            return false;
        return QTest::qWaitForWindowExposed(dlg_.get());
    }
    CPrintMapDlg* OpenDialog()
    {
        QTest::mouseClick(dlg_->findChild<QPushButton*>("printMap"), Qt::LeftButton);
        return dlg_->PrintMapDialog();
    }
    PixelBox Box() { return dlg_->PageFrame()->Box(); }
    QPoint BoxCentre()
    {
        const PixelBox b = Box();
        return QPoint(static_cast<int>((b.left + b.right) / 2), static_cast<int>((b.top + b.bottom) / 2));
    }
    void Drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(dlg_.get(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = from + (to - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(dlg_->mapToGlobal(p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(dlg_.get(), &move);
        }
        QTest::mouseRelease(dlg_.get(), Qt::LeftButton, {}, to);
    }

private slots:
    void init()
    {
        folders_ = std::make_unique<TestFolders>();
        recorder_ = std::make_unique<Recorder>();
    }
    void cleanup()
    {
        dlg_.reset();
        recorder_.reset();
        folders_.reset();
    }

    void frameHasThePagesSizeAtEveryScaleAndPaper()
    {
        QVERIFY(Start());
        CPrintMapDlg* dialog = OpenDialog();
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QVERIFY(dlg_->PageFrame()->isVisible());
        auto* scale = dialog->findChild<QComboBox*>("scale");
        auto* paper = dialog->findChild<QComboBox*>("paper");
        auto* landscape = dialog->findChild<QCheckBox*>("landscape");
        // The map inside the page's margins, title, collar and footer: A4 portrait 178 x 222 mm,
        // A3 landscape 388 x 222 mm, A3 portrait 265 x 345 mm; on the map at its metres a pixel.
        struct Case {
            int zoom;  // steps from the tiles' 25 m a pixel
            int scaleIndex, paperIndex;
            bool landscape;
            double width, height;  // pixels
        };
        const Case cases[] = {
            {0, 0, 0, false, 178, 222},  {0, 1, 0, false, 356, 444}, {0, 0, 1, true, 388, 222},
            {1, 0, 0, false, 356, 444},  {-1, 0, 0, false, 89, 111}, {-1, 1, 1, false, 265, 345},
        };
        int zoomed = 0;
        for (const Case& c : cases) {
            if (c.zoom != zoomed) {
                QVERIFY(dlg_->view().ZoomAtCentre(c.zoom - zoomed));
                zoomed = c.zoom;
            }
            scale->setCurrentIndex(c.scaleIndex);
            paper->setCurrentIndex(c.paperIndex);
            landscape->setChecked(c.landscape);
            const PixelBox box = Box();
            QVERIFY2(std::fabs(box.Width() - c.width) <= 1.5,
                     qPrintable(QString("zoom %1: width %2 not %3").arg(c.zoom).arg(box.Width()).arg(c.width)));
            QVERIFY2(std::fabs(box.Height() - c.height) <= 1.5,
                     qPrintable(QString("zoom %1: height %2 not %3").arg(c.zoom).arg(box.Height()).arg(c.height)));
            // Centred on the page's centre.
            double x = 0, y = 0;
            dlg_->view().Frame().PixelCentreOf(dialog->Request().centreEast, dialog->Request().centreNorth, x, y);
            QVERIFY(std::fabs((box.left + box.right) / 2 - x) <= 1.5);
            QVERIFY(std::fabs((box.top + box.bottom) / 2 - y) <= 1.5);
        }
        // Drawn over the map: the frame's line on its west edge, halfway down.
        const PixelBox box = Box();
        const QImage shot = dlg_->grab().toImage();
        const int midY = static_cast<int>((box.top + box.bottom) / 2) + 10;
        QVERIFY(NearColour(shot.pixel(static_cast<int>(std::floor(box.left)), midY), kPageFrameColour, 40));
        QVERIFY(!NearColour(shot.pixel(static_cast<int>(std::floor(box.left)) + 8, midY), kPageFrameColour, 40));
    }

    void dragMovesThePageWhichIsWrittenWhereTheFrameWasLeft()
    {
        QVERIFY(Start());
        QVERIFY(dlg_->view().ZoomAtCentre(1));  // 12.5 m a pixel, a free view
        CPrintMapDlg* dialog = OpenDialog();
        QVERIFY(dialog != nullptr);
        const PageRequest start = dialog->Request();
        const PixelBox before = Box();
        const double mapEast = dlg_->view().Frame().OriginEast();

        // The frame follows the hand; the map stays.
        const QPoint c = BoxCentre();
        Drag(c, c + QPoint(60, -40));
        const PageRequest moved = dialog->Request();
        QCOMPARE(moved.centreEast, start.centreEast + 60 * 12.5);
        QCOMPARE(moved.centreNorth, start.centreNorth + 40 * 12.5);
        QVERIFY(std::fabs(Box().left - (before.left + 60)) <= 1.0);
        QVERIFY(std::fabs(Box().top - (before.top - 40)) <= 1.0);
        QCOMPARE(dlg_->view().Frame().OriginEast(), mapEast);
        QCOMPARE(dialog->findChild<QLineEdit*>("title")->text().toStdString(),
                 PageReference(moved.centreEast, moved.centreNorth));

        // A drag off the frame moves the map, and the frame with it; the page stays.
        const PixelBox onMap = Box();
        const QPoint off(static_cast<int>(onMap.right) + 40, static_cast<int>(onMap.bottom) + 20);
        QVERIFY(off.x() < dlg_->view().MapWidth - 60 && off.y() < dlg_->view().MapHeight);
        Drag(off, off + QPoint(-50, 0));
        QVERIFY(std::fabs(dlg_->view().Frame().OriginEast() - (mapEast + 50 * 12.5)) < 1e-6);
        QCOMPARE(dialog->Request().centreEast, moved.centreEast);
        QVERIFY(std::fabs(Box().left - (onMap.left - 50)) <= 1.0);

        // Written centred where the frame was left, and the frame goes with the dialog.
        pageViews_.clear();
        QTest::mouseClick(dialog->findChild<QPushButton*>("print"), Qt::LeftButton);
        QCOMPARE(recorder_->opened.size(), size_t(1));
        QCOMPARE(recorder_->opened.front(), folders_->profile + "/Downloads/brackwold-map.pdf");
        QVERIFY(!pageViews_.empty());
        int left = pageViews_.front().left, top = pageViews_.front().top, bottom = top, right = left;
        double mpp = pageViews_.front().metresPerPixel;
        for (const RenderView& v : pageViews_) {
            top = std::min(top, v.top);
            bottom = std::max(bottom, v.top + v.height);
            right = std::max(right, v.left + v.width);
        }
        const double east = (left + right) / 2.0 * mpp, north = kGridTopMetres - (top + bottom) / 2.0 * mpp;
        QVERIFY2(std::fabs(east - moved.centreEast) <= 2 * mpp && std::fabs(north - moved.centreNorth) <= 2 * mpp,
                 qPrintable(QString("%1 %2 not %3 %4").arg(east).arg(north).arg(moved.centreEast).arg(moved.centreNorth)));
        QTRY_VERIFY(dlg_->PrintMapDialog() == nullptr);
        QVERIFY(!dlg_->PageFrame()->isVisible());
    }

    void frameStartsOnThePlannedRouteAndGoesWithTheDialog()
    {
        QVERIFY(Start());
        QTest::mouseClick(dlg_->findChild<QPushButton*>("route"), Qt::LeftButton);
        QTest::mouseClick(dlg_.get(), Qt::LeftButton, {}, QPoint(150, 120));
        QTest::mouseClick(dlg_.get(), Qt::LeftButton, {}, QPoint(250, 180));
        const std::vector<GridMetres> points = dlg_->routePanel().editor().Plan().Points();
        QCOMPARE(points.size(), size_t(2));
        CPrintMapDlg* dialog = OpenDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->Request().centreEast, (points[0].easting + points[1].easting) / 2);
        QCOMPARE(dialog->Request().centreNorth, (points[0].northing + points[1].northing) / 2);
        auto* route = dialog->findChild<QCheckBox*>("route");
        QVERIFY(route->isEnabled() && route->isChecked());
        // Over the map's right-hand corner, away from the page on the left: the page's middle stays in view.
        QVERIFY(dialog->frameGeometry().right() > dlg_->mapToGlobal(QPoint(dlg_->view().MapWidth / 2, 0)).x());
        QVERIFY(!dialog->frameGeometry().contains(dlg_->mapToGlobal(BoxCentre())));
        // Another "Print map..." brings the same dialog forward.
        QCOMPARE(OpenDialog(), dialog);
        dialog->reject();
        QTRY_VERIFY(dlg_->PrintMapDialog() == nullptr);
        QVERIFY(!dlg_->PageFrame()->isVisible());
        QVERIFY(recorder_->opened.empty());
    }
};

QTEST_MAIN(PrintWindowTest)
#include "print_window_test.moc"
