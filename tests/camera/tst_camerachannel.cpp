/*
 * Tests CameraChannel against a FakeCamera that logs every call it receives as a string. Each test
 * drives the channel, then compares that log, the channel's sigRecord lines and its
 * sigConnectionChanged emissions. A Fixture builds one channel at a position around a fake whose
 * raw pointer it keeps, with spies attached from the start. grab() brings the channel to grabbing
 * with an empty log, so later checks see only what follows. The channel's camera work finishes
 * asynchronously, so checks poll with QTRY macros or qWaitFor. The fake's holdAt/release pair
 * blocks a named call until released; the hang tests use it to check that the main loop keeps
 * running and that newer settings replace queued ones.
 */
#include "base/globals.h"
#include "camera/camerachannel.h"
#include "fakecamera.h"
#include "params/parameterchanges.h"
#include "params/systemparameters.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

const QString fakeKind = QStringLiteral("fake_IID");
// Upper bound for every polling wait; a passing check returns as soon as its condition holds, so
// only failures wait this long.
constexpr int kTimeoutMs = 10000;

// Member order matters: parameters and camera are initialised before channel, so makeChannel can
// set camera and pass parameters, and both spies come after channel so they connect to a built
// object.
struct Fixture
{
    // Position 2 matches the [2] entries the tests fill in, and the expected loss lines show it as
    // camera 3: the English test at position 0 shows camera 1, so lines number a camera by
    // position + 1.
    explicit Fixture(int position = 2)
        : channel(makeChannel(position)), records(channel.get(), &CameraChannel::sigRecord),
          changes(channel.get(), &CameraChannel::sigConnectionChanged)
    { }

    // A test that failed while the camera hung must not hang the channel's end.
    ~Fixture() { camera->release(); }

    // The channel takes ownership of the fake; camera stays a non-owning pointer that is valid
    // while channel lives. The descriptor's serial SERIAL-XYZ is the one the expected loss lines
    // carry.
    std::unique_ptr<CameraChannel> makeChannel(int position)
    {
        auto owned = std::make_unique<FakeCamera>(
                CameraDescriptor::local(fakeKind, 0, QStringLiteral("SERIAL-XYZ")));
        camera = owned.get();
        return std::make_unique<CameraChannel>(position, std::move(owned), parameters);
    }

    // Collects the first argument of each sigRecord emission as text, in emission order, so a test
    // can compare all record lines at once.
    QStringList lines() const
    {
        QStringList result;
        for (const QList<QVariant> &arguments : records)
            result << arguments.at(0).toString();
        return result;
    }

    // Tests change these per-position values after the channel exists and before
    // applyCameraParameters, and expect the changed values to reach the camera.
    SystemParameters parameters;
    FakeCamera *camera = nullptr;
    std::unique_ptr<CameraChannel> channel;
    QSignalSpy records;
    QSignalSpy changes;
};

// The sequence that gives a camera all its settings, with every value 0.
const QStringList allSettings = {"setTriggerMode 0",      "setExposure 0",     "setGain 0",
                                 "setContrast 0",         "setSharpness 0",    "setGamma 0",
                                 "setWideDynamicRange 0", "setAutoExposure 0", "stopGrab",
                                 "setFrameRate 0",        "startGrab",         "setMirror 0 0"};

// Starts grabbing and waits until the camera was told so, with its calls cleared.
bool grab(Fixture &f)
{
    // Waiting for exactly the twelve calls of allSettings makes sure the whole sequence has ended
    // before the log is cleared; clearing earlier would let late setting calls leak into the next
    // check. A timeout makes grab return false.
    f.channel->applyCameraParameters();
    const bool grabbing = QTest::qWaitFor(
            [&] { return f.channel->isGrabbing() && f.camera->calls().size() == 12; }, kTimeoutMs);
    f.camera->clearCalls();
    return grabbing;
}

} // namespace

class TestCameraChannel : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and resets the global language to index 0, which the expected loss
    // lines use. lossLineInEnglishLeavesOutTheSerial sets it to 1, so the reset keeps that change
    // out of the following tests.
    void init() { languageIndex = 0; }
    void appliesStoredParametersInOrder();
    void supervision_data();
    void supervision();
    void lossIsRecordedOncePerLoss();
    void lossLineInEnglishLeavesOutTheSerial();
    void frameIntakeCountsOnlyNewFrames();
    void hungCameraLeavesTheGuiThreadRunning_data();
    void hungCameraLeavesTheGuiThreadRunning();
    void latestSettingsWin();
};

