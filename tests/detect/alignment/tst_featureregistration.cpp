/*
 * Checks FeatureRegistration on textured test scenes. It covers the scale at which features are
 * detected, the mask built from regions, and what prepareRegistration learns or keeps. It also
 * checks whether alignFrame finds a homography that takes frame points back to the template points
 * they came from. One test rebuilds the whole match from OpenCV's SIFT, FLANN matcher and RANSAC
 * and requires the same pairs and homography. The static warpToTemplate is checked on its own, and
 * frames that cannot be aligned must come back as an equal copy with no matches.
 */
#include "detect/alignment/featureregistration.h"
#include "tests/support/testscenes.h"

#include <QScopeGuard>
#include <QtTest>
#include <opencv2/calib3d.hpp>
#include <set>

namespace {

const cv::Size kCamera(640, 480);

// A region covering the whole image, with no mask of its own and 1 as its third field.
AlignmentRegion wholeImage(cv::Size size)
{
    return {cv::Rect(cv::Point(), size), cv::Mat(), 1};
}

// Where the transform that turned a template into a frame took a template point.
cv::Point2f turnedPoint(cv::Point2f point, cv::Point2f centre, double degrees, cv::Point2f move)
{
    // The point is turned about centre and only then moved: the 2 x 3 matrix is applied by hand
    // and move is added afterwards, so the shift itself is not turned.
    const cv::Mat transform = cv::getRotationMatrix2D(centre, -degrees, 1.0);
    return {float(transform.at<double>(0, 0) * point.x + transform.at<double>(0, 1) * point.y
                  + transform.at<double>(0, 2) + move.x),
            float(transform.at<double>(1, 0) * point.x + transform.at<double>(1, 1) * point.y
                  + transform.at<double>(1, 2) + move.y)};
}

cv::Point2f mapped(const cv::Mat &homography, cv::Point2f point)
{
    std::vector<cv::Point2f> out;
    // perspectiveTransform divides by the third coordinate, so a homography with perspective terms
    // maps the point exactly.
    cv::perspectiveTransform(std::vector<cv::Point2f> {point}, out, homography);
    return out.front();
}

} // namespace

Q_DECLARE_METATYPE(cv::Mat)
Q_DECLARE_METATYPE(cv::Size)
Q_DECLARE_METATYPE(cv::Point2f)

class TestFeatureRegistration : public QObject
{
    Q_OBJECT

private slots:
    void featureScale_data();
    void featureScale();
    void featureMask();
    void preparation();
    void alignsTurnedFrame_data();
    void alignsTurnedFrame();
    void matchesAsOpenCvsMatcherBothWays();
    void warpNeedsFourPairsAndAnEstimate_data();
    void warpNeedsFourPairsAndAnEstimate();
    void framesLeftAlone_data();
    void framesLeftAlone();
};

void TestFeatureRegistration::featureScale_data()
{
    QTest::addColumn<cv::Size>("size");
    QTest::addColumn<double>("scale");
    // The expected scales bring each image to about 500,000 pixels: 0.3158 squared times 2448 x
    // 2048 = 5,013,504 is about 500,000, and 0.6176 squared times 1,310,720 likewise.
    QTest::newRow("2448 x 2048") << cv::Size(2448, 2048) << 0.3158;
    QTest::newRow("1280 x 1024") << cv::Size(1280, 1024) << 0.6176;
    QTest::newRow("640 x 480") << cv::Size(640, 480) << 1.0;
    // 707 x 707 = 499,849 pixels is already below that, so the scale stays at 1.
    QTest::newRow("just below half a megapixel") << cv::Size(707, 707) << 1.0;
}

void TestFeatureRegistration::featureScale()
{
    QFETCH(cv::Size, size);
    QFETCH(double, scale);
    QVERIFY(qAbs(FeatureRegistration::featureScaleFor(size) - scale) < 5e-5);
}

