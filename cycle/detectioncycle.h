#pragma once

#include "cycle/permitguard.h"
#include "detect/detectionreport.h"
#include "params/systemparameters.h"
#include "records/alarmimagerecorder.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <array>
#include <functional>

class CameraCore;
class ControlPort;
class CustomProcess;
struct OutputAction;
class OperatorQuestion;
class Session;
struct StoredAlarm;

// The detection cycle: follows the machine through each shot from its input signals, schedules
// the detections with their delays, has every camera judged and turns the results into the
// clamp, ejector and alarm outputs. Everything runs on the GUI thread, driven by the step timer
// (Run), by the IO link's input changes and by the cycle's own timers; one detection on all
// cameras is evaluated inside one step.
//
// The monitor owns it, forwards the operator's commands to the public slots and connects the
// signals to the screens, the lamps, the register map and the statistics. What it asks the
// operator (a login, a confirmation) never holds a step: the answer comes later, and the command
// takes effect then if it still applies.
class DetectionCycle : public QObject
{
    Q_OBJECT

public:
    enum CycleState { Running = 1, Sampling = 2, Stopped = 3 };
    enum RunStatus { Normal = 0, ShowingResult = 1, Alarm = 2, AreaCheck = 3 };
    enum DetectionPhase { Counting = 1, Evaluated = 2, Waiting = 3 };

    static constexpr int kInputs = 8;
    static constexpr int kStepMs = 100;
    static constexpr int kCameraLossStepMs = 500;
    static constexpr int kResultDisplayMs = 2000;
    static constexpr int kWhiteBalanceStep = 50;
    // How long the check that follows a start waits for a frame of every camera before it
    // judges what it has (a camera without a frame is NG).
    static constexpr int kStartupFrameWaitMs = 5000;
    // The least time given to an ejection before the cavity is judged again after a start.
    static constexpr int kEjectionWaitMs = 1000;

    // cameras are in screen order; parameters is the live record. Nothing runs before start().
    DetectionCycle(ControlPort &port, const SystemParameters &parameters,
                   QList<CameraCore *> cameras, QObject *parent = nullptr);
    ~DetectionCycle() override;

    // StartDetect with both permits withheld, and the first step 5 ms later. Nothing judged
    // before this start counts: an alarm the previous run left active holds the machine again,
    // and otherwise the permits wait for a verdict of this run. When the board first reports
    // the mould open, the mould-cavity check judges it at once.
    void start();

    // What the cycle asks the operator.
    void setQuestion(OperatorQuestion *question) { m_question = question; }
    // Who may give the commands. Without a session nobody is asked to log in: commands go on,
    // and sampling ends without the area check.
    void setSession(Session *session) { m_session = session; }
    // The process mode 3 runs on. Without a usable one that mode starts no cycle and keeps the
    // clamp permit withheld.
    void setCustomProcess(CustomProcess *process) { m_customProcess = process; }
    // Screens that change what the cycle shows or accepts.
    void setSettingsOpen(bool open) { m_settingsOpen = open; }
    bool settingsOpen() const { return m_settingsOpen; }
    void setAreaEditorOpen(bool open) { m_areaEditorOpen = open; }