// Checks which stored field feeds which call: exposeTime to setExposure, adjustPlus to setGain,
// autoShading to setWideDynamicRange, grabSpeed to setFrameRate. It also checks the frame rate is
// set between stopGrab and startGrab, and that the mirror comes last.
void TestCameraChannel::appliesStoredParametersInOrder()
{
    Fixture f(2);
    f.parameters.exposeTime[2] = 41;
    f.parameters.adjustPlus[2] = 17;
    f.parameters.contrast[2] = 120;
    f.parameters.sharp[2] = 55;
    f.parameters.gamma[2] = 90;
    f.parameters.autoShading = 1;
    f.parameters.autoExposure = 0;
    f.parameters.grabSpeed = 3;
    f.parameters.mirrorHorizontal[2] = 1;
    f.parameters.mirrorVertical[2] = 0;
    // Another position's values must not leak in.
    f.parameters.exposeTime[1] = 99;

    f.channel->applyCameraParameters();
    QTRY_COMPARE_WITH_TIMEOUT(f.camera->calls(),
                              QStringList({"setTriggerMode 0", "setExposure 41", "setGain 17",
                                           "setContrast 120", "setSharpness 55", "setGamma 90",
                                           "setWideDynamicRange 1", "setAutoExposure 0", "stopGrab",
                                           "setFrameRate 3", "startGrab", "setMirror 1 0"}),
                              kTimeoutMs);
    QVERIFY(f.channel->isGrabbing());
}

// Each row gives the state before supervision (grabbing, frames the fake delivers per poll, what
// it reports as connected, whether reconnect succeeds) and the expected record lines, final
// connection state and first calls. Delivering frames, or reporting connected while silent, or not
// grabbing at all, leads to no action. A loss brings shutdown, then reconnect, and on success the
// whole settings sequence again.
void TestCameraChannel::supervision_data()
{
    QTest::addColumn<bool>("grabbing");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("reportsConnected");
    QTest::addColumn<bool>("reconnects");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("calls");

    // The loss line carries the loss count (1 here) and the serial; the reconnection line carries
    // the serial only.
    const QString lost = QStringLiteral("3号相机第1次掉线, SERIAL-XYZ");
    const QString back = QStringLiteral("3号相机SERIAL-XYZ，重连成功");

    QTest::newRow("delivering") << true << 1 << false << false << QStringList() << true
                                << QStringList();
    QTest::newRow("silent but still connected")
            << true << 0 << true << false << QStringList() << true << QStringList();
    QTest::newRow("not grabbing") << false << 0 << false << false << QStringList() << true
                                  << QStringList();
    QTest::newRow("lost, reconnected")
            << true << 0 << false << true << QStringList({lost, back}) << true
            << (QStringList({"shutdown", "reconnect"}) + allSettings);
    QTest::newRow("lost, still away") << true << 0 << false << false << QStringList({lost}) << false
                                      << QStringList({"shutdown", "reconnect"});
}

void TestCameraChannel::supervision()
{
    QFETCH(bool, grabbing);
    QFETCH(int, frames);
    QFETCH(bool, reportsConnected);
    QFETCH(bool, reconnects);
    QFETCH(QStringList, lines);
    QFETCH(bool, connected);
    QFETCH(QStringList, calls);

    Fixture f;
    if (grabbing)
        QVERIFY(grab(f));
    // Set after grab() so the fake's behaviour during the initial settings sequence is unaffected.
    f.camera->framesPerPoll = frames;
    f.camera->connected = reportsConnected;
    f.camera->reconnects = reconnects;
    QSignalSpy rate(f.channel.get(), &CameraChannel::sigFrameRate);

    f.channel->startSupervision();
    // A second of supervision, and whatever it set off; a camera still away is tried again
    // every second, so only the first calls are certain.
    QTRY_VERIFY_WITH_TIMEOUT(rate.size() >= 1 && f.records.size() >= lines.size()
                                     && f.camera->calls().size() >= calls.size()
                                     && f.channel->isConnected() == connected,
                             kTimeoutMs);
    QCOMPARE(f.lines(), lines);
    QCOMPARE(f.camera->calls().mid(0, calls.size()), calls);
    // The measured frame rate is positive exactly when the fake delivered frames; the first
    // sigFrameRate emission must agree.
    QCOMPARE(f.channel->frameRate() > 0, frames > 0);
    QCOMPARE(rate.first().first().toInt() > 0, frames > 0);
    // Each record line is matched by one connection change: a loss emits one and a reconnection
    // emits another.
    QCOMPARE(f.changes.size(), lines.size());
}

