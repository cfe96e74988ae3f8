/*
 * Tests for the camera region editor: the drawing tools, the region limit, polygons from taps and
 * gestures, moving and resizing, the region panel's sliders, function, point and move buttons,
 * copying, and the overlay painting. `init` makes a fresh `ViewCamera` on a grey-gradient
 * template, and `openEditor` shows it for editing on a 1500 x 900 `CammerWidget`. Every region
 * goes through `m_camera->regions` in detection 0. Helpers turn image points into touch points
 * (rounded up) and back (rounded down), so expected geometry is what whole-pixel touches can
 * reach. `cleanup` destroys the view before the camera.
 */
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "detect/circle.h"
#include "detect/clustomrect.h"
#include "detect/repolygon.h"
#include "finger.h"
#include "scriptedquestions.h"
#include "ui/areaeditor/regionpanel.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/combobox.h"
#include "ui/toolkit/slider.h"
#include "viewfixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <opencv2/imgproc.hpp>

namespace {

// A camera picture on a panel-sized view: the view's scale differs on the two axes.
constexpr int kImageWidth = 1280;
constexpr int kImageHeight = 1024;
// The scale is 1500 / 1280 = 1.171875 across and 900 / 1024 = 0.87890625 down.
constexpr int kViewWidth = 1500;
constexpr int kViewHeight = 900;
// The display image paints this colour on ignored pixels and on the pixels of a slider's preview
// band.
constexpr QRgb kCyan = qRgb(0, 255, 255);

// Grey levels rising from left to right, so that a grey band selects columns.
cv::Mat gradient()
{
    cv::Mat image(kImageHeight, kImageWidth, CV_8UC1);
    for (int x = 0; x < kImageWidth; ++x)
        image.col(x).setTo(x / 5);
    return image;
}

// Where the finger touches to hit an image pixel.
QPoint viewPoint(QPoint image)
{
    // Rounding up makes the touch land on a view pixel whose rounded-down image position is not
    // before the wanted pixel; for example, image (300, 250) becomes touch (352, 220).
    return {int(std::ceil(image.x() * double(kViewWidth) / kImageWidth)),
            int(std::ceil(image.y() * double(kViewHeight) / kImageHeight))};
}

// The image pixel that touch lands on. The view has fewer rows than the image, so a row
// between two touchable ones is reached as the next.
QPoint touched(QPoint image)
{
    const QPoint view = viewPoint(image);
    // Integer division rounds down here. View row 224 maps to image row 254 and view row 225 maps
    // to exactly 256, so `touched` of row 255 gives row 256.
    return {view.x() * kImageWidth / kViewWidth, view.y() * kImageHeight / kViewHeight};
}

QVector<QPoint> touched(const QVector<QPoint> &image)
{
    QVector<QPoint> points;
    for (const QPoint &point : image)
        points << touched(point);
    return points;
}

// The view pixel under an image point, where an outline drawn through it is solid.
QColor shownAt(const QImage &grab, QPoint image)
{
    return grab.pixelColor(image.x() * kViewWidth / kImageWidth,
                           image.y() * kViewHeight / kImageHeight);
}

// Presses on the first point, moves through the others with the button held, releases on the
// last: one drawn point per touch position.
void gesture(QWidget *view, const QVector<QPoint> &imagePoints)
{
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, viewPoint(imagePoints.first()));
    for (int k = 1; k < imagePoints.size(); ++k)
        QTest::mouseMove(view, viewPoint(imagePoints.at(k)));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, viewPoint(imagePoints.last()));
}

void dragImage(QWidget *view, QPoint from, QPoint to)
{
    Finger::drag(view, viewPoint(from), viewPoint(to));
}

void tapImage(QWidget *view, QPoint at)
{
    Finger::tap(view, viewPoint(at));
}

int cyanPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // Only exact `QRgb` matches with kCyan are counted, alpha included.
        count += int(std::count(line, line + image.width(), kCyan));
    }
    return count;
}

} // namespace

class TestCameraEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void drawDraggedShape_data();
    void drawDraggedShape();
    void fullDetectionRefusesNewRegions_data();
    void fullDetectionRefusesNewRegions();
    void tappedPolygon_data();
    void tappedPolygon();
    void gesturePolygon_data();
    void gesturePolygon();
    void moveAndResizeByDrag_data();
    void moveAndResizeByDrag();
    void sliderRetunesRegionAndPreview();
    void functionCycleSkipsDisabledFunctions();
    void controlPointSteps_data();
    void controlPointSteps();
    void moveButtonsAndMoveMode();
    void copyPlacement_data();
    void copyPlacement();
    void templatePainting();