    int cycleState() const { return m_cycleState; }
    int runStatus() const { return m_runStatus; }
    int detectionPhase() const { return m_detectionPhase; }
    int currentDetection() const { return m_currentDetection; }
    int shownDetection() const { return m_shownDetection; }
    int sideSelector() const { return m_sideSelector; }
    // The side a confirmed settings change chose (1 first pair, 0 second pair).
    void setSideSelector(int side) { m_sideSelector = side; }
    double remainingDelay(int detection) const { return m_remainingDelay.at(size_t(detection)); }
    bool isDelayRunning(int detection) const;
    // Tenths of a second between the last two cycle starts; 0 before the second one.
    int cycleTime() const { return m_cycleTime; }
    // From start() until the board's inputs are known and, with the mould open, until the
    // check that follows the start has judged it.
    bool isStarting() const { return m_startup != Startup::Done; }
    // Bit c: camera c is enabled and one of its enabled detections has no region, so that
    // detection passes whatever the camera sees.
    int uncheckedCameras() const;
    // The enabled detections of a camera that have no region.
    QList<int> uncheckedDetections(int camera) const;
    // What the camera's panel says about them; empty when every enabled detection has regions.
    QString uncheckedText(int camera) const;
    // The operator's recorded decisions to run detections without regions unchecked: bit j of
    // entry c for detection j of camera c. Until an unchecked detection is decided or has
    // regions again the clamp permit stays withheld.
    using UncheckedDecisions = std::array<quint8, kCameraPositions>;
    void setUncheckedDecisions(const UncheckedDecisions &decisions);
    const UncheckedDecisions &uncheckedDecisions() const { return m_uncheckedDecisions; }
    // Bit c: camera c has an unchecked detection nobody decided on.
    int undecidedCameras() const;
    // Stored parameter rows do not read as numbers: what they hold is not known to be what the
    // engineer set, so the clamp stays withheld until a save has written them again.
    void setDamagedParameters(bool damaged);
    // The name of detection j on the screens of the machine type.
    QString detectionName(int j) const;
    // An accepted edge of input n waits for its confirmation (debounce).
    bool isInputConfirming(int input) const { return m_inputTimers.at(size_t(input)).isActive(); }
    // Steps run since construction.
    quint64 steps() const { return m_steps; }
    const QList<CameraCore *> &cameras() const { return m_cameras; }

public slots:
    void Run();
    void TimerUp(int detection);
    void RunAlgorithm(int camera, int detect);
    void CheckNG(bool isClearNG);
    // The area editor's re-check (also run by the safety door during an alarm).
    void ReCheck();
    // The operator's decisions on an alarm in the area editor; each does nothing unless the
    // alarm is on. The caller has applied the password rule: the re-check that follows releases
    // the permits when its verdict passes.
    // "Don't detect this mould": the current detection of the camera (-1: of every camera)
    // counts as passed for this mould, then the re-check runs.
    void skipCamera(int camera);
    // The camera's live frame was added as a template (CameraCore::addTemplate); the re-check
    // runs.
    void templateLearned(int camera);
    void InCheck();
    void TimerCheckInput(int input);
    void TimerShow();
    void StartDetect();
    void StopDetect();
    void SetStopDetect();
    void ResetRun();
    void SlotStartStop();
    void SlotManualTrig(int detection);
    void SlotReTrain();
    void BackTrain();
    // Sampling is complete: once the operator is logged in, the area check shows the new
    // templates (then BackTrain); otherwise detection goes on with them.
    void beginAreaCheck();
    void OutTimerNotAllowClose();
    void OutTimerNotAllowThimble();
    void OutTimerOutNG();
    void OutTimerAlarmPulse();

signals:
    // The operator started or stopped detection.
    void sigRunningChanged(bool running);
    // 1 or 2: the alarm stopped the machine after the product or the mould-cavity detection of
    // its pair; 0: the alarm is over.
    void sigAlarmStopChanged(int value);
    // Every camera's result, image and temperature flags hold the verdict just made.
    void sigChecksJudged();
    void sigCountersChanged();
    // A cycle started by input (-1: the manual trigger) at startSeconds since the epoch.
    void sigCycleStarted(int input, qint64 startSeconds);
    // The last detection of a cycle was counted; ng when some camera was NG.
    void sigCycleResult(bool ng);
    // For the hourly statistics, when they are on.
    void sigCountResult(int hour, bool ok, int camera, int detection);
    void sigDetectionStopped();
    // A notice box with text appears (shown) or goes away.
    void sigNotice(const QString &text, bool shown);
    void sigAlarmRaised(int detection, const QList<int> &ngCameras);
    void sigAlarmCleared();
    // The verdict on the detection is shown (not during an alarm, an area check or the settings).
    void sigResultShown(int detection, bool ok);
    // The shown verdict's time is over and no alarm came meanwhile.
    void sigResultShowEnded();
    // Cycle state, run status, phase or a delay changed: panels redraw their status line.
    void sigRunStatusChanged();
    // A re-check ran; the alarm persists when some camera is still NG.
    void sigRecheckDone(int detection, bool alarmPersists);
    // Sampling is complete and the operator is logged in: open the area editor, then BackTrain.
    void sigAreaCheck();
    void sigSaveCameraSerials();
    // An alarm wants the operator: light the screen and leave single-camera and settings views.
    void sigWakeScreen();
    void sigDetectionJudged(const DetectionReport &report);
    // "alarm.txt" could not be written (reason), so a restart would not bring the alarm back;
    // an empty reason: the alarm is stored again or over.
    void sigAlarmNotStored(const QString &reason);

private:
    enum class Startup { WaitingForBoard, WaitingForFrames, Done };
    // How the operator cleared an alarm, for the record.
    enum class ClearMethod { Redetected, DontDetect, AddedTemplate };

