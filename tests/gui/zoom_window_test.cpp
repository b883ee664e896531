// Zooming the real window: the wheel keeps the ground under the pointer, the buttons and Ctrl
// with + and - zoom about the middle, a drag moves a free view with the hand, the scale and place
// come back at the next start, and a data folder that can't draw a scale says why.
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest>
#include <cmath>
#include <memory>

#include "WindowFixture.h"
#include "app/BrackwoldDlg.h"

namespace {

// Every view drawn in one colour, as the detail data or the overview pictures would draw it.
bool PlainGround(const RenderView& view, QImage& image, std::string&)
{
    image = QImage(view.width, view.height, QImage::Format_RGB32);
    image.fill(QColor(200, 220, 180));
    return true;
}

} // namespace

class ZoomWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> folders_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<CBrackwoldDlg> dlg_;

    bool Start(bool canZoom = true)
    {
        TempDir::Write(folders_->LastUsed(), "NY300000");
        dlg_ = std::make_unique<CBrackwoldDlg>(nullptr, recorder_->Hooks());
        if (canZoom) {
            dlg_->ground().SetFine(PlainGround, "");
            dlg_->ground().SetCoarse(PlainGround, "");
        }
        if (!dlg_->OnInitDialog())
            return false;
        return QTest::qWaitForWindowExposed(dlg_.get());
    }
    void Wheel(const QPoint& p, int angle)
    {
        const QPointF local(p);
        QWheelEvent event(local, QPointF(dlg_->mapToGlobal(p)), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(dlg_.get(), &event);
    }
    // The grid position under client point p as the map shows it now.
    void GroundAt(const QPoint& p, double& east, double& north)
    {
        dlg_->view().Frame().GridOf(p.x(), p.y(), east, north);
    }
    void ExpectUnderPointer(double east, double north, const QPoint& p, int slack)
    {
        int x = -1, y = -1;
        QVERIFY(dlg_->view().Frame().PixelOf(static_cast<int64_t>(east), static_cast<int64_t>(north), x, y));
        QVERIFY2(std::abs(x - p.x()) <= slack && std::abs(y - p.y()) <= slack,
                 qPrintable(QString("%1,%2 vs %3,%4").arg(x).arg(y).arg(p.x()).arg(p.y())));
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

    void wheelStepsKeepTheGroundUnderThePointer()
    {
        QVERIFY(Start());
        MapView& view = dlg_->view();
        QVERIFY(view.AtTileScale());
        const QPoint p(311, 207);
        double east = 0, north = 0;
        for (int step : {120, 120, 120, -120, -120, -120, -120, -120}) {
            GroundAt(p, east, north);
            const double before = view.MetresPerPixel();
            Wheel(p, step);
            QVERIFY(view.MetresPerPixel() != before);
            // Onto the tiles' scale the map starts at a whole 10 km square: within half a square.
            ExpectUnderPointer(east, north, p, view.AtTileScale() ? 200 : 1);
        }
        QCOMPARE(view.MetresPerPixel(), 100.0);
        // A touchpad's small turns add up to a step.
        Wheel(p, 60);
        QCOMPARE(view.MetresPerPixel(), 100.0);
        Wheel(p, 60);
        QCOMPARE(view.MetresPerPixel(), 50.0);
    }

    void buttonsAndKeysZoomAboutTheMiddleButMinusIsALetterInTheSearchBox()
    {
        QVERIFY(Start());
        MapView& view = dlg_->view();
        auto* zoomIn = dlg_->findChild<QPushButton*>("zoomIn");
        auto* zoomOut = dlg_->findChild<QPushButton*>("zoomOut");
        QVERIFY(zoomIn != nullptr && zoomOut != nullptr && zoomIn->isVisible() && zoomOut->isVisible());
        QTest::mouseClick(zoomIn, Qt::LeftButton);
        QCOMPARE(view.MetresPerPixel(), 12.5);
        QTest::mouseClick(zoomOut, Qt::LeftButton);
        QTest::mouseClick(zoomOut, Qt::LeftButton);
        QCOMPARE(view.MetresPerPixel(), 50.0);

        auto* search = dlg_->findChild<QLineEdit*>("1020");
        search->setFocus();
        search->clear();
        QTest::keyClicks(search, "Pen-y-Pass");
        QCOMPARE(search->text(), QString("Pen-y-Pass"));
        QCOMPARE(view.MetresPerPixel(), 50.0);
        QTest::keyClick(search, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(view.MetresPerPixel(), 100.0);
        QTest::keyClick(search, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view.MetresPerPixel(), 50.0);
    }

    void aDragMovesAFreeViewWithTheHand()
    {
        QVERIFY(Start());
        QTest::mouseClick(dlg_->findChild<QPushButton*>("zoomIn"), Qt::LeftButton);
        const QPoint from(300, 300), to(360, 250);
        double east = 0, north = 0;
        GroundAt(from, east, north);
        QTest::mousePress(dlg_.get(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(dlg_->mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dlg_.get(), &move);
        QTest::mouseRelease(dlg_.get(), Qt::LeftButton, {}, to);
        ExpectUnderPointer(east, north, to, 0);
    }

    void theNextStartShowsTheScaleAndPlaceLeft()
    {
        QVERIFY(Start());
        const QPoint p(500, 300);
        Wheel(p, -120);
        Wheel(p, -120);
        double east = 0, north = 0;
        dlg_->view().ViewCentre(east, north);
        dlg_->reject();
        dlg_.reset();
        QVERIFY(Start());
        QCOMPARE(dlg_->view().MetresPerPixel(), 100.0);
        double again = 0, againNorth = 0;
        dlg_->view().ViewCentre(again, againNorth);
        QVERIFY(std::fabs(again - east) <= 100 && std::fabs(againNorth - north) <= 100);
        // The last-used square keeps its meaning: the tiles' square, as before.
        QCOMPARE(TempDir::Read(folders_->LastUsed()), std::string("NY300000"));
    }

    void aDataFolderWithoutDetailSaysWhyAndKeepsTheMap()
    {
        QVERIFY(Start(false));
        dlg_->ground().SetFine({}, "This map data holds no detail for zooming in.");
        MapView& view = dlg_->view();
        const size_t before = recorder_->messages.size();
        Wheel(QPoint(300, 300), 120);
        QVERIFY(view.AtTileScale());
        QCOMPARE(recorder_->messages.size(), before + 1);
        QCOMPARE(recorder_->messages.back().text, std::string("This map data holds no detail for zooming in."));
    }
};

QTEST_MAIN(ZoomWindowTest)
#include "zoom_window_test.moc"