private:
    // A camera with a gradient template shown for editing on a 1500 x 900 view.
    void openEditor();
    Region &region(int index);
    // Counts the regions of detection 0 only.
    int regionCount() const { return m_camera->regions.regionCount(0); }
    // Fills the detection with small rectangles along the image's bottom edge.
    void fillRegions(int count);

    QTemporaryDir m_folder;
    std::unique_ptr<ViewCamera> m_camera;
    // Created only by `openEditor`, so tests that set parameters first do it before the view
    // exists.
    std::unique_ptr<CammerWidget> m_view;
};

void TestCameraEditing::initTestCase()
{
    Finger::useCjkFont();
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

void TestCameraEditing::init()
{
    m_camera = std::make_unique<ViewCamera>(0, gradient());
    SystemParameters &p = m_camera->p;
    // Only the defect algorithm is on; tests that cycle functions or use white areas switch on
    // what they need.
    p.defectAlgorithmEnabled = 1;
    p.spotAlgorithmEnabled = 0;
    p.whiteAreaEnabled = 0;
}

void TestCameraEditing::cleanup()
{
    // The view goes first, while the camera it edits still exists.
    m_view.reset();
    m_camera.reset();
}

void TestCameraEditing::openEditor()
{
    m_view = std::make_unique<CammerWidget>(0);
    m_view->resize(kViewWidth, kViewHeight);
    m_camera->editTemplate(*m_view);
    QVERIFY(Finger::showActive(m_view.get()));
}

Region &TestCameraEditing::region(int index)
{
    // `region()` hands out a const reference; the cast lets one helper serve every test.
    return const_cast<Region &>(m_camera->regions.region(0, index));
}

void TestCameraEditing::fillRegions(int count)
{
    for (int k = 0; k < count; ++k) {
        // Squares of 15 x 15 pixels, 24 pixels apart, along rows 990 to 1004. With 49 of them the
        // last starts at x = 10 + 24 * 48 = 1162 and ends at 1176, inside the 1280 columns.
        const QRect small(10 + 24 * k, 990, 15, 15);
        QVERIFY(m_camera->regions.addRegion(0, std::make_unique<ClustomRect>(small)) == k);
    }
    // The action that follows starts with no region selected.
    m_view->clearSelection();
}

void TestCameraEditing::drawDraggedShape_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("added");

    // This drag runs from bottom-right to top-left, so the rectangle must be normalized.
    QTest::newRow("rectangle") << int(CammerWidget::RectangleTool) << QPoint(300, 250)
                               << QPoint(100, 100) << true;
    QTest::newRow("ring") << int(CammerWidget::CircleTool) << QPoint(400, 300) << QPoint(600, 460)
                          << true;
    QTest::newRow("8-pixel rectangle")
            << int(CammerWidget::RectangleTool) << QPoint(100, 100) << QPoint(108, 108) << false;
    // `touched` leaves 100, 110 and 111 unchanged (touches 118, 129 and 131), so these rows test
    // exactly a 10- and an 11-pixel span.
    QTest::newRow("10 pixels wide")
            << int(CammerWidget::RectangleTool) << QPoint(100, 100) << QPoint(110, 300) << false;
    QTest::newRow("11 pixels wide")
            << int(CammerWidget::RectangleTool) << QPoint(100, 100) << QPoint(111, 300) << true;
    QTest::newRow("10 pixels high ring")
            << int(CammerWidget::CircleTool) << QPoint(100, 100) << QPoint(300, 110) << false;
}

void TestCameraEditing::drawDraggedShape()
{
    QFETCH(int, tool);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, added);

    openEditor();
    QSignalSpy refused(m_view.get(), &CammerWidget::sigRefused);
    QSignalSpy changed(m_view.get(), &CammerWidget::sigRegionsChanged);
    m_view->setTool(tool);
    dragImage(m_view.get(), from, to);

    // Too-small shapes are dropped silently, without `sigRefused`.
    QCOMPARE(refused.count(), 0);
    // The tool goes back to none after every drag, whether or not a region was added.
    QCOMPARE(m_view->tool(), int(CammerWidget::NoTool));
    QCOMPARE(regionCount(), added ? 1 : 0);
    QCOMPARE(changed.isEmpty(), !added);
    if (!added) {
        QCOMPARE(m_view->selectedRegion(), -1);
        return;
    }
    // The new region is selected and its panel shows.
    QCOMPARE(m_view->selectedRegion(), 0);
    QVERIFY(m_view->regionPanel()->isVisible());
    const QRect dragged = QRect(touched(from), touched(to)).normalized();
    const Region &drawn = region(0);
    if (tool == CammerWidget::RectangleTool) {
        QCOMPARE(drawn.shapeType, int(RectangleShape));
        QCOMPARE(drawn.shape->rect(), dragged);
    } else {
        QCOMPARE(drawn.shapeType, int(RingShape));
        const auto *ring = dynamic_cast<const Circle *>(drawn.shape.get());
        QVERIFY(ring);
        // For the ring row the points stay (400, 300) and (600, 460), giving a 201 x 161
        // rectangle: radius 161 / 2 = 80 and centre (480, 380).
        const int radius = std::min(dragged.width(), dragged.height()) / 2;
        QCOMPARE(ring->radius(), radius);
        QCOMPARE(ring->centre(), dragged.topLeft() + QPoint(radius, radius));
    }
    // The region's mask is built to the width of the shape's bounding rectangle.
    QCOMPARE(drawn.mask.cols, drawn.shape->rect().width());
}

