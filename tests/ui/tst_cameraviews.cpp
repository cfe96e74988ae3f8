/*
 * Tests for the camera view widgets: a single view, the data panel with its title and report
 * table, and the box that lays out panels in a grid. A fixture camera supplies a reference frame
 * and judges frames against defect regions, and a panel or view reads it through a source and
 * redraws on refresh. Each test starts from the CycleCounters singleton reset by init. Pixel
 * checks grab a widget and map image coordinates onto it, assuming the image is stretched over the
 * whole view. initTestCase makes a temporary folder the working directory, so the replay frames
 * written by the last test land there.
 */
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "camera/camerakinds.h"
#include "camera/replay/replaycamera.h"
#include "finger.h"
#include "params/parameterchanges.h"
#include "records/cyclecounters.h"
#include "ui/camerareportform.h"
#include "ui/camerareportform_model.h"
#include "ui/camerawgt_datawidget.h"
#include "ui/camerawgt_datawidget_title.h"
#include "ui/camerawgtbox.h"
#include "ui/frameimage.h"
#include "ui/toolkit/warnbox.h"
#include "viewfixture.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <opencv2/imgcodecs.hpp>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Built from two corner points, so both corners are inside: 48 by 32 pixels, left edge at x 8,
// centre at (31, 23).
const QRect kRegion(QPoint(8, 8), QPoint(55, 39));
// Covers pixels 20 to 22 in both axes, centre (21, 21), which lies inside kRegion so a defect
// region can see it.
const QRect kSpot(20, 20, 3, 3);

cv::Mat flat(int value)
{
    // cv::Mat takes rows first, so this is a kWidth by kHeight single-channel frame of one grey
    // value.
    return cv::Mat(kHeight, kWidth, CV_8UC1, cv::Scalar(value));
}

cv::Mat withSpot(int value, int spot)
{
    cv::Mat image = flat(value);
    // The ROI is a view into image, so setTo writes the spot into the returned frame.
    image(cv::Rect(kSpot.x(), kSpot.y(), kSpot.width(), kSpot.height())).setTo(spot);
    return image;
}

// The grab of a panel's image at an image pixel, with the view scaled from the image.
QColor viewPixel(CammerWidget *view, const QImage &grab, QPointF imagePoint)
{
    // The 0.5 samples the middle of the image pixel; in a 256-pixel-wide view, image x 2 maps to
    // 2.5 * 256 / 64 = 10, inside the screen block 8 to 11.
    return grab.pixelColor(int((imagePoint.x() + 0.5) * view->width() / kWidth),
                           int((imagePoint.y() + 0.5) * view->height() / kHeight));
}

// The grab on the left edge of a region outline.
QColor leftEdgePixel(CammerWidget *view, const QImage &grab, const QRect &region)
{
    // In a 256 by 192 view, kRegion's left edge maps to x 8 * 256 / 64 = 32 and its centre to y 23
    // * 192 / 48 = 92, the outline's first column.
    return grab.pixelColor(region.left() * view->width() / kWidth,
                           region.center().y() * view->height() / kHeight);
}

} // namespace

class TestCameraViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void panelShowsFrameCountersAndVerdict();
    void alarmReviewFlashesDifferencePixels();
    void zoomKeepsThePressedPointInPlace();
    void gridLayout_data();
    void gridLayout();
    void disabledCameraIsRefused();
    void paintsWholeFramesWhileTheCameraDelivers();

private:
    QTemporaryDir m_folder;
};