void TestFeatureRegistration::featureMask()
{
    // No region: the default area, reaching the right and bottom edges.
    cv::Mat mask = FeatureRegistration::featureMask(kCamera, {});
    QCOMPARE(mask.size(), kCamera);
    QCOMPARE(mask.type(), CV_8UC1);
    // 480 x 360 is the rectangle from (160, 120) to the bottom right corner: three quarters of
    // each side, starting a quarter in.
    QCOMPARE(cv::countNonZero(mask), 480 * 360);
    QCOMPARE(cv::countNonZero(mask(cv::Rect(160, 120, 480, 360)) == 255), 480 * 360);

    // Region masks are copied into their rectangles, cut at the image's edges.
    cv::Mat ring(40, 40, CV_8UC1, cv::Scalar(0));
    // The ring is a disc of radius 20 less a disc of radius 8, so its mask has a hole that must be
    // copied as zeros.
    cv::circle(ring, cv::Point(20, 20), 20, cv::Scalar(255), cv::FILLED);
    cv::circle(ring, cv::Point(20, 20), 8, cv::Scalar(0), cv::FILLED);
    const cv::Rect ringRect(100, 50, 40, 40);
    // This rectangle ends at (660, 500) and keeps only 20 x 20 pixels inside 640 x 480; with no
    // mask of its own it is filled whole.
    const cv::Rect edgeRect(620, 460, 40, 40);
    mask = FeatureRegistration::featureMask(kCamera, {{ringRect, ring, 1}, {edgeRect, {}, 1}});
    QCOMPARE(cv::countNonZero(mask(ringRect) != ring), 0);
    // When regions are given, the default area is not added: only the ring and the 400 clipped
    // pixels are set.
    QCOMPARE(cv::countNonZero(mask), cv::countNonZero(ring) + 20 * 20);

    // A mask that does not fit its rectangle makes no mask at all.
    QVERIFY(FeatureRegistration::featureMask(kCamera, {{ringRect, cv::Mat(10, 10, CV_8UC1), 1}})
                    .empty());
}

void TestFeatureRegistration::preparation()
{
    const cv::Mat scene = TestScenes::scene(kCamera);
    FeatureRegistration registration;
    QVERIFY(!registration.isPrepared());
    QVERIFY(registration.prepareRegistration(scene, {wholeImage(kCamera)}));
    const size_t keypoints = registration.templateFeatures().keypoints.size();
    // A whole-image region on the test scene yields at least 300 keypoints; that count is kept to
    // compare with below.
    QVERIFY(keypoints >= 300);

    // Features come only from inside the mask: the default area here.
    registration.prepareRegistration(scene, {});
    QVERIFY(!registration.templateFeatures().keypoints.empty());
    // Checked against 159 and 119, one pixel short of the default area's corner at (160, 120).
    for (const cv::KeyPoint &keypoint : registration.templateFeatures().keypoints)
        QVERIFY(keypoint.pt.x >= 159.0f && keypoint.pt.y >= 119.0f);

    // A mask that does not fit stops the preparation and keeps the learned features.
    QVERIFY(registration.prepareRegistration(scene, {wholeImage(kCamera)}));
    QVERIFY(!registration.prepareRegistration(
            cv::Mat(kCamera, CV_8UC1, cv::Scalar(0)),
            {{cv::Rect(10, 10, 50, 50), cv::Mat(20, 20, CV_8UC1, cv::Scalar(255)), 1}}));
    // The failed call above left the keypoints from the whole-image preparation in place.
    QCOMPARE(registration.templateFeatures().keypoints.size(), keypoints);

    // A colour template is taken as grey; a featureless one is prepared but not successful.
    cv::Mat colour;
    cv::cvtColor(scene, colour, cv::COLOR_GRAY2BGR);
    QVERIFY(registration.prepareRegistration(colour, {wholeImage(kCamera)}));
    // A flat image yields no features: the call returns false, yet the registration counts as
    // prepared, with an empty keypoint list.
    QVERIFY(!registration.prepareRegistration(cv::Mat(kCamera, CV_8UC1, cv::Scalar(90)), {}));
    QVERIFY(registration.isPrepared());
    QVERIFY(registration.templateFeatures().keypoints.empty());
}

void TestFeatureRegistration::alignsTurnedFrame_data()
{
    QTest::addColumn<cv::Size>("size");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<cv::Point2f>("move");
    QTest::newRow("640 x 480, full scale") << kCamera << 4.0 << cv::Point2f(10, -7);
    QTest::newRow("2448 x 2048, scaled features")
            << cv::Size(2448, 2048) << -2.0 << cv::Point2f(-30, 20);
}

