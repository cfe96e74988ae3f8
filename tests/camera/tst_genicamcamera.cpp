/*
 * Runs the GenICam adapter against a GigE Vision simulator process, so every call goes over the
 * real control and stream protocol. initTestCase finds the simulator on the PATH, starts it with
 * kAddress and kSerial, and waits until it answers. Each test then opens its own adapter from a
 * descriptor that has only the address. takeFrames polls the adapter for frames, and MessageLog
 * captures log lines from any thread so a test can look for a message. The loss test stops and
 * restarts the same simulator through callbacks, which is why startSimulator builds a fresh
 * QProcess on every call.
 */
#include "adapterchecks.h"
#include "camera/genicam/aravisapi.h"
#include "camera/genicam/genicamcamera.h"
#include "camera/parameterscale.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <opencv2/core.hpp>

namespace {

// This bounds the frame waits and the QTRY waits; the simulator's readiness probe uses its own
// 10000 ms limit.
constexpr int kTimeoutMs = 30000;
const QString kAddress = QStringLiteral("127.0.0.1");
const QString kSerial = QStringLiteral("MMTEST01");

// A descriptor as for a camera known only by its address.
CameraDescriptor byAddress()
{
    // The descriptor carries no serial, so the serial check in opensByAddressAndSetsTheDevice
    // shows it was read from the device, which got kSerial through "-s".
    CameraDescriptor descriptor;
    descriptor.kindId = QStringLiteral("genicamcamera_IID");
    descriptor.address = kAddress;
    return descriptor;
}

// Waits for frames of camera until count new ones were taken; the last one stays in frame.
bool takeFrames(GenICamCamera &camera, int count, cv::Mat &frame, QList<cv::Mat> *kept = nullptr)
{
    // qWaitFor calls the lambda repeatedly, processing events in between, and gives up with false
    // after kTimeoutMs. Only calls where grabFrame succeeds count. Each kept frame is cloned so it
    // owns its pixels and does not share the buffer that the next grabFrame writes into.
    int taken = 0;
    return QTest::qWaitFor(
            [&] {
                if (camera.grabFrame(frame)) {
                    ++taken;
                    if (kept)
                        kept->append(frame.clone());
                }
                return taken >= count;
            },
            kTimeoutMs);
}

// Keeps the messages logged on any thread while it exists.
class MessageLog
{
public:
    MessageLog()
    {
        QMutexLocker locker(&s_mutex);
        s_lines.clear();
        // The previous handler is saved so that keep can pass every message on to it. The handler
        // and the lines are static, so only one MessageLog should exist at a time.
        s_previous = qInstallMessageHandler(keep);
    }
    // The lines captured so far stay in place until the next constructor clears them.
    ~MessageLog() { qInstallMessageHandler(s_previous); }

    bool contains(const QString &text) const
    {
        QMutexLocker locker(&s_mutex);
        // QStringList::filter matches substrings, case-sensitively by default.
        return !s_lines.filter(text).isEmpty();
    }

private:
    // keep can run on whichever thread logs, so it takes s_mutex. It releases the lock before
    // forwarding, so the lock is not held while the previous handler does its output.
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            QMutexLocker locker(&s_mutex);
            s_lines << message;
        }
        s_previous(type, context, message);
    }

    // These are static because a QtMessageHandler is a plain function pointer with no object to
    // hold state.
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

// The GenICam adapter against Aravis's GigE Vision camera simulator on the loopback interface:
// a device that speaks the protocol and that no one here wrote.
class TestGenICamCamera : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void scalesOntoTheDeviceRange_data();
    void scalesOntoTheDeviceRange();
    void opensByAddressAndSetsTheDevice();
    void grabsFramesThatChange();
    void widensColourFrames();
    void softwareTriggerGivesOneFrame();
    void silentCameraThatAnswersIsNotLost();
    void reportsTheLossAndReconnects();

private:
    bool startSimulator();
    void stopSimulator();

    QString m_simulatorPath;
    std::unique_ptr<QProcess> m_simulator;
};

