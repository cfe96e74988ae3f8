/*
 * Checks how ParameterChanges compares a live record with an edit copy and how it judges an edit
 * copy on its own. Most cases start from a default-constructed SystemParameters as the live
 * record, copy it, apply a Change lambda to the copy and call ParameterChanges::between; the
 * result is read for its any flag, the operation-record text, per-camera setting flags, six
 * follow-up booleans and the restart notices. ParameterChanges::refusal instead takes one edited
 * record and a camera count and returns a warning, empty when the copy is accepted. The text
 * depends on the global languageIndex and on the message catalogue filled once before the tests.
 */
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "params/parameterchanges.h"

#include <QtTest>
#include <functional>

// What the settings dialog's confirm step finds between the live record and the edit copy: the
// operation-record line, the camera settings and follow-ups to apply, and the refusals.

using Change = std::function<void(SystemParameters &)>;
// Registered as a metatype so lambdas can be stored in QTest data columns and fetched back.
Q_DECLARE_METATYPE(Change)

namespace {

// Leaves the record as it is: as a live change it keeps the defaults, as an edit it means nothing
// changed.
const Change kUnchanged = [](SystemParameters &) {
};

// Turns the fixed per-camera array into a QVector so QCOMPARE can print both sides when they
// differ.
QVector<int> toVector(const std::array<int, kCameraPositions> &flags)
{
    return QVector<int>(flags.cbegin(), flags.cend());
}

// The flags for every camera position, with extra ones on a single camera.
QVector<int> allCameras(int flags, int camera = -1, int cameraFlags = 0)
{
    // Every position gets the shared flags, and a non-negative camera also gets its own;
    // allCameras(FrameRate, 0, Exposure) gives FrameRate everywhere and FrameRate|Exposure at
    // position 0.
    QVector<int> result(kCameraPositions, flags);
    if (camera >= 0)
        result[camera] |= cameraFlags;
    return result;
}

ParameterChanges changesFrom(const Change &change)
{
    // The live side is always the default record, so each row states its change relative to the
    // defaults.
    const SystemParameters live;
    SystemParameters edit = live;
    change(edit);
    return ParameterChanges::between(live, edit);
}

// An edit copy that passes every check: the defect algorithm, every camera and delays in order.
SystemParameters acceptable()
{
    SystemParameters p;
    // With product delay 5 at index 0 and mould delay 8 at index 1 the delay check passes; refusal
    // rows raise index 0 to 9 to break it.
    p.defectAlgorithmEnabled = 1;
    p.productDetectionEnabled = 1;
    p.trigInDelay[0] = 5;
    p.trigInDelay[1] = 8;
    return p;
}

} // namespace

class TestParameterChanges : public QObject
{
    Q_OBJECT

private slots:
    // Filled once so that text() and the change text find their strings.
    void initTestCase() { MessageCatalogue::fill(); }
    // changeText sets the global language per row; resetting it keeps later tests and their fixed
    // Chinese strings on language 0.
    void cleanup() { languageIndex = 0; }

    void changeText_data();
    void changeText();
    void anyCountsEveryStoredField_data();
    void anyCountsEveryStoredField();
    void noChangeFindsNothing();
    void cameraSettings_data();
    void cameraSettings();
    void followUps_data();
    void followUps();
    void restartNotices_data();
    void restartNotices();
    void refusal_data();
    void refusal();
};

