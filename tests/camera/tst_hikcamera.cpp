/*
 * Tests HikCamera over FakeMvsLibrary, which plays the MVS library and records each call as a
 * string such as "setFloatValue Gain 8". Rig puts three fake devices in the library and stores it
 * in the Shared state that the prototype and every adapter built from it share. Rig::camera runs
 * the prototype's enumerate before building an adapter from a descriptor carrying a serial. Most
 * tests clear the recorded calls after open and then look for one expected call. Frame and
 * reconnection behaviour are checked through the shared AdapterChecks helpers.
 */
#include "adapterchecks.h"
#include "camera/vendor/hikcamera.h"
#include "fakemvslibrary.h"

#include <QtTest>
#include <functional>
#include <opencv2/core.hpp>

namespace {

constexpr int kTimeoutMs = 10000;

FakeMvsLibrary::FakeDevice device(const QString &manufacturer, const QString &serial)
{
    FakeMvsLibrary::FakeDevice fake;
    fake.device = {manufacturer, serial};
    return fake;
}

struct Rig
{
    Rig()
    {
        // Enumeration drops the "Other" device, so the two listed devices get indexes 0 and 1 even
        // though they sit at 1 and 2 in this list.
        library->devices = {device("Other", "OTHER0000000001"),
                            device("Hikrobot", "HIKSERIAL000001"),
                            device("GEV", "GEVSERIAL000002")};
        shared->library = library;
    }

    // The prototype's enumeration, then an adapter for the descriptor with serial.
    std::unique_ptr<HikCamera> camera(const QString &serial)
    {
        // enumerate runs on a prototype over the same shared state the new adapter receives.
        HikCamera prototype(shared);
        prototype.enumerate();
        return std::make_unique<HikCamera>(
                shared, CameraDescriptor::local(QStringLiteral("hikcamera_IID"), 0, serial));
    }

    std::shared_ptr<FakeMvsLibrary> library = std::make_shared<FakeMvsLibrary>();
    std::shared_ptr<HikCamera::Shared> shared = std::make_shared<HikCamera::Shared>();
};

} // namespace

using Operation = std::function<void(HikCamera &)>;
Q_DECLARE_METATYPE(Operation)

// The MVS adapter over a fake of the library that acts as the library does.
class TestHikCamera : public QObject
{
    Q_OBJECT

private slots:
    void listsOnlyItsMakersDevices();
    void opensWhatTheSerialBinds_data();
    void opensWhatTheSerialBinds();
    void scalesSettingsOntoTheDevice_data();
    void scalesSettingsOntoTheDevice();
    void widensColourFrames();
    void framesAreNeverTorn();
    void dropsFramesThatDoNotFit_data();
    void dropsFramesThatDoNotFit();
    void reconnectsAfterADisconnect();
};

void TestHikCamera::listsOnlyItsMakersDevices()
{
    Rig rig;
    HikCamera prototype(rig.shared);
    const QList<CameraDescriptor> found = prototype.enumerate();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].serial, QString("HIKSERIAL000001"));
    QCOMPARE(found[0].index, 0);
    QCOMPARE(found[1].serial, QString("GEVSERIAL000002"));
    QCOMPARE(found[1].index, 1);
    QCOMPARE(found[1].kindId, QString("hikcamera_IID"));
    QVERIFY(rig.library->calls().contains("enumDevices 5"));
}

void TestHikCamera::opensWhatTheSerialBinds_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("firstOpens");
    QTest::addColumn<QString>("opened");

    // A serial of at least 9 characters binds that device. Shorter ones, including the empty one,
    // open the first listed device that accepts the connection, and fall to the next device when
    // it refuses.
    QTest::newRow("bound serial") << "GEVSERIAL000002" << true << "GEVSERIAL000002";
    // Shorter than 9 characters: the first listed device that accepts the connection.
    QTest::newRow("short serial") << "12345678" << true << "HIKSERIAL000001";
    QTest::newRow("short serial, first refuses") << "" << false << "GEVSERIAL000002";
}

void TestHikCamera::opensWhatTheSerialBinds()
{
    QFETCH(QString, serial);
    QFETCH(bool, firstOpens);
    QFETCH(QString, opened);
    Rig rig;
    // devices[1] is the first Hikrobot entry, which is also the first device listed.
    rig.library->devices[1].opens = firstOpens;
    std::unique_ptr<HikCamera> camera = rig.camera(serial);
    if (!firstOpens)
        QTest::ignoreMessage(QtWarningMsg, "camera open error : 80000203");
    QVERIFY(camera->open());
    QCOMPARE(camera->serialNumber(), opened);
    // 64×48 is the frame size the fake devices report.
    QCOMPARE(camera->imageSize(), QSize(64, 48));
    QVERIFY(!camera->isColourCamera()); // the model ends in "M"
    const QStringList calls = rig.library->calls();
    QVERIFY(calls.contains("openDevice 1 0"));
    // These settings are applied during open.
    QVERIFY(calls.contains("setIntValue GevHeartbeatTimeout 1000"));
    QVERIFY(calls.contains("setBoolValue GammaEnable 1"));
}

