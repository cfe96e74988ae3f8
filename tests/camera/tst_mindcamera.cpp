/*
 * Tests MindCamera over FakeMindVisionLibrary, which plays the MindVision library and records each
 * call as a string. Rig lists two 64×48 devices, stores the fake in the Shared state, and builds
 * adapters for the second device after running a prototype's enumerate. The tests cover
 * enumeration, how the output format follows the sensor and colour mode, how settings map onto
 * device ranges, and how the defaults map back. Frames and reconnection go through the shared
 * AdapterChecks helpers. narrowRanges shows what happens when a device range is narrower than its
 * scale.
 */
#include "adapterchecks.h"
#include "camera/vendor/mindcamera.h"
#include "fakemindvisionlibrary.h"
#include "params/systemparameters.h"

#include <QtTest>
#include <functional>
#include <opencv2/core.hpp>

namespace {

constexpr int kTimeoutMs = 10000;
// This is the second device in Rig's list, so its descriptor uses index 1.
const QString kSerial = QStringLiteral("MINDSERIAL0000000000000000000001");

struct Rig
{
    Rig()
    {
        library->devices = {{QStringLiteral("MINDSERIAL0000000000000000000000")}, {kSerial}};
        library->deviceCapability.maxWidth = 64;
        library->deviceCapability.maxHeight = 48;
        shared->library = library;
    }

    // The prototype's enumeration, then an adapter for the descriptor with serial.
    std::unique_ptr<MindCamera> camera(bool colourSensor = false, bool colourMode = false)
    {
        // The sensor type is set before enumerate and open, so the adapter reads it from the
        // capability during enumeration or open.
        library->deviceCapability.monochrome = !colourSensor;
        MindCamera prototype(shared);
        prototype.enumerate();
        auto made = std::make_unique<MindCamera>(
                shared, CameraDescriptor::local(QStringLiteral("mindcamera_IID"), 1, kSerial));
        // Colour mode is set on the adapter before the caller opens it.
        made->setColorMode(colourMode);
        return made;
    }

    // Sharpness, contrast and gamma ranges of 0..50: narrower than their scales.
    void narrowRanges()
    {
        MindVisionLibrary::Capability &c = library->deviceCapability;
        c.sharpnessMaximum = c.contrastMaximum = c.gammaMaximum = 50;
    }

    std::shared_ptr<FakeMindVisionLibrary> library = std::make_shared<FakeMindVisionLibrary>();
    std::shared_ptr<MindCamera::Shared> shared = std::make_shared<MindCamera::Shared>();
};

} // namespace

using Operation = std::function<void(MindCamera &)>;
Q_DECLARE_METATYPE(Operation)

// The MindVision adapter over a fake of the library that acts as the library does.
class TestMindCamera : public QObject
{
    Q_OBJECT

private slots:
    void listsAtMostTwelveDevices();
    void setsTheOutputForTheSensor_data();
    void setsTheOutputForTheSensor();
    void scalesSettingsOntoTheDevice_data();
    void scalesSettingsOntoTheDevice();
    void readsTheDefaultsBack_data();
    void readsTheDefaultsBack();
    void widensColourFrames();
    void framesAreNeverTorn();
    void reconnectsAfterTheConnectionIsLost();
};

void TestMindCamera::listsAtMostTwelveDevices()
{
    Rig rig;
    // Twelve serials are added, making 14 devices, of which only 12 are listed. Zero-padding to 28
    // digits after "MORE" keeps each serial at 32 characters, like the others.
    for (int i = 2; i < 14; ++i)
        rig.library->devices.append({QStringLiteral("MORE%1").arg(i, 28, 10, QLatin1Char('0'))});
    MindCamera prototype(rig.shared);
    const QList<CameraDescriptor> found = prototype.enumerate();
    QCOMPARE(found.size(), 12);
    QCOMPARE(found[1].serial, kSerial);
    QCOMPARE(found[1].index, 1);
    QCOMPARE(found[1].kindId, QString("mindcamera_IID"));
    // The fake records this option being set during enumeration.
    QVERIFY(rig.library->calls().contains("setSysOption IpCheck repair"));
}

void TestMindCamera::setsTheOutputForTheSensor_data()
{
    QTest::addColumn<bool>("colourSensor");
    QTest::addColumn<bool>("colourMode");
    QTest::addColumn<QStringList>("expected");

    // The rows list the calls expected for each sensor and mode. The grey sensor row requires no
    // setMediaType call; on the colour sensor the media type differs between colour and grey
    // frames.
    QTest::newRow("grey sensor") << false << false
                                 << QStringList {"setIspOutFormat 01080001", "setMonochrome 0"};
    QTest::newRow("colour sensor, colour frames")
            << true << true << QStringList {"setMediaType 0", "setIspOutFormat 02180014"};
    QTest::newRow("colour sensor, grey frames")
            << true << false << QStringList {"setMediaType 1", "setIspOutFormat 01080001"};
}

void TestMindCamera::setsTheOutputForTheSensor()
{
    QFETCH(bool, colourSensor);
    QFETCH(bool, colourMode);
    QFETCH(QStringList, expected);
    Rig rig;
    // The adapter is built and opened with the sensor type and colour mode of each row.
    std::unique_ptr<MindCamera> camera = rig.camera(colourSensor, colourMode);
    QVERIFY(camera->open());
    QCOMPARE(camera->imageSize(), QSize(64, 48));
    const QStringList calls = rig.library->calls();
    QVERIFY(calls.contains(QStringLiteral("init ") + kSerial));
    QVERIFY(calls.contains("setImageResolution 255 64 48"));
    for (const QString &call : expected)
        QVERIFY2(calls.contains(call), qPrintable(call));
    // The online detection interval is set on every open.
    QVERIFY(calls.contains("commonCall set_online_detect_interval(500)"));
}

