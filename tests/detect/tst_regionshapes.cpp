/*
 * Tests the rectangle, ring and polygon region shapes through the ROIInterface calls that the
 * loader and the area editor use. Shapes are built from stored text as the loader reads it, from
 * JSON, or from coordinates. The cases then check clamping into the image, masks, copies, handle
 * hits, containment, nudging, moving and painting. Most of them compare the written-back text or
 * the bounding rect, so a change in how a shape clamps or rounds shows up as a text difference.
 */
#include "detect/circle.h"
#include "detect/clustomrect.h"
#include "detect/repolygon.h"

#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <QtTest>
#include <opencv2/core.hpp>

namespace {

// The default image size handed to fromText; the load cases show shapes clamped against it, for
// example to 1277 and 1021.
const QJsonObject kCamera1280 {{"width", 1280}, {"height", 1024}};

// Reads a shape the way the region loader does: the stored shape text after the six
// parameters, whose first number is the point count.
std::unique_ptr<ROIInterface> fromStored(int shapeType, const QString &shapeText,
                                         QJsonObject context = kCamera1280)
{
    QString text = shapeText;
    QTextStream stream(&text);
    int pointCount = 0;
    // The count is taken off the stream first, so fromText gets it from the context and reads only
    // the coordinates after it.
    stream >> pointCount;
    context.insert("pointCount", pointCount);
    std::unique_ptr<ROIInterface> shape = ROIInterface::create(shapeType);
    shape->fromText(stream, context);
    shape->normalize();
    return shape;
}

} // namespace

class TestRegionShapes : public QObject
{
    Q_OBJECT

private slots:
    void storedTextLoadsClampedAndWritesBack_data();
    void storedTextLoadsClampedAndWritesBack();
    void ringRadiiAreFittedIntoTheImage_data();
    void ringRadiiAreFittedIntoTheImage();
    void masksCoverTheShape();
    void jsonCopiesAreTheSameShape();
    void rectangleHandles_data();
    void rectangleHandles();
    void ringAndPolygonHandles();
    void polygonContainment();
    void nudgingKeepsShapesInside_data();
    void nudgingKeepsShapesInside();
    void polygonMoveStopsAtTheImageEdge();
    void paintingDrawsTheOutline();
};

void TestRegionShapes::storedTextLoadsClampedAndWritesBack_data()
{
    QTest::addColumn<int>("shapeType");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("written");

    QTest::newRow("rectangle") << 1 << "0 50 50 100 100" << QRect(QPoint(50, 50), QPoint(100, 100))
                               << "0 50 50 100 100";
    // Points keep 3 from every edge: 1 becomes 3, and 5000 becomes 1280 - 3 = 1277 across and 1024
    // - 3 = 1021 down.
    QTest::newRow("rectangle clamped to 1280x1024")
            << 1 << "0 1 1 5000 5000" << QRect(QPoint(3, 3), QPoint(1277, 1021))
            << "0 3 3 1277 1021";
    // 1310770 is 20 * 65536 + 50, so r 50 around (300, 200) gives the 100-wide rect from (250,
    // 150).
    QTest::newRow("ring r 50 rn 20")
            << 4 << "0 300 200 1310770" << QRect(250, 150, 100, 100) << "0 300 200 1310770";
    QTest::newRow("triangle") << 2 << "3 10 10 90 10 50 80 "
                              << QRect(QPoint(10, 10), QPoint(90, 80)) << "3 10 10 90 10 50 80 ";
    // Each vertex is clamped alone: (0, 0) goes to (3, 3) and 2000 to 1277, while the other
    // coordinates stay.
    QTest::newRow("polygon vertex clamped")
            << 2 << "3 0 0 2000 10 50 80 " << QRect(QPoint(3, 3), QPoint(1277, 80))
            << "3 3 3 1277 10 50 80 ";
}

void TestRegionShapes::storedTextLoadsClampedAndWritesBack()
{
    QFETCH(int, shapeType);
    QFETCH(QString, stored);
    QFETCH(QRect, rect);
    QFETCH(QString, written);

    const auto shape = fromStored(shapeType, stored);
    QCOMPARE(shape->shapeType(), shapeType);
    QCOMPARE(shape->rect(), rect);
    QCOMPARE(shape->toText(), written);
}

