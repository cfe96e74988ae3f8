/*
 * Checks ShapeModel and ShapeEdges on small hand-built images and on test scenes. It covers how
 * many pyramid levels a size gets, how an image is halved, and which pixels the coarse edge pass
 * and the adaptive Canny pass keep. It also checks how a mask limits the model's points and
 * whether find locates a shifted patch. train builds the levels that levels, levelSize and points
 * then report, and find returns a position, angle and score in a searched image.
 */
#include "detect/alignment/shapeedges.h"
#include "detect/alignment/shapemodel.h"
#include "tests/support/testscenes.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

class TestShapeModel : public QObject
{
    Q_OBJECT

private slots:
    void levelCount_data();
    void levelCount();
    void halvingTruncates();
    void coarseEdges_data();
    void coarseEdges();
    void adaptiveCannyLowersThresholdOnSparseLevels_data();
    void adaptiveCannyLowersThresholdOnSparseLevels();
    void maskLimitsModelPoints();
    void findsShiftedPatch_data();
    void findsShiftedPatch();
};

void TestShapeModel::levelCount_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("levels");
    // The level count grows as the smaller side reaches 30, 60 and 120, so the top level's smaller
    // side stays at least 15: 60 >> 2 = 15, but 59 >> 2 = 14.
    QTest::newRow("29") << 29 << 40 << 1;
    QTest::newRow("59") << 80 << 59 << 2;
    QTest::newRow("60") << 60 << 60 << 3;
    QTest::newRow("119") << 300 << 119 << 3;
    QTest::newRow("120") << 120 << 300 << 4;
    QTest::newRow("tiny") << 5 << 5 << 1;
}

void TestShapeModel::levelCount()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, levels);
    QCOMPARE(ShapeModel::levelCount(cv::Size(width, height)), levels);

    ShapeModel model;
    model.train(TestScenes::scene(cv::Size(width, height)));
    QCOMPARE(model.levels(), levels);
    // The top level's size is the trained size shifted right once for each level above the first,
    // as halving drops odd rows and columns.
    QCOMPARE(model.levelSize(levels - 1), cv::Size(width >> (levels - 1), height >> (levels - 1)));
}

void TestShapeModel::halvingTruncates()
{
    const cv::Mat image =
            (cv::Mat_<uchar>(3, 5) << 1, 2, 255, 255, 9, 3, 4, 255, 254, 9, 7, 7, 7, 7, 7);
    // Blocks of 2 x 2 are averaged and truncated: (1 + 2 + 3 + 4) / 4 = 2.5 gives 2 and (255 + 255
    // + 255 + 254) / 4 = 254.75 gives 254; the odd last column and last row are dropped.
    const cv::Mat half = ShapeModel::halve(image);
    QCOMPARE(half.size(), cv::Size(2, 1));
    QCOMPARE(int(half.at<uchar>(0, 0)), 2);
    QCOMPARE(int(half.at<uchar>(0, 1)), 254);
}

// A vertical edge between columns 4 and 6: columns up to 4 are 0, column 6 onwards the
// contrast a(y) = contrast + growth * y of row y, column 5 the fraction middle of it.
void TestShapeModel::coarseEdges_data()
{
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("growth");
    QTest::addColumn<double>("middle");
    QTest::addColumn<bool>("edge");

    // Column 5's magnitude is 4a: strong from a = 13, weak for a = 7..12.
    QTest::newRow("strong ramp") << 100 << 0 << 0.3 << true;
    QTest::newRow("sharp step: two equal maxima, neither strictly greater")
            << 100 << 0 << 0.0 << false;
    // a = 10 gives magnitude 40, which is only weak, with no strong pixel to join.
    QTest::newRow("weak alone") << 10 << 0 << 0.3 << false;
    // a = 8 + y: rows 1 to 4 have a = 9 to 12 and are only weak, rows 5 to 10 reach 13 to 18 and
    // are strong, and hysteresis keeps the weak run joined to them.
    QTest::newRow("weak rows 1-4 joined to strong rows 5-10") << 8 << 1 << 0.3 << true;
}

