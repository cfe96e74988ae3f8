/*
 * Tests MouldImageGenerator and DemoSet. They check that a rendered frame is fixed by its seed,
 * that good frames differ only slightly from one frame to the next, and that each fault variant
 * changes only a small region. They also check that a jittered frame matches the pose the
 * generator reports, and that DemoSet writes replay folders, pose files and templates that
 * ReplayCamera can enumerate and open. Each slot builds its own generators from a size, a seed and
 * a camera index, so no state passes between slots. The written sets go into QTemporaryDir
 * folders.
 */
#include "camera/replay/replaycamera.h"
#include "demoset.h"
#include "mouldimagegenerator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <opencv2/imgproc.hpp>

using Scene = MouldImageGenerator::Scene;

namespace {

// 320 x 256, or 81,920 pixels; the area thresholds and the 20-pixel inner border below are all
// taken relative to this size.
const QSize kSize(320, 256);

// Counts the pixels whose absolute grey difference exceeds 40, so small noise and lighting changes
// are ignored. When bounds is given, it receives the bounding rectangle of those pixels, which is
// empty if none changed. a and b must have the same size and type for absdiff.
int changedPixels(const cv::Mat &a, const cv::Mat &b, cv::Rect *bounds = nullptr)
{
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    // The comparison yields a 0/255 mask of the same size, and both boundingRect and countNonZero
    // read that mask.
    const cv::Mat changed = difference > 40;
    if (bounds)
        *bounds = cv::boundingRect(changed);
    return cv::countNonZero(changed);
}

// Returns the whole file, or an empty array if it cannot be opened, so a missing file shows up to
// the callers as isEmpty().
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Lets Scene be used as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(Scene)

class TestMouldgen : public QObject
{
    Q_OBJECT

private slots:
    void seedDecidesEveryPixel();
    void goodFramesVaryALittle();
    void faultsShowOnlyWhereTheyAre_data();
    void faultsShowOnlyWhereTheyAre();
    void writesWhatTheReplayCameraAndTemplatesRead();
    void jitteredFramesMoveByTheirDrawnPose_data();
    void jitteredFramesMoveByTheirDrawnPose();
    void jitteredSetWritesItsPoses();
};

// Two generators with the same size, seed and camera must render identical frames, with a largest
// pixel difference of 0. Seed 8 instead of 7 must change at least one pixel. The frame must be
// single-channel 8-bit at the requested size.
void TestMouldgen::seedDecidesEveryPixel()
{
    MouldImageGenerator first(kSize, 7, 0);
    MouldImageGenerator again(kSize, 7, 0);
    MouldImageGenerator otherSeed(kSize, 8, 0);
    const cv::Mat image = first.render(Scene::Product, "good", 3);
    QCOMPARE(image.type(), CV_8UC1);
    QCOMPARE(image.cols, kSize.width());
    QCOMPARE(image.rows, kSize.height());
    QCOMPARE(cv::norm(image, again.render(Scene::Product, "good", 3), cv::NORM_INF), 0.0);
    QVERIFY(cv::norm(image, otherSeed.render(Scene::Product, "good", 3), cv::NORM_INF) > 0);
}

void TestMouldgen::goodFramesVaryALittle()
{
    // Seed 1 with camera 1; frames 0 and 1 of the same empty, good scene are compared.
    MouldImageGenerator generator(kSize, 1, 1);
    const cv::Mat a = generator.render(Scene::Empty, "good", 0);
    const cv::Mat b = generator.render(Scene::Empty, "good", 1);
    // NORM_L1 sums the absolute differences over all 81,920 pixels, and dividing by total() gives
    // a mean per pixel. For example, a sum of 163,840 gives 2.0, which lies inside the accepted
    // range of 0.5 to 15.
    const double meanDifference = cv::norm(a, b, cv::NORM_L1) / a.total();
    QVERIFY2(meanDifference > 0.5 && meanDifference < 15,
             qPrintable(QString::number(meanDifference)));
    // Parts fill the cavities: the product scene is far from the empty one.
    const cv::Mat product = generator.render(Scene::Product, "good", 0);
    // More than a tenth of the frame, that is more than 8,192 of 81,920 pixels, must differ by
    // over 40 grey levels.
    QVERIFY(changedPixels(product, a) > int(a.total() / 10));
}

// Adds one row for each fault variant of each scene, for each of cameras 0 to 2. The good variant
// is left out because it is the reference every fault is compared against.
void TestMouldgen::faultsShowOnlyWhereTheyAre_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("camera");
    for (const Scene scene : {Scene::Product, Scene::Empty}) {
        const QStringList variants = MouldImageGenerator::variants(scene);
        // A failing QCOMPARE here stops the rows from being built, because mid(1) only skips the
        // good variant if good comes first.
        QCOMPARE(variants.first(), QStringLiteral("good"));
        for (const QString &variant : variants.mid(1)) {
            for (int camera = 0; camera < 3; ++camera) {
                QTest::addRow("%s camera %d", qPrintable(variant), camera)
                        << scene << variant << camera;
            }
        }
    }
}