void TestMindCamera::scalesSettingsOntoTheDevice_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("narrow");

    // Gain 100..164; sharpness 0..100, contrast 0..200, gamma 0..250 unless narrow (0..50 each).
    QTest::newRow("gain lowest") << Operation([](MindCamera &c) { c.setGain(0); })
                                 << "setAnalogGain 100" << false;
    QTest::newRow("gain middle") << Operation([](MindCamera &c) { c.setGain(32); })
                                 << "setAnalogGain 132" << false;
    QTest::newRow("gain highest") << Operation([](MindCamera &c) { c.setGain(64); })
                                  << "setAnalogGain 164" << false;
    QTest::newRow("sharpness middle")
            << Operation([](MindCamera &c) { c.setSharpness(50); }) << "setSharpness 50" << false;
    QTest::newRow("contrast highest")
            << Operation([](MindCamera &c) { c.setContrast(200); }) << "setContrast 200" << false;
    QTest::newRow("gamma lowest") << Operation([](MindCamera &c) { c.setGamma(0); }) << "setGamma 0"
                                  << false;
    // A range narrower than the scale has step 0: every value sets the minimum.
    QTest::newRow("narrow sharpness")
            << Operation([](MindCamera &c) { c.setSharpness(80); }) << "setSharpness 0" << true;
    QTest::newRow("exposure in microseconds") << Operation([](MindCamera &c) { c.setExposure(30); })
                                              << "setExposureTime 30000" << false;
    QTest::newRow("mirror") << Operation([](MindCamera &c) { c.setMirror(false, true); })
                            << "setMirror 1 1" << false;
    QTest::newRow("trigger") << Operation([](MindCamera &c) { c.setTriggerMode(true); })
                             << "setTriggerMode 2" << false;
    QTest::newRow("wide dynamic range")
            << Operation([](MindCamera &c) { c.setWideDynamicRange(true); })
            << "commonCall set_awdr_enable(true)" << false;
}

void TestMindCamera::scalesSettingsOntoTheDevice()
{
    QFETCH(Operation, operation);
    QFETCH(QString, call);
    QFETCH(bool, narrow);
    Rig rig;
    if (narrow)
        rig.narrowRanges();
    std::unique_ptr<MindCamera> camera = rig.camera();
    QVERIFY(camera->open());
    // open issues setup calls of its own, so the log is cleared first and only the operation's
    // calls remain.
    rig.library->clearCalls();
    operation(*camera);
    QVERIFY2(rig.library->calls().contains(call), qPrintable(rig.library->calls().join(", ")));
}

void TestMindCamera::readsTheDefaultsBack_data()
{
    QTest::addColumn<bool>("narrow");
    // In readsTheDefaultsBack the five values are compared in this order.
    QTest::addColumn<QList<int>>("expected"); // exposure, gain, sharpness, contrast, gamma

    // The fake reads back 30000 us, gain 132, sharpness 50, contrast 100, gamma 125.
    QTest::newRow("full ranges") << false << QList<int> {30, 32, 50, 100, 125};
    // Step 0: nothing to divide by; the value reads back as 0.
    QTest::newRow("narrow ranges") << true << QList<int> {30, 32, 0, 0, 0};
}

void TestMindCamera::readsTheDefaultsBack()
{
    QFETCH(bool, narrow);
    QFETCH(QList<int>, expected);
    Rig rig;
    if (narrow)
        rig.narrowRanges();
    std::unique_ptr<MindCamera> camera = rig.camera();
    QVERIFY(camera->open());
    SystemParameters record;
    // loadDefaults writes into slot 3 of each per-slot array in record.
    camera->loadDefaults(record, 3);
    QCOMPARE((QList<int> {record.exposeTime[3], record.adjustPlus[3], record.sharp[3],
                          record.contrast[3], record.gamma[3]}),
             expected);
    QVERIFY(rig.library->calls().contains("loadParameter 255"));
    camera->shutdown();
}

void TestMindCamera::widensColourFrames()
{
    Rig rig;
    std::unique_ptr<MindCamera> camera = rig.camera(true, true);
    QVERIFY(camera->open());
    AdapterChecks::checkWidenedColour(*camera, kTimeoutMs);
}

// The library writes frames on its own thread as fast as it can; every frame taken is whole.
void TestMindCamera::framesAreNeverTorn()
{
    Rig rig;
    std::unique_ptr<MindCamera> camera = rig.camera();
    QVERIFY(camera->open());
    AdapterChecks::checkFramesStayWhole(*camera, 200, kTimeoutMs * 3);
}

// The library reports the connection lost; the supervision finds the camera lost, reconnects it
// when the library lists it again, and frames flow.
void TestMindCamera::reconnectsAfterTheConnectionIsLost()
{
    Rig rig;
    std::unique_ptr<MindCamera> camera = rig.camera();
    QVERIFY(camera->open());
    MindCamera *device = camera.get();
    // The flag is changed through AdapterChecks::onCameraThread, on the adapter's thread rather
    // than the test's.
    const auto present = [&rig, device](bool on) {
        AdapterChecks::onCameraThread(device, [&rig, on] { rig.library->devices[1].present = on; });
    };
    const auto lose = [&rig, present] {
        // The device is marked absent before the status is sent, so reconnection waits for the
        // restore callback.
        present(false);
        rig.library->sendStatus(0);
    };
    // Ownership of the adapter passes to the check, which triggers the loss, then the restore, and
    // then expects frames again.
    AdapterChecks::checkLossAndReconnection(
            std::move(camera), lose, [present] { present(true); }, kTimeoutMs);
}

QTEST_GUILESS_MAIN(TestMindCamera)
#include "tst_mindcamera.moc"