// Failed reconnection attempts add no lines and no shutdowns; only a new loss after a reconnection
// adds a line, and that line's count goes from 1 to 2.
void TestCameraChannel::lossIsRecordedOncePerLoss()
{
    Fixture f;
    QVERIFY(grab(f));
    f.camera->connected = false;
    f.channel->startSupervision();

    // Lost, and the reconnection fails twice: one loss line.
    QTRY_VERIFY_WITH_TIMEOUT(f.camera->calls().count(QStringLiteral("reconnect")) >= 2, kTimeoutMs);
    // Allowing the next attempt to succeed produces the reconnection line, bringing the records to
    // two.
    f.camera->reconnects = true;
    QTRY_VERIFY_WITH_TIMEOUT(f.records.size() == 2, kTimeoutMs);
    QVERIFY(f.channel->isConnected());
    // Losing it again while reconnection fails again must produce exactly one more line.
    f.camera->reconnects = false;
    f.camera->connected = false;
    QTRY_VERIFY_WITH_TIMEOUT(f.records.size() == 3, kTimeoutMs);

    QCOMPARE(f.lines(),
             QStringList({QStringLiteral("3号相机第1次掉线, SERIAL-XYZ"),
                          QStringLiteral("3号相机SERIAL-XYZ，重连成功"),
                          QStringLiteral("3号相机第2次掉线, SERIAL-XYZ")}));
    // One shutdown per loss, never one per reconnection attempt.
    QCOMPARE(f.camera->calls().count(QStringLiteral("shutdown")), 2);
    // Three changes: disconnected, connected, disconnected.
    QCOMPARE(f.changes.size(), 3);
}

void TestCameraChannel::lossLineInEnglishLeavesOutTheSerial()
{
    languageIndex = 1;
    // Position 0 yields camera number 1 in the line, and the serial SERIAL-XYZ does not appear.
    Fixture f(0);
    QVERIFY(grab(f));
    f.camera->connected = false;
    f.channel->startSupervision();
    QTRY_COMPARE_WITH_TIMEOUT(f.lines(), QStringList({QStringLiteral("The 1th Camera Lost, 1")}),
                              kTimeoutMs);
}

// Before any grab the channel already holds an 8-by-4 frame. grabFrame returns true only when the
// fake has a new frame; a second call with nothing new returns false and is not counted. So the
// counter is 2, and pixel (3, 7), the bottom-right one, holds 78 from the latest frame.
void TestCameraChannel::frameIntakeCountsOnlyNewFrames()
{
    Fixture f;
    QCOMPARE(f.channel->frame().cols, 8);
    QCOMPARE(f.channel->frame().rows, 4);

    f.camera->newFrame = true;
    f.camera->frameValue = 77;
    QVERIFY(f.channel->grabFrame());
    QVERIFY(!f.channel->grabFrame());
    f.camera->newFrame = true;
    f.camera->frameValue = 78;
    QVERIFY(f.channel->grabFrame());

    QCOMPARE(f.channel->frameCounter(), quint64(2));
    QCOMPARE(int(f.channel->frame().at<uchar>(3, 7)), 78);
}

// Columns: the call at which the fake blocks, whether the camera is lost first, the expected
// isConnected value while it blocks, and the last logged call after release. In the lost rows the
// channel already reports disconnected while shutdown or reconnect hangs. Release then lets the
// reconnection succeed and replay the settings, ending with setMirror 0 0.
void TestCameraChannel::hungCameraLeavesTheGuiThreadRunning_data()
{
    QTest::addColumn<QString>("hungAt");
    QTest::addColumn<bool>("lose");
    QTest::addColumn<bool>("connectedWhileHung");
    QTest::addColumn<QString>("lastCall");

    // A camera gone from the network takes seconds for each call: shutting it down when it is
    // lost and every attempt to reconnect it. Meanwhile the cycle must know it is lost.
    QTest::newRow("setting") << "setExposure" << false << true << "setExposure 0";
    QTest::newRow("soft trigger") << "softTrigger" << false << true << "softTrigger";
    QTest::newRow("shut down when lost") << "shutdown" << true << false << "setMirror 0 0";
    QTest::newRow("reconnection") << "reconnect" << true << false << "setMirror 0 0";
    QTest::newRow("shut down for good") << "shutdown" << false << true << "shutdown";
}