void TestFeatureRegistration::alignsTurnedFrame()
{
    QFETCH(cv::Size, size);
    QFETCH(double, degrees);
    QFETCH(cv::Point2f, move);

    const cv::Mat scene = TestScenes::scene(size);
    FeatureRegistration registration;
    registration.prepareRegistration(scene, {});
    // prepareRegistration keeps the scale that featureScaleFor gives for the template's size: 1
    // for 640 x 480, about 0.3158 for 2448 x 2048.
    QVERIFY(qAbs(registration.featureScale() - FeatureRegistration::featureScaleFor(size)) < 1e-12);

    const cv::Point2f centre(size.width / 2.0f, size.height / 2.0f);
    const cv::Mat frame = TestScenes::turned(scene, centre, degrees, move, 90);
    const cv::Mat aligned = registration.alignFrame(frame);

    const RegistrationResult &result = registration.lastResult();
    QVERIFY(result.aligned);
    // Four pairs are the fewest a homography can be estimated from.
    QVERIFY(result.matches >= 4);
    QCOMPARE(aligned.size(), size);
    // Frame points land on the template points they came from.
    for (const cv::Point2f &point : {centre, cv::Point2f(size.width * 0.3f, size.height * 0.7f),
                                     cv::Point2f(size.width * 0.8f, size.height * 0.3f)}) {
        // turnedPoint gives where a template point went in the frame; the found homography maps
        // frame to template, so it must bring the point back to within one pixel.
        const cv::Point2f back =
                mapped(result.homography, turnedPoint(point, centre, degrees, move));
        QVERIFY2(cv::norm(back - point) < 1.0,
                 qPrintable(QStringLiteral("%1, %2 -> %3, %4")
                                    .arg(point.x)
                                    .arg(point.y)
                                    .arg(back.x)
                                    .arg(back.y)));
    }
    const cv::Rect middle(size.width / 4, size.height / 4, size.width / 2, size.height / 2);
    const double before = TestScenes::meanDifference(frame, scene, middle);
    const double after = TestScenes::meanDifference(aligned, scene, middle);
    // Over the middle half of the image, the mean grey difference must fall below 2 and to under a
    // tenth of what it was before alignment.
    QVERIFY2(after < 2.0 && after < before / 10,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
}

// The matches are those of OpenCV's FLANN-based matcher, best of the two nearest both ways. The
// k-d trees are random, grown from the building thread's OpenCV generator; on one thread, with
// the same seeds, they grow alike, and the matches must be the same ones.
void TestFeatureRegistration::matchesAsOpenCvsMatcherBothWays()
{
    const int threads = cv::getNumThreads();
    // The guard restores the thread count even when a failed check returns early.
    const auto restoreThreads = qScopeGuard([threads] { cv::setNumThreads(threads); });
    // With one thread, the trees are built on this thread, whose generator the seeds below set.
    cv::setNumThreads(1);
    const cv::Mat scene = TestScenes::scene(kCamera);
    const cv::Mat frame = TestScenes::turned(scene, cv::Point2f(320, 240), 3.0, {12, -8}, 90);
    FeatureRegistration registration;
    // Seed 7 before the template's trees are built and 11 before matching; the reference matcher
    // below repeats the same order.
    cv::setRNGSeed(7);
    QVERIFY(registration.prepareRegistration(scene, {wholeImage(kCamera)}));
    cv::setRNGSeed(11);
    registration.alignFrame(frame);

    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    // SIFT with no feature limit, 3 layers per octave, contrast threshold 0.04, edge threshold 10
    // and sigma 1.6, inside the registration's mask; at 640 x 480 the scale is 1, so the frame is
    // used as it is.
    cv::SIFT::create(0, 3, 0.04, 10, 1.6)
            ->detectAndCompute(frame, registration.scaledMask(), keypoints, descriptors);
    const cv::Mat &templateDescriptors = registration.templateFeatures().descriptors;
    cv::FlannBasedMatcher templateMatcher;
    cv::setRNGSeed(7);
    templateMatcher.add(templateDescriptors);
    templateMatcher.train();
    cv::setRNGSeed(11);
    std::vector<std::vector<cv::DMatch>> forward;
    std::vector<std::vector<cv::DMatch>> backward;
    // Forward queries the frame's descriptors against the trained template matcher; backward
    // queries the template's descriptors against the frame, with a fresh matcher.
    templateMatcher.knnMatch(descriptors, forward, 2);
    cv::FlannBasedMatcher().knnMatch(templateDescriptors, descriptors, backward, 2);

    std::vector<cv::Point2f> framePoints;
    std::vector<cv::Point2f> templatePoints;
    std::set<std::pair<int, int>> pairs;
    // Keeps the nearest match when it is clearly better than the second. Each pair is stored as
    // (frame index, template index) whichever side asked, and a pair already taken from the other
    // direction is dropped.
    const auto take = [&](const std::vector<cv::DMatch> &nearest, bool fromFrame) {
        // Ratio test at 0.6: distances 100 and 200 pass since 100 < 120, while 100 and 150 fail
        // since 100 is not below 90.
        if (nearest.size() < 2 || !(nearest[0].distance < 0.6f * nearest[1].distance))
            return;
        const int i = fromFrame ? nearest[0].queryIdx : nearest[0].trainIdx;
        const int j = fromFrame ? nearest[0].trainIdx : nearest[0].queryIdx;
        if (!pairs.emplace(i, j).second)
            return;
        framePoints.push_back(keypoints[size_t(i)].pt);
        templatePoints.push_back(registration.templateFeatures().keypoints[size_t(j)].pt);
    };
    for (const std::vector<cv::DMatch> &nearest : forward)
        take(nearest, true);
    for (const std::vector<cv::DMatch> &nearest : backward)
        take(nearest, false);

    // The registration's match count must equal the number of distinct pairs, and the comparison
    // only means something with more than 100 of them.
    QCOMPARE(registration.lastResult().matches, int(framePoints.size()));
    QVERIFY(framePoints.size() > 100);
    // RANSAC with a 3-pixel reprojection threshold, at most 2000 iterations and 0.995 confidence;
    // the result must be identical to the registration's, not merely close.
    const cv::Mat homography = cv::findHomography(framePoints, templatePoints, cv::RANSAC, 3.0,
                                                  cv::noArray(), 2000, 0.995);
    QCOMPARE(cv::norm(registration.lastResult().homography, homography, cv::NORM_INF), 0.0);
}

void TestFeatureRegistration::warpNeedsFourPairsAndAnEstimate_data()
{
    QTest::addColumn<QVector<cv::Point2f>>("framePoints");
    QTest::addColumn<bool>("warped");
    QTest::newRow("3 pairs") << QVector<cv::Point2f> {{10, 10}, {300, 20}, {40, 400}} << false;
    QTest::newRow("4 pairs") << QVector<cv::Point2f> {{10, 10}, {300, 20}, {40, 400}, {500, 300}}
                             << true;
    QTest::newRow("on one line: no estimate")
            << QVector<cv::Point2f> {{10, 10}, {20, 20}, {30, 30}, {40, 40}, {50, 50}} << false;
}

void TestFeatureRegistration::warpNeedsFourPairsAndAnEstimate()
{
    QFETCH(QVector<cv::Point2f>, framePoints);
    QFETCH(bool, warped);

    // The template points lie 5 left of and 3 above the frame points.
    const std::vector<cv::Point2f> from(framePoints.begin(), framePoints.end());
    std::vector<cv::Point2f> to;
    for (const cv::Point2f &point : from)
        to.push_back(point - cv::Point2f(5, 3));
    const cv::Mat frame = TestScenes::scene(kCamera);
    cv::Mat homography;
    // warpToTemplate reports the homography through the pointer and leaves it empty when it did
    // not warp.
    const cv::Mat aligned = FeatureRegistration::warpToTemplate(frame, from, to, &homography);

    QCOMPARE(homography.empty(), !warped);
    if (warped) {
        const cv::Rect kept(0, 0, 630, 470);
        // Template points lie at frame point minus (5, 3), so aligned(x, y) samples frame(x + 5, y
        // + 3); the 630 x 470 rectangle is where that source stays inside the frame.
        QVERIFY(cv::norm(aligned(kept), frame(kept + cv::Point(5, 3)), cv::NORM_INF) <= 1.0);
        // Columns 636 to 639 would sample from x = 641 to 644, beyond the frame, and come out
        // black.
        QCOMPARE(cv::countNonZero(aligned(cv::Rect(636, 0, 4, 480))), 0);
    } else {
        QCOMPARE(cv::norm(aligned, frame, cv::NORM_INF), 0.0);
    }
}

void TestFeatureRegistration::framesLeftAlone_data()
{
    QTest::addColumn<cv::Mat>("frame");
    QTest::addColumn<bool>("prepared");
    QTest::newRow("nothing to match") << cv::Mat(kCamera, CV_8UC1, cv::Scalar(90)) << true;
    // A four-channel frame, given to a registration prepared from the grey scene.
    QTest::newRow("colour frame") << cv::Mat(kCamera, CV_8UC4, cv::Scalar(10, 20, 30, 0)) << true;
    QTest::newRow("not prepared") << TestScenes::shifted(TestScenes::scene(kCamera), {5, 5}, 0)
                                  << false;
}

void TestFeatureRegistration::framesLeftAlone()
{
    QFETCH(cv::Mat, frame);
    QFETCH(bool, prepared);

    FeatureRegistration registration;
    if (prepared)
        QVERIFY(registration.prepareRegistration(TestScenes::scene(kCamera),
                                                 {wholeImage(kCamera)}));
    const cv::Mat aligned = registration.alignFrame(frame);
    QCOMPARE(aligned.type(), frame.type());
    QCOMPARE(cv::norm(aligned, frame, cv::NORM_INF), 0.0);
    // Equal pixels and type but a separate buffer: the frame is returned as a copy, not as the
    // same image.
    QVERIFY(aligned.data != frame.data);
    QCOMPARE(registration.lastResult().matches, 0);
    QVERIFY(!registration.lastResult().aligned);
}

QTEST_APPLESS_MAIN(TestFeatureRegistration)
#include "tst_featureregistration.moc"