void TestCameraEditing::fullDetectionRefusesNewRegions_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("rectangle") << QStringLiteral("rectangle");
    QTest::newRow("ring") << QStringLiteral("ring");
    QTest::newRow("polygon") << QStringLiteral("polygon");
    QTest::newRow("gesture") << QStringLiteral("gesture");
    QTest::newRow("copy") << QStringLiteral("copy");
}

void TestCameraEditing::fullDetectionRefusesNewRegions()
{
    QFETCH(QString, action);

    openEditor();
    // Every question is answered yes, so only the region limit can stop the copy.
    ScriptedQuestions question(true);
    m_view->setQuestion(&question);
    const auto act = [&] {
        if (action == QLatin1String("rectangle") || action == QLatin1String("ring")) {
            m_view->setTool(action == QLatin1String("ring") ? CammerWidget::CircleTool
                                                            : CammerWidget::RectangleTool);
            dragImage(m_view.get(), {100, 100}, {200, 200});
        } else if (action == QLatin1String("polygon")) {
            m_view->setTool(CammerWidget::PolygonTool);
            for (QPoint vertex : {QPoint(100, 100), QPoint(300, 100), QPoint(200, 300)})
                tapImage(m_view.get(), vertex);
            m_view->SavePolygon();
        } else if (action == QLatin1String("gesture")) {
            m_view->setTool(CammerWidget::PolygonTool, true);
            gesture(m_view.get(),
                    {{100, 100}, {150, 100}, {200, 120}, {200, 200}, {150, 250}, {100, 200}});
        } else {
            m_view->armCopy(true);
            tapImage(m_view.get(), {600, 500});
        }
    };

    // The 50th region is still taken.
    fillRegions(CameraRegionSet::kMaxRegions - 1);
    QSignalSpy refused(m_view.get(), &CammerWidget::sigRefused);
    act();
    // `QTRY_COMPARE`, because a copy adds its region only after the question is answered in a
    // later turn of the event loop.
    QTRY_COMPARE(regionCount(), CameraRegionSet::kMaxRegions);
    QCOMPARE(refused.count(), 0);

    // The 51st is refused with the limit's message, before any question.
    question.asked.clear();
    // The copy still has a previously selected region to copy from, so the refusal comes from the
    // limit.
    m_view->clearSelection();
    act();
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.at(0).at(0).toString(), text(Msg::AreaCountLimit));
    QVERIFY(question.asked.isEmpty());
    QCOMPARE(regionCount(), CameraRegionSet::kMaxRegions);
    // A refused copy also disarms copying.
    QVERIFY(!m_view->isCopyArmed());
}

void TestCameraEditing::tappedPolygon_data()
{
    QTest::addColumn<QVector<QPoint>>("taps");
    QTest::addColumn<bool>("temperature");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<int>("refusals");

    const QVector<QPoint> four {{100, 100}, {400, 120}, {420, 400}, {90, 380}};
    QVector<QPoint> eleven;
    // Eleven points on a circle of radius 200 around (600, 500), half a radian apart.
    for (int k = 0; k < 11; ++k)
        eleven << QPoint(600 + int(200 * std::cos(k * 0.5)), 500 + int(200 * std::sin(k * 0.5)));

    QTest::newRow("4 vertices") << four << false << 4 << 0;
    QTest::newRow("2 vertices dropped") << four.mid(0, 2) << false << 0 << 0;
    QTest::newRow("3 vertices") << four.mid(0, 3) << false << 3 << 0;
    QTest::newRow("11 vertices") << eleven << false << 11 << 0;
    QTest::newRow("temperature: the 11th tap refused") << eleven << true << 10 << 1;
}