// For frame 2, a fault must change at least 15 pixels by more than 40 levels. The bounding box of
// those pixels must also stay under a quarter of the frame, 20,480 pixels, so a change spread over
// the whole frame fails.
void TestMouldgen::faultsShowOnlyWhereTheyAre()
{
    QFETCH(Scene, scene);
    QFETCH(QString, variant);
    QFETCH(int, camera);

    MouldImageGenerator generator(kSize, 3, camera);
    const cv::Mat good = generator.render(scene, "good", 2);
    const cv::Mat fault = generator.render(scene, variant, 2);
    cv::Rect bounds;
    const int changed = changedPixels(good, fault, &bounds);
    QVERIFY2(changed >= 15, qPrintable(QString::number(changed)));
    QVERIFY2(bounds.area() < int(good.total() / 4),
             qPrintable(QStringLiteral("%1 x %2").arg(bounds.width).arg(bounds.height)));
}

void TestMouldgen::jitteredFramesMoveByTheirDrawnPose_data()
{
    QTest::addColumn<double>("shift");
    QTest::addColumn<double>("angle");

    // A shift of up to 8 pixels, once without rotation and once with up to 1 degree of rotation.
    QTest::newRow("shift") << 8.0 << 0.0;
    QTest::newRow("shift and turn") << 8.0 << 1.0;
}