    void endStep();
    // The IO thread withheld the permits while this thread stood still: says so, and hands the
    // board this run's word again.
    void handleStall();
    // What the IO thread is to withhold by itself in the present machine type and state.
    PermitGuard::Rules guardRules() const;
    // The permits a verdict must earn (bit per output).
    quint16 guardedPermits() const;
    void withholdPermits(quint16 outputs);
    bool cycleStartWithholdsClamp(int input) const;
    bool cycleStartWithholdsEjector(int input) const;
    // StartDetect, the permits asked for withheld in the same commit.
    void startDetect(bool clampWithheld, bool ejectorWithheld = false);
    // The steps between start() and the first verdict: the board's first report, a frame from
    // every camera and, with the mould open, its check. False when the step ends here.
    bool startupStep(int newFrames);
    bool mouldOpen() const;
    void startupCheck();
    // Judges the mould-cavity detection j now, without counting.
    void judgeCavity(int j);
    // An empty cavity judged before the machine was seen to eject: the ejector first, the
    // cavity again later.
    void awaitEjection();
    void checkAfterEjection();
    void restoreAlarm(const StoredAlarm &alarm);
    bool anyDelayRunning() const;
    bool isCustomProcess() const;
    bool isTwoSided() const;
    // Index of a stored detection within its pair on two-colour and turntable machines.
    int pairIndex(int detection) const;
    int storedIndex(int j) const;
    bool storedEnabled(int m) const;
    bool startsCycle(int input) const;
    // Neither the settings nor the area editor is open.
    bool commandsAccepted() const;
    // Runs then with the login rule's answer; without a session the command goes on.
    void requestLogin(bool forcePassword, std::function<void(bool granted)> then);
    void startByOperator();
    void stopByOperator();
    void startResample();
    void cycleStart(int input);
    // False when the system stopped while firing a detection without delay.
    bool scheduleDetections(int input);
    void stampCycleTime();
    void setOutput(int index, bool active);
    void commit();
    // Sets the outputs a custom process step asks for; the caller commits.
    void applyOutputs(const QList<OutputAction> &actions);
    // Cameras lost while the mould is open make the detection under way NG at once.
    void cameraLost(const QList<int> &lost);
    void alarmStep();
    // On a turntable the station whose signal is on is the one in front of the cameras.
    void followTurntableStation();
    void redetectStep();
    void normalStep();
    // Applies the per-camera NG reaction after camera c was judged on detection detect.
    void ngReaction(int camera, int detect);
    // RunAlgorithm() for the given cameras (or all) with their frames judged at once.
    void runAlgorithms(const QList<int> &cameras, int detect);
    void runAlgorithms(int detect);
    // The parts of RunAlgorithm(): the camera's newest frame taken, a template sample stored
    // while sampling, and the consequences of a verdict (judged false when none was computed).
    void takeFrame(int camera, int detect);
    void takeSample(int camera, int detect);
    void applyJudgement(int camera, int detect, bool judged);
    void raiseAlarm(int d);
    // The cameras whose last verdict is NG.
    QList<int> ngCameras() const;
    // Stores the alarm of the NG cameras in "alarm.txt", then sets the alarm output.
    void setStoredAlarmOutput();
    void storeAlarm(const QList<int> &ngCameras);
    // The alarm state, entered by a raised or a restored alarm; record is its record line.
    void enterAlarm(int d, const QList<int> &ngCameras, const QString &record);
    QString cameraListLine(const QList<int> &cameras) const;
    void clearAlarm(int d);
    // The re-check; method names what clears the alarm when its verdict passes.
    void recheck(ClearMethod method);
    void showResult(bool ok);
    void countResult(int d, bool ok, bool isClearNG);
    // An NG of pair index d that the ejector pulse or the OK and NG pulses answer instead of
    // the alarm.
    bool ngAnsweredByPulse(int d) const;
    // The images of the verdict on the current detection, as the recorder decides.
    void recordImages(int d);
    void regionOutputs(bool active);
    void setRunStatus(int status);
    void setCover(int index);