void TestParameterChanges::changeText_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<Change>("live");
    QTest::addColumn<Change>("edit");
    QTest::addColumn<QString>("expected");

    // The same live and edit lambdas feed the Chinese and the English row, so only the language
    // differs between them.
    const Change productDelay5 = [](SystemParameters &p) {
        p.trigInDelay[0] = 5;
    };
    const Change productDelay8AndSemiAuto = [](SystemParameters &p) {
        p.trigInDelay[0] = 8;
        p.semiAuto = 1;
    };
    QTest::newRow("product delay and semi-automatic")
            << 0 << productDelay5 << productDelay8AndSemiAuto
            << QStringLiteral("修改了系统参数，成品延时从5改为8，半自动 改为启用");
    QTest::newRow("the same in English")
            << 1 << productDelay5 << productDelay8AndSemiAuto
            << QStringLiteral("Modify the system parameters, The time delay for detection Prodis "
                              "changed from 5 to 8, Semiauto is changed to active");
    // Motion correction is stored inverted: -1 reads as switched off and 0 as switched on, as this
    // row and the next show.
    QTest::newRow("motion correction off: stored -1")
            << 0 << kUnchanged << Change([](SystemParameters &p) { p.motionCorrection = -1; })
            << QStringLiteral("修改了系统参数，运动矫正 改为不用");
    QTest::newRow("motion correction on: stored 0")
            << 0 << Change([](SystemParameters &p) { p.motionCorrection = -1; })
            << Change([](SystemParameters &p) { p.motionCorrection = 0; })
            << QStringLiteral("修改了系统参数，运动矫正 改为启用");
    // Stored 1 reads as clamping forbidden and 0 as clamping allowed.
    QTest::newRow("stop clamping when stopped: set")
            << 0 << kUnchanged << Change([](SystemParameters &p) { p.stopClampWhenStopped = 1; })
            << QStringLiteral("修改了系统参数，停止检测时禁止合模 改为禁止合模");
    QTest::newRow("stop clamping when stopped: cleared")
            << 0 << Change([](SystemParameters &p) { p.stopClampWhenStopped = 1; })
            << Change([](SystemParameters &p) { p.stopClampWhenStopped = 0; })
            << QStringLiteral("修改了系统参数，停止检测时禁止合模 改为允许合模");
    // Index 1 is shown as camera 2: positions appear one-based in the text.
    QTest::newRow("camera 2 exposure")
            << 0 << Change([](SystemParameters &p) { p.exposeTime[1] = 30; })
            << Change([](SystemParameters &p) { p.exposeTime[1] = 45; })
            << QStringLiteral("修改了系统参数，2号相机曝光时间从30改为45");
    // Neither password value appears; the text only says that it changed.
    QTest::newRow("password: only that it changed")
            << 0 << Change([](SystemParameters &p) { p.password = QStringLiteral("old-secret"); })
            << Change([](SystemParameters &p) { p.password = QStringLiteral("new-secret"); })
            << QStringLiteral("修改了系统参数，密码已被修改");
    // Edited in reverse: the line keeps its own fixed order, not the order of the edits.
    QTest::newRow("fixed order, then the pages' other fields")
            << 0 << kUnchanged << Change([](SystemParameters &p) {
                   // Index 2 is shown as camera 3 and outputInitialState[3] as output 4; the
                   // expected text also shows that output 4 starts at 1 in the default record.
                   p.mirrorVertical[2] = 1;
                   p.coverDelay[1] = 4;
                   p.isPswUsed = 1;
                   p.okImageRecords = 20;
                   p.cutEjectorWhenClamping = 1;
                   p.detectionSubMode = 2;
                   p.outputInitialState[3] = 0;
                   p.ioPort = 3;
                   p.angleCorrectionEnabled = 1;
                   p.gamma[0] = 70;
                   p.secondDetectionEnabled = 1;
                   p.filterSize = 3;
               })
            << QStringLiteral("修改了系统参数，过滤尺寸从0改为3，启用二次检测 改为启用"
                              "，1号相机Gamma从0改为70，角度矫正 改为启用，IO通讯口从0改为3"
                              "，输出4初始状态从1改为0，检测模式从0改为2，合模时切断顶针 改为启用"
                              "，OK图记录从0改为20，启用密码保护 改为启用"
                              "，相机盖二次延时从0改为4，3号相机垂直镜像从0改为1");
}

void TestParameterChanges::changeText()
{
    QFETCH(int, language);
    QFETCH(Change, live);
    QFETCH(Change, edit);
    QFETCH(QString, expected);

    SystemParameters before;
    live(before);
    SystemParameters after = before;
    edit(after);
    languageIndex = language;
    const ParameterChanges changes = ParameterChanges::between(before, after);
    // Every row here is a real change, so any must be set as well as the text.
    QVERIFY(changes.any);
    QCOMPARE(changes.changeText, expected);
}

void TestParameterChanges::anyCountsEveryStoredField_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("any");

    // A reserved slot still counts as a change even though it produces no text.
    QTest::newRow("a reserved slot")
            << Change([](SystemParameters &p) { p.reserved[30] = 7; }) << true;
    QTest::newRow("a stored field no page edits")
            << Change([](SystemParameters &p) { p.temperatureRange[6] = 2; }) << true;
    QTest::newRow("the password") << Change([](SystemParameters &p) {
        p.password = QStringLiteral("x");
    }) << true;
    // Detections in use and trigger inputs are derived values, and the serial binding is stored
    // apart from the system parameters, so none of them set any.
    QTest::newRow("derived: detections in use")
            << Change([](SystemParameters &p) { p.detectionEnabled[3] = 1; }) << false;
    QTest::newRow("derived: trigger inputs")
            << Change([](SystemParameters &p) { p.triggerInput[1] = 2; }) << false;
    QTest::newRow("the serial binding") << Change([](SystemParameters &p) {
        p.serialNumbers[0] = QStringLiteral("SN-0123456");
        p.boundSerialCount = 1;
    }) << false;
}