void TestShapeModel::coarseEdges()
{
    QFETCH(int, contrast);
    QFETCH(int, growth);
    QFETCH(double, middle);
    QFETCH(bool, edge);

    cv::Mat image(12, 12, CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < 12; ++y) {
        const int a = contrast + growth * y;
        image.at<uchar>(y, 5) = uchar(qRound(middle * a));
        image(cv::Rect(6, y, 6, 1)).setTo(a);
    }
    const cv::Mat edges = ShapeEdges::coarseEdges(image);

    QCOMPARE(edges.type(), CV_8UC1);
    // Only column 5 can hold edges, and never in the outermost rows.
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool expected = edge && x == 5 && y > 0 && y < 11;
            QVERIFY2((edges.at<uchar>(y, x) == 255) == expected,
                     qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestShapeModel::adaptiveCannyLowersThresholdOnSparseLevels_data()
{
    QTest::addColumn<int>("contrast");
    QTest::addColumn<bool>("lowered");
    QTest::newRow("faint square") << 12 << true;
    QTest::newRow("clear square") << 120 << false;
}

void TestShapeModel::adaptiveCannyLowersThresholdOnSparseLevels()
{
    QFETCH(int, contrast);
    QFETCH(bool, lowered);

    cv::Mat image(40, 40, CV_8UC1, cv::Scalar(100));
    cv::rectangle(image, cv::Rect(10, 10, 20, 20), cv::Scalar(100 + contrast), cv::FILLED);
    // Level 0 of two, one level already done: F = 60 + 140 = 200.
    const cv::Mat edges = ShapeEdges::adaptiveCanny(image, 0, 2, 1);
    cv::Mat plain;
    // Plain Canny with the same high threshold of 200 and two thirds of it as the low one, the
    // comparison for both rows.
    cv::Canny(image, plain, 2.0 * 200 / 3.0, 200, 3);

    if (lowered) {
        // Contrast 12 is too faint for plain Canny, so adaptiveCanny must reach the wanted count
        // some other way.
        QCOMPARE(cv::countNonZero(plain), 0);
        // Wanted: (0 * 0.015 / 2 + 0.015) * 1600 = 24 edge pixels.
        QVERIFY(cv::countNonZero(edges) >= 24);
    } else {
        QVERIFY(cv::countNonZero(plain) >= 30);
        // A clear square already gives enough edges, so the adaptive result must equal the plain
        // one pixel for pixel.
        QCOMPARE(cv::countNonZero(edges != plain), 0);
    }
}

void TestShapeModel::maskLimitsModelPoints()
{
    const cv::Mat patch = TestScenes::scene(cv::Size(80, 64));
    cv::Mat leftHalf(patch.size(), CV_8UC1, cv::Scalar(0));
    // The mask covers columns 0 to 39, the left half of the 80-pixel-wide patch.
    leftHalf(cv::Rect(0, 0, 40, 64)).setTo(255);

    ShapeModel whole;
    whole.train(patch);
    ShapeModel masked;
    masked.train(patch, leftHalf);
    QCOMPARE(masked.levels(), whole.levels());
    for (int level = 0; level < masked.levels(); ++level) {
        QVERIFY(!masked.points(level).empty());
        // Every level of the masked model keeps some points, but fewer than the unmasked model at
        // the same level.
        QVERIFY(masked.points(level).size() < whole.points(level).size());
        // Halved masks keep blocks that are partly inside, so the coarser levels may reach one
        // pixel past the middle.
        for (const ShapePoint &point : masked.points(level))
            QVERIFY(point.x < 1.0f);
    }
    for (const ShapePoint &point : whole.points(0)) {
        const float length = std::hypot(point.gx, point.gy);
        // Gradient directions at level 0 are unit vectors, or zero.
        QVERIFY(qAbs(length - 1.0f) < 1e-4f || length == 0.0f);
    }
}

void TestShapeModel::findsShiftedPatch_data()
{
    QTest::addColumn<double>("angleLimit");
    QTest::addColumn<double>("angleTolerance");
    QTest::newRow("translation") << 0.0 << 0.0;
    // Turned a few tenths of a degree, a 64 x 48 patch scores within 1e-4 of unturned.
    QTest::newRow("rotation") << 5.0 << 0.5;
}

void TestShapeModel::findsShiftedPatch()
{
    QFETCH(double, angleLimit);
    QFETCH(double, angleTolerance);

    const cv::Mat image = TestScenes::scene(cv::Size(200, 160));
    const cv::Rect patchRect(70, 50, 64, 48);
    ShapeModel model;
    model.train(image(patchRect).clone());
    // 64 x 48 gives two levels, as 48 >> 1 = 24 is at least 15 and 48 >> 2 = 12 is not.
    QCOMPARE(model.levels(), 2);

    const cv::Mat moved = TestScenes::shifted(image, cv::Point(-9, 13), 90);
    const ShapeMatch match = model.find(moved, angleLimit);
    // The position is the patch's centre in the shifted image: 70 + 32 - 9 = 93 and 50 + 24 + 13 =
    // 87.
    QCOMPARE(match.position, cv::Point(70 + 32 - 9, 50 + 24 + 13));
    QVERIFY(qAbs(match.angle) <= angleTolerance);
    QVERIFY2(match.score > 0.8, qPrintable(QString::number(match.score)));

    // A flat image has no edges to match, so the score is exactly zero.
    QCOMPARE(model.find(cv::Mat(160, 200, CV_8UC1, cv::Scalar(128)), angleLimit).score, 0.0);
}

QTEST_APPLESS_MAIN(TestShapeModel)
#include "tst_shapemodel.moc"
