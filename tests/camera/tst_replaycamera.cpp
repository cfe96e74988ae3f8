/*
 * Tests ReplayCamera, which serves images stored under replay/<serial>/ of the current directory
 * as if they came from a device. Each test runs in a fresh temporary directory that init() makes
 * current, with a panel.ini that sets 50 replay frames per second. cleanup() restores the previous
 * directory before the temporary one is deleted. Tests write frames with writeFrame and choose the
 * machine scene through setScene. They poll with QTRY_ macros, since frames only become available
 * some time after startGrab. Parsing, enumeration, scene following, brightness, colour output,
 * loss and reconnection through CameraChannel, and torn frames are each covered by their own slot.
 */
#include "base/atomicfile.h"
#include "base/globals.h"
#include "camera/camerachannel.h"
#include "camera/camerakinds.h"
#include "camera/replay/replaycamera.h"
#include "camera/replay/replayfolder.h"
#include "params/systemparameters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <opencv2/imgcodecs.hpp>

namespace {

// Fills the image with uniform grey levels from a seeded RNG. Each seed gives a repeatable frame
// that same() can tell apart from the frames of other seeds.
cv::Mat noiseImage(int width, int height, int seed)
{
    cv::Mat image(height, width, CV_8UC1);
    // The upper bound 256 is exclusive, so every value from 0 to 255 can occur.
    cv::RNG(seed).fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

// Creates the parent folders first, because imwrite does not. The extension in path picks the
// format, and png and bmp both keep 8-bit grey values exactly.
bool writeFrame(const QString &path, const cv::Mat &image)
{
    return QDir().mkpath(QFileInfo(path).path()) && cv::imwrite(path.toStdString(), image);
}

bool same(const cv::Mat &a, const cv::Mat &b)
{
    // Sizes and types are compared first, so norm is only reached with matching matrices. It then
    // requires a largest per-pixel difference of 0.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// QTRY_VERIFY evaluates its condition once more after it held, so a condition that consumes the
// new frame must remember that it saw one.
template<typename Grab>
auto sticky(Grab grab)
{
    // seen is captured by value in a mutable lambda. Once grab() has returned true, every later
    // call returns true without calling grab() again.
    return [grab, seen = false]() mutable {
        return seen = seen || grab();
    };
}

bool setScene(const QByteArray &line)
{
    // Writes the line in one piece to the path that ReplayFolder::sceneFile() gives.
    return AtomicFile::write(ReplayFolder::sceneFile(), line);
}

ReplayCamera *replayDevice(const QString &serial)
{
    // Returns a camera the caller owns, built straight from a local replay descriptor with index 0
    // and the given serial, without going through enumerate().
    return new ReplayCamera(CameraDescriptor::local(CameraKindId::replay, 0, serial));
}

} // namespace

class TestReplayCamera : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void parsesSceneLines_data();
    void parsesSceneLines();
    void foundLikeADevice();
    void followsTheMachineScene();
    void exposureAndGainChangeBrightness_data();
    void exposureAndGainChangeBrightness();
    void colourFramesAreBgrZero();
    void disconnectIsRecordedAndReconnected();
    void framesCrossThreadsWhole();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previous;
};

void TestReplayCamera::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // Fast free run keeps the waits short.
    QVERIFY(AtomicFile::write(QStringLiteral("panel.ini"), "replayFramesPerSecond=50\n"));
    // Resets the global languageIndex to 0 so that every test starts from the same value.
    languageIndex = 0;
}

void TestReplayCamera::cleanup()
{
    QDir::setCurrent(m_previous);
    // Reset only after leaving the folder, so the temporary directory is not current while it is
    // being removed.
    m_dir.reset();
}

