/*
 * Checks FastRegistration against frames drawn by MouldImageGenerator, whose motion is known. A
 * generator with no jitter renders the template that is handed to prepare, and a shaking one
 * renders the frames. The shaking generator's pose for each frame is the motion that estimate must
 * return. alignFrame, with or without areas, is then checked pixel by pixel against its input, and
 * lastResult tells whether the last call aligned. Pictures that do not show the prepared mould
 * must come back unaligned and unchanged.
 */
#include "detect/alignment/fastregistration.h"
#include "mouldimagegenerator.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

using Scene = MouldImageGenerator::Scene;

Q_DECLARE_METATYPE(Scene)

namespace {

// A press that shakes: up to 8 pixels and 1 degree, the light 10 % either way, a little blur.
MouldImageGenerator::Jitter shaking()
{
    MouldImageGenerator::Jitter jitter;
    jitter.shift = 8;
    jitter.angle = 1;
    jitter.light = 0.1;
    jitter.blur = 1;
    return jitter;
}

MouldImageGenerator::Jitter standingStill()
{
    MouldImageGenerator::Jitter jitter;
    // Blur is not set here, so it keeps whatever Jitter starts with; only shift, angle and light
    // are zeroed.
    jitter.shift = jitter.angle = jitter.light = 0;
    return jitter;
}

} // namespace

// The fast registration against mould frames whose pose is known: the motion it finds is the
// one drawn, and what shows something else is not aligned.
class TestFastRegistration : public QObject
{
    Q_OBJECT

private slots:
    void findsTheDrawnMotion_data();
    void findsTheDrawnMotion();
    void alignsOnlyTheAreasItIsGiven();
    void foreignPicturesAreNotAligned_data();
    void foreignPicturesAreNotAligned();
};

void TestFastRegistration::findsTheDrawnMotion_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<int>("camera");

    QTest::newRow("640 x 512 product") << QSize(640, 512) << Scene::Product << 0;
    QTest::newRow("640 x 512 empty mould") << QSize(640, 512) << Scene::Empty << 1;
    // Reduced before it is compared.
    QTest::newRow("1280 x 1024 empty mould") << QSize(1280, 1024) << Scene::Empty << 0;
    QTest::newRow("2448 x 2048 product") << QSize(2448, 2048) << Scene::Product << 2;
}

void TestFastRegistration::findsTheDrawnMotion()
{
    QFETCH(QSize, size);
    QFETCH(Scene, scene);
    QFETCH(int, camera);
    // Both generators take the same size, 7 and camera and differ only in jitter, so the shaking
    // one's pose for a frame is the motion between the template and that frame.
    MouldImageGenerator still(size, 7, camera, standingStill());
    MouldImageGenerator press(size, 7, camera, shaking());
    FastRegistration registration;
    // prepare has to succeed before estimate is called; the template is frame 100 of the still
    // generator.
    QVERIFY(registration.prepare(still.render(scene, "good", 100)));

    for (int frame = 0; frame < 5; ++frame) {
        const MouldImageGenerator::Pose drawn = press.pose(frame);
        const FastRegistrationResult found =
                registration.estimate(press.render(scene, "good", frame));
        const QByteArray what = QStringLiteral("frame %1: drawn %2, %3, %4 deg; found %5, %6, %7 "
                                               "deg, correlation %8")
                                        .arg(frame)
                                        .arg(drawn.dx)
                                        .arg(drawn.dy)
                                        .arg(drawn.angle)
                                        .arg(found.dx)
                                        .arg(found.dy)
                                        .arg(found.angle)
                                        .arg(found.correlation)
                                        .toUtf8();
        QVERIFY2(found.aligned, what.constData());
        // The shift must be found to within 0.3 pixel and the angle to within 0.1 degree; the
        // message shows the drawn and found values side by side.
        QVERIFY2(std::abs(found.dx - drawn.dx) < 0.3, what.constData());
        QVERIFY2(std::abs(found.dy - drawn.dy) < 0.3, what.constData());
        QVERIFY2(std::abs(found.angle - drawn.angle) < 0.1, what.constData());
    }
}

