/*
 * Checks TargetPositioning on a synthetic 640 x 480 scene. preparePositioning takes a template and
 * a list of alignment regions and fixes the target rect, reference centre, least match, search
 * rect and rotation mode. correctMotion then finds the target in a frame, records a
 * PositioningResult and returns the frame moved back. correct applies a hand-made result, so the
 * score threshold can be tested without a search. Each test prepares its own object, since what
 * preparation chose governs every later call.
 */
#include "detect/alignment/targetpositioning.h"
#include "tests/support/testscenes.h"

#include <QtTest>

namespace {

// Size of every scene and frame in these tests.
const cv::Size kCamera(640, 480);
// Turns are measured well only on targets of this size: the coarsest level must already find
// the angle to within a few tenths of a degree.
const cv::Rect kTarget(220, 140, 200, 200);
// Middle of kTarget: 220 + 200 / 2 = 320 and 140 + 200 / 2 = 240. Frames are turned about this
// point.
const cv::Point kCentre(320, 240);

// An alignment region whose mask is all 255 over the whole rect, so every pixel of the rect takes
// part; leastMatch defaults to 10.
AlignmentRegion positionRegion(const cv::Rect &rect, int leastMatch = 10)
{
    return {rect, cv::Mat(rect.size(), CV_8UC1, cv::Scalar(255)), leastMatch};
}

} // namespace

// Lets QFETCH carry OpenCV types in the data-driven tests.
Q_DECLARE_METATYPE(cv::Mat)
Q_DECLARE_METATYPE(cv::Point)
Q_DECLARE_METATYPE(cv::Rect)

class TestTargetPositioning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void targetArea();
    void angleLimit_data();
    void angleLimit();
    void searchRect_data();
    void searchRect();
    void shiftedFrameIsMovedBack_data();
    void shiftedFrameIsMovedBack();
    void unturnedFrameKeepsItsAngle_data();
    void unturnedFrameKeepsItsAngle();
    void turnedFrameIsTurnedBack_data();
    void turnedFrameIsTurnedBack();
    void minimumScore_data();
    void minimumScore();
    void framesLeftAlone_data();
    void framesLeftAlone();

private:
    cv::Mat m_template;
};

void TestTargetPositioning::initTestCase()
{
    // Built once and only read afterwards, so every test compares against the same scene.
    m_template = TestScenes::scene(kCamera);
}

void TestTargetPositioning::targetArea()
{
    TargetPositioning positioning;
    // With no regions, the target falls back to (160, 120, 480, 360), with its centre at 160 + 480
    // / 2 = 400 and 120 + 360 / 2 = 300, and the least match is 5.
    QVERIFY(positioning.preparePositioning(m_template, {}, 0, 8000));
    QVERIFY(positioning.isReady());
    QCOMPARE(positioning.targetRect(), cv::Rect(160, 120, 480, 360));
    QCOMPARE(positioning.referenceCentre(), cv::Point(400, 300));
    QCOMPARE(positioning.leastMatch(), 5);

    // The first region gives the least match (and its mask when it fits), the last the target.
    const cv::Rect second(40, 30, 61, 45);
    QVERIFY(positioning.preparePositioning(
            m_template, {positionRegion(kTarget, 37), positionRegion(second, 12)}, 0, 8000));
    QCOMPARE(positioning.targetRect(), second);
    // Integer halving of the rect's size: 61 / 2 = 30 and 45 / 2 = 22.
    QCOMPARE(positioning.referenceCentre(), cv::Point(40 + 30, 30 + 22));
    QCOMPARE(positioning.leastMatch(), 37);
    // A 61 x 45 target gives a model of only two levels.
    QCOMPARE(positioning.model().levels(), 2);

    // A region reaching past the image is cut at its edges; one entirely outside is skipped.
    QVERIFY(positioning.preparePositioning(
            m_template,
            {positionRegion(cv::Rect(600, 440, 80, 80)), positionRegion(cv::Rect(700, 0, 20, 20))},
            0, 8000));
    // 600 + 80 runs past 640, so the width is cut to 40 (and the height likewise). The second
    // region, at x 700, is dropped, so the first one stays the last one kept and becomes the
    // target.
    QCOMPARE(positioning.targetRect(), cv::Rect(600, 440, 40, 40));

    // An empty template makes preparation fail and clears the ready state left by the previous
    // successful call.
    QVERIFY(!positioning.preparePositioning(cv::Mat(), {}, 0, 8000));
    QVERIFY(!positioning.isReady());
}