void TestRegionShapes::ringRadiiAreFittedIntoTheImage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("rn");

    // Packed radii: rn * 65536 + r.
    QTest::newRow("left edge: r = xc - 3") << "0 10 500 50" << 7 << 0;
    // The right edge leaves 1280 - 1250 - 1 = 29, a margin of 1, while the left edge keeps 3 as xc
    // - 3 = 7.
    QTest::newRow("right edge: r = W - xc - 1") << "0 1250 500 50" << 29 << 0;
    QTest::newRow("bottom edge: r = H - yc - 1") << "0 600 1000 50" << 23 << 0;
    QTest::newRow("inner radius fitted too")
            << "0 10 500 " + QString::number(40 * 65536 + 50) << 7 << 7;
    // There is room for r 50 here, so the inner radius 80 is limited only by r.
    QTest::newRow("inner radius above r")
            << "0 600 500 " + QString::number(80 * 65536 + 50) << 50 << 50;
}

void TestRegionShapes::ringRadiiAreFittedIntoTheImage()
{
    QFETCH(QString, stored);
    QFETCH(int, r);
    QFETCH(int, rn);

    const auto shape = fromStored(RingShape, stored);
    const auto &ring = static_cast<const Circle &>(*shape);
    QCOMPARE(ring.radius(), r);
    QCOMPARE(ring.innerRadius(), rn);
    QCOMPARE(ring.rect().size(), QSize(2 * r, 2 * r));
}

void TestRegionShapes::masksCoverTheShape()
{
    // QRect corners are inclusive, so (10, 20) to (19, 24) is 10 by 5 and all 50 pixels are set.
    const cv::Mat rectangle = ClustomRect(QRect(QPoint(10, 20), QPoint(19, 24))).mask();
    QCOMPARE(rectangle.cols, 10);
    QCOMPARE(rectangle.rows, 5);
    QCOMPARE(cv::countNonZero(rectangle), 50);

    Circle ring;
    ring.fromJson({{"xc", 50}, {"yc", 50}, {"r", 20}, {"rn", 10}});
    const cv::Mat ringMask = ring.mask();
    QCOMPARE(ringMask.cols, 40);
    QCOMPARE(ringMask.at<uchar>(20, 20), uchar(0)); // centre: inside the hole
    QCOMPARE(ringMask.at<uchar>(20, 35), uchar(255)); // between the radii
    QCOMPARE(ringMask.at<uchar>(1, 1), uchar(0)); // corner: outside the disc

    const RePolygon triangle({{10, 10}, {29, 10}, {10, 29}});
    const cv::Mat triangleMask = triangle.mask();
    QCOMPARE(triangleMask.cols, 20);
    QCOMPARE(triangleMask.at<uchar>(0, 0), uchar(255));
    // (19, 19) is past the hypotenuse; the filled count is the 190 cells on one side of the
    // diagonal plus its 20.
    QCOMPARE(triangleMask.at<uchar>(19, 19), uchar(0));
    // Half the square plus the diagonal.
    QCOMPARE(cv::countNonZero(triangleMask), 210);

    QVERIFY(ClustomRect(QRect(10, 10, 0, 5)).mask().empty());
}

void TestRegionShapes::jsonCopiesAreTheSameShape()
{
    const ClustomRect rectangle(QRect(QPoint(5, 6), QPoint(70, 80)));
    Circle ring;
    ring.fromJson({{"xc", 100}, {"yc", 90}, {"r", 30}, {"rn", 40}});
    QCOMPARE(ring.innerRadius(), 30); // limited to r
    const RePolygon polygon({{10, 10}, {90, 12}, {40, 70}});

    for (const ROIInterface *shape :
         {static_cast<const ROIInterface *>(&rectangle), static_cast<const ROIInterface *>(&ring),
          static_cast<const ROIInterface *>(&polygon)}) {
        const auto copy = ROIInterface::copyOf(*shape);
        QVERIFY(copy->sameAs(*shape));
        QCOMPARE(copy->rect(), shape->rect());
        QCOMPARE(copy->toText(), shape->toText());
    }
    // Same coordinates, other kind of shape.
    ClustomRect square(ring.rect());
    // sameAs compares the kind of shape as well as the rect, and for rectangles one pixel at the
    // bottom is enough to differ.
    QVERIFY(!square.sameAs(ring));
    QVERIFY(!rectangle.sameAs(ClustomRect(QRect(QPoint(5, 6), QPoint(70, 81)))));
}