void TestCameraChannel::hungCameraLeavesTheGuiThreadRunning()
{
    QFETCH(QString, hungAt);
    QFETCH(bool, lose);
    QFETCH(bool, connectedWhileHung);
    QFETCH(QString, lastCall);

    Fixture f;
    QVERIFY(grab(f));
    // With reconnects set, every lost row ends reconnected once the hang is released.
    f.camera->reconnects = true;
    f.camera->holdAt({hungAt});
    if (lose) {
        f.camera->connected = false;
        f.channel->startSupervision();
    } else if (hungAt == QLatin1String("setExposure")) {
        f.channel->applySettings(CameraSetting::Exposure, f.parameters);
    } else if (hungAt == QLatin1String("softTrigger")) {
        f.channel->softTrigger();
    } else {
        f.channel->shutdown();
    }
    // The measurement below only means something once the call is actually blocked inside the
    // fake.
    QTRY_VERIFY_WITH_TIMEOUT(f.camera->isHeld(), kTimeoutMs);

    // The GUI thread's loop goes on, and the state answers at once.
    QTimer ticker;
    // Twenty ticks of a 10 ms timer show the event loop kept running for roughly 200 ms while the
    // camera call was blocked.
    int ticks = 0;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(10);
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, kTimeoutMs);
    // Still held after the ticks, so they ran during the hang rather than after it.
    QVERIFY(f.camera->isHeld());
    QCOMPARE(f.channel->isConnected(), connectedWhileHung);
    // A loss emits exactly one change, to false, before the hung call returns; the other rows emit
    // none.
    QCOMPARE(f.changes.size(), lose ? 1 : 0);
    if (lose)
        QCOMPARE(f.changes.first().first().toBool(), false);

    // Released, the camera finishes what it was doing and the channel reports it.
    f.camera->release();
    QTRY_COMPARE_WITH_TIMEOUT(f.camera->calls().value(f.camera->calls().size() - 1), lastCall,
                              kTimeoutMs);
    // All rows, the explicit shutdown included, end with the channel reporting connected.
    QTRY_VERIFY_WITH_TIMEOUT(f.channel->isConnected(), kTimeoutMs);
    // The announcement follows the state the camera's thread set.
    QTRY_COMPARE_WITH_TIMEOUT(f.changes.size(), lose ? 2 : 0, kTimeoutMs);
}

// While setExposure 10 is blocked, three more exposures are queued and only the newest, 13,
// reaches the camera. The gain and white-balance requests still follow in the order given, so a
// newer setting replaces a pending one of the same kind but not requests of other kinds.
void TestCameraChannel::latestSettingsWin()
{
    Fixture f;
    QVERIFY(grab(f));
    f.camera->holdAt({"setExposure"});
    SystemParameters record;
    record.exposeTime[2] = 10;
    f.channel->applySettings(CameraSetting::Exposure, record);
    QTRY_VERIFY_WITH_TIMEOUT(f.camera->isHeld(), kTimeoutMs);

    // While the camera hangs, the slider moves on.
    for (int exposure : {11, 12, 13}) {
        record.exposeTime[2] = exposure;
        f.channel->applySettings(CameraSetting::Exposure, record);
    }
    record.adjustPlus[2] = 5;
    f.channel->applySettings(CameraSetting::Gain, record);
    f.channel->whiteBalanceOnce();

    f.camera->release();
    QTRY_COMPARE_WITH_TIMEOUT(
            f.camera->calls(),
            QStringList({"setExposure 10", "setExposure 13", "setGain 5", "whiteBalanceOnce"}),
            kTimeoutMs);
}

// Runs the tests without a GUI application object; the main thread's event loop is the one the
// hang tests watch.
QTEST_GUILESS_MAIN(TestCameraChannel)
#include "tst_camerachannel.moc"