// A frame is the still scene moved by exactly the pose it reports: moving the still frame by
// that pose matches it far better than by a pose one pixel off.
void TestMouldgen::jitteredFramesMoveByTheirDrawnPose()
{
    QFETCH(double, shift);
    QFETCH(double, angle);
    MouldImageGenerator::Jitter jitter;
    jitter.shift = shift;
    jitter.angle = angle;
    // Light 0 is expected to keep gain at 1 and blur at 0, so the shaking frames differ from the
    // still ones by geometry alone.
    jitter.light = 0;
    MouldImageGenerator::Jitter none = jitter;
    // none copies light 0 as well, so the still generator draws the same content without any
    // movement.
    none.shift = none.angle = 0;
    // Both generators use seed 5 and camera 0, leaving the pose as the only difference between
    // them.
    MouldImageGenerator shaking(kSize, 5, 0, jitter);
    MouldImageGenerator still(kSize, 5, 0, none);

    for (int frame = 0; frame < 4; ++frame) {
        const MouldImageGenerator::Pose pose = shaking.pose(frame);
        // Each drawn offset must stay within ±shift on both axes, and the angle within ±angle.
        QVERIFY(std::abs(pose.dx) <= shift && std::abs(pose.dy) <= shift);
        QVERIFY(std::abs(pose.angle) <= angle);
        QCOMPARE(pose.gain, 1.0);
        QCOMPARE(pose.blur, 0.0);
        const cv::Mat moved = shaking.render(MouldImageGenerator::Scene::Empty, "good", frame);
        const cv::Mat reference = still.render(MouldImageGenerator::Scene::Empty, "good", frame);
        const auto error = [&](double dx) {
            // Rotates about the frame centre by pose.angle degrees, then adds dx and pose.dy to
            // the translation column of the 2 x 3 matrix.
            cv::Mat transform = cv::getRotationMatrix2D(
                    cv::Point2f(kSize.width() / 2.0f, kSize.height() / 2.0f), pose.angle, 1.0);
            // Only x is varied, so the comparison measures a one-pixel error on a single axis.
            transform.at<double>(0, 2) += dx;
            transform.at<double>(1, 2) += pose.dy;
            cv::Mat warped;
            cv::warpAffine(reference, warped, transform, reference.size(), cv::INTER_LINEAR,
                           cv::BORDER_REFLECT101);
            // The border, where the reflected edge differs, stays out.
            const cv::Rect inner(20, 20, kSize.width() - 40, kSize.height() - 40);
            // The mean absolute difference per pixel inside the inner 280 x 216 rectangle.
            return cv::norm(warped(inner), moved(inner), cv::NORM_L1) / inner.area();
        };
        // The reported pose must give less than 60% of the error of a pose one pixel off in x. For
        // example, 0.8 against 2.0 passes, because 0.8 < 1.2.
        QVERIFY2(error(pose.dx) < 0.6 * error(pose.dx + 1.0),
                 qPrintable(QStringLiteral("frame %1: %2 against %3")
                                    .arg(frame)
                                    .arg(error(pose.dx))
                                    .arg(error(pose.dx + 1.0))));
    }
    // Within its ranges every draw is taken, and a blur softens the frame.
    jitter.light = 0.1;
    // With light 0.1 and blur 2, the check below expects gain within 0.9 to 1.1 and blur within 0
    // to 2 for the drawn frame.
    jitter.blur = 2;
    MouldImageGenerator blurred(kSize, 5, 0, jitter);
    const MouldImageGenerator::Pose pose = blurred.pose(1);
    QVERIFY(pose.gain >= 0.9 && pose.gain <= 1.1 && pose.blur >= 0 && pose.blur <= 2);
}

// DemoSet writes a poses.txt per camera with one line per frame. Each line has six space-separated
// values, starting with the frame number. The second value (dx) and the fourth value (angle) must
// match a generator built from the set's seed and jitter.
void TestMouldgen::jitteredSetWritesItsPoses()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DemoSetOptions options;
    options.folder = folder.path();
    options.cameras = 1;
    options.sizes = {kSize};
    options.goodFrames = 3;
    options.faultFrames = 1;
    options.templates = 1;
    options.jitter.shift = 8;
    options.jitter.angle = 1;
    options.writePoses = true;
    QString error;
    QVERIFY2(DemoSet::write(options, &error), qPrintable(error));

    // The path joins replay, the serial DemoSet gives to camera 0, and poses.txt.
    QFile poses(folder.filePath("replay/" + DemoSet::serial(options, 0) + "/poses.txt"));
    QVERIFY(poses.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(poses.readAll()).split('\n', Qt::SkipEmptyParts);
    // Three frames, then the template as frame 1000.
    QCOMPARE(lines.size(), 4);
    // Uses the same size, seed, camera 0 and jitter as the set, so pose(frame) recomputes exactly
    // what was written.
    MouldImageGenerator generator(kSize, options.seed, 0, options.jitter);
    // The three good frames, then the template at 1000. The expected count of 4 leaves no line for
    // the fault frame.
    const int frames[] = {0, 1, 2, 1000};
    for (int line = 0; line < lines.size(); ++line) {
        const int frame = frames[line];
        const QStringList values = lines.at(line).split(' ');
        QCOMPARE(values.size(), 6);
        QCOMPARE(values.at(0).toInt(), frame);
        // The 1e-4 tolerance absorbs rounding in the written text.
        QVERIFY(qAbs(values.at(1).toDouble() - generator.pose(frame).dx) < 1e-4);
        QVERIFY(qAbs(values.at(3).toDouble() - generator.pose(frame).angle) < 1e-4);
    }
}