void TestHikCamera::scalesSettingsOntoTheDevice_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("flatGain");

    // Gain 0..16, sharpness 0..100, gamma 0..4, frame rate up to 60 in the fake.
    QTest::newRow("gain lowest") << Operation([](HikCamera &c) { c.setGain(0); })
                                 << "setFloatValue Gain 0" << false;
    QTest::newRow("gain middle") << Operation([](HikCamera &c) { c.setGain(32); })
                                 << "setFloatValue Gain 8" << false;
    QTest::newRow("gain highest") << Operation([](HikCamera &c) { c.setGain(64); })
                                  << "setFloatValue Gain 16" << false;
    // The rows map the 0..64 gain scale onto 0..16: 32 gives 32/64 × 16 = 8. The flat-gain row has
    // equal limits at 5, so the minimum 5 is set. Gamma 250 reaching the device maximum 4 makes
    // 250 the top of the gamma scale. Frame rate 0 and −1 both set the fake's maximum of 60.
    QTest::newRow("gain without a range")
            << Operation([](HikCamera &c) { c.setGain(40); }) << "setFloatValue Gain 5" << true;
    QTest::newRow("sharpness middle") << Operation([](HikCamera &c) { c.setSharpness(50); })
                                      << "setIntValue Sharpness 50" << false;
    QTest::newRow("gamma highest")
            << Operation([](HikCamera &c) { c.setGamma(250); }) << "setFloatValue Gamma 4" << false;
    QTest::newRow("exposure in microseconds") << Operation([](HikCamera &c) { c.setExposure(30); })
                                              << "setFloatValue ExposureTime 30000" << false;
    QTest::newRow("frame rate 0") << Operation([](HikCamera &c) { c.setFrameRate(0); })
                                  << "setFloatValue AcquisitionFrameRate 60" << false;
    QTest::newRow("frame rate 7 is 5") << Operation([](HikCamera &c) { c.setFrameRate(7); })
                                       << "setFloatValue AcquisitionFrameRate 7.5" << false;
    QTest::newRow("frame rate below 0") << Operation([](HikCamera &c) { c.setFrameRate(-1); })
                                        << "setFloatValue AcquisitionFrameRate 60" << false;
}

void TestHikCamera::scalesSettingsOntoTheDevice()
{
    QFETCH(Operation, operation);
    QFETCH(QString, call);
    QFETCH(bool, flatGain);
    Rig rig;
    // This gives Gain equal limits, all at 5.
    if (flatGain)
        rig.library->ranges["Gain"] = {5, 5, 5};
    std::unique_ptr<HikCamera> camera = rig.camera("HIKSERIAL000001");
    QVERIFY(camera->open());
    // open writes settings of its own, so the log is cleared first and only the operation's calls
    // remain.
    rig.library->clearCalls();
    operation(*camera);
    // On failure, the message lists every call that was recorded.
    QVERIFY2(rig.library->calls().contains(call), qPrintable(rig.library->calls().join(", ")));
}

void TestHikCamera::widensColourFrames()
{
    Rig rig;
    // The model no longer ends in "M", so the adapter treats the camera as a colour one.
    rig.library->devices[1].model = QStringLiteral("MV-CA050-10GC");
    std::unique_ptr<HikCamera> camera = rig.camera("HIKSERIAL000001");
    camera->setColorMode(true);
    QVERIFY(camera->open());
    QVERIFY(camera->isColourCamera());
    AdapterChecks::checkWidenedColour(*camera, kTimeoutMs);
}

// The library writes frames on its own thread as fast as it can; every frame taken is whole.
void TestHikCamera::framesAreNeverTorn()
{
    Rig rig;
    std::unique_ptr<HikCamera> camera = rig.camera("HIKSERIAL000001");
    QVERIFY(camera->open());
    // At least 200 frames must arrive within three times the usual timeout.
    AdapterChecks::checkFramesStayWhole(*camera, 200, kTimeoutMs * 3);
}

void TestHikCamera::dropsFramesThatDoNotFit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("length");

    // The adapter expects 64×48 grey frames of 64 × 48 bytes. One row changes the width and the
    // other is one byte short.
    QTest::newRow("another width") << 32 << 64 * 48;
    QTest::newRow("shorter than its size") << 64 << 64 * 48 - 1;
}

void TestHikCamera::dropsFramesThatDoNotFit()
{
    QFETCH(int, width);
    QFETCH(int, length);
    Rig rig;
    rig.library->devices[1].frameWidth = width;
    rig.library->devices[1].frameLength = length;
    std::unique_ptr<HikCamera> camera = rig.camera("HIKSERIAL000001");
    QVERIFY(camera->open());
    // The warning is expected before startGrab because it is logged once the fake starts
    // delivering frames.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("MVS camera .* is dropped"));
    QVERIFY(camera->startGrab());
    // The 200 ms wait gives the fake time to deliver frames. All of them must be dropped, so
    // neither a frame nor a count is available.
    QTest::qWait(200);
    cv::Mat frame;
    QVERIFY(!camera->grabFrame(frame));
    int frames = 0;
    QVERIFY(!camera->takeFrameCount(frames));
    camera->shutdown();
}

// The library says the device is gone; the supervision finds it lost, reconnects it when the
// library lists it again, and frames flow.
void TestHikCamera::reconnectsAfterADisconnect()
{
    Rig rig;
    std::unique_ptr<HikCamera> camera = rig.camera("HIKSERIAL000001");
    QVERIFY(camera->open());
    HikCamera *device = camera.get();
    // The flag is changed through AdapterChecks::onCameraThread, on the adapter's thread rather
    // than the test's.
    const auto present = [&rig, device](bool on) {
        AdapterChecks::onCameraThread(device, [&rig, on] { rig.library->devices[1].present = on; });
    };
    const auto lose = [&rig, present] {
        // The device is marked absent before the disconnect is reported, so reconnection cannot
        // succeed until the restore callback sets it present again.
        present(false);
        QTest::ignoreMessage(QtWarningMsg, "camera HIKSERIAL000001 disconnect");
        rig.library->disconnect();
    };
    // The disconnect warning is registered inside lose, so it is expected only when the check
    // actually triggers the loss.
    AdapterChecks::checkLossAndReconnection(
            std::move(camera), lose, [present] { present(true); }, kTimeoutMs);
}

QTEST_GUILESS_MAIN(TestHikCamera)
#include "tst_hikcamera.moc"