bool TestGenICamCamera::startSimulator()
{
    // A new QProcess is made on each start, so reportsTheLossAndReconnects can start the simulator
    // again after stopSimulator has reset it.
    m_simulator = std::make_unique<QProcess>();
    // The simulator's stderr shows up in the test output; its stdout stays with the QProcess and
    // is never read.
    m_simulator->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_simulator->start(m_simulatorPath, {"-i", kAddress, "-s", kSerial});
    if (!m_simulator->waitForStarted())
        return false;
    // Ready once it answers on the control channel.
    return QTest::qWaitFor(
            [] {
                GError *error = nullptr;
                ArvCamera *camera = arv_camera_new(kAddress.toUtf8().constData(), &error);
                g_clear_error(&error);
                if (!camera)
                    return false;
                g_object_unref(camera);
                return true;
            },
            10000);
}

void TestGenICamCamera::stopSimulator()
{
    if (!m_simulator)
        return;
    // kill is followed by waitForFinished so the old process is gone before any restart.
    m_simulator->kill();
    m_simulator->waitForFinished();
    m_simulator.reset();
}

void TestGenICamCamera::initTestCase()
{
    m_simulatorPath = QStandardPaths::findExecutable(QStringLiteral("arv-fake-gv-camera-0.8"));
    QVERIFY2(!m_simulatorPath.isEmpty(),
             "arv-fake-gv-camera-0.8 (package aravis-tools) is missing");
    // If the simulator cannot serve on loopback, the whole test case is skipped rather than
    // failed. The half-started process is stopped first.
    if (!startSimulator()) {
        stopSimulator();
        QSKIP("The GigE Vision simulator cannot serve on the loopback interface");
    }
}

void TestGenICamCamera::cleanupTestCase()
{
    stopSimulator();
}

void TestGenICamCamera::scalesOntoTheDeviceRange_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("device");

    // The scale runs from 0 to 64. Middle: 1 + 32/64 × (17 − 1) = 9. Values past 64 are clamped,
    // so 90 gives 17, the same as 64.
    QTest::newRow("lowest") << 0 << 1.0 << 17.0 << 1.0;
    QTest::newRow("middle") << 32 << 1.0 << 17.0 << 9.0;
    QTest::newRow("highest") << 64 << 1.0 << 17.0 << 17.0;
    QTest::newRow("beyond the scale") << 90 << 1.0 << 17.0 << 17.0;
    // A device without a range: its minimum, never a division by zero.
    QTest::newRow("equal limits") << 32 << 4.0 << 4.0 << 4.0;
}

void TestGenICamCamera::scalesOntoTheDeviceRange()
{
    QFETCH(int, value);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, device);
    QCOMPARE(ParameterScale::toDevice(value, 64, minimum, maximum), device);
    // Mapping back reverses the scale, e.g. 9 on 1..17 gives 32, and 90 comes back as 64. With
    // equal limits there is no span to divide by, so the result is 0.
    QCOMPARE(ParameterScale::fromDevice(device, 64, minimum, maximum),
             maximum > minimum ? qMin(value, 64) : 0);
}

void TestGenICamCamera::opensByAddressAndSetsTheDevice()
{
    GenICamCamera camera(byAddress());
    QVERIFY(camera.open());
    QCOMPARE(camera.serialNumber(), kSerial);
    // 512×512 is the image size the simulator reports by default.
    QCOMPARE(camera.imageSize(), QSize(512, 512));
    QVERIFY(camera.isConnected());

    // The adapter takes milliseconds and the device stores microseconds: 20 becomes 20000.
    camera.setExposure(20);
    GError *error = nullptr;
    QCOMPARE(arv_camera_get_exposure_time(camera.arvCamera(), &error), 20000.0);
    double minimum = 0, maximum = 0;
    // The bounds are read from the device, so the gain ends are compared with whatever range the
    // simulator advertises.
    arv_camera_get_gain_bounds(camera.arvCamera(), &minimum, &maximum, &error);
    camera.setGain(64);
    QCOMPARE(arv_camera_get_gain(camera.arvCamera(), &error), maximum);
    camera.setGain(0);
    QCOMPARE(arv_camera_get_gain(camera.arvCamera(), &error), minimum);
    QVERIFY(!error);
    camera.shutdown();
    QVERIFY(!camera.isConnected());
}