void TestRegionShapes::rectangleHandles_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("handle"); // -1: none

    // Rectangle (100, 100) - (299, 199): width 200, height 100; edge reach 50 and 25.
    QTest::newRow("top-left corner") << QPoint(110, 90) << int(TopLeftHandle);
    QTest::newRow("top-right corner") << QPoint(285, 115) << int(TopRightHandle);
    QTest::newRow("bottom-left corner") << QPoint(81, 181) << int(BottomLeftHandle);
    QTest::newRow("bottom-right corner") << QPoint(299, 199) << int(BottomRightHandle);
    // 20 from the corner on both axes finds no handle, while (81, 181) at 19 still does.
    QTest::newRow("corner tolerance is below 20") << QPoint(80, 80) << -1;
    QTest::newRow("missed corner taken by the edge") << QPoint(80, 100) << int(LeftHandle);
    // 40 inside the left edge is within its reach of width / 4 = 50; the top edge at 20 inside is
    // within height / 4 = 25.
    QTest::newRow("left edge") << QPoint(140, 150) << int(LeftHandle);
    QTest::newRow("right edge") << QPoint(260, 150) << int(RightHandle);
    QTest::newRow("top edge") << QPoint(200, 120) << int(TopHandle);
    QTest::newRow("bottom edge") << QPoint(200, 180) << int(BottomHandle);
    QTest::newRow("middle") << QPoint(200, 150) << -1;
    // x 140 is within the left edge's reach, but y 230 is 30 below the rect, outside the edge's
    // span.
    QTest::newRow("beside the edge's span") << QPoint(140, 230) << -1;
}

void TestRegionShapes::rectangleHandles()
{
    QFETCH(QPoint, point);
    QFETCH(int, handle);

    ClustomRect rectangle(QRect(QPoint(100, 100), QPoint(299, 199)));
    int found = -1;
    // Before setSelected every point misses, whatever its position.
    QVERIFY(!rectangle.handleAt(point, &found)); // unselected shapes have no handles
    rectangle.setSelected(true);
    QCOMPARE(rectangle.handleAt(point, &found), handle >= 0);
    if (handle >= 0)
        QCOMPARE(found, handle);
}

void TestRegionShapes::ringAndPolygonHandles()
{
    Circle ring;
    ring.fromJson({{"xc", 200}, {"yc", 200}, {"r", 50}, {"rn", 0}});
    ring.setSelected(true);
    int handle = -1;
    QVERIFY(ring.handleAt({265, 200}, &handle)); // 65 from the centre: within r + 20
    QCOMPARE(handle, int(RightHandle));
    QVERIFY(!ring.handleAt({200, 200}, &handle));
    QVERIFY(!ring.handleAt({200, 271}, &handle));
    // Dragging to (200, 280) sets r to that point's distance from the centre, 80, so the rect
    // becomes 160 square from (120, 120).
    ring.dragHandle(handle, {250, 200}, {200, 280});
    QCOMPARE(ring.radius(), 80);
    QCOMPARE(ring.rect(), QRect(120, 120, 160, 160));

    RePolygon polygon({{10, 10}, {100, 10}, {50, 80}});
    polygon.setSelected(true);
    // (95, 25) is nearest vertex 1 at (100, 10), so the handle number is the vertex index.
    QVERIFY(polygon.handleAt({95, 25}, &handle));
    QCOMPARE(handle, 1);
    polygon.dragHandle(handle, {100, 10}, {110, 5});
    polygon.normalize();
    QCOMPARE(polygon.rect(), QRect(QPoint(10, 5), QPoint(110, 80)));
}

void TestRegionShapes::polygonContainment()
{
    // Small polygons are picked by their rectangle grown on the left and top only.
    const RePolygon small({{100, 100}, {140, 100}, {100, 140}});
    // (85, 85) is 15 left of and above the box; (145, 120) lies to the right, where the box is not
    // grown.
    QVERIFY(small.contains({85, 85}));
    QVERIFY(small.contains({139, 139}));
    QVERIFY(!small.contains({145, 120}));
    // Large ones only from strictly inside.
    const RePolygon large({{100, 100}, {300, 100}, {100, 300}});
    QVERIFY(large.contains({150, 150}));
    // (290, 290) is inside the bounding box but past the diagonal, so large polygons do not use
    // the box.
    QVERIFY(!large.contains({290, 290}));
    QVERIFY(!large.contains({95, 150}));
    // Rectangles and rings: grown by 20 on every side.
    const ClustomRect rectangle(QRect(QPoint(100, 100), QPoint(150, 150)));
    QVERIFY(rectangle.contains({170, 170}));
    QVERIFY(!rectangle.contains({171, 150}));
}