void TestCameraEditing::tappedPolygon()
{
    QFETCH(QVector<QPoint>, taps);
    QFETCH(bool, temperature);
    QFETCH(int, vertices);
    QFETCH(int, refusals);

    openEditor();
    int existing = 0;
    if (temperature) {
        // New regions take the function of the detection's last region.
        m_camera->regions.addRegion(0, std::make_unique<ClustomRect>(QRect(900, 50, 40, 40)));
        m_camera->regions.setFunction(0, 0, TemperatureFunction);
        m_view->clearSelection();
        existing = 1;
    }
    QSignalSpy refused(m_view.get(), &CammerWidget::sigRefused);
    QSignalSpy ended(m_view.get(), &CammerWidget::sigPolygonEnded);
    m_view->setTool(CammerWidget::PolygonTool);
    for (const QPoint &tap : taps)
        tapImage(m_view.get(), tap);
    // `drawnPoints` holds the touched positions of the accepted taps only; a refused tap is not
    // stored.
    QCOMPARE(m_view->drawnPoints(), touched(taps.mid(0, taps.size() - refusals)));
    QCOMPARE(refused.count(), refusals);
    if (refusals)
        QCOMPARE(refused.at(0).at(0).toString(),
                 QStringLiteral("注意：温度检测算法最多有10个顶点！"));
    QCOMPARE(regionCount(), existing);

    // Saving always ends drawing with one `sigPolygonEnded` and clears the points, even when two
    // vertices are too few for a region.
    m_view->SavePolygon();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(m_view->tool(), int(CammerWidget::NoTool));
    QVERIFY(m_view->drawnPoints().isEmpty());
    if (vertices == 0) {
        QCOMPARE(regionCount(), existing);
        return;
    }
    QCOMPARE(regionCount(), existing + 1);
    const auto *polygon = dynamic_cast<const RePolygon *>(region(existing).shape.get());
    QVERIFY(polygon);
    // The polygon keeps its vertices in tap order.
    QCOMPARE(polygon->vertices(), touched(taps.mid(0, vertices)));
    QCOMPARE(m_view->selectedRegion(), existing);
}

void TestCameraEditing::gesturePolygon_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("added");

    QTest::newRow("5 points dropped") << 5 << false;
    QTest::newRow("6 points") << 6 << true;
    QTest::newRow("40 points") << 40 << true;
}

void TestCameraEditing::gesturePolygon()
{
    QFETCH(int, points);
    QFETCH(bool, added);

    openEditor();
    QVector<QPoint> way;
    for (int k = 0; k < points; ++k)
        way << QPoint(640 + int(300 * std::cos(k * 6.0 / points)),
                      500 + int(300 * std::sin(k * 6.0 / points)));
    QSignalSpy ended(m_view.get(), &CammerWidget::sigPolygonEnded);
    // The second argument puts the polygon tool in gesture mode; releasing the finger ends the
    // polygon without `SavePolygon`.
    m_view->setTool(CammerWidget::PolygonTool, true);
    QVERIFY(m_view->isGesture());
    gesture(m_view.get(), way);

    QCOMPARE(m_view->tool(), int(CammerWidget::NoTool));
    QCOMPARE(regionCount(), added ? 1 : 0);
    // The menu's polygon button is not the gesture's.
    QCOMPARE(ended.count(), 0);
    if (added) {
        const auto *polygon = dynamic_cast<const RePolygon *>(region(0).shape.get());
        QVERIFY(polygon);
        // Every touch position becomes a vertex, even all 40.
        QCOMPARE(polygon->vertices(), touched(way));
    }
}

void TestCameraEditing::moveAndResizeByDrag_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("way");
    QTest::addColumn<QRect>("expected");

    // The region is 201 x 151 pixels and its centre is (300, 275), the point the test taps to
    // select it.
    const QRect start(QPoint(200, 200), QPoint(400, 350));
    QTest::newRow("move") << start.center() << QPoint(60, 40) << start.translated(60, 40);
    QTest::newRow("move up and left")
            << start.center() << QPoint(-90, -120) << start.translated(-90, -120);
    QTest::newRow("resize by the bottom-right corner")
            << start.bottomRight() << QPoint(50, 70) << start.adjusted(0, 0, 50, 70);
    QTest::newRow("resize by the left edge") << QPoint(start.left(), start.center().y())
                                             << QPoint(-80, 0) << start.adjusted(-80, 0, 0, 0);
    QTest::newRow("jitter ignored") << start.center() << QPoint(2, -2) << start;
    // The region stays a few pixels inside the image.
    QTest::newRow("move against the edge")
            << start.center() << QPoint(-300, 0) << QRect(QPoint(3, 200), start.size());
    QTest::newRow("resize out of the image")
            << start.topLeft() << QPoint(-250, 0) << QRect(QPoint(2, 200), start.bottomRight());
}

