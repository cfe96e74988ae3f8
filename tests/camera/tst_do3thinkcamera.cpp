/*
 * Tests the vendor camera adapter over FakeDvpLibrary, a fake that simulates devices, frames and
 * events and logs each library call as a string. A Rig sets up three fake devices and links the
 * fake into the Shared state every adapter uses. Rig::camera enumerates with a prototype adapter,
 * then builds an adapter for one found descriptor. The tests compare the logged calls for
 * enumeration, open, settings and defaults. Frame skipping is checked directly; colour widening,
 * whole frames and reconnection go through the AdapterChecks helpers.
 */
#include "adapterchecks.h"
#include "camera/vendor/do3thinkcamera.h"
#include "fakedvplibrary.h"
#include "params/systemparameters.h"

#include <QtTest>
#include <functional>
#include <opencv2/core.hpp>

namespace {

constexpr int kTimeoutMs = 10000;

struct Rig
{
    Rig()
    {
        // Each device has a name and a 64-character serial; the adapter reports only 63 of those
        // characters.
        library->devices = {{{"cam-a", QString(64, 'A')}},
                            {{"cam-b", QString(64, 'B')}},
                            {{"cam-c", QString(64, 'C')}}};
        shared->library = library;
    }

    // The prototype's enumeration, then an adapter for its descriptor at place.
    std::unique_ptr<Do3thinkCamera> camera(int place = 1, bool colourMode = false)
    {
        Do3thinkCamera prototype(shared);
        const QList<CameraDescriptor> found = prototype.enumerate();
        auto made = std::make_unique<Do3thinkCamera>(shared, found.value(place));
        made->setColorMode(colourMode);
        return made;
    }

    std::shared_ptr<FakeDvpLibrary> library = std::make_shared<FakeDvpLibrary>();
    // Adapters reach the fake library only through this shared state, which the constructor points
    // at library.
    std::shared_ptr<Do3thinkCamera::Shared> shared = std::make_shared<Do3thinkCamera::Shared>();
};

} // namespace

using Operation = std::function<void(Do3thinkCamera &)>;
// Lets an adapter operation be a data column in passesSettingsUnscaled_data.
Q_DECLARE_METATYPE(Operation)

// The DVP adapter over a fake of the library that acts as the library does.
class TestDo3thinkCamera : public QObject
{
    Q_OBJECT

private slots:
    void listsTheDevicesThatEnumerate();
    void saysWhenNoDeviceCanBeFound();
    void opensByName();
    void passesSettingsUnscaled_data();
    void passesSettingsUnscaled();
    void readsTheDefaultsBack();
    void keepsEveryThirdFrameWithASkipOfTwo();
    void widensColourFrames();
    void framesAreNeverTorn();
    void reconnectsAfterAnEvent();
};

// Device 1 fails to enumerate, so it is skipped with a warning. The result's indices count entries
// in the result itself: "cam-c" gets index 1, not 2.
void TestDo3thinkCamera::listsTheDevicesThatEnumerate()
{
    Rig rig;
    rig.library->devices[1].enumerates = false;
    Do3thinkCamera prototype(rig.shared);
    QTest::ignoreMessage(QtWarningMsg, "Do3thinkCamera Enumerate fail!");
    const QList<CameraDescriptor> found = prototype.enumerate();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].serial, QString(63, 'A')); // the serial field's room
    QCOMPARE(found[1].index, 1);
    QCOMPARE(found[1].serial, QString(63, 'C'));
    QCOMPARE(found[1].kindId, QString("do3thinkcamera_IID"));
}

// A failed refresh yields an empty list plus a warning, not an error.
void TestDo3thinkCamera::saysWhenNoDeviceCanBeFound()
{
    Rig rig;
    rig.library->refreshFails = true;
    Do3thinkCamera prototype(rig.shared);
    QTest::ignoreMessage(QtWarningMsg, "Do3thinkCamera find camera fail");
    QVERIFY(prototype.enumerate().isEmpty());
}

// The fake's region ends with width 40 and height 30, which becomes imageSize. Each setup call
// must appear in the log, but their order is not checked.
void TestDo3thinkCamera::opensByName()
{
    Rig rig;
    rig.library->region = {16, 8, 40, 30};
    std::unique_ptr<Do3thinkCamera> camera = rig.camera();
    QVERIFY(camera->open());
    QCOMPARE(camera->imageSize(), QSize(40, 30));
    const QStringList calls = rig.library->calls();
    for (const char *call :
         {"openByName cam-b 1", "setTargetFormat 30", "setConfigString HdrEnable false",
          "setAeOperation 0", "setLinkTimeout 500", "registerEventCallback 7",
          "registerStreamCallback 2", "setGammaState 1"})
        QVERIFY2(calls.contains(call), call);
    QVERIFY(camera->isConnected());
}

