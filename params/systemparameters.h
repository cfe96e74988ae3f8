#pragma once

#include <QString>
#include <array>

constexpr int kCameraPositions = 8;
constexpr int kDetections = 8;
constexpr int kOutputs = 10;
constexpr int kSerialPositions = 8;

// Stored positions of the sysparam rows that nothing in the system reads. Each keeps its own
// value so that a save writes back exactly what was loaded. Slots in row order:
// numFailDetect 5; system2 12; system3 10; system6 11; system7 2, 12, 14, 18; system8 1..17;
// system9 1..8; system10 1..16; system11 1..16.
namespace ReservedSlot {
constexpr int System8Position1 = 8; // range-checked to 2..8 on load
constexpr int Count = 65;
} // namespace ReservedSlot

// The flat record of system settings loaded from table sysparam. One live instance is read
// everywhere; an edit copy is filled by the settings screens and only committed by their
// confirm step. Values are plain integers as stored; delays and pulses are tenths of a second.
struct SystemParameters
{
    using CameraArray = std::array<int, kCameraPositions>;
    using DetectionArray = std::array<int, kDetections>;

    // "trigInDelay": grab delay of each detection.
    DetectionArray trigInDelay {};
    // Camera settings; cameras 0..3 in their own rows, 4..7 in "system5" and "system6".
    CameraArray exposeTime {};
    CameraArray adjustPlus {};
    CameraArray sharp {};
    CameraArray contrast {};
    // "numAllDetect"
    CameraArray gamma {};

    // "numFailDetect". The mode takes effect at start: the loaded value drives the cycle, the
    // setting is what the next save stores.
    int detectionMode = 0;
    int detectionModeSetting = 0;
    int detectionSubMode = 0;
    int autoExposure = 0;
    int autoShading = 0;
    int blackAreaEnabled = 0;
    int whiteAreaEnabled = 0;
    int similarityEnabled = 0;

    int isPswUsed = 0;
    // Operator password in its stored form (see PasswordHash); a clear text from an old
    // database until the next save replaces it.
    QString password;

    // "system1"
    int semiAuto = 0;
    int productDetectionEnabled = 0;
    int syncMouldWithProduct = 0;
    int motionCorrection = 0; // 0 on, -1 off
    int stopClampWhenStopped = 0;
    int preCutClamp = 0;
    int mouldRecheckCount = 0;
    int okImageRecords = 0;
    int secondDetectionEnabled = 0;

    // "system2" (position 13 is the process-wide languageIndex)
    int cutEjectorWhenClamping = 0;
    int maxTemplates = 0;
    int minSpot = 0;
    int ngImageRecords = 0;
    int ejectorPulse = 0;
    int clampPulse = 0;
    int ejectorPulseOnProductNg = 0;
    int cutClampAfterMouldOk = 0;
    int noEjectorControlInProduct = 0;
    int noDetectPassword = 0;
    int addTemplatePassword = 0;
    int output4UsedAs = 0;
    int maxOffset = 0;
    int screenOffSeconds = 0;
    int grabSpeed = 0;
    int inputTimeout = 0;

    // "system3"
    int input4UsedAs = 0;
    int safetyDoorClearsAlarm = 0;
    int amplify = 0;
    int defectAlgorithmEnabled = 0;
    int spotAlgorithmEnabled = 0;
    int ignoreAreaEnabled = 0;
    int positionAreaEnabled = 0;
    int showAllAlgorithmParameters = 0;
    int autoLogoutSeconds = 0;
    int safetyDoorTriggersDetection = 0;

    // "system4"
    int templateAutoUpdate = 0;
    int filterSize = 0;
    int alarmArea = 0;

    // "system5"
    int okNgOutputPulses = 0;
    int rotationAngle = 0;
    int cutEjectorOnProductAlarm = 0;
    int externalTrigger = 0;
    int cutClampOnMouldAlarm = 0;

    // "system6"
    int debounceTime = 0;
    int statisticsEnabled = 0;
    int stopDetectPassword = 0;

    // "system7". outputInitialState[5..9] follow [4] after every load.
    int ioPort = 0;
    int grayChannel = 0;
    int showManualSnapshot = 0;
    std::array<int, kOutputs> outputInitialState {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int noLensOptimization = 0;
    int showFactoryParameters = 0;
    int templateIsNgImage = 0;
    int realtimeRoiDisplay = 0;
    int alarmDuration = 0;
    int imageZoom = 0;
    int showAlgorithmHelp = 0;
    int whiteNumberEnabled = 0;

    // "system8"
    int cutEjectorAfterProductOk = 0;
    int logEnabled = 0;
    int matchTemplateBrightness = 0;

    // "system9"
    // Angle correction by feature matching (0, what every older file holds) or by the fast
    // registration of shift and turn (1). Position 9, once reserved.
    int registrationMethod = 0;
    int temperatureAlarmEnabled = 0;
    CameraArray distance {};
    int continuousTimedDetection = 0;
    int temperatureWaveform = 0;

    // "system10", "system11"
    CameraArray temperatureRange {};

    // "system12"
    int angleCorrectionEnabled = 0;
    CameraArray coverDelay {};
    int separateDetectionSignals = 0;
    int temperatureAlarmNoStop = 0;
    int recordIntervalMinutes = 30;
    CameraArray colorCamera {};

    // "mirror", "enable"
    CameraArray mirrorHorizontal {};
    CameraArray mirrorVertical {};
    CameraArray cameraEnabled {1, 1, 1, 1, 1, 1, 1, 1};

    std::array<int, ReservedSlot::Count> reserved = [] {
        std::array<int, ReservedSlot::Count> values {};
        values[ReservedSlot::System8Position1] = 2;
        return values;
    }();

    // Kept outside sysparam: the current parameter group ("sysadd.txt") and the camera serial
    // binding from "SN.db" (an entry is bound when it holds 9..99 characters, "0" is unbound).
    int parameterGroup = 0;
    int boundSerialCount = 0;
    std::array<QString, kSerialPositions> serialNumbers {};

    // Derived at the end of every load, never stored.
    DetectionArray detectionEnabled {0, 1, 0, 0, 0, 0, 0, 0};
    // 255: no single input starts the detection.
    DetectionArray triggerInput {};
};