void TestParameterChanges::anyCountsEveryStoredField()
{
    QFETCH(Change, change);
    QFETCH(bool, any);

    QCOMPARE(changesFrom(change).any, any);
}

void TestParameterChanges::noChangeFindsNothing()
{
    // Comparing the defaults with themselves must give no text, no camera flags, no follow-ups and
    // no notices.
    const ParameterChanges changes = changesFrom(kUnchanged);
    QVERIFY(!changes.any);
    QVERIFY(changes.changeText.isEmpty());
    QCOMPARE(toVector(changes.cameraSettings), allCameras(0));
    QVERIFY(!changes.cameraEnabledChanged && !changes.colorCameraChanged
            && !changes.alignmentChanged && !changes.detectionSharingChanged
            && !changes.amplifyChanged && !changes.detectionSwitchesChanged);
    QVERIFY(changes.restartNotices.isEmpty());
}

void TestParameterChanges::cameraSettings_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QVector<int>>("flags");

    using namespace CameraSetting;
    // Exposure on index 1 flags only that camera, with every other camera left at 0.
    QTest::newRow("camera 2 exposure") << Change([](SystemParameters &p) { p.exposeTime[1] = 9; })
                                       << allCameras(0, 1, Exposure);
    QTest::newRow("camera 8: gain, sharpness, contrast, gamma") << Change([](SystemParameters &p) {
        p.adjustPlus[7] = 1;
        p.sharp[7] = 1;
        p.contrast[7] = 1;
        p.gamma[7] = 1;
    }) << allCameras(0, 7, Gain | Sharpness | Contrast | Gamma);
    QTest::newRow("camera 4 horizontal mirror")
            << Change([](SystemParameters &p) { p.mirrorHorizontal[3] = 1; })
            << allCameras(0, 3, Mirror);
    QTest::newRow("camera 5 vertical mirror")
            << Change([](SystemParameters &p) { p.mirrorVertical[4] = 1; })
            << allCameras(0, 4, Mirror);
    // Automatic shading is one value for all cameras, so each position gets WideDynamicRange.
    QTest::newRow("automatic shading: every camera")
            << Change([](SystemParameters &p) { p.autoShading = 1; })
            << allCameras(WideDynamicRange);
    QTest::newRow("external trigger: every camera")
            << Change([](SystemParameters &p) { p.externalTrigger = 1; })
            << allCameras(TriggerMode);
    // Grab speed flags FrameRate on every camera, and the exposure change adds Exposure on camera
    // position 0 alone.
    QTest::newRow("grab speed: every camera, with camera 1 exposure")
            << Change([](SystemParameters &p) {
                   p.grabSpeed = 20;
                   p.exposeTime[0] = 9;
               })
            << allCameras(FrameRate, 0, Exposure);
    // A colour camera change shows up as a follow-up and a restart notice instead, leaving the
    // camera flags at 0.
    QTest::newRow("colour camera is no camera setting")
            << Change([](SystemParameters &p) { p.colorCamera[0] = 1; }) << allCameras(0);
}

void TestParameterChanges::cameraSettings()
{
    QFETCH(Change, change);
    QFETCH(QVector<int>, flags);

    QCOMPARE(toVector(changesFrom(change).cameraSettings), flags);
}

namespace {
// Test-local bits that let a data row name a set of follow-up booleans as one int; they mean
// nothing outside this test.
enum FollowUp {
    CameraEnabled = 0x01,
    ColorCamera = 0x02,
    Alignment = 0x04,
    DetectionSharing = 0x08,
    Amplify = 0x10,
    DetectionSwitches = 0x20,
};
}

