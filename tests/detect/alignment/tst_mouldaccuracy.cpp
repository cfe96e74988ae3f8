#include "detect/alignment/featureregistration.h"
#include "detect/alignment/targetpositioning.h"
#include "tests/support/testscenes.h"
#include "tools/mouldgen/mouldimagegenerator.h"

#include <QtTest>

namespace {

const cv::Size kCamera(1280, 1024);
using Scene = MouldImageGenerator::Scene;

struct Pose
{
    double degrees;
    cv::Point2f move;
};

// Mould and camera moved between the template and the frame: up to 40 pixels and 5 degrees.
const Pose kPoses[] = {{3.5, {36, 10}},   {-3.7, {-38, -15}}, {0.9, {11, -39}},
                       {-4.9, {-24, 39}}, {5.0, {40, -40}},   {-5.0, {-40, 40}}};

// Pixels of the frame judged against the template: 130 pixels inside the edges, where every
// pose above still shows the mould.
const cv::Rect kJudged(130, 130, 1280 - 260, 1024 - 260);

// The defect comparison with one template, as a region over the judged area judges with the
// default settings: a pixel alarms when it is more than 25 grey levels off the template, except
// on the template's edges, which tolerate anything; alarms are opened with a 3 x 3 ellipse and
// more than 100 alarm pixels make the frame NG.
constexpr int kSensitivity = 25;
constexpr int kAlarmArea = 100;

int alarmPixels(const cv::Mat &frame, const cv::Mat &templateImage)
{
    cv::Mat edges;
    cv::Canny(templateImage(kJudged), edges, 100, 150, 3, false);
    cv::Mat difference;
    cv::absdiff(frame(kJudged), templateImage(kJudged), difference);
    cv::Mat alarms = difference > kSensitivity;
    alarms.setTo(0, edges);
    cv::morphologyEx(alarms, alarms, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
    return cv::countNonZero(alarms);
}

} // namespace

Q_DECLARE_METATYPE(Scene)

// Frames of the demo mould, moved and turned, corrected as the cycle does it (alignment, then
// motion correction) and compared with the template: good frames must come back clean, faults
// must stay visible.
class TestMouldAccuracy : public QObject
{
    Q_OBJECT

private slots:
    void correctedFrames_data();
    void correctedFrames();
};

void TestMouldAccuracy::correctedFrames_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<bool>("align");
    QTest::addColumn<bool>("position");
    for (const Scene scene : {Scene::Product, Scene::Empty}) {
        const QString name = MouldImageGenerator::sceneName(scene);
        QTest::addRow("%s, motion correction", qPrintable(name)) << scene << false << true;
        QTest::addRow("%s, angle correction", qPrintable(name)) << scene << true << false;
        QTest::addRow("%s, both", qPrintable(name)) << scene << true << true;
    }
}

void TestMouldAccuracy::correctedFrames()
{
    QFETCH(Scene, scene);
    QFETCH(bool, align);
    QFETCH(bool, position);

    MouldImageGenerator generator(QSize(kCamera.width, kCamera.height), 1, 0);
    const cv::Mat templateImage = generator.render(scene, QStringLiteral("good"), 0);
    // Angle-correction region over the whole mould: with the default area alone the features
    // lie in the lower right three quarters, and a turned frame is off by a pixel or two in the
    // upper left.
    FeatureRegistration registration;
    registration.prepareRegistration(templateImage, {{cv::Rect(40, 40, 1200, 944), cv::Mat(), 1}});
    TargetPositioning positioning;
    const cv::Rect target(320, 256, 640, 512);
    QVERIFY(positioning.preparePositioning(templateImage, {{target, cv::Mat(), 10}}, 10, 60));

    int frame = 0;
    for (const QString &variant : MouldImageGenerator::variants(scene)) {
        const bool good = variant == QLatin1String("good");
        for (int i = 0; i < 2; ++i, ++frame) {
            const Pose &pose = kPoses[frame % std::size(kPoses)];
            const cv::Mat raw = TestScenes::turnedInView(generator.render(scene, variant, i + 1),
                                                         pose.degrees, pose.move);

            const cv::Mat aligned = align ? registration.alignFrame(raw) : raw;
            const cv::Mat corrected = position ? positioning.correctMotion(aligned) : aligned;
            const int before = alarmPixels(raw, templateImage);
            const int after = alarmPixels(corrected, templateImage);
            const QByteArray what = QStringLiteral("%1 frame %2: %3 -> %4 alarm pixels")
                                            .arg(variant)
                                            .arg(i + 1)
                                            .arg(before)
                                            .arg(after)
                                            .toUtf8();
            if (align)
                QVERIFY2(registration.lastResult().aligned, what.constData());
            if (position)
                QVERIFY2(positioning.lastResult().found(), what.constData());
            if (good) {
                QVERIFY2(before > 10 * kAlarmArea, what.constData());
                QVERIFY2(after <= kAlarmArea, what.constData());
            } else {
                QVERIFY2(after > kAlarmArea, what.constData());
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestMouldAccuracy)
#include "tst_mouldaccuracy.moc"