void TestCameraEditing::moveAndResizeByDrag()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, way);
    QFETCH(QRect, expected);

    openEditor();
    m_camera->regions.addRegion(
            0, std::make_unique<ClustomRect>(QRect(QPoint(200, 200), QPoint(400, 350))));
    // Cleared so the tap below is what selects the region, giving exactly one
    // `sigSelectionChanged`.
    m_view->clearSelection();
    QSignalSpy selection(m_view.get(), &CammerWidget::sigSelectionChanged);
    QSignalSpy changed(m_view.get(), &CammerWidget::sigRegionsChanged);

    // A touch selects; handles belong to the selected region only.
    tapImage(m_view.get(), {300, 275});
    QCOMPARE(m_view->selectedRegion(), 0);
    QCOMPARE(selection.count(), 1);
    QVERIFY(m_view->regionPanel()->isVisible());
    // Selecting alone changes no region.
    QVERIFY(changed.isEmpty());

    dragImage(m_view.get(), press, press + way);
    const QRect moved = region(0).shape->rect();
    // Movements under 3 pixels wait for the next; the rest of the way may stay behind.
    const QPoint corners[] = {moved.topLeft() - expected.topLeft(),
                              moved.bottomRight() - expected.bottomRight()};
    // Each corner may miss its expected place by less than `kMinMove` on each axis; the failure
    // message prints the region's actual position and size.
    for (const QPoint &difference : corners)
        QVERIFY2(qAbs(difference.x()) < CammerWidget::kMinMove
                         && qAbs(difference.y()) < CammerWidget::kMinMove,
                 qPrintable(QStringLiteral("(%1, %2) %3 x %4")
                                    .arg(moved.x())
                                    .arg(moved.y())
                                    .arg(moved.width())
                                    .arg(moved.height())));
    // Jitter leaves the region exactly where it was.
    const bool unchanged = expected == QRect(QPoint(200, 200), QPoint(400, 350));
    // Only the jitter row expects the starting rectangle, so only there must it match exactly and
    // emit no change.
    if (unchanged)
        QCOMPARE(moved, expected);
    QCOMPARE(changed.isEmpty(), unchanged);
    // The mask follows the shape.
    QCOMPARE(region(0).mask.cols, moved.width());
    QCOMPARE(region(0).mask.rows, moved.height());
    QCOMPARE(m_view->selectedRegion(), 0);

    // A touch beside every region clears the selection and hides the panel.
    tapImage(m_view.get(), {1100, 100});
    QCOMPARE(m_view->selectedRegion(), -1);
    // The deselected region is remembered as the previous one, which a copy uses when nothing is
    // selected.
    QCOMPARE(m_view->previousRegion(), 0);
    QVERIFY(!m_view->regionPanel()->isVisible());
}

void TestCameraEditing::sliderRetunesRegionAndPreview()
{
    m_camera->p.whiteAreaEnabled = 1;
    openEditor();
    // Columns 700 to 1199 and rows 300 to 599, greys 140 to 239.
    const QRect rect(QPoint(700, 300), QPoint(1199, 599));
    m_camera->regions.addRegion(0, std::make_unique<ClustomRect>(rect));
    m_camera->regions.setFunction(0, 0, WhiteAreaFunction);
    m_view->selectRegion(0);
    // A white-area region starts at sensitivity 200.
    QCOMPARE(region(0).sensitivity, 200);
    m_view->grab();
    // Nothing tuned yet, nothing previewed.
    QCOMPARE(cyanPixels(m_view->displayImage()), 0);

    // Only the middle slider shows without the setting for all parameters: "最小灰度".
    RegionPanel *panel = m_view->regionPanel();
    Slider *minGrey = panel->slider(1);
    QVERIFY(minGrey->isVisible());
    QVERIFY(!panel->slider(0)->isVisible());
    QVERIFY(!panel->slider(2)->isVisible());
    QCOMPARE(minGrey->objectName(), text(Msg::MinGray));
    QCOMPARE(minGrey->maximum(), 255);
    QCOMPARE(minGrey->value(), 200);

    QSignalSpy changed(m_view.get(), &CammerWidget::sigRegionsChanged);
    QList<int> counts;
    for (int way : {-40, -60}) {
        // The handle's x comes from the slider's own geometry; the drag starts 5 pixels right of
        // it and moves left, lowering the value.
        const int handle = minGrey->trackWidth() * 3 / 100 + 315
                + minGrey->travel() * minGrey->value() / minGrey->maximum();
        const QPoint from(handle + 5, minGrey->height() / 2);
        Finger::drag(minGrey, from, from + QPoint(way, 0));
        const int value = minGrey->value();
        QCOMPARE(region(0).sensitivity, value);
        m_view->grab();
        // The band is every grey from the slider's value up; the template rises by one grey
        // every five columns.
        cv::Mat band;
        cv::compare(
                m_camera->templateImage(cv::Rect(rect.x(), rect.y(), rect.width(), rect.height())),
                value, band, cv::CMP_GE);
        const int expected = cv::countNonZero(band);
        QVERIFY(expected > 0);
        QCOMPARE(cyanPixels(m_view->displayImage()), expected);
        counts << expected;
    }
    QVERIFY(!changed.isEmpty());
    // The second drag lowers the value further, so the band is wider.
    QVERIFY(counts.at(1) > counts.at(0));
    // Beside the region the template keeps its grey.
    QCOMPARE(m_view->displayImage().pixel(1250, 100), qRgb(250, 250, 250));
}