void TestRegionShapes::nudgingKeepsShapesInside_data()
{
    QTest::addColumn<int>("shapeType");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("after");

    // Image 200 x 100.
    QTest::newRow("rectangle top-left up") << 1 << "0 10 10 50 50" << 0 << 0 << "0 10 9 50 50";
    // Part 0 moving left stops at x 3, the same margin the loader keeps.
    QTest::newRow("rectangle clamped at 3") << 1 << "0 3 3 50 50" << 0 << 1 << "0 3 3 50 50";
    QTest::newRow("rectangle bottom-right right")
            << 1 << "0 10 10 50 50" << 1 << 3 << "0 10 10 51 50";
    QTest::newRow("rectangle bottom-right clamped")
            << 1 << "0 10 10 197 97" << 1 << 2 << "0 10 10 197 97";
    // Part 1 is the outer radius; direction 0 raises it by 10, from 20 to 30.
    QTest::newRow("ring outer +10") << 4 << "0 50 50 20" << 1 << 0 << "0 50 50 30";
    QTest::newRow("ring inner +1") << 4 << "0 50 50 " + QString::number(5 * 65536 + 20) << 0 << 1
                                   << "0 50 50 " + QString::number(6 * 65536 + 20);
    // 15 + 10 would pass r 20, so the inner radius stops at r.
    QTest::newRow("ring inner kept within r")
            << 4 << "0 50 50 " + QString::number(15 * 65536 + 20) << 0 << 0
            << "0 50 50 " + QString::number(20 * 65536 + 20);
    QTest::newRow("ring centre left") << 4 << "0 50 50 20" << 2 << 1 << "0 49 50 20";
    // The ring's rectangle is clamped; normalize() refits the ring into it.
    QTest::newRow("ring growing over the top") << 4 << "0 50 25 20" << 1 << 0 << "0 46 29 26";
    QTest::newRow("polygon vertex down")
            << 2 << "3 10 10 90 10 50 80 " << 2 << 2 << "3 10 10 90 10 50 81 ";
    QTest::newRow("polygon vertex clamped")
            << 2 << "3 3 10 90 10 50 80 " << 0 << 1 << "3 3 10 90 10 50 80 ";
    // Part 3 names no vertex of a triangle, so the text is unchanged.
    QTest::newRow("polygon vertex beyond count")
            << 2 << "3 10 10 90 10 50 80 " << 3 << 2 << "3 10 10 90 10 50 80 ";
}

void TestRegionShapes::nudgingKeepsShapesInside()
{
    QFETCH(int, shapeType);
    QFETCH(QString, stored);
    QFETCH(int, part);
    QFETCH(int, direction);
    QFETCH(QString, after);

    const QJsonObject context {{"width", 200}, {"height", 100}};
    const auto shape = fromStored(shapeType, stored, context);
    shape->nudge(part, direction, 200, 100);
    shape->normalize();
    QCOMPARE(shape->toText(), after);
}

void TestRegionShapes::polygonMoveStopsAtTheImageEdge()
{
    RePolygon polygon({{10, 10}, {90, 10}, {50, 80}});
    // Moving left by 50 stops with the box at x 0, a shift of only 10, while y moves the full 5; a
    // moved polygon may touch the edge.
    polygon.moveBy(-50, 5, 200, 100);
    QCOMPARE(polygon.rect(), QRect(QPoint(0, 15), QPoint(80, 85)));
    // The large move stops at the last pixel, 199 and 99, and keeps the 80 by 70 box, so it starts
    // at (119, 29).
    polygon.moveBy(500, 500, 200, 100);
    QCOMPARE(polygon.rect(), QRect(QPoint(119, 29), QPoint(199, 99)));
    QCOMPARE(polygon.anchorPoint(), QPoint(119, 29));
}

void TestRegionShapes::paintingDrawsTheOutline()
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setPen(Qt::red);
        // Coordinates are multiplied by the factors, so the outline from (10, 10) to (30, 30) is
        // drawn from 20 to 60.
        ClustomRect(QRect(QPoint(10, 10), QPoint(30, 30))).paintScaled(painter, 2.0, 2.0);
    }
    QCOMPARE(image.pixel(20, 40), qRgb(255, 0, 0)); // left edge at x 10 * 2
    QCOMPARE(image.pixel(40, 40), qRgb(0, 0, 0)); // inside stays empty
}

QTEST_MAIN(TestRegionShapes)
#include "tst_regionshapes.moc"