void TestCameraViews::initTestCase()
{
    Finger::useCjkFont();
    QVERIFY(m_folder.isValid());
    // Relative paths, such as the replay frames written in
    // paintsWholeFramesWhileTheCameraDelivers, now resolve inside the temporary folder.
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

void TestCameraViews::init()
{
    // The counters singleton and the language index outlive each test, and tests write to them, so
    // each one starts again from zero.
    languageIndex = 0;
    CycleCounters::instance().cycles.fill(0);
    CycleCounters::instance().ngCycles.fill(0);
}

void TestCameraViews::panelShowsFrameCountersAndVerdict()
{
    ViewCamera camera(0, flat(100));
    camera.addDefectRegion(kRegion);
    CycleCounters::instance().cycles[0] = 12;
    CycleCounters::instance().ngCycles[0] = 3;
    // Another camera's counters must not show.
    CycleCounters::instance().cycles[1] = 77;

    CameraWgt_DataWidget panel(0, 2);
    panel.setSource(camera.source());
    panel.resize(4 * kWidth + 400, 4 * kHeight + 80);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.refresh();

    QLabel *result = panel.normalTitle()->resultLabel();
    QCOMPARE(result->text(), QStringLiteral("OK"));
    QVERIFY(result->styleSheet().contains(QStringLiteral("#4CAF50")));
    const QString counters = panel.normalTitle()->countersLabel()->text();
    // The numbers are matched with the angle brackets around them, so 12 does not also match 120
    // or 112.
    QVERIFY2(counters.contains(QStringLiteral(">12<")) && counters.contains(QStringLiteral(">3<")),
             qPrintable(counters));
    QVERIFY(!counters.contains(QStringLiteral("77")));
    // Judging by these checks, the title offers one button per camera, with the panel's own camera
    // disabled.
    QCOMPARE(panel.normalTitle()->cameraButton(0)->isEnabled(), false);
    QCOMPARE(panel.normalTitle()->cameraButton(1)->isEnabled(), true);

    // The live frame reaches the screen; a new one replaces it on the next refresh.
    CammerWidget *view = panel.view();
    // Before any judge call, the view shows the reference frame of 100.
    QCOMPARE(viewPixel(view, view->grab().toImage(), {2, 2}), QColor(100, 100, 100));
    // A 250 spot inside the defect region makes judge return false; the panel shows this frame
    // only after showDetectionResult and refresh.
    QVERIFY(!camera.judge(withSpot(60, 250)));
    panel.showDetectionResult(0);
    panel.refresh();
    // (2, 2) lies outside the spot, so it shows the new background of 60.
    QCOMPARE(viewPixel(view, view->grab().toImage(), {2, 2}), QColor(60, 60, 60));
    QCOMPARE(result->text(), QStringLiteral("NG"));
    QVERIFY(result->styleSheet().contains(QStringLiteral("#F44336")));

    const QVector<CameraReportForm_Model::Row> rows = panel.reportForm()->reportModel()->rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).number, 1);
    QCOMPARE(rows.at(0).tool, ::text(Msg::Defect));
    QCOMPARE(rows.at(0).ok, false);
    QCOMPARE(rows.at(0).value, camera.detector.regionResult(0, 0));
    QVERIFY(rows.at(0).value > 0);

    // The cycle's own verdict wins over the detector's: an uncomputed result is NG.
    QVERIFY(camera.judge(flat(100)));
    bool cycleVerdict = false;
    CameraViewSource source = camera.source();
    // The lambda captures cycleVerdict by reference, so flipping it between refreshes changes the
    // title without calling setSource again.
    source.resultOk = [&cycleVerdict] {
        return cycleVerdict;
    };
    panel.setSource(source);
    panel.refresh();
    QCOMPARE(result->text(), QStringLiteral("NG"));
    cycleVerdict = true;
    panel.refresh();
    QCOMPARE(result->text(), QStringLiteral("OK"));
}