void TestCameraEditing::functionCycleSkipsDisabledFunctions()
{
    SystemParameters &p = m_camera->p;
    p.spotAlgorithmEnabled = 1;
    p.similarityEnabled = 1;
    // A visible camera measures no temperature, whatever the setting says.
    p.temperatureAlarmEnabled = 1;
    openEditor();
    m_camera->regions.addRegion(0, std::make_unique<ClustomRect>(QRect(100, 100, 200, 200)));
    m_camera->regions.setFunction(0, 0, DefectFunction);
    m_view->selectRegion(0);

    // The button shows only when more than one function can be chosen.
    QAbstractButton *function = m_view->regionPanel()->functionButton();
    QVERIFY(function->isVisible());
    QCOMPARE(function->text(), text(Msg::Defect));
    QSignalSpy changed(m_view.get(), &CammerWidget::sigRegionsChanged);
    // Each tap moves to the next enabled function and resets the region's parameters to that
    // function's defaults; the defect values come from the system parameters. White area is off
    // since `init`, so the cycle leaves it out.
    const struct
    {
        int function;
        Msg::Entry name;
        RegionParameters values;
    } expected[] = {{SpotFunction, Msg::SpotDet, {50 << 8, 80, 500}},
                    {SimilarityFunction, Msg::Similarity, {50 << 8, 80, 500}},
                    {DefectFunction, Msg::Defect, {p.filterSize, 25, p.alarmArea}}};
    for (const auto &step : expected) {
        Finger::tap(function);
        QCOMPARE(region(0).func, step.function);
        QCOMPARE(region(0).parameters(), step.values);
        QCOMPARE(function->text(), text(step.name));
    }
    // One region change for each of the three taps.
    QCOMPARE(changed.count(), 3);

    // With a single function there is nothing to choose.
    p.spotAlgorithmEnabled = 0;
    p.similarityEnabled = 0;
    m_view->clearSelection();
    // Reselecting makes the panel read the parameters again.
    m_view->selectRegion(0);
    QVERIFY(!function->isVisible());
}

void TestCameraEditing::controlPointSteps_data()
{
    QTest::addColumn<int>("shape");
    // Each row names the shape's points in order, the point to edit, the step button to tap, its
    // caption, and the shape's JSON after one tap.
    QTest::addColumn<QStringList>("points");
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<QJsonObject>("expected");

    const QStringList cornerNames {text(Msg::TopLeftPoint), text(Msg::BottomRightPoint)};
    const QStringList ringNames {text(Msg::Center), text(Msg::OuterRadius), text(Msg::InnerRadius)};
    const auto rect = [](int x, int y, int right, int bottom) {
        return QJsonObject {{"x", x}, {"y", y}, {"right", right}, {"bottom", bottom}};
    };
    const auto ring = [](int xc, int yc, int r, int rn) {
        return QJsonObject {{"xc", xc}, {"yc", yc}, {"r", r}, {"rn", rn}};
    };
    // The rectangle runs from (200, 200) to (400, 400), the ring has its centre at (500, 500),
    // radius 100 and inner radius 0.
    QTest::newRow("top-left Y -1")
            << int(RectangleShape) << cornerNames << 0 << 0 << "Y -1" << rect(200, 199, 400, 400);
    QTest::newRow("bottom-right X +1")
            << int(RectangleShape) << cornerNames << 1 << 3 << "X +1" << rect(200, 200, 401, 400);
    QTest::newRow("centre X -1") << int(RingShape) << ringNames << 0 << 1 << "X -1"
                                 << ring(499, 500, 100, 0);
    QTest::newRow("outer radius +10")
            << int(RingShape) << ringNames << 1 << 0 << "+10" << ring(500, 500, 110, 0);
    QTest::newRow("outer radius -1")
            << int(RingShape) << ringNames << 1 << 2 << "-1" << ring(500, 500, 99, 0);
    QTest::newRow("inner radius +1")
            << int(RingShape) << ringNames << 2 << 1 << "+1" << ring(500, 500, 100, 1);
}