void TestGenICamCamera::grabsFramesThatChange()
{
    GenICamCamera camera(byAddress());
    QVERIFY(camera.open());
    QVERIFY(camera.startGrab());
    cv::Mat frame;
    QList<cv::Mat> frames;
    // The 100 frames are cloned into frames. Requiring more than 90 changed pairs means nearly
    // every frame differs from the one before by at least one pixel, since NORM_INF is the largest
    // absolute difference.
    QVERIFY(takeFrames(camera, 100, frame, &frames));
    int changed = 0;
    for (int i = 0; i < frames.size(); ++i) {
        QCOMPARE(frames[i].type(), CV_8UC1);
        QCOMPARE(frames[i].cols, 512);
        QCOMPARE(frames[i].rows, 512);
        if (i > 0 && cv::norm(frames[i], frames[i - 1], cv::NORM_INF) > 0)
            ++changed;
    }
    QVERIFY2(changed > 90, qPrintable(QString::number(changed)));
    camera.shutdown();
}

void TestGenICamCamera::widensColourFrames()
{
    GenICamCamera camera(byAddress());
    // Colour mode is set before open.
    camera.setColorMode(true);
    QVERIFY(camera.open());
    QVERIFY(camera.startGrab());
    cv::Mat frame;
    QVERIFY(takeFrames(camera, 3, frame));
    // Colour frames are widened to four 8-bit channels, so the fourth plane must be all zero and
    // green must carry image data.
    QCOMPARE(frame.type(), CV_8UC4);
    QCOMPARE(frame.size(), cv::Size(512, 512));
    // Blue, green, red, 0.
    std::vector<cv::Mat> planes;
    cv::split(frame, planes);
    QCOMPARE(cv::countNonZero(planes[3]), 0);
    QVERIFY(cv::countNonZero(planes[1]) > 0);
    camera.shutdown();
}

void TestGenICamCamera::softwareTriggerGivesOneFrame()
{
    GenICamCamera camera(byAddress());
    QVERIFY(camera.open());
    // Trigger mode is set before startGrab, so acquisition starts out waiting for a trigger.
    camera.setTriggerMode(true);
    QVERIFY(camera.startGrab());
    // Waiting for a trigger: nothing comes.
    QTest::qWait(1000);
    int frames = 0;
    camera.takeFrameCount(frames);
    QCOMPARE(frames, 0);

    camera.softTrigger();
    int total = 0;
    // The counts are summed across polls because each takeFrameCount call fills frames anew.
    QVERIFY(QTest::qWaitFor(
            [&] {
                camera.takeFrameCount(frames);
                total += frames;
                return total > 0;
            },
            kTimeoutMs));
    // This extra second shows that no second frame follows, so one trigger yields exactly one
    // frame in total.
    QTest::qWait(1000);
    camera.takeFrameCount(frames);
    QCOMPARE(total + frames, 1);
    cv::Mat frame;
    QVERIFY(camera.grabFrame(frame));
    camera.shutdown();
}

void TestGenICamCamera::silentCameraThatAnswersIsNotLost()
{
    GenICamCamera camera(byAddress());
    QVERIFY(camera.open());
    camera.setTriggerMode(false);
    QVERIFY(camera.startGrab());
    cv::Mat frame;
    QVERIFY(takeFrames(camera, 3, frame));

    // The device starts waiting for a trigger the adapter knows nothing of: to the adapter a
    // free-running camera that went silent, which it asks whether it is still there.
    MessageLog log;
    GError *error = nullptr;
    // The trigger is changed on the ArvCamera directly, bypassing the adapter. Frames stop, so the
    // adapter sees a silent free-running camera, probes it, and must log a message containing "but
    // it answers" while staying connected.
    arv_camera_set_trigger(camera.arvCamera(), "Software", &error);
    QVERIFY(!error);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("but it answers")), kTimeoutMs);
    QVERIFY(camera.isConnected());
    camera.shutdown();
}

void TestGenICamCamera::reportsTheLossAndReconnects()
{
    auto camera = std::make_unique<GenICamCamera>(byAddress());
    QVERIFY(camera->open());
    // Ownership of the adapter passes to the check. Losing the camera means killing the simulator,
    // and recovering it means starting the simulator again.
    AdapterChecks::checkLossAndReconnection(
            std::move(camera), [this] { stopSimulator(); }, [this] { startSimulator(); },
            kTimeoutMs);
}

QTEST_GUILESS_MAIN(TestGenICamCamera)
#include "tst_genicamcamera.moc"