void TestReplayCamera::parsesSceneLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("camera");

    QTest::newRow("product good") << QByteArray("product good\n") << true << "product"
                                  << "good"
                                  << "";
    // Leading, trailing and repeated spaces are all ignored.
    QTest::newRow("spaces") << QByteArray("  empty   stuck-part  ") << true << "empty"
                            << "stuck-part"
                            << "";
    QTest::newRow("one camera") << QByteArray("product short-shot REPLAYCAM02") << true << "product"
                                << "short-shot"
                                << "REPLAYCAM02";
    QTest::newRow("one word") << QByteArray("product") << false << ""
                              << ""
                              << "";
    // Words that would lead out of the replay folder are rejected, whether in the scene or in the
    // variant.
    QTest::newRow("path") << QByteArray("../../etc good") << false << ""
                          << ""
                          << "";
    QTest::newRow("variant path") << QByteArray("empty ../good") << false << ""
                                  << ""
                                  << "";
    // Only two or three words are accepted; a third word names the single camera the scene applies
    // to.
    QTest::newRow("four words") << QByteArray("a b c d") << false << ""
                                << ""
                                << "";
}

void TestReplayCamera::parsesSceneLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QFETCH(QString, scene);
    QFETCH(QString, variant);
    QFETCH(QString, camera);

    // parse returns no value for an invalid line, so the remaining columns are checked only for
    // valid rows.
    const std::optional<ReplayScene> parsed = ReplayScene::parse(line);
    QCOMPARE(parsed.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(parsed->scene, scene);
    QCOMPARE(parsed->variant, variant);
    QCOMPARE(parsed->camera, camera);
}

// enumerate must skip a folder without frames, a folder marked unplugged and the folder with a
// 64-character name. Only CAMERA-A and CAMERA-B remain, sorted by serial, with index following
// that order. A frame may lie directly in the serial folder or in a scene/variant subfolder.
void TestReplayCamera::foundLikeADevice()
{
    QVERIFY(writeFrame("replay/CAMERA-B/product/good/a.png", noiseImage(64, 48, 1)));
    QVERIFY(writeFrame("replay/CAMERA-A/recorded.bmp", noiseImage(40, 30, 2)));
    QVERIFY(QDir().mkpath("replay/NO-FRAMES/product/good"));
    QVERIFY(writeFrame("replay/CAMERA-C/a.png", noiseImage(40, 30, 3)));
    // An unplugged file inside the serial folder marks that device as disconnected.
    QVERIFY(AtomicFile::write("replay/CAMERA-C/unplugged", "1"));
    QVERIFY(writeFrame(QStringLiteral("replay/%1/a.png").arg(QString(64, QLatin1Char('L'))),
                       noiseImage(40, 30, 4)));

    ReplayCamera prototype;
    const QList<CameraDescriptor> found = prototype.enumerate();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].serial, QStringLiteral("CAMERA-A"));
    QCOMPARE(found[1].serial, QStringLiteral("CAMERA-B"));
    QCOMPARE(found[1].index, 1);
    QCOMPARE(found[1].kindId, CameraKindId::replay);

    // Each device has the size of its own frames.
    std::unique_ptr<CameraInterface> camera = prototype.create(found[1]);
    // Before open the camera reports 1920 x 1080; after open it reports the 64 x 48 of its frames.
    QCOMPARE(camera->imageSize(), QSize(1920, 1080));
    QVERIFY(camera->open());
    QCOMPARE(camera->imageSize(), QSize(64, 48));
    QVERIFY(camera->isConnected());
    QCOMPARE(camera->cameraType(), 1);

    // A camera built from a descriptor whose folder is marked unplugged must fail both open and
    // reconnect.
    std::unique_ptr<ReplayCamera> absent(replayDevice("CAMERA-C"));
    QVERIFY(!absent->open());
    QVERIFY(!absent->reconnect());
}