// Two sets written with the same options into different folders must have byte-identical sample
// files, so the output depends only on the options. The replay camera must then find both devices,
// and the second must open at its own size.
void TestMouldgen::writesWhatTheReplayCameraAndTemplatesRead()
{
    QTemporaryDir first, second;
    QVERIFY(first.isValid() && second.isValid());
    DemoSetOptions options;
    options.cameras = 2;
    // Camera 1 gets 320 x 256 and camera 2 gets 200 x 160; the second of these is the size checked
    // at the end.
    options.sizes = {QSize(320, 256), QSize(200, 160)};
    options.goodFrames = 2;
    options.faultFrames = 1;
    options.templates = 2;
    options.folder = first.path();
    QString error;
    QVERIFY2(DemoSet::write(options, &error), qPrintable(error));
    options.folder = second.path();
    QVERIFY2(DemoSet::write(options, &error), qPrintable(error));

    for (const char *file :
         {"replay/REPLAYCAM02/empty/stuck-part/frame000.png",
          "replay/REPLAYCAM01/product/good/frame001.png", "cammer12/template1.bmp"}) {
        const QByteArray bytes = fileBytes(QDir(first.path()).filePath(file));
        QVERIFY2(!bytes.isEmpty(), file);
        QCOMPARE(bytes, fileBytes(QDir(second.path()).filePath(file)));
    }

    // Templates of both detections, as the template store loads them: camera size, 8-bit grey.
    for (int camera = 1; camera <= 2; ++camera) {
        for (int detection = 1; detection <= 2; ++detection) {
            for (int slot = 0; slot < 2; ++slot) {
                // The folder name is cammer followed by the camera number and the detection
                // number. For example, camera 2, detection 1 and slot 0 give
                // cammer21/template0.bmp.
                const QImage image(QDir(first.path())
                                           .filePath(QStringLiteral("cammer%1%2/template%3.bmp")
                                                             .arg(camera)
                                                             .arg(detection)
                                                             .arg(slot)));
                // sizes is indexed from 0, while the cameras are numbered from 1.
                QCOMPARE(image.size(), options.sizes[camera - 1]);
                QCOMPARE(image.format(), QImage::Format_Indexed8);
                QVERIFY(image.isGrayscale());
            }
        }
    }

    const QString previous = QDir::currentPath();
    // ReplayCamera reads the replay folder relative to the current directory, so the current
    // directory is switched to the written set.
    QVERIFY(QDir::setCurrent(first.path()));
    ReplayCamera prototype;
    const QList<CameraDescriptor> found = prototype.enumerate();
    QStringList serials;
    for (const CameraDescriptor &descriptor : found)
        serials << descriptor.serial;
    bool opened = false;
    QSize size;
    // A device is only created when both were found, so found[1] exists. The checks after the
    // restore then report any shortfall.
    if (found.size() == 2) {
        // found[1] is expected to be REPLAYCAM02, the 200 x 160 camera.
        std::unique_ptr<CameraInterface> camera = prototype.create(found[1]);
        opened = camera->open();
        size = camera->imageSize();
    }
    // Restored before any QCOMPARE. A failing QCOMPARE returns from the test early and would leave
    // the process in the deleted temporary folder.
    QDir::setCurrent(previous);
    QCOMPARE(serials, QStringList({"REPLAYCAM01", "REPLAYCAM02"}));
    QVERIFY(opened);
    QCOMPARE(size, QSize(200, 160));
}

QTEST_GUILESS_MAIN(TestMouldgen)
#include "tst_mouldgen.moc"