    ControlPort &m_port;
    const SystemParameters &m_p;
    QList<CameraCore *> m_cameras;
    OperatorQuestion *m_question = nullptr;
    Session *m_session = nullptr;
    CustomProcess *m_customProcess = nullptr;
    // An operator's stop or resample waits for its login or confirmation.
    bool m_commandPending = false;
    // The area check waits for the login; m_askingForAreaCheck while the request is made, to
    // tell an answer at once from a later one.
    bool m_areaCheckPending = false;
    bool m_askingForAreaCheck = false;
    bool m_settingsOpen = false;
    bool m_areaEditorOpen = false;

    int m_cycleState = Stopped;
    int m_runStatus = Normal;
    int m_detectionPhase = Waiting;
    int m_currentDetection = 0;
    int m_shownDetection = 0;
    int m_sideSelector = 1;
    std::array<int, kDetections> m_pendingCameras {};
    std::array<double, kDetections> m_remainingDelay {};
    std::array<int, kDetections> m_redetectLeft {};
    bool m_redetectPending = false;
    ClearMethod m_clearMethod = ClearMethod::Redetected;
    int m_recheckRequest = -1;
    int m_forcedDetection = -1;
    // Detection asked for by the manual trigger; -1 none.
    int m_manualTriggerRequest = -1;
    bool m_manualTriggerActive = false;
    bool m_doorCheckActive = false;
    std::array<bool, kInputs> m_inputTriggered {};
    int m_cycleTime = 0;
    qint64 m_cycleStartTime = 0;
    bool m_noInputNoticeShown = false;
    bool m_cameraNoticeShown = false;
    std::array<bool, kCameraPositions> m_ngThisCycle {};
    // A custom process's sequence has begun and its last detection is not counted yet.
    bool m_customCycleOpen = false;
    std::array<bool, kOutputs> m_regionOutputFlags {};
    AlarmImageRecorder m_images;
    int m_externalTriggerMask = 0;
    int m_accumulatedDelay = 0;
    int m_stepCount = 0;
    quint64 m_steps = 0;
    bool m_evaluationSuspended = false;
    bool m_redrawAfterRelearn = false;
    bool m_redrawAfterAutoUpdate = false;
    bool m_inStep = false;
    bool m_outputsChangedInStep = false;
    Startup m_startup = Startup::Done;
    // Cameras that delivered a frame since the board's inputs became known.
    int m_startupFrames = 0;
    // The mould stood open when the board's inputs became known.
    bool m_startupCheckDue = false;
    // From the start until the first cycle start: an empty cavity may not have seen its
    // ejection yet.
    bool m_ejectionUnseen = false;
    int m_ejectionCheckDetection = 1;
    QElapsedTimer m_startupWait;
    PermitGuard::Rules m_guardRules;
    bool m_guardRulesSet = false;
    UncheckedDecisions m_uncheckedDecisions {};
    bool m_damagedParameters = false;
    bool m_alarmNotStored = false;
    quint64 m_handledStalls = 0;
    bool m_stallNoticeShown = false;
    QString m_stallNotice;

    QTimer m_runTimer;
    std::array<QTimer, kDetections> m_delayTimers;
    std::array<QTimer, kInputs> m_inputTimers;
    QTimer m_noInputTimer;
    QTimer m_showTimer;
    QTimer m_clampCutTimer;
    QTimer m_ejectorCutTimer;
    QTimer m_ngPulseTimer;
    QTimer m_alarmPulseTimer;
    QTimer m_ejectionCheckTimer;
    std::array<QTimer, 2> m_coverTimers;
};