void TestCameraViews::alarmReviewFlashesDifferencePixels()
{
    ViewCamera camera(0, flat(100));
    camera.addDefectRegion(kRegion);
    QVERIFY(!camera.judge(withSpot(100, 250)));

    CammerWidget view(0);
    view.setSource(camera.source());
    view.resize(4 * kWidth, 4 * kHeight);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setDisplayMode(2);
    view.setAlarmBlinking(true);
    QVERIFY(view.isAlarmBlinking());

    const QPoint spot = kSpot.center();
    const QPoint outside(kRegion.left() + 5, kRegion.top() + 5);
    QList<bool> cyanPhases;
    for (int tick = 0; tick < 2; ++tick) {
        // Each call advances the blink by one phase; the two ticks must show the spot cyan, then
        // not.
        view.TimerShowAlarm();
        const QImage grab = view.grab().toImage();
        cyanPhases << (view.displayImage().pixelColor(spot) == QColor(0, 255, 255));
        // Only difference pixels blink; a pixel inside the region but away from the spot keeps its
        // grey.
        QCOMPARE(view.displayImage().pixelColor(outside), QColor(100, 100, 100));
        // The NG region is outlined in red.
        QCOMPARE(leftEdgePixel(&view, grab, kRegion), QColor(Qt::red));
    }
    QCOMPARE(cyanPhases, QList<bool>({true, false}));

    // An OK camera stops blinking with the phase off.
    view.setAlarmBlinking(false);
    // The spot's own value of 250 must show after blinking stops, not a leftover cyan.
    QVERIFY(!view.blinkPhase());
    // The grab makes the view paint once before displayImage is read.
    view.grab();
    QCOMPARE(view.displayImage().pixelColor(spot), QColor(250, 250, 250));

    // Monitoring shows no outlines unless the real-time region display is on.
    view.setDisplayMode(0);
    // With no outline, the left-edge pixel shows the background grey of 100.
    QCOMPARE(leftEdgePixel(&view, view.grab().toImage(), kRegion), QColor(100, 100, 100));
    view.setShowRegionsWhileMonitoring(true);
    QCOMPARE(leftEdgePixel(&view, view.grab().toImage(), kRegion), QColor(Qt::darkBlue));
}

void TestCameraViews::zoomKeepsThePressedPointInPlace()
{
    CammerWidget view(0);
    view.resize(400, 300);
    view.setZoomEnabled(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint press(100, 50);
    // The press sets the point that the following MScale calls zoom about.
    QTest::mousePress(&view, Qt::LeftButton, {}, press);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, press);
    // Where the pressed image point lands after zooming.
    const auto pressedPointOnScreen = [&] {
        // Keeping this equal to press gives offset = press * (1 - scale): at 2.0 the offset is
        // (-100, -50), at 4.0 it is (-300, -150) and at 1.5 it is (-50, -25).
        return QPointF(press) * view.zoomScale() + view.zoomOffset();
    };
    for (double scale : {2.0, 4.0, 1.5}) {
        view.MScale(scale);
        QCOMPARE(view.zoomScale(), scale);
        QVERIFY(view.zoomOffset() != QPointF());
        QCOMPARE(pressedPointOnScreen(), QPointF(press));
    }

    // Dragging while zoomed moves the image by the finger's way.
    const QPointF before = view.zoomOffset();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 200));
    // The move is sent directly with the left button in its buttons state; the drag from (200,
    // 200) to (230, 180) must shift the offset by (30, -20).
    QMouseEvent move(QEvent::MouseMove, QPointF(230, 180), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    QCOMPARE(view.zoomOffset(), before + QPointF(30, -20));

    // Returning to scale 1 must clear the offset, not keep the drag.
    view.MScale(1.0);
    QCOMPARE(view.zoomScale(), 1.0);
    QCOMPARE(view.zoomOffset(), QPointF());
}