void TestTargetPositioning::angleLimit_data()
{
    // Limits 1 to 180 are kept as given; 0 and anything above 180 give translation only, with a
    // limit of 0.
    QTest::addColumn<int>("rotationAngle");
    QTest::addColumn<int>("limit");
    QTest::newRow("0: translation only") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("10") << 10 << 10;
    QTest::newRow("180") << 180 << 180;
    QTest::newRow("181: translation only") << 181 << 0;
    QTest::newRow("200: translation only") << 200 << 0;
}

void TestTargetPositioning::angleLimit()
{
    QFETCH(int, rotationAngle);
    QFETCH(int, limit);

    TargetPositioning positioning;
    QVERIFY(positioning.preparePositioning(m_template, {positionRegion(kTarget)}, rotationAngle,
                                           8000));
    QCOMPARE(positioning.angleLimit(), limit);
    QCOMPARE(positioning.mode(),
             limit > 0 ? TargetPositioning::RotationMode : TargetPositioning::TranslationMode);

    // A frame turned by 3 degrees is turned back only when a turn is searched.
    const cv::Mat frame =
            TestScenes::turned(m_template, cv::Point2f(kCentre), 3.0, cv::Point2f(0, 0), 90);
    // The returned frame is not needed; only the recorded result is checked.
    positioning.correctMotion(frame);
    QVERIFY(positioning.lastResult().found());
    // A limit below 3 but above 0 (the row "1") cannot reach the 3 degree turn, so its angle is
    // left unchecked.
    if (limit >= 3)
        QVERIFY(qAbs(positioning.lastResult().angle - 3.0) <= 0.2);
    else if (limit == 0)
        QCOMPARE(positioning.lastResult().angle, 0.0);
}

void TestTargetPositioning::searchRect_data()
{
    QTest::addColumn<cv::Rect>("target");
    QTest::addColumn<int>("maxOffset");
    QTest::addColumn<cv::Rect>("expected");
    // An offset of 8000 covers the whole image. An offset of 20 grows kTarget by 20 on each side,
    // to (200, 120, 240, 240). At the corner, (10, 430, 40, 40) grows to (-10, 410, 80, 80), which
    // is cut to the image as (0, 410, 70, 70).
    QTest::newRow("8000: the whole image") << kTarget << 8000 << cv::Rect(0, 0, 640, 480);
    QTest::newRow("20 inside") << kTarget << 20 << cv::Rect(200, 120, 240, 240);
    QTest::newRow("20 at the corner")
            << cv::Rect(10, 430, 40, 40) << 20 << cv::Rect(0, 410, 70, 70);
}

void TestTargetPositioning::searchRect()
{
    QFETCH(cv::Rect, target);
    QFETCH(int, maxOffset);
    QFETCH(cv::Rect, expected);

    TargetPositioning positioning;
    QVERIFY(positioning.preparePositioning(m_template, {positionRegion(target)}, 0, maxOffset));
    QCOMPARE(positioning.searchRect(), expected);
}

void TestTargetPositioning::shiftedFrameIsMovedBack_data()
{
    QTest::addColumn<int>("rotationAngle");
    QTest::newRow("translation") << 0;
    QTest::newRow("rotation") << 10;
}