// What is judged is aligned as in the whole frame; the rest stays as it came.
void TestFastRegistration::alignsOnlyTheAreasItIsGiven()
{
    const QSize size(640, 512);
    MouldImageGenerator still(size, 7, 0, standingStill());
    MouldImageGenerator press(size, 7, 0, shaking());
    FastRegistration registration;
    QVERIFY(registration.prepare(still.render(Scene::Product, "good", 100)));
    const cv::Mat frame = press.render(Scene::Product, "good", 2);

    // The whole frame, aligned, is the reference the areas are compared with.
    const cv::Mat whole = registration.alignFrame(frame);
    // One area reaches past the image's edge.
    const std::vector<cv::Rect> areas {{40, 30, 200, 150}, {500, 400, 200, 200}};
    const cv::Mat partly = registration.alignFrame(frame, areas);
    QVERIFY(registration.lastResult().aligned);
    // Marks every pixel inside some area, so the checks below can look at the rest on its own.
    cv::Mat inAreas(frame.size(), CV_8UC1, cv::Scalar(0));
    for (const cv::Rect &area : areas) {
        // Clipping to the image: {500, 400, 200, 200} becomes {500, 400, 140, 112} on a 640 x 512
        // frame.
        const cv::Rect inside = area & cv::Rect(0, 0, frame.cols, frame.rows);
        inAreas(inside).setTo(255);
        // The warp places pixels to 1/32 of a pixel from where each area starts: on the
        // steepest edges that is a few grey levels.
        QVERIFY(cv::norm(partly(inside), whole(inside), cv::NORM_INF) <= 4);
    }
    QCOMPARE(cv::norm(partly, frame, cv::NORM_INF, ~inAreas), 0.0);
    // The whole-frame warp does change pixels outside the areas, so the equality above shows that
    // the areas were kept to, not that the frame had not moved.
    QVERIFY(cv::norm(whole, frame, cv::NORM_INF, ~inAreas) > 0);
}

void TestFastRegistration::foreignPicturesAreNotAligned_data()
{
    QTest::addColumn<QString>("picture");

    QTest::newRow("flat grey") << "flat";
    QTest::newRow("another camera's mould") << "other";
    QTest::newRow("another size") << "size";
}

void TestFastRegistration::foreignPicturesAreNotAligned()
{
    QFETCH(QString, picture);
    const QSize size(640, 512);
    MouldImageGenerator still(size, 7, 0, standingStill());
    FastRegistration registration;
    QVERIFY(registration.prepare(still.render(Scene::Empty, "good", 100)));

    cv::Mat frame;
    // Three foreign pictures: flat grey at the template's size, a mould from a generator built
    // with other arguments, and flat grey at half the size, which is the else branch taken for
    // "size".
    if (picture == QLatin1String("flat"))
        frame = cv::Mat(512, 640, CV_8UC1, cv::Scalar(128));
    else if (picture == QLatin1String("other"))
        frame = MouldImageGenerator(size, 99, 3, standingStill()).render(Scene::Product, "good", 1);
    else
        frame = cv::Mat(256, 320, CV_8UC1, cv::Scalar(128));
    const cv::Mat judged = registration.alignFrame(frame);
    // The refusal shows only in lastResult; the returned image is checked next.
    QVERIFY(!registration.lastResult().aligned);
    // Judged as it came.
    QCOMPARE(judged.size(), frame.size());
    QCOMPARE(cv::norm(judged, frame, cv::NORM_INF), 0.0);
}

// QTEST_APPLESS_MAIN runs the slots without creating a QApplication.
QTEST_APPLESS_MAIN(TestFastRegistration)
#include "tst_fastregistration.moc"