// Each row gives the camera count, the enabled flags (empty in rows where every camera is listed),
// the camera indices expected in each grid row, and whether each panel's table sits below it.
void TestCameraViews::gridLayout_data()
{
    QTest::addColumn<int>("cameras");
    QTest::addColumn<QVector<bool>>("enabled");
    QTest::addColumn<QVector<QVector<int>>>("rows");
    QTest::addColumn<bool>("tableBelow");

    QTest::newRow("1") << 1 << QVector<bool> {} << QVector<QVector<int>> {{0}} << false;
    QTest::newRow("2") << 2 << QVector<bool> {} << QVector<QVector<int>> {{0, 1}} << true;
    QTest::newRow("3 of 4") << 4 << QVector<bool> {true, false, true, true}
                            << QVector<QVector<int>> {{0, 2, 3}} << true;
    QTest::newRow("4") << 4 << QVector<bool> {} << QVector<QVector<int>> {{0, 1}, {2, 3}} << false;
    // With cameras 2, 5 and 7 off, the five that remain fill rows of two, two and one.
    QTest::newRow("5 of 8") << 8
                            << QVector<bool> {true, true, false, true, true, false, true, false}
                            << QVector<QVector<int>> {{0, 1}, {3, 4}, {6}} << false;
    QTest::newRow("7 of 8") << 8 << QVector<bool> {true, true, true, true, true, true, false, true}
                            << QVector<QVector<int>> {{0, 1, 2}, {3, 4, 5}, {7}} << false;
    QTest::newRow("8") << 8 << QVector<bool> {}
                       << QVector<QVector<int>> {{0, 1, 2}, {3, 4, 5}, {6, 7}} << false;
}

void TestCameraViews::gridLayout()
{
    QFETCH(int, cameras);
    QFETCH(QVector<bool>, enabled);
    QFETCH(QVector<QVector<int>>, rows);
    QFETCH(bool, tableBelow);

    CameraWgtBox box(cameras);
    box.setCamerasEnabled(enabled);
    box.resize(1680, 1000);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.rows(), rows);

    // Equal heights per row and equal widths within a row; hidden cameras take no place.
    int firstHeight = -1;
    for (const QVector<int> &row : rows) {
        const QRect first = box.panel(row.first())->geometry();
        firstHeight = firstHeight < 0 ? first.height() : firstHeight;
        QVERIFY(qAbs(first.height() - firstHeight) <= 1);
        for (int camera : row) {
            CameraWgt_DataWidget *panel = box.panel(camera);
            QVERIFY(panel->isVisible());
            QCOMPARE(panel->isTableBelow(), tableBelow);
            // At 1680 pixels wide, a row of three gives 560 each, with two pixels of slack for
            // rounding.
            QVERIFY2(qAbs(panel->width() - box.width() / row.size()) <= 2,
                     qPrintable(
                             QStringLiteral("camera %1 width %2").arg(camera).arg(panel->width())));
        }
    }
    // Every camera missing from the expected rows, such as a disabled one, must be hidden, and
    // every listed camera shown.
    for (int camera = 0; camera < cameras; ++camera) {
        const bool listed =
                std::any_of(rows.cbegin(), rows.cend(),
                            [camera](const QVector<int> &r) { return r.contains(camera); });
        QCOMPARE(box.panel(camera)->isVisible(), listed);
    }

    // Selecting one camera shows it alone with the table at its side; -1 restores the grid.
    QSignalSpy selected(&box, &CameraWgtBox::sigSelectedCameraChanged);
    // The last camera of the last row, for example 7 for eight cameras and 0 for one.
    const int chosen = rows.last().last();
    box.slotChangeCameraLayout(chosen);
    QCOMPARE(box.rows(), QVector<QVector<int>>({{chosen}}));
    QVERIFY(!box.panel(chosen)->isTableBelow());
    QCOMPARE(box.selectedCamera(), chosen);
    box.slotChangeCameraLayout(-1);
    QCOMPARE(box.rows(), rows);
    // With no camera selected, selectedCamera reports the camera count, here 1 to 8, rather than
    // -1.
    QCOMPARE(box.selectedCamera(), cameras);
    // Both layout changes emit the signal once.
    QCOMPARE(selected.count(), 2);
}