void TestCameraEditing::controlPointSteps()
{
    QFETCH(int, shape);
    QFETCH(QStringList, points);
    QFETCH(int, point);
    QFETCH(int, button);
    QFETCH(QString, buttonText);
    QFETCH(QJsonObject, expected);

    openEditor();
    // The ring's bounds give centre (500, 500) and radius 100.
    const QRect bounds = shape == RingShape ? QRect(400, 400, 200, 200)
                                            : QRect(QPoint(200, 200), QPoint(400, 400));
    if (shape == RingShape)
        m_camera->regions.addRegion(0, std::make_unique<Circle>(bounds));
    else
        m_camera->regions.addRegion(0, std::make_unique<ClustomRect>(bounds));
    m_view->selectRegion(0);

    RegionPanel *panel = m_view->regionPanel();
    // The point button steps through the shape's points and wraps.
    for (int k = 0; k <= points.size(); ++k) {
        QCOMPARE(panel->pointButton()->text(), points.at(k % points.size()));
        QCOMPARE(m_view->controlPoint(), k % points.size());
        if (k < points.size())
            Finger::tap(panel->pointButton());
    }
    while (m_view->controlPoint() != point)
        Finger::tap(panel->pointButton());

    QSignalSpy changed(m_view.get(), &CammerWidget::sigRegionsChanged);
    QCOMPARE(panel->stepButton(button)->text(), buttonText);
    Finger::tap(panel->stepButton(button));
    QCOMPARE(region(0).shape->toJson(), expected);
    // A single step is one region change, and the mask width follows the new shape.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(region(0).mask.cols, region(0).shape->rect().width());
}

void TestCameraEditing::moveButtonsAndMoveMode()
{
    // All algorithm parameters shown makes every slider visible in the first move mode.
    m_camera->p.showAllAlgorithmParameters = 1;
    m_camera->p.ejectorPulseOnProductNg = 1;
    openEditor();
    const QRect start(QPoint(300, 300), QPoint(500, 450));
    m_camera->regions.addRegion(0, std::make_unique<ClustomRect>(start));
    m_view->selectRegion(0);
    RegionPanel *panel = m_view->regionPanel();

    const struct
    {
        Msg::Entry caption;
        QPoint step;
    } moves[] = {{Msg::MoveUp, {0, -1}},
                 {Msg::MoveDown, {0, 1}},
                 {Msg::MoveLeft, {-1, 0}},
                 {Msg::MoveRight, {1, 0}}};
    QPoint at = start.topLeft();
    for (int k = 0; k < 4; ++k) {
        ColorButton *button = m_view->moveButton(k);
        QCOMPARE(button->text(), text(moves[k].caption));
        // Move button k is 200 x 75 at x = 300 + 210 * k; its y is not checked.
        QCOMPARE(button->geometry(), QRect(300 + 210 * k, button->y(), 200, 75));
        for (int tap = 0; tap < 2; ++tap)
            Finger::tap(button);
        // Each tap moves one pixel. Two taps up give (300, 298), then down (300, 300), left (298,
        // 300) and right (300, 300).
        at += 2 * moves[k].step;
        QCOMPARE(region(0).shape->rect(), QRect(at, start.size()));
    }

    // The outputs of the product detection's regions.
    QVERIFY(panel->outputList()->isVisible());
    QCOMPARE(panel->outputList()->count(), 8);
    QCOMPARE(panel->outputList()->itemText(2), QStringLiteral("N4"));
    // A new region drives nothing; choosing "N4" stores its region output number 3, which the
    // cycle drives as output 4.
    QCOMPARE(panel->outputList()->currentIndex(), -1);
    panel->outputList()->activated(2);
    QCOMPARE(m_camera->regions.outN(0), 3);
    // Deselecting and reselecting proves the panel reads the stored output back.
    m_view->selectRegion(-1);
    m_view->selectRegion(0);
    QCOMPARE(panel->outputList()->currentIndex(), 2);

    ColorButton *mode = m_view->moveButton(4);
    // The mode button follows the same spacing: 300 + 210 * 4 = 1140.
    QCOMPARE(mode->geometry().topLeft().x(), 1140);
    const QStringList modeTexts {text(Msg::HideSet), text(Msg::AllMove),
                                 text(Msg::SingleMoveDisplay)};
    // The modes cycle 0, 1, 2, 0; sliders and the output list show only in mode 0.
    for (int k = 0; k <= 3; ++k) {
        QCOMPARE(m_view->moveMode(), k % 3);
        QCOMPARE(mode->text(), modeTexts.at(k % 3));
        const bool settings = k % 3 == 0;
        for (int slider = 0; slider < RegionPanel::kSliders; ++slider)
            QCOMPARE(panel->slider(slider)->isVisible(), settings);
        QCOMPARE(panel->outputList()->isVisible(), settings);
        Finger::tap(mode);
    }
}

void TestCameraEditing::copyPlacement_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("selected");

    QTest::newRow("yes, the selected region") << true << true;
    QTest::newRow("yes, the previously selected region") << true << false;
    QTest::newRow("no") << false << true;
}