void TestTargetPositioning::shiftedFrameIsMovedBack()
{
    QFETCH(int, rotationAngle);

    TargetPositioning positioning;
    QVERIFY(positioning.preparePositioning(m_template, {positionRegion(kTarget)}, rotationAngle,
                                           60));
    // The frame is moved by (12, -5), so the correcting shift is its negation, and the target's
    // centre is found at kCentre moved by (12, -5).
    const cv::Mat frame = TestScenes::shifted(m_template, cv::Point(12, -5), 128);
    const cv::Mat corrected = positioning.correctMotion(frame);

    const PositioningResult &result = positioning.lastResult();
    QVERIFY2(result.score > 0.8, qPrintable(QString::number(result.score)));
    QCOMPARE(result.shift, cv::Point(-12, 5));
    QCOMPARE(result.position, kCentre + cv::Point(12, -5));
    QCOMPARE(corrected.size(), frame.size());
    QCOMPARE(corrected.type(), CV_8UC1);

    // What came from outside the frame is black; the rest is the template again.
    const cv::Rect kept(0, 5, 640 - 12, 480 - 5);
    // Zeroing the kept part of a copy leaves only the uncovered border, which must then be all
    // zero.
    cv::Mat black = corrected.clone();
    black(kept).setTo(0);
    QCOMPARE(cv::countNonZero(black), 0);
    if (rotationAngle == 0) {
        // A pure translation must give back the template pixel for pixel.
        QCOMPARE(cv::countNonZero(corrected(kept) != m_template(kept)), 0);
    } else {
        // Turns of a few tenths of a degree score within 1e-4 of none on an exact copy.
        QVERIFY(qAbs(result.angle) <= 0.5);
        // With rotation enabled, a small residual angle is accepted, so only the mean difference
        // over the target is bounded.
        QVERIFY(TestScenes::meanDifference(corrected, m_template, kTarget) < 3.0);
    }
}

// Targets of odd sizes put their model points on half pixels; turned by exactly 0 degrees they
// must be placed as in the translation-only search, not pulled apart at the middle.
void TestTargetPositioning::unturnedFrameKeepsItsAngle_data()
{
    QTest::addColumn<cv::Rect>("target");
    QTest::newRow("111 x 95") << cv::Rect(260, 190, 111, 95);
    QTest::newRow("75 x 61") << cv::Rect(250, 200, 75, 61);
    QTest::newRow("371 x 333") << cv::Rect(150, 100, 371, 333);
}

void TestTargetPositioning::unturnedFrameKeepsItsAngle()
{
    QFETCH(cv::Rect, target);

    TargetPositioning positioning;
    // The rotation search, limited to 8 degrees here, must still give exactly 0 degrees and the
    // same integer shift for each odd-sized target.
    QVERIFY(positioning.preparePositioning(m_template, {positionRegion(target)}, 8, 60));
    positioning.correctMotion(TestScenes::shifted(m_template, cv::Point(10, 4), 90));
    const PositioningResult &result = positioning.lastResult();
    QCOMPARE(result.shift, cv::Point(-10, -4));
    QVERIFY2(qAbs(result.angle) < 1e-6, qPrintable(QString::number(result.angle)));
}

void TestTargetPositioning::turnedFrameIsTurnedBack_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<cv::Point>("move");
    QTest::newRow("3 clockwise") << 3.0 << cv::Point(7, -9);
    QTest::newRow("4.5 counter-clockwise") << -4.5 << cv::Point(-15, 6);
}