// Frames are chosen by the scene and variant named in the scene file. The camera shows the good
// frames of the current scene when a variant has no frames or the fault names another camera. Each
// variant's frames are played in turn and repeated.
void TestReplayCamera::followsTheMachineScene()
{
    const QString serial = QStringLiteral("CAM-SCENE");
    const cv::Mat p0 = noiseImage(64, 48, 10), p1 = noiseImage(64, 48, 11);
    const cv::Mat e0 = noiseImage(64, 48, 20), s0 = noiseImage(64, 48, 30);
    QVERIFY(writeFrame("replay/CAM-SCENE/product/good/frame000.png", p0));
    QVERIFY(writeFrame("replay/CAM-SCENE/product/good/frame001.png", p1));
    QVERIFY(writeFrame("replay/CAM-SCENE/empty/good/frame000.png", e0));
    QVERIFY(writeFrame("replay/CAM-SCENE/empty/stuck-part/frame000.png", s0));

    std::unique_ptr<ReplayCamera> camera(replayDevice(serial));
    QVERIFY(camera->open());
    QVERIFY(camera->startGrab());
    cv::Mat latest;
    // grabFrame's result is ignored. latest keeps the last frame delivered, and the check only
    // asks whether that frame equals expected.
    const auto shows = [&](const cv::Mat &expected) {
        camera->grabFrame(latest);
        return same(latest, expected);
    };

    // No scene file yet: the product scene, good.
    QTRY_VERIFY(shows(p0));
    QVERIFY(setScene("empty good\n"));
    QTRY_VERIFY(shows(e0));
    QVERIFY(setScene("product good\n"));
    // Product good holds p0 and p1 in a loop, so polling reaches p1.
    QTRY_VERIFY(shows(p1));
    QVERIFY(setScene("empty stuck-part\n"));
    QTRY_VERIFY(shows(s0));
    // A fault meant for another camera leaves this one good.
    QVERIFY(setScene("empty stuck-part OTHER-CAMERA\n"));
    QTRY_VERIFY(shows(e0));
    // A variant this camera has no frames of shows the good ones; the product list loops.
    QVERIFY(setScene("product flash\n"));
    QTRY_VERIFY(shows(p0));
    QVERIFY(setScene("empty stuck-part CAM-SCENE\n"));
    QTRY_VERIFY(shows(s0));
    // With the scene file gone, the camera falls back to product good, which includes p1.
    QVERIFY(QFile::remove(ReplayFolder::sceneFile()));
    QTRY_VERIFY(shows(p1));
}

void TestReplayCamera::exposureAndGainChangeBrightness_data()
{
    QTest::addColumn<int>("exposure");
    QTest::addColumn<int>("gain");
    QTest::addColumn<double>("factor");
    // The four factors all fit factor = exposure / 30 × (gain + 32) / 64. For example, 15 and 96
    // give 0.5 × 2 = 1.0, and 30 and 0 give 0.5.
    QTest::newRow("reference") << 30 << 32 << 1.0;
    QTest::newRow("double exposure") << 60 << 32 << 2.0;
    QTest::newRow("no gain") << 30 << 0 << 0.5;
    QTest::newRow("short exposure, high gain") << 15 << 96 << 1.0;
}

void TestReplayCamera::exposureAndGainChangeBrightness()
{
    QFETCH(int, exposure);
    QFETCH(int, gain);
    QFETCH(double, factor);

    const cv::Mat source = noiseImage(64, 48, 5);
    QVERIFY(writeFrame("replay/CAM-LIGHT/a.png", source));
    std::unique_ptr<ReplayCamera> camera(replayDevice("CAM-LIGHT"));
    QVERIFY(camera->open());
    QVERIFY(camera->startGrab());
    camera->setExposure(exposure);
    camera->setGain(gain);

    cv::Mat expected;
    // convertTo scales every pixel and saturates the result to 0..255, so doubled bright pixels
    // become 255 in the expected image as well.
    source.convertTo(expected, -1, factor);
    cv::Mat latest;
    // The comma operator grabs first and then compares, all inside the one condition that
    // QTRY_VERIFY repeats.
    QTRY_VERIFY((camera->grabFrame(latest), same(latest, expected)));
}

void TestReplayCamera::colourFramesAreBgrZero()
{
    const cv::Mat source = noiseImage(64, 48, 6);
    QVERIFY(writeFrame("replay/CAM-COLOUR/a.png", source));
    std::unique_ptr<ReplayCamera> camera(replayDevice("CAM-COLOUR"));
    // Colour mode is set before open.
    camera->setColorMode(true);
    QVERIFY(camera->open());
    QVERIFY(camera->startGrab());

    cv::Mat frame;
    auto delivered = sticky([&] { return camera->grabFrame(frame); });
    QTRY_VERIFY(delivered());
    QCOMPARE(frame.type(), CV_8UC4);
    // The bottom-right pixel of the 64 x 48 frame. In colour mode, a grey value must appear in B,
    // G and R, with 0 in the fourth channel.
    const uchar value = source.at<uchar>(47, 63);
    QCOMPARE(frame.at<cv::Vec4b>(47, 63), cv::Vec4b(value, value, value, 0));
}