void TestParameterChanges::followUps_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("followUps");

    QTest::newRow("camera 8 enabled")
            << Change([](SystemParameters &p) { p.cameraEnabled[7] = 0; }) << int(CameraEnabled);
    QTest::newRow("camera 1 colour")
            << Change([](SystemParameters &p) { p.colorCamera[0] = 1; }) << int(ColorCamera);
    QTest::newRow("motion correction")
            << Change([](SystemParameters &p) { p.motionCorrection = -1; }) << int(Alignment);
    QTest::newRow("rotation angle")
            << Change([](SystemParameters &p) { p.rotationAngle = 5; }) << int(Alignment);
    QTest::newRow("maximum offset")
            << Change([](SystemParameters &p) { p.maxOffset = 100; }) << int(Alignment);
    // Switched on in the settings, angle correction judges the next frame aligned.
    QTest::newRow("angle correction")
            << Change([](SystemParameters &p) { p.angleCorrectionEnabled = 1; }) << int(Alignment);
    QTest::newRow("fast angle correction")
            << Change([](SystemParameters &p) { p.registrationMethod = 1; }) << int(Alignment);
    // One field can start more than one follow-up: the sub-mode affects both alignment and
    // detection sharing.
    QTest::newRow("sub-mode") << Change([](SystemParameters &p) { p.detectionSubMode = 1; })
                              << (Alignment | DetectionSharing);
    QTest::newRow("product detection")
            << Change([](SystemParameters &p) { p.productDetectionEnabled = 1; })
            << (DetectionSharing | DetectionSwitches);
    QTest::newRow("mould follows product")
            << Change([](SystemParameters &p) { p.syncMouldWithProduct = 1; })
            << int(DetectionSharing);
    QTest::newRow("second detection")
            << Change([](SystemParameters &p) { p.secondDetectionEnabled = 1; })
            << int(DetectionSwitches);
    QTest::newRow("amplify") << Change([](SystemParameters &p) { p.amplify = 2; }) << int(Amplify);
    // Exposure is a camera setting only and starts no follow-up.
    QTest::newRow("exposure: none")
            << Change([](SystemParameters &p) { p.exposeTime[0] = 9; }) << 0;
}

void TestParameterChanges::followUps()
{
    QFETCH(Change, change);
    QFETCH(int, followUps);

    const ParameterChanges changes = changesFrom(change);
    // Packs the six booleans into one int so a mismatch shows the whole set at once.
    const int found = (changes.cameraEnabledChanged ? CameraEnabled : 0)
            | (changes.colorCameraChanged ? ColorCamera : 0)
            | (changes.alignmentChanged ? Alignment : 0)
            | (changes.detectionSharingChanged ? DetectionSharing : 0)
            | (changes.amplifyChanged ? Amplify : 0)
            | (changes.detectionSwitchesChanged ? DetectionSwitches : 0);
    QCOMPARE(found, followUps);
}

void TestParameterChanges::restartNotices_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("notices");

    // The notices come from the catalogue; the two comparisons pin their language-0 wording, which
    // cleanup guarantees.
    const QString limits = text(Msg::RestartForTemplateLimits);
    const QString io = text(Msg::RestartForIoChange);
    QCOMPARE(limits, QStringLiteral("注意：最大模板张数或图片记录张数的\r\n修改需要重启才生效！"));
    QCOMPARE(io,
             QStringLiteral("注意：IO通讯口或彩色相机或灰度通道或镜头优化的修改需要重启才生效！"));

    QTest::newRow("template count")
            << Change([](SystemParameters &p) { p.maxTemplates = 20; }) << QStringList {limits};
    QTest::newRow("NG records") << Change([](SystemParameters &p) { p.ngImageRecords = 20; })
                                << QStringList {limits};
    QTest::newRow("OK records") << Change([](SystemParameters &p) { p.okImageRecords = 20; })
                                << QStringList {limits};
    QTest::newRow("IO port") << Change([](SystemParameters &p) { p.ioPort = 2; })
                             << QStringList {io};
    QTest::newRow("camera 6 colour")
            << Change([](SystemParameters &p) { p.colorCamera[5] = 1; }) << QStringList {io};
    QTest::newRow("grey channel") << Change([](SystemParameters &p) { p.grayChannel = 1; })
                                  << QStringList {io};
    QTest::newRow("lens optimisation")
            << Change([](SystemParameters &p) { p.noLensOptimization = 1; }) << QStringList {io};
    // Although grey channel is edited first, the template-limit notice comes before the IO notice.
    QTest::newRow("both, in order") << Change([](SystemParameters &p) {
        p.grayChannel = 1;
        p.okImageRecords = 20;
    }) << QStringList {limits, io};
    // Amplify starts a follow-up but needs no restart.
    QTest::newRow("amplify: none")
            << Change([](SystemParameters &p) { p.amplify = 2; }) << QStringList {};
}

void TestParameterChanges::restartNotices()
{
    QFETCH(Change, change);
    QFETCH(QStringList, notices);

    QCOMPARE(changesFrom(change).restartNotices, notices);
}