void TestCameraViews::disabledCameraIsRefused()
{
    CameraWgtBox box(3);
    box.setCamerasEnabled({true, false, true});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy selected(&box, &CameraWgtBox::sigSelectedCameraChanged);

    // Camera 2's button on camera 1's title.
    box.panel(0)->normalTitle()->cameraButton(1)->click();
    // The warning is looked up among the box's children and must be visible with its message.
    Warnbox *warning = box.findChild<Warnbox *>();
    QVERIFY(warning);
    QVERIFY(warning->isVisible());
    QCOMPARE(warning->message(), QStringLiteral("此相机未启用！"));
    QCOMPARE(selected.count(), 0);
    // The refused click leaves the grid of cameras 0 and 2 as it was.
    QCOMPARE(box.rows(), QVector<QVector<int>>({{0, 2}}));
    // Closed before the views below are touched.
    warning->acceptDialog();

    // Touching an image selects its camera; touching it again goes back to all cameras.
    QTest::mouseClick(box.panel(2)->view(), Qt::LeftButton);
    QCOMPARE(box.rows(), QVector<QVector<int>>({{2}}));
    QTest::mouseClick(box.panel(2)->view(), Qt::LeftButton);
    QCOMPARE(box.rows(), QVector<QVector<int>>({{0, 2}}));
    QCOMPARE(selected.count(), 2);
}

// The camera's own thread delivers the next frame while the view paints the last one, zoomed:
// every picture the view paints is one whole delivered frame.
void TestCameraViews::paintsWholeFramesWhileTheCameraDelivers()
{
    QList<QImage> delivered;
    for (int index = 0; index < 4; ++index) {
        cv::Mat frame(240, 320, CV_8UC1);
        // Seeds 1 to 4 give four different noise frames, so a picture mixing two frames matches
        // none of them.
        cv::RNG(index + 1).fill(frame, cv::RNG::UNIFORM, 0, 256);
        const QString path = QStringLiteral("replay/CAM-PAINT/frame%1.png").arg(index);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // PNG is lossless, so the replayed frames can be compared pixel for pixel with the
        // delivered images.
        QVERIFY(cv::imwrite(path.toStdString(), frame));
        delivered << frameImage(frame);
    }
    SystemParameters p;
    // fill sets the reference exposure and gain on every channel entry of p.
    p.exposeTime.fill(ReplayCamera::kReferenceExposure);
    p.adjustPlus.fill(ReplayCamera::kReferenceGain);
    auto device = std::make_unique<ReplayCamera>(
            CameraDescriptor::local(CameraKindId::replay, 0, QStringLiteral("CAM-PAINT")));
    // The raw pointer is taken before the unique_ptr moves into the channel, which owns the device
    // from then on.
    ReplayCamera *camera = device.get();
    QVERIFY(camera->open());
    CameraChannel channel(0, std::move(device), p);
    channel.applyCameraParameters();
    // Each soft trigger has the camera's thread deliver the next frame. Through the channel,
    // whose requests the camera's thread carries out in order.
    p.externalTrigger = 1;
    channel.applySettings(CameraSetting::TriggerMode, p);

    CammerWidget view(0);
    view.setSource({&channel, nullptr, nullptr, {}});
    view.resize(480, 360);
    // Zooming before show makes every paint below go through the zoomed drawing.
    view.MScale(2.0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    constexpr int wanted = 200;
    int painted = 0;
    QSet<int> shown;
    // The deadline bounds the whole loop; triggers that get no frame within 10 seconds are retried
    // without counting.
    const QDeadlineTimer limit(120000);
    while (painted < wanted && !limit.hasExpired()) {
        channel.softTrigger();
        if (!QTest::qWaitFor([&channel] { return channel.grabFrame(); }, 10000))
            continue;
        // repaint paints at once, so displayImage holds what was just painted while the camera's
        // thread may already be delivering the next frame.
        view.repaint();
        const int index = delivered.indexOf(view.displayImage());
        QVERIFY2(index >= 0, "the view painted a picture that is not one whole frame");
        shown.insert(index);
        ++painted;
    }
    // If the deadline ran out first, painted stays below 200 and this fails.
    QCOMPARE(painted, wanted);
    // Each of the four frames must have been painted at least once.
    QCOMPARE(shown.size(), delivered.size());
}

QTEST_MAIN(TestCameraViews)
#include "tst_cameraviews.moc"