void TestReplayCamera::disconnectIsRecordedAndReconnected()
{
    QVERIFY(writeFrame("replay/CAM-LOSS-01/a.png", noiseImage(64, 48, 7)));
    SystemParameters parameters;
    // fill sets every entry of the arrays to exposure 30 and gain 32, the reference setting, so
    // applyCameraParameters keeps the stored brightness.
    parameters.exposeTime.fill(30);
    parameters.adjustPlus.fill(32);
    auto owned = std::unique_ptr<ReplayCamera>(replayDevice("CAM-LOSS-01"));
    ReplayCamera *camera = owned.get();
    QVERIFY(camera->open());
    // The channel takes ownership of the camera; the raw pointer camera stays valid for as long as
    // the channel lives.
    CameraChannel channel(0, std::move(owned), parameters);
    channel.applyCameraParameters();
    auto delivering = sticky([&] { return channel.grabFrame(); });
    QTRY_VERIFY(delivering());

    // The cable is pulled and put back.
    const QString marker = QStringLiteral("replay/CAM-LOSS-01/unplugged");
    QVERIFY(AtomicFile::write(marker, "1"));
    QTRY_VERIFY(!camera->isConnected());
    // The marker is removed before supervision starts. Supervision therefore sees the device lost
    // and can reconnect it within the same check.
    QVERIFY(QFile::remove(marker));

    // The supervision finds it lost at its first look without frames and back at once.
    QSignalSpy records(&channel, &CameraChannel::sigRecord);
    channel.startSupervision();
    // Exactly two records are expected, the loss first and then the reconnection; both texts
    // include the serial.
    QTRY_COMPARE(records.size(), 2);
    QCOMPARE(records[0].at(0).toString(), QStringLiteral("1号相机第1次掉线, CAM-LOSS-01"));
    QCOMPARE(records[1].at(0).toString(), QStringLiteral("1号相机CAM-LOSS-01，重连成功"));
    QVERIFY(channel.isConnected());
    QVERIFY(camera->isConnected());
    auto deliveringAgain = sticky([&] { return channel.grabFrame(); });
    QTRY_VERIFY(deliveringAgain());
}

// Triggered mode with eight different 1280 x 960 frames. Each of 600 delivered frames must equal
// one source exactly, and all eight sources must appear at least once.
void TestReplayCamera::framesCrossThreadsWhole()
{
    // Large frames make each copy long enough for a torn read to show.
    QList<cv::Mat> sources;
    for (int index = 0; index < 8; ++index) {
        sources << noiseImage(1280, 960, 100 + index);
        QVERIFY(writeFrame(QStringLiteral("replay/CAM-TEAR/frame%1.bmp").arg(index),
                           sources.last()));
    }
    std::unique_ptr<ReplayCamera> camera(replayDevice("CAM-TEAR"));
    QVERIFY(camera->open());
    camera->setTriggerMode(true);
    QVERIFY(camera->startGrab());

    const auto sourceOf = [&sources](const cv::Mat &frame) {
        for (int index = 0; index < sources.size(); ++index) {
            if (same(frame, sources[index]))
                return index;
        }
        return -1;
    };
    constexpr int wanted = 600;
    int checked = 0;
    QSet<int> shown;
    cv::Mat frame;
    // The two-minute limit lets a camera that stops delivering fail the count check instead of
    // blocking the test.
    const QDeadlineTimer limit(120000);
    while (checked < wanted && !limit.hasExpired()) {
        camera->softTrigger();
        // No new frame yet: the loop triggers again without counting this pass.
        if (!camera->grabFrame(frame))
            continue;
        const int index = sourceOf(frame);
        // -1 means the frame matches no source and so mixes data from more than one image.
        QVERIFY2(index >= 0, "a delivered frame is not one whole source image");
        shown.insert(index);
        ++checked;
    }
    QCOMPARE(checked, wanted);
    QCOMPARE(shown.size(), sources.size());
}

QTEST_GUILESS_MAIN(TestReplayCamera)
#include "tst_replaycamera.moc"