void TestCameraEditing::copyPlacement()
{
    QFETCH(bool, answer);
    QFETCH(bool, selected);

    openEditor();
    ScriptedQuestions question(answer);
    m_view->setQuestion(&question);
    // Region 0 is 81 x 61 and region 1 is 41 x 41, so the copy's size shows which region was
    // copied.
    m_camera->regions.addRegion(0, std::make_unique<ClustomRect>(QRect(100, 100, 81, 61)));
    m_camera->regions.addRegion(0, std::make_unique<ClustomRect>(QRect(100, 400, 41, 41)));
    m_camera->regions.setFunction(0, 0, DefectFunction);
    m_camera->regions.setSensitivity(0, 0, 77);
    m_view->selectRegion(0);
    // `selectRegion(0)` then clearing leaves region 0 as the previous region, which the copy uses.
    if (!selected)
        m_view->clearSelection();

    QSignalSpy changed(m_view.get(), &CammerWidget::sigRegionsChanged);
    m_view->armCopy(true);
    const QPoint target(800, 600);
    tapImage(m_view.get(), target);
    // Tapping disarms copying at once, before the question is asked in a later turn of the event
    // loop.
    QVERIFY(!m_view->isCopyArmed());
    QTRY_COMPARE(question.asked, QStringList {text(Msg::ConfirmCopySelectedArea)});
    if (!answer) {
        // The answer came with the question's turn of the event loop.
        QCOMPARE(regionCount(), 2);
        QVERIFY(changed.isEmpty());
        return;
    }
    QTRY_COMPARE(regionCount(), 3);
    const Region &copy = region(2);
    QCOMPARE(copy.shape->rect().size(), QSize(81, 61));
    // `touched(800, 600)` is (800, 600) itself (touch (938, 528)), so the copy is centred exactly
    // on the target.
    QCOMPARE(copy.shape->rect().center(), touched(target));
    // The copy keeps the source's sensitivity and is appended at index 2, where it is selected.
    QCOMPARE(copy.sensitivity, 77);
    QCOMPARE(m_view->selectedRegion(), 2);
    QCOMPARE(changed.count(), 1);
}

void TestCameraEditing::templatePainting()
{
    openEditor();
    const QRect first(QPoint(100, 100), QPoint(299, 299));
    const QRect second(QPoint(600, 100), QPoint(799, 299));
    m_camera->regions.addRegion(0, std::make_unique<ClustomRect>(first));
    m_camera->regions.addRegion(0, std::make_unique<ClustomRect>(second));
    // Ignored pixels inside a region and beside every region.
    cv::Mat &ignore = const_cast<cv::Mat &>(m_camera->regions.ignoreMask(0));
    ignore(cv::Rect(150, 150, 10, 10)).setTo(255);
    ignore(cv::Rect(450, 150, 10, 10)).setTo(255);
    m_view->clearSelection();

    QImage grab = m_view->grab().toImage();
    // Only the 10 x 10 block inside a region is painted, giving 100 pixels; the outside block
    // keeps the template's grey 455 / 5 = 91.
    QCOMPARE(cyanPixels(m_view->displayImage()), 100);
    QCOMPARE(m_view->displayImage().pixel(155, 155), kCyan);
    QCOMPARE(m_view->displayImage().pixel(455, 155), qRgb(91, 91, 91));
    // Both outlines while none is selected, in the verdict's colour.
    const auto leftEdge = [](const QImage &image, const QRect &r) {
        // Samples the view at the middle of the left side, where the outline passes.
        return shownAt(image, {r.left(), r.center().y()});
    };
    QCOMPARE(leftEdge(grab, first), QColor(Qt::green));
    QCOMPARE(leftEdge(grab, second), QColor(Qt::green));

    // The selected region alone.
    m_view->selectRegion(1);
    grab = m_view->grab().toImage();
    QVERIFY(leftEdge(grab, first) != QColor(Qt::green));
    QCOMPARE(leftEdge(grab, second), QColor(Qt::green));
    // Until every region is wanted on view.
    m_view->SlotMoveAll();
    m_view->SlotMoveAll();
    // Two `SlotMoveAll` calls step the move mode from 0 to 2, where unselected outlines show
    // again.
    QCOMPARE(m_view->moveMode(), 2);
    QCOMPARE(leftEdge(m_view->grab().toImage(), first), QColor(Qt::green));

    // Recent NG pictures and records show as taken: no overlay at all.
    m_view->setImageSource(CammerWidget::NgRecordSource);
    // Switching to NG records clears the selection.
    QCOMPARE(m_view->selectedRegion(), -1);
    QImage record(kImageWidth, kImageHeight, QImage::Format_RGB32);
    record.fill(qRgb(10, 20, 30));
    m_view->setStillImage(record);
    grab = m_view->grab().toImage();
    // The still image is shown as given, with no outline or cyan over it.
    QCOMPARE(leftEdge(grab, first), QColor(10, 20, 30));
    QCOMPARE(cyanPixels(m_view->displayImage()), 0);
    QVERIFY(!m_view->regionPanel()->isVisible());
    // A touch there selects nothing.
    tapImage(m_view.get(), first.center());
    QCOMPARE(m_view->selectedRegion(), -1);
}

QTEST_MAIN(TestCameraEditing)
#include "tst_cameraediting.moc"