void TestParameterChanges::refusal_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("cameras");
    QTest::addColumn<QString>("warning");

    const QString noAlgorithm = QStringLiteral("警告：检测算法都不启用，请重新设置！");
    const QString noCamera = QStringLiteral("所有相机均未启用，请重新确认要启用的相机");
    const QString delays = QStringLiteral("警告：成品延时不能大于模腔延时！");
    // Switches the defect algorithm off and the named one on; passed the defect algorithm itself,
    // the second step turns it back on, so that row is the acceptable record.
    const auto offExcept = [](int SystemParameters::*algorithm) {
        return Change([algorithm](SystemParameters &p) {
            p.defectAlgorithmEnabled = 0;
            p.*algorithm = 1;
        });
    };
    // With a camera count of 2 this leaves no enabled camera among those in use.
    const Change noCameraBelowTwo = [](SystemParameters &p) {
        p.cameraEnabled[0] = 0;
        p.cameraEnabled[1] = 0;
    };

    // The camera count tells refusal how many positions to check, and an empty warning means
    // accepted.
    QTest::newRow("acceptable") << kUnchanged << 2 << QString();
    QTest::newRow("defect alone") << offExcept(&SystemParameters::defectAlgorithmEnabled) << 2
                                  << QString();
    QTest::newRow("no algorithm at all")
            << Change([](SystemParameters &p) { p.defectAlgorithmEnabled = 0; }) << 2
            << noAlgorithm;
    // Ignore areas, positioning, angle correction and showing all parameters do not count as
    // detection algorithms.
    QTest::newRow("ignore area, positioning and angle correction are no algorithms")
            << Change([](SystemParameters &p) {
                   p.defectAlgorithmEnabled = 0;
                   p.ignoreAreaEnabled = 1;
                   p.positionAreaEnabled = 1;
                   p.angleCorrectionEnabled = 1;
                   p.showAllAlgorithmParameters = 1;
               })
            << 2 << noAlgorithm;
    QTest::newRow("spot alone") << offExcept(&SystemParameters::spotAlgorithmEnabled) << 2
                                << QString();
    QTest::newRow("white area alone")
            << offExcept(&SystemParameters::whiteAreaEnabled) << 2 << QString();
    QTest::newRow("white number alone")
            << offExcept(&SystemParameters::whiteNumberEnabled) << 2 << QString();
    QTest::newRow("black area alone")
            << offExcept(&SystemParameters::blackAreaEnabled) << 2 << QString();
    QTest::newRow("similarity alone")
            << offExcept(&SystemParameters::similarityEnabled) << 2 << QString();
    QTest::newRow("temperature alone")
            << offExcept(&SystemParameters::temperatureAlarmEnabled) << 2 << QString();
    QTest::newRow("no camera below the count enabled") << noCameraBelowTwo << 2 << noCamera;
    // Only camera position 0 stays enabled, and with a count of 1 the disabled ones beyond it are
    // not checked.
    QTest::newRow("a disabled camera beyond the count") << Change([](SystemParameters &p) {
        std::fill(p.cameraEnabled.begin() + 1, p.cameraEnabled.end(), 0);
    }) << 1 << QString();
    // With both faults present the algorithm warning wins, and the row further down shows cameras
    // come before delays.
    QTest::newRow("the algorithms are checked first") << Change([=](SystemParameters &p) {
        noCameraBelowTwo(p);
        p.defectAlgorithmEnabled = 0;
    }) << 2 << noAlgorithm;
    QTest::newRow("product delay longer than mould delay")
            << Change([](SystemParameters &p) { p.trigInDelay[0] = 9; }) << 2 << delays;
    // 8 against a mould delay of 8 is allowed: only a product delay greater than the mould delay
    // is refused.
    QTest::newRow("equal delays") << Change([](SystemParameters &p) { p.trigInDelay[0] = 8; }) << 2
                                  << QString();
    QTest::newRow("the cameras are checked before the delays") << Change([=](SystemParameters &p) {
        noCameraBelowTwo(p);
        p.trigInDelay[0] = 9;
    }) << 2 << noCamera;
    // The delay rule only applies while product detection is on.
    QTest::newRow("long product delay without product detection")
            << Change([](SystemParameters &p) {
                   p.trigInDelay[0] = 9;
                   p.productDetectionEnabled = 0;
               })
            << 2 << QString();
    // Detection mode setting 1 also lifts the delay rule, as the row name says for a two-colour
    // machine.
    QTest::newRow("long first delay on a two-colour machine") << Change([](SystemParameters &p) {
        p.trigInDelay[0] = 9;
        p.detectionModeSetting = 1;
    }) << 2 << QString();
}

void TestParameterChanges::refusal()
{
    QFETCH(Change, change);
    QFETCH(int, cameras);
    QFETCH(QString, warning);

    // Starting from an accepted copy means each row's change alone decides the warning.
    SystemParameters edit = acceptable();
    change(edit);
    QCOMPARE(ParameterChanges::refusal(edit, cameras), warning);
}

QTEST_GUILESS_MAIN(TestParameterChanges)
#include "tst_parameterchanges.moc"