// Values pass through unchanged except exposure, which the adapter multiplies by 1000: 20 becomes
// 20000 microseconds. Setting trigger mode issues two library calls.
void TestDo3thinkCamera::passesSettingsUnscaled_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("gain") << Operation([](Do3thinkCamera &c) { c.setGain(40); })
                          << QStringList {"setAnalogGain 40"};
    QTest::newRow("gamma") << Operation([](Do3thinkCamera &c) { c.setGamma(70); })
                           << QStringList {"setGamma 70"};
    QTest::newRow("exposure in microseconds")
            << Operation([](Do3thinkCamera &c) { c.setExposure(20); })
            << QStringList {"setExposure 20000"};
    QTest::newRow("wide dynamic range")
            << Operation([](Do3thinkCamera &c) { c.setWideDynamicRange(true); })
            << QStringList {"setConfigString HdrEnable true"};
    QTest::newRow("trigger") << Operation([](Do3thinkCamera &c) { c.setTriggerMode(true); })
                             << QStringList {"setTriggerState 1", "setTriggerSource 1"};
}

void TestDo3thinkCamera::passesSettingsUnscaled()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, expected);
    Rig rig;
    std::unique_ptr<Do3thinkCamera> camera = rig.camera();
    QVERIFY(camera->open());
    rig.library->clearCalls();
    operation(*camera);
    QCOMPARE(rig.library->calls(), expected);
}

// loadDefaults reloads the device defaults and fills position 2 of the record with the fake's
// values. It resets the region to the full 64-by-48 image and, since autoShading is 1, enables
// wide dynamic range.
void TestDo3thinkCamera::readsTheDefaultsBack()
{
    Rig rig;
    std::unique_ptr<Do3thinkCamera> camera = rig.camera();
    QVERIFY(camera->open());
    SystemParameters record;
    record.autoShading = 1;
    camera->loadDefaults(record, 2);
    QCOMPARE((QList<int> {record.exposeTime[2], record.adjustPlus[2], record.sharp[2],
                          record.gamma[2], record.contrast[2]}),
             (QList<int> {25, 3, 12, 90, 40}));
    const QStringList calls = rig.library->calls();
    QVERIFY(calls.contains("loadDefault"));
    QVERIFY(calls.contains("setRoi 0 0 64 48"));
    QVERIFY(calls.contains("setConfigString HdrEnable true"));
    camera->shutdown();
}

// A frame rate of 2 makes the adapter skip two frames for each one kept. Of the 9 frames sent, 3,
// 6 and 9 are counted. The frame taken afterwards is the latest, whose first pixel holds 9.
void TestDo3thinkCamera::keepsEveryThirdFrameWithASkipOfTwo()
{
    Rig rig;
    rig.library->frameLimit = 9;
    std::unique_ptr<Do3thinkCamera> camera = rig.camera();
    QVERIFY(camera->open());
    camera->setFrameRate(2);
    QVERIFY(camera->startGrab());
    QTRY_COMPARE_WITH_TIMEOUT(rig.library->framesSent.load(), 9, kTimeoutMs);
    camera->stopGrab();
    int kept = 0;
    QVERIFY(camera->takeFrameCount(kept));
    QCOMPARE(kept, 3); // frames 3, 6 and 9
    cv::Mat frame;
    QVERIFY(camera->grabFrame(frame));
    QCOMPARE(int(frame.at<uchar>(0, 0)), 9);
    camera->shutdown();
}

// Colour mode on a colour sensor makes open request a different target format from the monochrome
// open in opensByName.
void TestDo3thinkCamera::widensColourFrames()
{
    Rig rig;
    rig.library->colourSensor = true;
    std::unique_ptr<Do3thinkCamera> camera = rig.camera(1, true);
    QVERIFY(camera->open());
    QVERIFY(rig.library->calls().contains("setTargetFormat 10"));
    AdapterChecks::checkWidenedColour(*camera, kTimeoutMs);
}

// The library writes frames on its own thread as fast as it can; every frame taken is whole.
void TestDo3thinkCamera::framesAreNeverTorn()
{
    Rig rig;
    std::unique_ptr<Do3thinkCamera> camera = rig.camera();
    QVERIFY(camera->open());
    // 200 frames are checked, with triple the usual timeout to allow for them.
    AdapterChecks::checkFramesStayWhole(*camera, 200, kTimeoutMs * 3);
}

// Any event of the library is the connection lost; the supervision opens the same device again
// (no new search) and frames flow.
void TestDo3thinkCamera::reconnectsAfterAnEvent()
{
    Rig rig;
    std::unique_ptr<Do3thinkCamera> camera = rig.camera();
    QVERIFY(camera->open());
    Do3thinkCamera *device = camera.get();
    // The opens flag of "cam-b" is changed through onCameraThread, so the change is made on the
    // adapter's own thread.
    const auto opens = [&rig, device](bool on) {
        AdapterChecks::onCameraThread(device, [&rig, on] { rig.library->devices[1].opens = on; });
    };
    // Reopening is made to fail first, so the event leaves the camera lost until reopening is
    // allowed again.
    const auto lose = [&rig, opens] {
        opens(false);
        rig.library->sendEvent(4);
    };
    // The check takes ownership of the adapter; the restore action lets the next reopen of the
    // same device succeed.
    AdapterChecks::checkLossAndReconnection(
            std::move(camera), lose, [opens] { opens(true); }, kTimeoutMs);
}

QTEST_GUILESS_MAIN(TestDo3thinkCamera)
#include "tst_do3thinkcamera.moc"