void TestTargetPositioning::turnedFrameIsTurnedBack()
{
    QFETCH(double, degrees);
    QFETCH(cv::Point, move);

    TargetPositioning positioning;
    QVERIFY(positioning.preparePositioning(m_template, {positionRegion(kTarget)}, 10, 60));
    // Turned about the target's centre, so that the centre itself moves by move only.
    const cv::Mat frame =
            TestScenes::turned(m_template, cv::Point2f(kCentre), degrees, cv::Point2f(move), 90);
    const cv::Mat corrected = positioning.correctMotion(frame);

    const PositioningResult &result = positioning.lastResult();
    QVERIFY2(result.found(), qPrintable(QString::number(result.score)));
    QVERIFY2(qAbs(result.angle - degrees) <= 0.2, qPrintable(QString::number(result.angle)));
    // Turning about kCentre moves that centre by move only, so the shift must match the negated
    // move within one pixel.
    QVERIFY(qAbs(result.shift.x + move.x) <= 1);
    QVERIFY(qAbs(result.shift.y + move.y) <= 1);

    const double before = TestScenes::meanDifference(frame, m_template, kTarget);
    const double after = TestScenes::meanDifference(corrected, m_template, kTarget);
    // The correction must bring the mean difference below 6 and below a quarter of its value
    // before correction.
    QVERIFY2(after < 6.0 && after < before / 4,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
}

void TestTargetPositioning::minimumScore_data()
{
    QTest::addColumn<int>("rotationAngle");
    QTest::addColumn<double>("score");
    QTest::addColumn<bool>("moved");
    QTest::newRow("0.09") << 0 << 0.09 << false;
    QTest::newRow("0.1") << 0 << 0.1 << true;
    QTest::newRow("0.09 with rotation") << 10 << 0.09 << false;
    QTest::newRow("0.1 with rotation") << 10 << 0.1 << true;
}

void TestTargetPositioning::minimumScore()
{
    QFETCH(int, rotationAngle);
    QFETCH(double, score);
    QFETCH(bool, moved);

    TargetPositioning positioning;
    QVERIFY(positioning.preparePositioning(m_template, {positionRegion(kTarget)}, rotationAngle,
                                           60));
    // A hand-built result lets the threshold be tested exactly: 0.09 is not found and 0.1 is, both
    // with and without rotation.
    PositioningResult result;
    result.score = score;
    result.shift = cv::Point(-12, 5);
    const cv::Mat corrected = positioning.correct(m_template, result);
    QCOMPARE(result.found(), moved);
    // A result that is not found leaves the frame unchanged pixel for pixel.
    QCOMPARE(cv::countNonZero(corrected != m_template) == 0, !moved);
    // A shift of (-12, 5) moves content 12 left and 5 down: corrected (x, y + 5) equals template
    // (x + 12, y) over the 628 x 475 overlap.
    if (moved)
        QCOMPARE(cv::countNonZero(corrected(cv::Rect(0, 5, 628, 475))
                                  != m_template(cv::Rect(12, 0, 628, 475))),
                 0);
}

// Frames that cannot be corrected come back as they are.
void TestTargetPositioning::framesLeftAlone_data()
{
    QTest::addColumn<cv::Mat>("frame");
    QTest::addColumn<bool>("prepared");
    // A flat grey frame gives nothing to match, a CV_8UC4 frame is not the CV_8UC1 the search
    // works on, and an unprepared object has no model.
    QTest::newRow("nothing to find") << cv::Mat(kCamera, CV_8UC1, cv::Scalar(128)) << true;
    QTest::newRow("colour frame") << cv::Mat(kCamera, CV_8UC4, cv::Scalar(10, 20, 30, 0)) << true;
    QTest::newRow("not prepared") << TestScenes::shifted(TestScenes::scene(kCamera), {5, 5}, 0)
                                  << false;
}

void TestTargetPositioning::framesLeftAlone()
{
    QFETCH(cv::Mat, frame);
    QFETCH(bool, prepared);

    TargetPositioning positioning;
    if (prepared)
        QVERIFY(positioning.preparePositioning(m_template, {positionRegion(kTarget)}, 10, 60));
    const cv::Mat corrected = positioning.correctMotion(frame);
    QCOMPARE(corrected.type(), frame.type());
    QCOMPARE(corrected.size(), frame.size());
    QCOMPARE(cv::norm(corrected, frame, cv::NORM_INF), 0.0);
    QVERIFY(corrected.data != frame.data);
    QVERIFY(!positioning.lastResult().found());
}

// No QApplication is needed; the tests use neither widgets nor events.
QTEST_APPLESS_MAIN(TestTargetPositioning)
#include "tst_targetpositioning.moc"
