#include "cycle/detectioncycle.h"

#include "base/clock.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "camera/camerachannel.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "cycle/customprocess.h"
#include "cycle/machinesignals.h"
#include "params/session.h"
#include "records/cyclecounters.h"
#include "records/imagearchive.h"
#include "records/operationrecord.h"
#include "records/storedalarm.h"

#include <QtDebug>

using namespace Machine;

namespace {

constexpr int kNoSingleInput = 255;

// Output index driven by a region's output number 1..10; the alarm is never a region output.
int regionOutputIndex(int outputNumber)
{
    switch (outputNumber) {
    case 1:
    case 10:
        return 0;
    case 2:
        return 1;
    default:
        return outputNumber;
    }
}

} // namespace

DetectionCycle::DetectionCycle(ControlPort &port, const SystemParameters &parameters,
                               QList<CameraCore *> cameras, QObject *parent)
    : QObject(parent), m_port(port), m_p(parameters), m_cameras(std::move(cameras)),
      m_images(parameters)
{
    m_runTimer.setSingleShot(true);
    connect(&m_runTimer, &QTimer::timeout, this, &DetectionCycle::Run);
    for (int j = 0; j < kDetections; ++j) {
        m_delayTimers[size_t(j)].setInterval(kStepMs);
        connect(&m_delayTimers[size_t(j)], &QTimer::timeout, this, [this, j] { TimerUp(j); });
    }
    for (int n = 0; n < kInputs; ++n) {
        m_inputTimers[size_t(n)].setSingleShot(true);
        connect(&m_inputTimers[size_t(n)], &QTimer::timeout, this,
                [this, n] { TimerCheckInput(n); });
    }
    m_noInputTimer.setSingleShot(true);
    connect(&m_noInputTimer, &QTimer::timeout, this, &DetectionCycle::InCheck);
    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &DetectionCycle::TimerShow);
    m_clampCutTimer.setSingleShot(true);
    connect(&m_clampCutTimer, &QTimer::timeout, this, &DetectionCycle::OutTimerNotAllowClose);
    m_ejectorCutTimer.setSingleShot(true);
    connect(&m_ejectorCutTimer, &QTimer::timeout, this, &DetectionCycle::OutTimerNotAllowThimble);
    m_ngPulseTimer.setSingleShot(true);
    connect(&m_ngPulseTimer, &QTimer::timeout, this, &DetectionCycle::OutTimerOutNG);
    m_alarmPulseTimer.setSingleShot(true);
    m_ejectionCheckTimer.setSingleShot(true);
    connect(&m_ejectionCheckTimer, &QTimer::timeout, this, &DetectionCycle::checkAfterEjection);
    connect(&m_alarmPulseTimer, &QTimer::timeout, this, &DetectionCycle::OutTimerAlarmPulse);
    for (QTimer &cover : m_coverTimers) {
        cover.setSingleShot(true);
        connect(&cover, &QTimer::timeout, this, [this] {
            setOutput(Cover, true);
            commit();
        });
    }

    // A new input word is looked at in the next pass of the event loop, not 100 ms later.
    // A lost camera keeps the slower retry pace.
    connect(&m_port, &ControlPort::sigInputChange, this, [this] {
        if (!m_inStep && m_runTimer.isActive() && !m_cameraNoticeShown)
            m_runTimer.start(0);
    });
    connect(&m_port, &ControlPort::sigIOChange, this, [this] {
        if (m_inStep)
            m_outputsChangedInStep = true;
        else if (m_runTimer.isActive() && !m_cameraNoticeShown)
            m_runTimer.start(1);
    });
    // Queued from the IO thread, so it arrives as soon as this thread is back in its loop.
    connect(&m_port, &ControlPort::sigJudgeStalled, this, &DetectionCycle::handleStall);
    for (CameraCore *core : qAsConst(m_cameras))
        connect(core, &CameraCore::sigDetectionJudged, this, &DetectionCycle::sigDetectionJudged);
}

DetectionCycle::~DetectionCycle() = default;

void DetectionCycle::start()
{
    startDetect(true, true);
    m_ejectionUnseen = true;
    if (const std::optional<StoredAlarm> alarm = StoredAlarm::load())
        restoreAlarm(*alarm);
    m_startup = Startup::WaitingForBoard;
    m_runTimer.start(5);
}

bool DetectionCycle::startupStep(int newFrames)
{
    if (m_startup == Startup::WaitingForBoard) {
        if (!m_port.inputsReported())
            return false;
        // Levels the machine already had are where it stands, not edges: a mould open at start
        // is judged by the check below instead of starting a cycle whose product check would
        // find the parts gone, and a closed door is no re-check.
        m_port.takeInputLevels();
        m_startupCheckDue = m_cycleState == Running && m_runStatus != Alarm && !m_p.okNgOutputPulses
                && !isCustomProcess() && mouldOpen();
        // Nothing is judged before every camera has shown what it sees now: a camera that has
        // not delivered yet would be judged on an empty picture. Edges that come meanwhile wait.
        m_startup = Startup::WaitingForFrames;
        m_startupFrames = 0;
        m_startupWait.start();
        if (m_p.externalTrigger) {
            for (CameraCore *core : qAsConst(m_cameras))
                core->channel()->softTrigger();
        }
        return false;
    }
    m_startupFrames |= newFrames;
    const int all = (1 << m_cameras.size()) - 1;
    if ((m_startupFrames & all) != all && !m_startupWait.hasExpired(kStartupFrameWaitMs))
        return false;
    m_startup = Startup::Done;
    // An operator who stopped detection meanwhile has taken the machine out of its hands.
    if (!m_startupCheckDue || m_cycleState != Running)
        return true;
    startupCheck();
    return false;
}

bool DetectionCycle::mouldOpen() const
{
    // Of the inputs that start a cycle, only these say that the mould has opened; the ejector's
    // back end, which starts one with separate signals, says nothing about the mould.
    if (m_p.detectionMode == Turntable)
        return (startsCycle(LeftStation) && m_port.isInputActive(LeftStation))
                || (startsCycle(RightStation) && m_port.isInputActive(RightStation));
    return m_port.isInputActive(MouldOpen);
}

void DetectionCycle::startupCheck()
{
    // The mould is open and nothing this run judged says it is empty: judge it now.
    followTurntableStation();
    const int j = storedIndex(1);
    if (m_p.detectionEnabled[size_t(j)])
        judgeCavity(j);
}

void DetectionCycle::judgeCavity(int j)
{
    // Judged as the door's re-check judges the cavity, and not counted: the machine is somewhere
    // in a cycle this run did not see begin.
    m_currentDetection = j;
    for (int c = 0; c < m_cameras.size(); ++c) {
        m_cameras[c]->detectionPassed[size_t(j)] = false;
        m_images.expectResult(c, j);
        m_pendingCameras[1] |= 1 << c;
    }
    runAlgorithms(j);
    CheckNG(true);
    m_detectionPhase = Evaluated;
    emit sigRunStatusChanged();
}

void DetectionCycle::awaitEjection()
{
    // The cavity was judged empty, but since the start nothing showed that the machine has
    // ejected: what the ejector pushes out next could stay in the mould. The ejector goes
    // first; the clamp waits for the cavity judged again once the ejection has had its time.
    m_ejectionUnseen = false;
    if (!m_p.noEjectorControlInProduct)
        setOutput(Ejector, false);
    m_ejectionCheckDetection = m_currentDetection;
    m_ejectionCheckTimer.start(
            qMax(m_p.trigInDelay[size_t(m_currentDetection)] * 100, kEjectionWaitMs));
}

void DetectionCycle::checkAfterEjection()
{
    // A cycle, a stop or an alarm since then has its own way to the clamp.
    if (m_cycleState != Running || m_runStatus == Alarm || anyDelayRunning())
        return;
    judgeCavity(m_ejectionCheckDetection);
}

void DetectionCycle::restoreAlarm(const StoredAlarm &alarm)
{
    m_currentDetection = alarm.detection;
    m_sideSelector = alarm.sideSelector;
    // As at the start of the cycle the alarm stopped, so that a product alarm cleared by its
    // re-check goes on to the mould-cavity check.
    for (int c = 0; c < m_cameras.size(); ++c) {
        for (int k = 0; k < 2; ++k) {
            if (storedEnabled(storedIndex(k)))
                m_pendingCameras[size_t(k)] |= 1 << c;
        }
    }
    QList<int> restored;
    for (int c : alarm.ngCameras) {
        if (c < m_cameras.size()) {
            m_cameras[c]->markNg();
            restored << c;
        }
    }
    if (isCustomProcess() && m_customProcess)
        m_customProcess->resumeAt(alarm.detection);
    setOutput(AlarmOutput, true);
    commit();
    enterAlarm(pairIndex(alarm.detection), restored,
               QObject::tr("程序重新启动，报警仍在：") + cameraListLine(restored));
}

QList<int> DetectionCycle::uncheckedDetections(int camera) const
{
    QList<int> unchecked;
    if (camera < 0 || camera >= m_cameras.size() || camera >= kCameraPositions
        || !m_p.cameraEnabled[size_t(camera)])
        return unchecked;
    const int count = qMin(detectionCount, kDetections);
    for (int k = 0; k < count; ++k) {
        if (m_p.detectionEnabled[size_t(k)] && m_cameras[camera]->regions().regionCount(k) == 0)
            unchecked << k;
    }
    return unchecked;
}

void DetectionCycle::setUncheckedDecisions(const UncheckedDecisions &decisions)
{
    m_uncheckedDecisions = decisions;
    commit();
    emit sigRunStatusChanged();
}

void DetectionCycle::setDamagedParameters(bool damaged)
{
    if (damaged == m_damagedParameters)
        return;
    m_damagedParameters = damaged;
    commit();
}

int DetectionCycle::undecidedCameras() const
{
    int mask = 0;
    for (int c = 0; c < m_cameras.size() && c < kCameraPositions; ++c) {
        for (int k : uncheckedDetections(c)) {
            if (!(m_uncheckedDecisions[size_t(c)] & 1u << k))
                mask |= 1 << c;
        }
    }
    return mask;
}

int DetectionCycle::uncheckedCameras() const
{
    int mask = 0;
    for (int c = 0; c < m_cameras.size(); ++c) {
        if (!uncheckedDetections(c).isEmpty())
            mask |= 1 << c;
    }
    return mask;
}

bool DetectionCycle::isDelayRunning(int detection) const
{
    return m_delayTimers.at(size_t(detection)).isActive();
}

bool DetectionCycle::anyDelayRunning() const
{
    for (const QTimer &timer : m_delayTimers) {
        if (timer.isActive())
            return true;
    }
    return false;
}

bool DetectionCycle::isCustomProcess() const
{
    return m_p.detectionMode == CustomSequence;
}

bool DetectionCycle::isTwoSided() const
{
    return m_p.detectionMode == TwoColour || m_p.detectionMode == Turntable;
}

int DetectionCycle::pairIndex(int detection) const
{
    return isTwoSided() ? (detection & 1) : detection;
}

int DetectionCycle::storedIndex(int j) const
{
    return isTwoSided() && m_sideSelector == 0 ? j + 2 : j;
}

bool DetectionCycle::storedEnabled(int m) const
{
    if (m < 0 || m >= kDetections)
        return false;
    if (isTwoSided() && m < 2)
        return m_p.detectionEnabled[size_t(m)] || m_p.detectionEnabled[size_t(m + 2)];
    return m_p.detectionEnabled[size_t(m)];
}

void DetectionCycle::setOutput(int index, bool active)
{
    m_port.setOutput(index, active);
}

void DetectionCycle::commit()
{
    // A custom process that was refused drives nothing, so nothing may give the clamp permit:
    // not starting or stopping detection, not a re-learn.
    if (isCustomProcess() && !(m_customProcess && m_customProcess->usable()))
        m_port.setOutput(Clamp, true);
    // A detection without regions passes whatever its camera sees: the clamp waits until it has
    // regions or an operator has decided, on record, to run it unchecked.
    const bool held = undecidedCameras() != 0 || m_damagedParameters;
    m_port.setHeldOutputs(!m_p.okNgOutputPulses && held ? 1u << Clamp : 0);
    const PermitGuard::Rules rules = guardRules();
    if (!m_guardRulesSet || rules != m_guardRules) {
        m_port.setGuardRules(rules);
        m_guardRules = rules;
        m_guardRulesSet = true;
    }
    // A stopped detection gives the permits by the operator's decision, whatever the machine
    // does.
    if (m_cycleState == Stopped)
        m_port.edgesAskNothing();
    m_port.commitOutputs();
}

PermitGuard::Rules DetectionCycle::guardRules() const
{
    PermitGuard::Rules rules;
    rules.encoding = m_port.encoding();
    // OK and NG pulses are no permits, and a stopped detection leaves the machine to itself.
    if (m_p.okNgOutputPulses || m_cycleState == Stopped)
        return rules;
    for (int n = 0; n < PermitGuard::kEdgeInputs; ++n) {
        if (cycleStartWithholdsClamp(n))
            rules.edgeHolds[size_t(n)] |= 1u << Clamp;
        if (cycleStartWithholdsEjector(n))
            rules.edgeHolds[size_t(n)] |= 1u << Ejector;
    }
    rules.stallHolds = guardedPermits();
    return rules;
}

quint16 DetectionCycle::guardedPermits() const
{
    if (isCustomProcess())
        return (1u << Clamp) | (m_customProcess ? m_customProcess->permitOutputs() : 0);
    quint16 permits = 1u << Clamp;
    if (!m_p.noEjectorControlInProduct && !m_p.ejectorPulseOnProductNg)
        permits |= 1u << Ejector;
    return permits;
}

void DetectionCycle::withholdPermits(quint16 outputs)
{
    for (int o = 0; o < kOutputs; ++o) {
        if (outputs & 1u << o)
            m_port.setOutput(o, true);
    }
}

bool DetectionCycle::cycleStartWithholdsClamp(int input) const
{
    const SystemParameters &p = m_p;
    if (p.okNgOutputPulses)
        return false;
    if (isCustomProcess())
        return m_customProcess && m_customProcess->startWithholdsClamp(input);
    if (!startsCycle(input))
        return false;
    // With separate signals the product's start (mould open) leaves the clamp to the ejector's
    // back end, which starts the mould-cavity check.
    const bool cutClamp =
            !(p.detectionMode == Standard && p.separateDetectionSignals) || input == EjectorBack;
    return p.preCutClamp == 0 && !p.cutClampOnMouldAlarm && cutClamp;
}

bool DetectionCycle::cycleStartWithholdsEjector(int input) const
{
    const SystemParameters &p = m_p;
    if (p.okNgOutputPulses || isCustomProcess() || !startsCycle(input)
        || p.noEjectorControlInProduct || p.ejectorPulseOnProductNg || p.cutEjectorOnProductAlarm)
        return false;
    if (p.detectionMode == Standard && p.separateDetectionSignals && input != MouldOpen)
        return false;
    // The product is judged before it is ejected: a start that comes late (a lost camera, a
    // thread that stood still) must not find it gone.
    for (int k = 0; k < detectionCount && k < kDetections; k += 2) {
        if (p.detectionEnabled[size_t(k)])
            return true;
    }
    return false;
}

void DetectionCycle::handleStall()
{
    if (m_inStep)
        return;
    const quint64 stalls = m_port.stallCount();
    if (stalls == m_handledStalls)
        return;
    m_handledStalls = stalls;
    // While this thread stood still the IO thread held the permits, and every input edge it saw
    // is waiting for this thread's next step; from here on the word of this run's verdicts goes
    // to the board again. One notice and one record line until the next cycle start: a panel
    // that stalls again and again says so once.
    if (!m_stallNoticeShown) {
        m_stallNotice = QObject::tr("检测程序停顿，合模和顶针许可曾被撤回");
        m_stallNoticeShown = true;
        OperationRecord::instance().InsertRecord(m_stallNotice);
        emit sigNotice(m_stallNotice, true);
    }
    m_port.stallHandled(stalls);
    commit();
}

void DetectionCycle::applyOutputs(const QList<OutputAction> &actions)
{
    for (const OutputAction &action : actions)
        setOutput(action.output, action.withheld);
}

void DetectionCycle::setRunStatus(int status)
{
    m_runStatus = status;
    emit sigRunStatusChanged();
}

void DetectionCycle::endStep()
{
    ++m_steps;
    commit();
    m_inStep = false;
    m_runTimer.start(m_outputsChangedInStep ? 1 : kStepMs);
    m_outputsChangedInStep = false;
    m_port.refreshWatchdog();
}

void DetectionCycle::Run()
{
    handleStall();
    m_inStep = true;
    m_outputsChangedInStep = false;
    const SystemParameters &p = m_p;

    if (++m_stepCount == kWhiteBalanceStep) {
        for (CameraCore *core : qAsConst(m_cameras)) {
            if (core->isConnected() && core->channel()->colorMode())
                core->channel()->whiteBalanceOnce();
        }
    }

    const bool delayRunning = anyDelayRunning();
    if (delayRunning)
        m_recheckRequest = -1;

    for (int n = 0; n < kInputs && m_startup != Startup::WaitingForBoard; ++n) {
        // Every edge is taken so that one arriving during a delay is dropped, not kept.
        if (!m_port.takeInputEdge(n) || delayRunning)
            continue;
        m_inputTimers[size_t(n)].stop();
        if (p.debounceTime == 0)
            m_inputTriggered[size_t(n)] = true;
        else
            m_inputTimers[size_t(n)].start(p.debounceTime * 100);
    }

    QList<int> lost;
    int newFrames = 0;
    for (int c = 0; c < m_cameras.size(); ++c) {
        if (m_cameras[c]->grabFrame()) {
            newFrames |= 1 << c;
            if (p.externalTrigger && m_runStatus != Alarm)
                m_externalTriggerMask |= 1 << c;
        }
        if (!m_cameras[c]->isConnected())
            lost << c;
    }

    if (!lost.isEmpty()) {
        m_stepCount = 0;
        setOutput(Clamp, true);
        commit();
        if (!m_cameraNoticeShown) {
            m_cameraNoticeShown = true;
            emit sigNotice(text(Msg::CameraUnavailable), true);
            cameraLost(lost);
        }
        m_noInputTimer.stop();
        m_inStep = false;
        ++m_steps;
        m_runTimer.start(kCameraLossStepMs);
        m_port.refreshWatchdog();
        return;
    }
    if (m_cameraNoticeShown) {
        m_cameraNoticeShown = false;
        emit sigNotice(text(Msg::CameraUnavailable), false);
    }

    // Until the start is over the permits wait for the first verdict of this run.
    if (m_startup == Startup::Done || startupStep(newFrames)) {
        if (m_runStatus == Alarm)
            alarmStep();
        else if (m_redetectPending)
            redetectStep();
        else
            normalStep();
    }
    endStep();
}

void DetectionCycle::cameraLost(const QList<int> &lost)
{
    // With the mould closed and nothing under way, the next cycle waits for the camera with the
    // clamp withheld. With the mould open, what the lost camera watches cannot be judged: its
    // detection is NG now, rather than when its delay runs out on a frame from before the loss
    // or once the mould has closed.
    if (m_cycleState != Running || m_runStatus == Alarm || m_p.okNgOutputPulses
        || m_startup != Startup::Done || !(mouldOpen() || anyDelayRunning()))
        return;
    int j = m_currentDetection;
    for (int k = 0; k < kDetections; ++k) {
        if (m_delayTimers[size_t(k)].isActive()) {
            j = isTwoSided() ? storedIndex(k) : k;
            break;
        }
    }
    m_currentDetection = j;
    for (int c : lost) {
        m_cameras[c]->markNg();
        m_cameras[c]->detectionPassed[size_t(j)] = false;
    }
    // Kept before the alarm output is set: from here on a restart must find the alarm again.
    storeAlarm(lost);
    setOutput(Clamp, true);
    setOutput(AlarmOutput, true);
    commit();
    enterAlarm(pairIndex(j), lost,
               text(Msg::CameraUnavailable).simplified() + QLatin1Char(' ') + cameraListLine(lost));
}

void DetectionCycle::alarmStep()
{
    const bool semiAutoBack = m_currentDetection > 0 && m_p.semiAuto
            && (m_inputTriggered[EjectorBack] || m_recheckRequest == EjectorBack);
    if (m_inputTriggered[SafetyDoor] || m_recheckRequest == SafetyDoor || semiAutoBack) {
        m_inputTriggered[MouldOpen] = m_inputTriggered[SafetyDoor] = false;
        m_recheckRequest = -1;
        for (CameraCore *core : qAsConst(m_cameras))
            core->detectionPassed.fill(false);
        followTurntableStation();
        ReCheck();
    }
    m_noInputTimer.stop();
}

void DetectionCycle::followTurntableStation()
{
    if (m_p.detectionMode != Turntable)
        return;
    const bool left = m_port.isInputActive(LeftStation);
    const bool right = m_port.isInputActive(RightStation);
    if (left && !right)
        m_sideSelector = 1;
    else if (!left && right)
        m_sideSelector = 0;
}

void DetectionCycle::redetectStep()
{
    const int d = pairIndex(m_currentDetection);
    if (m_redetectLeft[size_t(d)] > 0)
        --m_redetectLeft[size_t(d)];
    m_pendingCameras[size_t(d)] = 0;
    if (d == 1 && (m_p.preCutClamp == 0 || m_redetectLeft[size_t(d)] == 0))
        setOutput(Clamp, true);
    commit();
    if (m_p.detectionEnabled[size_t(m_currentDetection)]) {
        for (int c = 0; c < m_cameras.size(); ++c)
            m_pendingCameras[size_t(d)] |= 1 << c;
        runAlgorithms(m_currentDetection);
    }
    CheckNG(false);
    m_noInputTimer.stop();
}

void DetectionCycle::normalStep()
{
    const SystemParameters &p = m_p;
    const bool custom = isCustomProcess();

    if (p.safetyDoorTriggersDetection && m_cycleState != Stopped
        && (m_inputTriggered[SafetyDoor] || m_recheckRequest == SafetyDoor)) {
        m_recheckRequest = -1;
        for (int c = 0; c < m_cameras.size(); ++c) {
            m_cameras[c]->detectionPassed[1] = false;
            m_images.expectResult(c, 1);
            if (isTwoSided()) {
                m_cameras[c]->detectionPassed[3] = false;
                m_images.expectResult(c, 3);
            }
        }
        m_doorCheckActive = true;
        if (custom) {
            if (m_customProcess) {
                applyOutputs(m_customProcess->directOutputs(
                        m_customProcess->infoAt(detectionCount - 1)));
                commit();
                TimerUp(detectionCount - 1);
            }
        } else {
            TimerUp(1);
        }
    }

    if (m_cycleState == Stopped) {
        m_inputTriggered[MouldOpen] = m_inputTriggered[SafetyDoor] = false;
        if (p.detectionMode == TwoColour) {
            if (m_inputTriggered[LeftMould] && p.detectionSubMode != 1)
                m_sideSelector = 1;
            if (m_inputTriggered[RightMould] && p.detectionSubMode != 0)
                m_sideSelector = 0;
        }
        m_inputTriggered[EjectorBack] = m_inputTriggered[SpareInput] = false;
        m_noInputTimer.stop();
        return;
    }

    if (p.continuousTimedDetection && !anyDelayRunning() && m_runStatus != Alarm)
        m_recheckRequest = MouldOpen;

    if (m_manualTriggerRequest >= 0) {
        const int m = m_manualTriggerRequest;
        m_manualTriggerRequest = -1;
        if (storedEnabled(m)) {
            emit sigCycleStarted(-1, Clock::now().toSecsSinceEpoch());
            stampCycleTime();
            m_manualTriggerActive = true;
            if (m == 0)
                m_regionOutputFlags.fill(false);
            m_redetectLeft[0] = m_redetectLeft[1] = 0;
            for (int c = 0; c < m_cameras.size(); ++c)
                m_images.expectResult(c, m);
            if (custom && m_customProcess) {
                applyOutputs(m_customProcess->directOutputs(m_customProcess->infoAt(m)));
                commit();
            }
            TimerUp(m);
            if (m_runStatus == Alarm) {
                if (!p.okNgOutputPulses && !custom) {
                    setOutput(Clamp, true);
                    if (m == 0 && !p.noEjectorControlInProduct && !p.ejectorPulseOnProductNg)
                        setOutput(Ejector, true);
                }
                commit();
                return;
            }
        }
    }

    if (p.externalTrigger && !m_cameras.isEmpty()) {
        const int all = (1 << m_cameras.size()) - 1;
        bool ready = true;
        for (CameraCore *core : qAsConst(m_cameras))
            ready = ready && core->readyForTrigger;
        if (ready && (m_externalTriggerMask & all) == all) {
            m_externalTriggerMask = 0;
            m_recheckRequest = MouldOpen;
        }
    }

    if (!custom && p.productDetectionEnabled) {
        if (m_inputTriggered[SpareInput])
            setCover(0);
        if (m_inputTriggered[FifthInput])
            setCover(1);
    }

    int requested = -1;
    if (custom && m_customProcess) {
        requested = m_customProcess->requestedTrigger();
        m_customProcess->setRequestedTrigger(-1);
    }

    for (int n = 0; n < kInputs; ++n) {
        if (anyDelayRunning())
            break;
        const bool fires =
                m_inputTriggered[size_t(n)] || m_recheckRequest == n || (custom && requested == n);
        if (!fires)
            continue;
        m_inputTriggered[size_t(n)] = false;
        m_recheckRequest = -1;
        if (startsCycle(n))
            cycleStart(n);
        if (!scheduleDetections(n))
            return;
    }
}

void DetectionCycle::setCover(int index)
{
    const int delay = m_p.coverDelay[size_t(index)] * 100;
    if (delay <= 0) {
        setOutput(Cover, true);
        commit();
    } else {
        m_coverTimers[size_t(index)].start(delay);
    }
}

bool DetectionCycle::startsCycle(int input) const
{
    switch (m_p.detectionMode) {
    case Standard:
    case TwoColour:
        return input == MouldOpen || (input == EjectorBack && m_p.separateDetectionSignals);
    case Turntable:
        return (input == LeftStation && m_p.detectionSubMode != 1)
                || (input == RightStation && m_p.detectionSubMode != 0);
    case CustomSequence:
        return m_customProcess && m_customProcess->trigger(input);
    default:
        return false;
    }
}

void DetectionCycle::stampCycleTime()
{
    const qint64 now = Clock::now().toMSecsSinceEpoch() / 100;
    // The first cycle of a run has no period yet.
    m_cycleTime = m_cycleStartTime > 0 ? int(now - m_cycleStartTime) : 0;
    m_cycleStartTime = now;
}

void DetectionCycle::cycleStart(int input)
{
    const SystemParameters &p = m_p;
    const bool custom = isCustomProcess();
    // A custom process starts its steps one after another within one machine cycle: the
    // cycle's time and its NG belong to the whole sequence, which ends when its last detection
    // is counted.
    if (!custom || !m_customCycleOpen) {
        emit sigCycleStarted(input, Clock::now().toSecsSinceEpoch());
        stampCycleTime();
        m_ngThisCycle.fill(false);
        m_customCycleOpen = custom;
    }
    // This cycle's own checks come in the machine's order.
    m_ejectionUnseen = false;
    m_ejectionCheckTimer.stop();

    if (m_stallNoticeShown) {
        m_stallNoticeShown = false;
        emit sigNotice(m_stallNotice, false);
    }
    if (m_noInputNoticeShown) {
        m_noInputNoticeShown = false;
        emit sigNotice(text(Msg::NoInputSignal), false);
    } else if (p.inputTimeout > 0) {
        m_noInputTimer.start(p.inputTimeout * 1000);
    }

    for (int k = 0; k < detectionCount && k < kDetections; ++k)
        m_pendingCameras[size_t(k)] = 0;
    m_port.clearDoorOpened();
    m_regionOutputFlags.fill(false);
    if (custom) {
        m_redetectLeft.fill(0);
    } else {
        m_redetectLeft[0] = 0;
        m_redetectLeft[1] = p.okNgOutputPulses ? 0 : p.mouldRecheckCount;
    }
    for (int c = 0; c < m_cameras.size(); ++c) {
        for (int k = 0; k < detectionCount && k < kDetections; ++k) {
            if (p.detectionEnabled[size_t(k)])
                m_pendingCameras[size_t(custom ? k : k % 2)] |= 1 << c;
            m_cameras[c]->detectionPassed[size_t(k)] = false;
            m_images.expectResult(c, k);
        }
    }

    if (!p.okNgOutputPulses && !custom) {
        const bool cutEjector =
                !(p.detectionMode == Standard && p.separateDetectionSignals) || input == MouldOpen;
        if (cycleStartWithholdsClamp(input))
            setOutput(Clamp, true);
        if (m_pendingCameras[0] != 0) {
            if (p.ejectorPulseOnProductNg || p.cutEjectorOnProductAlarm) {
                // Every output but the alarm starts released, except the clamp: its permit
                // belongs to the mould-cavity check of this cycle, which has not run yet.
                for (int k = 1; k < kOutputs; ++k) {
                    if (k != AlarmOutput)
                        setOutput(k, false);
                }
            } else if (!p.noEjectorControlInProduct && cutEjector) {
                setOutput(Ejector, true);
            }
        }
        commit();
    }
    if (custom && m_customProcess) {
        applyOutputs(m_customProcess->startOutputs());
        commit();
    }
    if (p.detectionMode == Turntable)
        m_sideSelector = input == LeftStation ? 1 : 0;
}

bool DetectionCycle::scheduleDetections(int input)
{
    const SystemParameters &p = m_p;
    if (isCustomProcess()) {
        if (!m_customProcess || detectionCount < 1
            || m_pendingCameras[size_t(detectionCount - 1)] == 0)
            return true;
        if (!m_customProcess->hasArmedStep())
            return true;
        const int i = m_customProcess->firstArmed().detectIndex;
        if (i < 0 || i >= kDetections)
            return true;
        m_remainingDelay[size_t(i)] = p.trigInDelay[size_t(i)] / 10.0;
        if (p.trigInDelay[size_t(i)] == 0) {
            TimerUp(i);
            return m_cycleState != Stopped;
        }
        m_detectionPhase = Counting;
        m_delayTimers[size_t(i)].start();
        return true;
    }

    if (m_pendingCameras[1] == 0)
        return true;

    bool rearm = false;
    if (p.detectionMode == TwoColour) {
        if (input == LeftMould && p.detectionSubMode != 1) {
            m_sideSelector = 1;
            rearm = true;
        }
        if (input == RightMould && p.detectionSubMode != 0) {
            m_sideSelector = 0;
            rearm = true;
        }
    }
    if ((p.detectionMode == Standard && p.semiAuto && input == EjectorBack)
        || (p.detectionMode == Turntable && input == StartKey))
        rearm = true;
    if (rearm) {
        m_pendingCameras[1] = 0;
        const bool enabled = p.detectionEnabled[1] || (isTwoSided() && p.detectionEnabled[3]);
        for (int c = 0; c < m_cameras.size(); ++c) {
            m_cameras[c]->detectionPassed.fill(false);
            if (enabled)
                m_pendingCameras[1] |= 1 << c;
        }
        if (!p.okNgOutputPulses && p.preCutClamp == 0)
            setOutput(Clamp, true);
        commit();
    }

    const int count = isTwoSided() ? 2 : qMin(detectionCount, kDetections);
    for (int j = 0; j < count; ++j) {
        const int i = storedIndex(j);
        if (!p.detectionEnabled[size_t(i)] || m_delayTimers[size_t(j)].isActive())
            continue;
        const int trigger = p.triggerInput[size_t(j)];
        bool matches = trigger == input;
        if (p.detectionMode == Standard && !matches && j == m_forcedDetection) {
            matches = true;
            m_forcedDetection = -1;
            m_accumulatedDelay = 0;
        } else if (p.detectionMode == TwoColour) {
            matches = matches
                    || (trigger == kNoSingleInput && (input == LeftMould || input == RightMould));
        } else if (p.detectionMode == Turntable) {
            matches = matches
                    || (trigger == kNoSingleInput
                        && (input == LeftStation || input == RightStation));
        }
        if (!matches)
            continue;
        // Without semiAuto the mould detection counts from the same edge as the product one.
        if (p.detectionMode == Standard && !p.semiAuto && j > 0 && p.productDetectionEnabled)
            m_accumulatedDelay += p.trigInDelay[size_t(j)];
        else
            m_accumulatedDelay = p.trigInDelay[size_t(j)];
        if (m_accumulatedDelay == 0) {
            m_remainingDelay[size_t(j)] = 0;
            TimerUp(j);
            if (m_cycleState == Stopped)
                return false;
        } else {
            m_remainingDelay[size_t(j)] = m_accumulatedDelay / 10.0;
            m_detectionPhase = Counting;
            m_delayTimers[size_t(j)].start();
        }
    }
    emit sigRunStatusChanged();
    return true;
}

void DetectionCycle::TimerUp(int j)
{
    const SystemParameters &p = m_p;
    if (j == 1 && p.preCutClamp >= 1 && p.preCutClamp <= 99 && !p.okNgOutputPulses
        && p.preCutClamp + 0.01 >= m_remainingDelay[1] * 10) {
        setOutput(Clamp, true);
        commit();
    }
    if (isTwoSided()) {
        const int base = j >= 2 ? j - 2 : j;
        m_currentDetection = m_sideSelector == 1 ? base : base + 2;
    } else {
        m_currentDetection = j;
    }
    if (m_remainingDelay[size_t(j)] > 0.11) {
        m_remainingDelay[size_t(j)] -= 0.1;
        emit sigRunStatusChanged();
        return;
    }
    m_delayTimers[size_t(j)].stop();
    m_remainingDelay[size_t(j)] = 0;
    runAlgorithms(m_currentDetection);
    CheckNG(false);
    m_detectionPhase = Evaluated;

    if (p.templateAutoUpdate && j == 1 && m_runStatus != Alarm && !m_redetectPending) {
        bool allOk = true;
        for (CameraCore *core : qAsConst(m_cameras))
            allOk = allOk && core->resultOk();
        if (allOk) {
            for (CameraCore *core : qAsConst(m_cameras))
                core->saveReTrainImage(1);
            m_redrawAfterAutoUpdate = true;
        }
    }
    emit sigRunStatusChanged();
}

void DetectionCycle::RunAlgorithm(int camera, int detect)
{
    if (camera < 0 || camera >= m_cameras.size() || detect < 0 || detect >= kDetections)
        return;
    takeFrame(camera, detect);
    if (m_cycleState == Sampling) {
        takeSample(camera, detect);
        return;
    }
    applyJudgement(camera, detect, m_cameras[camera]->evaluate(detect));
}

void DetectionCycle::runAlgorithms(const QList<int> &cameras, int detect)
{
    if (m_cycleState == Sampling || detect < 0 || detect >= kDetections) {
        for (int c : cameras)
            RunAlgorithm(c, detect);
        return;
    }
    // The frames are taken in camera order, the cameras judged at once, and what each verdict
    // sets off follows in camera order, as if they had been judged one after another.
    QVector<CameraCore *> cores;
    for (int c : cameras) {
        takeFrame(c, detect);
        cores << m_cameras[c];
    }
    const QVector<bool> judged = CameraCore::judgeAtOnce(cores, detect);
    for (int i = 0; i < cameras.size(); ++i) {
        cores[i]->publishJudgement();
        applyJudgement(cameras[i], detect, judged[i]);
    }
}

void DetectionCycle::runAlgorithms(int detect)
{
    QList<int> cameras;
    for (int c = 0; c < m_cameras.size(); ++c)
        cameras << c;
    runAlgorithms(cameras, detect);
}

void DetectionCycle::takeFrame(int camera, int detect)
{
    m_pendingCameras[size_t(isCustomProcess() ? detect : pairIndex(detect))] &= ~(1 << camera);
    CameraCore *core = m_cameras[camera];
    core->grabFrame();
    if (ImageArchive::saveAllAsTestImages() && !core->frame().empty())
        ImageArchive::saveTestFrame(camera, detect, core->frame());
}

void DetectionCycle::takeSample(int camera, int detect)
{
    const SystemParameters &p = m_p;
    CameraCore *core = m_cameras[camera];
    if (core->samplePending[size_t(detect)]) {
        if (p.detectionEnabled[size_t(detect)])
            core->saveReTrainImage(detect);
        core->samplePending[size_t(detect)] = false;
        core->resetResults();
    }
    for (CameraCore *other : qAsConst(m_cameras)) {
        for (int k = 0; k < kDetections; ++k) {
            if (p.detectionEnabled[size_t(k)] && other->samplePending[size_t(k)])
                return;
        }
    }
    // Every sample is taken; the area check they lead to may still wait for its login.
    if (m_areaCheckPending)
        return;
    startDetect(!p.okNgOutputPulses);
    m_cycleState = Sampling;
    beginAreaCheck();
}

void DetectionCycle::applyJudgement(int camera, int detect, bool judged)
{
    CameraCore *core = m_cameras[camera];
    if (!judged) {
        // Nothing was judged: the permit the detection guards stays withheld and the NG
        // reaction below raises the alarm as for a fault.
        setOutput(Clamp, true);
        emit sigNotice(QObject::tr("%1号相机无法判定").arg(camera + 1), true);
    }
    core->detectionPassed[size_t(detect)] = core->resultOk();
    if (!core->resultOk() && !isCustomProcess())
        ngReaction(camera, detect);
    commit();
}

void DetectionCycle::ngReaction(int camera, int detect)
{
    const SystemParameters &p = m_p;
    CameraCore *core = m_cameras[camera];
    const int d = pairIndex(detect);
    const bool noneLeft = m_redetectLeft[size_t(d)] == 0;
    if (!p.okNgOutputPulses) {
        if (d == 1) {
            if (p.preCutClamp == 0 || noneLeft)
                setOutput(Clamp, true);
            if (noneLeft)
                setStoredAlarmOutput();
        } else if (d == 0 && !p.ejectorPulseOnProductNg) {
            if (!p.noEjectorControlInProduct) {
                setOutput(Ejector, true);
                if (!p.preCutClamp && !p.cutClampOnMouldAlarm && !p.separateDetectionSignals)
                    setOutput(Clamp, true);
            }
            // With these options only the mould-cavity check cuts the clamp, and the alarm
            // stops the cycle before that check runs: the part that was not ejected would meet
            // a released clamp for the whole alarm. The product's alarm cuts it instead.
            if (noneLeft && (p.preCutClamp || p.cutClampOnMouldAlarm))
                setOutput(Clamp, true);
            if (noneLeft)
                setStoredAlarmOutput();
        } else if (d != 0 && noneLeft) {
            setStoredAlarmOutput();
        }
    }
    if (p.ejectorPulseOnProductNg && d == 0) {
        const CameraRegionSet &regions = core->regions();
        for (int k = 0; k < regions.regionCount(detect) && k < CameraDetector::kMaxRegions; ++k) {
            const int output = regions.outN(k);
            if (!core->regionOk(detect, k) && output >= 1 && output <= kOutputs)
                m_regionOutputFlags[size_t(output - 1)] = true;
        }
    }
    if (m_images.expectsResult(camera, detect) && noneLeft)
        core->keepNgFrame(detect);
    commit();
}

void DetectionCycle::CheckNG(bool isClearNG)
{
    if (m_evaluationSuspended)
        return;
    const SystemParameters &p = m_p;
    const bool custom = isCustomProcess();

    bool anyResultNg = false;
    bool anyImageNg = false;
    bool anyTemperatureNg = false;
    for (CameraCore *core : qAsConst(m_cameras)) {
        anyResultNg = anyResultNg || !core->resultOk();
        anyImageNg = anyImageNg || !core->imageOk();
        anyTemperatureNg = anyTemperatureNg || !core->temperatureOk();
        if (!core->resultOk())
            emit core->sigAlarmFlash();
    }
    emit sigChecksJudged();
    const bool ok = !anyResultNg;
    const int d = pairIndex(m_currentDetection);

    if (custom && m_customProcess) {
        const DetectInfo step = (m_manualTriggerActive || m_doorCheckActive)
                ? m_customProcess->infoAt(m_currentDetection)
                : m_customProcess->firstArmed();
        if (!ok) {
            applyOutputs(m_customProcess->ngOutputs(step));
            setStoredAlarmOutput();
        } else {
            applyOutputs(m_customProcess->okOutputs(step));
            setOutput(AlarmOutput, false);
            if (!m_manualTriggerActive) {
                m_customProcess->advance();
                // The next armed step runs at the next step of the cycle, as if the input had
                // fired again.
                if (m_customProcess->hasArmedStep())
                    m_customProcess->setRequestedTrigger(step.trigSignal);
            }
        }
        commit();
    }

    if (ok && !custom) {
        setOutput(Cover, false);
        commit();
    }

    enum class Next { Temperature, Show, Rest } next;
    if (p.okNgOutputPulses && !custom) {
        setOutput(Clamp, !ok);
        setOutput(Ejector, ok);
        setOutput(AlarmOutput, !ok);
        commit();
        if (p.clampPulse > 0)
            m_clampCutTimer.start(p.clampPulse * 100);
        next = ok ? Next::Temperature : Next::Show;
    } else if (ok) {
        if (!custom) {
            if (d == 0 && !p.noEjectorControlInProduct && !p.ejectorPulseOnProductNg)
                setOutput(Ejector, false);
            if (d == 1 && !m_redrawAfterRelearn) {
                if (m_ejectionUnseen)
                    awaitEjection();
                else
                    setOutput(Clamp, false);
            }
        }
        m_redetectPending = false;
        commit();
        if (m_runStatus == Alarm && !(d == 0 && p.ejectorPulseOnProductNg))
            clearAlarm(d);
        next = Next::Temperature;
    } else {
        if (!(d == 0 && p.ejectorPulseOnProductNg && !custom) && m_runStatus != Alarm) {
            if (m_redetectLeft[size_t(d)] == 0)
                raiseAlarm(d);
            else
                m_redetectPending = true;
        }
        next = ngAnsweredByPulse(d) ? Next::Show : Next::Rest;
    }

    if (next == Next::Temperature) {
        if (p.temperatureAlarmNoStop && anyTemperatureNg) {
            setOutput(AlarmOutput, true);
            commit();
            m_alarmPulseTimer.start(p.alarmDuration * 100);
        }
        next = Next::Show;
    }
    if (next == Next::Show)
        showResult(ok);

    if (ok && d == 1 && p.detectionEnabled[0] && p.cutEjectorWhenClamping
        && !p.noEjectorControlInProduct && !p.ejectorPulseOnProductNg) {
        setOutput(Ejector, true);
        commit();
    }

    countResult(d, ok, isClearNG);

    if (p.ejectorPulseOnProductNg && d == 0 && !ok) {
        regionOutputs(true);
        if (!p.noEjectorControlInProduct)
            setOutput(Ejector, true);
        commit();
        if (p.ejectorPulse >= 1)
            m_ngPulseTimer.start(p.ejectorPulse * 100);
    } else if (ok) {
        if (p.cutClampAfterMouldOk && d == 1 && p.clampPulse > 0)
            m_clampCutTimer.start(p.clampPulse * 100);
        if (p.cutEjectorAfterProductOk && d == 0 && p.ejectorPulse >= 1)
            m_ejectorCutTimer.start(p.ejectorPulse * 100);
    }

    recordImages(d);
    if (ok || p.okNgOutputPulses)
        m_images.handOver();
    if (ok) {
        m_manualTriggerActive = false;
        m_doorCheckActive = false;
    }
}

void DetectionCycle::showResult(bool ok)
{
    if (m_runStatus == Alarm || m_runStatus == AreaCheck || m_settingsOpen)
        return;
    m_shownDetection = m_currentDetection;
    m_showTimer.start(kResultDisplayMs);
    setRunStatus(ShowingResult);
    emit sigResultShown(m_currentDetection, ok);
}

void DetectionCycle::countResult(int d, bool ok, bool isClearNG)
{
    if ((m_redetectLeft[size_t(d)] != 0 && !ok) || isClearNG || m_manualTriggerActive)
        return;
    for (int c = 0; c < m_cameras.size(); ++c) {
        if (!m_cameras[c]->resultOk())
            m_ngThisCycle[size_t(c)] = true;
    }
    const int last = isCustomProcess() ? detectionCount - 1 : 1;
    if (d != last)
        return;
    CycleCounters &counters = CycleCounters::instance();
    bool anyNg = false;
    for (int c = 0; c < m_cameras.size() && c < kCameraPositions; ++c) {
        ++counters.cycles[size_t(c)];
        if (m_ngThisCycle[size_t(c)]) {
            ++counters.ngCycles[size_t(c)];
            anyNg = true;
        }
    }
    ++counters.totalCycles;
    if (anyNg)
        ++counters.totalNgCycles;
    m_customCycleOpen = false;
    // Written with every counted cycle, NG ones included, so an alarm's count survives a
    // power cut while the machine stands.
    if (!counters.CountWrite())
        qWarning("count.txt could not be written");
    emit sigCycleResult(anyNg);
    emit sigCountersChanged();
}

bool DetectionCycle::ngAnsweredByPulse(int d) const
{
    return (m_p.ejectorPulseOnProductNg && d == 0) || m_p.okNgOutputPulses;
}

void DetectionCycle::recordImages(int d)
{
    const int j = m_currentDetection;
    const bool lastTry = m_redetectLeft[size_t(d)] == 0;
    for (int c = 0; c < m_cameras.size(); ++c) {
        CameraCore *core = m_cameras[c];
        const bool ok = core->resultOk();
        switch (m_images.judged(c, j, ok, lastTry, ngAnsweredByPulse(d))) {
        case AlarmImageRecorder::SaveNg:
        case AlarmImageRecorder::SaveOk:
            core->saveFailImage(j, ok);
            if (m_p.statisticsEnabled)
                emit sigCountResult(Clock::now().time().hour(), ok, c, j);
            break;
        case AlarmImageRecorder::SaveOkAfterAlarm:
            // The alarm's NG image and this passing one both go to the writer at the hand-over.
            core->updateFailImage(j, 0);
            core->saveFailImage(j, true);
            core->updateFailImage(j, 1);
            break;
        case AlarmImageRecorder::SaveNothing:
            break;
        }
    }
}

void DetectionCycle::regionOutputs(bool active)
{
    for (int k = 0; k < kOutputs; ++k) {
        if (m_regionOutputFlags[size_t(k)])
            setOutput(regionOutputIndex(k + 1), active);
    }
}

QList<int> DetectionCycle::ngCameras() const
{
    QList<int> ng;
    for (int c = 0; c < m_cameras.size(); ++c) {
        if (!m_cameras[c]->resultOk())
            ng << c;
    }
    return ng;
}

void DetectionCycle::setStoredAlarmOutput()
{
    // The alarm is kept before its output goes out: a restart from here on finds it again.
    storeAlarm(ngCameras());
    setOutput(AlarmOutput, true);
}

void DetectionCycle::storeAlarm(const QList<int> &ngCameras)
{
    QString reason;
    if (StoredAlarm {m_currentDetection, m_sideSelector, ngCameras}.save(&reason)) {
        if (m_alarmNotStored) {
            m_alarmNotStored = false;
            emit sigAlarmNotStored(QString());
        }
        return;
    }
    // The alarm holds the machine all the same, in memory, until it is cleared; only a restart
    // would lose it, and the panel says so.
    m_alarmNotStored = true;
    emit sigAlarmNotStored(reason);
}

void DetectionCycle::raiseAlarm(int d)
{
    if (m_doorCheckActive) {
        setOutput(Clamp, true);
        commit();
    }
    const QList<int> ng = ngCameras();
    // Kept before anything else happens: from here on a restart must find the alarm again.
    storeAlarm(ng);
    enterAlarm(d, ng, cameraListLine(ng));
}

void DetectionCycle::enterAlarm(int d, const QList<int> &ngCameras, const QString &record)
{
    emit sigWakeScreen();
    emit sigAlarmStopChanged(d % 2 + 1);
    SetStopDetect();
    m_redetectPending = false;
    setRunStatus(Alarm);
    OperationRecord::instance().InsertRecord(record);
    emit sigAlarmRaised(d, ngCameras);
}

QString DetectionCycle::cameraListLine(const QList<int> &cameras) const
{
    QString line;
    for (int c : cameras)
        line += text(Msg::CameraListItem).arg(c + 1);
    line.chop(1);
    return line + text(Msg::AlarmSuffix);
}

void DetectionCycle::clearAlarm(int d)
{
    StoredAlarm::remove();
    if (m_alarmNotStored) {
        m_alarmNotStored = false;
        emit sigAlarmNotStored(QString());
    }
    emit sigAlarmStopChanged(0);
    setOutput(AlarmOutput, false);
    if (!isCustomProcess())
        setOutput(Ejector, false);
    commit();
    m_images.alarmCleared();
    m_runStatus = Normal;
    ResetRun();
    m_cycleState = Running;
    const bool toMould = m_p.detectionMode == Standard && d == 0 && !m_p.semiAuto;
    if (toMould) {
        m_recheckRequest = SafetyDoor;
        m_forcedDetection = 1;
    }
    Msg::Entry method = Msg::Redetected;
    switch (m_clearMethod) {
    case ClearMethod::DontDetect:
        method = Msg::DontDetect;
        break;
    case ClearMethod::AddedTemplate:
        method = Msg::AddAsTemplate;
        break;
    case ClearMethod::Redetected:
        method = toMould ? Msg::RedetectSwitchToMould : Msg::Redetected;
        break;
    }
    OperationRecord::instance().InsertRecord(text(Msg::AlarmClearMethod) + QLatin1Char(' ')
                                             + text(method));
    emit sigAlarmCleared();
    emit sigRunStatusChanged();
}

void DetectionCycle::ReCheck()
{
    recheck(ClearMethod::Redetected);
}

void DetectionCycle::skipCamera(int camera)
{
    if (m_runStatus != Alarm || camera < -1 || camera >= m_cameras.size())
        return;
    for (int c = 0; c < m_cameras.size(); ++c) {
        if (camera == -1 || c == camera)
            m_cameras[c]->detectionPassed[size_t(m_currentDetection)] = true;
    }
    OperationRecord::instance().InsertRecord(camera == -1
                                                     ? text(Msg::AllCamerasSkipMould)
                                                     : text(Msg::CameraSkipsMould).arg(camera + 1));
    recheck(ClearMethod::DontDetect);
}

void DetectionCycle::templateLearned(int camera)
{
    if (m_runStatus != Alarm || camera < 0 || camera >= m_cameras.size())
        return;
    OperationRecord::instance().InsertRecord(text(Msg::CameraAddedTemplate).arg(camera + 1));
    recheck(ClearMethod::AddedTemplate);
}

void DetectionCycle::recheck(ClearMethod method)
{
    const SystemParameters &p = m_p;
    m_clearMethod = method;
    ResetRun();
    const int d = pairIndex(m_currentDetection);
    m_pendingCameras[size_t(d)] = 0;
    if (d == 1 && !p.cutClampOnMouldAlarm)
        setOutput(Clamp, true);
    if (d == 0 && !p.noEjectorControlInProduct && !p.ejectorPulseOnProductNg
        && !p.cutEjectorOnProductAlarm)
        setOutput(Ejector, true);
    commit();
    QList<int> rerun;
    for (int c = 0; c < m_cameras.size(); ++c) {
        if (!m_cameras[c]->detectionPassed[size_t(m_currentDetection)]
            && p.detectionEnabled[size_t(m_currentDetection)]) {
            m_pendingCameras[size_t(d)] |= 1 << c;
            m_images.rechecking(c, m_currentDetection);
            rerun << c;
        }
    }
    runAlgorithms(rerun, m_currentDetection);
    CheckNG(true);
    m_clearMethod = ClearMethod::Redetected;
    emit sigRecheckDone(m_currentDetection, m_runStatus == Alarm);
}

void DetectionCycle::InCheck()
{
    setOutput(Clamp, true);
    commit();
    m_noInputTimer.stop();
    OperationRecord::instance().InsertRecord(text(Msg::NoInputSignal));
    m_noInputNoticeShown = true;
    emit sigNotice(text(Msg::NoInputSignal), true);
}

void DetectionCycle::TimerCheckInput(int input)
{
    m_inputTimers[size_t(input)].stop();
    m_inputTriggered[size_t(input)] = m_port.isInputActive(input);
    // An edge that did not last is no mould opening: the permit the IO thread withheld on it
    // goes back to what the last verdict gave.
    if (!m_inputTriggered[size_t(input)]) {
        m_port.edgesAskNothing();
        commit();
    }
}

void DetectionCycle::TimerShow()
{
    m_showTimer.stop();
    if (m_runStatus != Alarm) {
        emit sigResultShowEnded();
        if (!m_redetectPending && m_shownDetection == m_currentDetection && detectionCount > 0) {
            int next = (m_currentDetection + 1) % detectionCount;
            if (isCustomProcess()) {
                if (next == 0 && !m_p.productDetectionEnabled)
                    next = 1 % detectionCount;
                if (next == 1 && !m_p.secondDetectionEnabled)
                    next = 2 % detectionCount;
            } else if (next % 2 == 0 && !m_p.productDetectionEnabled) {
                next = (next + 1) % detectionCount;
            }
            m_currentDetection = next;
        }
    }
    if (m_runStatus == ShowingResult)
        m_runStatus = Normal;
    m_detectionPhase = Waiting;
    m_redrawAfterRelearn = false;
    m_redrawAfterAutoUpdate = false;
    emit sigRunStatusChanged();
}

void DetectionCycle::StartDetect()
{
    startDetect(false);
}

void DetectionCycle::startDetect(bool clampWithheld, bool ejectorWithheld)
{
    const SystemParameters &p = m_p;
    m_port.resetOutputs();
    if (ejectorWithheld || p.cutEjectorWhenClamping
        || (p.separateDetectionSignals && p.cutEjectorAfterProductOk && p.ejectorPulse > 0))
        setOutput(Ejector, true);
    // A permit that must stay withheld goes out in the same word as the reset, so the board
    // never sees it released in between.
    if (clampWithheld) {
        setOutput(Clamp, true);
        // Every output a step of the custom process releases on its OK (a robot's or a core
        // puller's permit too) waits for a verdict of this run.
        if (isCustomProcess() && m_customProcess)
            withholdPermits(m_customProcess->permitOutputs());
    }
    commit();
    m_runStatus = Normal;
    m_redetectPending = false;
    m_redetectLeft.fill(0);
    m_customCycleOpen = false;
    ResetRun();
    m_cycleState = Running;
    emit sigRunStatusChanged();
}

void DetectionCycle::SetStopDetect()
{
    if (m_p.detectionMode <= Turntable)
        m_pendingCameras[pairIndex(m_currentDetection) == 0 ? 0 : 1] = 0;
    for (int j = 0; j < kDetections; ++j) {
        if (m_delayTimers[size_t(j)].isActive()) {
            m_delayTimers[size_t(j)].stop();
            m_remainingDelay[size_t(j)] = 0;
        }
    }
    m_cycleState = Stopped;
    emit sigRunStatusChanged();
}

void DetectionCycle::StopDetect()
{
    emit sigDetectionStopped();
    m_port.resetOutputs();
    if (m_p.stopClampWhenStopped == 1)
        setOutput(Clamp, true);
    commit();
    SetStopDetect();
}

void DetectionCycle::ResetRun()
{
    for (CameraCore *core : qAsConst(m_cameras))
        core->resetResults();
    m_remainingDelay.fill(0);
}

void DetectionCycle::SlotStartStop()
{
    if (!commandsAccepted() || m_runStatus == Alarm)
        return;
    if (m_cycleState == Stopped) {
        startByOperator();
        return;
    }
    if (m_commandPending)
        return;
    m_commandPending = true;
    // Whoever is there, stopping may be behind the password of its own.
    const bool forcePassword = m_p.stopDetectPassword && !m_p.isPswUsed;
    // An alarm, a stop or a screen that came while a box was open leaves nothing to stop.
    const auto stillWanted = [this] {
        return commandsAccepted() && m_runStatus != Alarm && m_cycleState != Stopped;
    };
    requestLogin(forcePassword, [this, stillWanted](bool granted) {
        if (!granted || !m_question || !stillWanted()) {
            m_commandPending = false;
            return;
        }
        m_question->ask(text(Msg::ConfirmStopDetection), this, [this, stillWanted](bool confirmed) {
            m_commandPending = false;
            if (confirmed && stillWanted())
                stopByOperator();
        });
    });
}

void DetectionCycle::startByOperator()
{
    emit sigRunningChanged(true);
    startDetect(m_p.cutClampAfterMouldOk && m_p.clampPulse > 0);
    OperationRecord::instance().InsertRecord(text(Msg::DetectionStartedManually));
    if (isCustomProcess() && m_customProcess)
        m_customProcess->reset();
}

void DetectionCycle::stopByOperator()
{
    emit sigRunningChanged(false);
    StopDetect();
    OperationRecord::instance().InsertRecord(text(Msg::DetectionStoppedManually));
}

bool DetectionCycle::commandsAccepted() const
{
    return !m_settingsOpen && !m_areaEditorOpen;
}

void DetectionCycle::requestLogin(bool forcePassword, std::function<void(bool)> then)
{
    if (!m_session) {
        then(true);
        return;
    }
    m_session->requestLogin(forcePassword, this, std::move(then));
}

void DetectionCycle::SlotManualTrig(int detection)
{
    if (m_settingsOpen || m_areaEditorOpen)
        return;
    if (!storedEnabled(detection)) {
        emit sigNotice(QObject::tr("警告：此次检测没有启用！"), true);
        return;
    }
    m_manualTriggerRequest = detection;
    for (CameraCore *core : qAsConst(m_cameras)) {
        if (m_p.externalTrigger)
            core->channel()->softTrigger();
    }
}

void DetectionCycle::SlotReTrain()
{
    // During an alarm the templates stay as the alarm found them: nobody is even asked.
    if (!commandsAccepted() || m_commandPending || m_runStatus == Alarm)
        return;
    m_commandPending = true;
    requestLogin(false, [this](bool granted) {
        if (!granted || !m_question || !commandsAccepted()) {
            m_commandPending = false;
            return;
        }
        m_question->ask(text(Msg::ConfirmResample), this, [this](bool confirmed) {
            m_commandPending = false;
            if (confirmed && commandsAccepted() && m_runStatus != Alarm)
                startResample();
        });
    });
}

void DetectionCycle::startResample()
{
    m_runStatus = Normal;
    ResetRun();
    // A resample starts a stopped detection: the host and the lamps see it running.
    if (m_cycleState == Stopped) {
        startDetect(m_p.cutClampAfterMouldOk && m_p.clampPulse > 0);
        emit sigRunningChanged(true);
    }
    m_cycleState = Sampling;
    for (CameraCore *core : qAsConst(m_cameras)) {
        for (int j = 0; j < kDetections; ++j) {
            if (!m_p.detectionEnabled[size_t(j)])
                continue;
            core->clearTemplates(j);
            core->samplePending[size_t(j)] = true;
        }
    }
    OperationRecord::instance().InsertRecord(text(Msg::ResamplingTemplate));
    emit sigSaveCameraSerials();
    emit sigRunStatusChanged();
}

void DetectionCycle::BackTrain()
{
    const SystemParameters &p = m_p;
    if (!p.okNgOutputPulses) {
        setOutput(Clamp, false);
        if (p.detectionMode == Standard && p.cutEjectorWhenClamping && p.detectionEnabled[0]
            && !p.noEjectorControlInProduct && !p.ejectorPulseOnProductNg)
            setOutput(Ejector, true);
    }
    commit();
    m_evaluationSuspended = false;
    if (m_runStatus == AreaCheck)
        m_runStatus = Normal;
    m_cycleState = Running;
    m_detectionPhase = Evaluated;
    CheckNG(true);
    m_redrawAfterRelearn = true;
    emit sigRunStatusChanged();
}

void DetectionCycle::beginAreaCheck()
{
    if (m_cycleState != Sampling || m_areaCheckPending)
        return;
    if (!m_session) {
        // Nobody can log in to look at the new templates: detection goes on with them.
        m_cycleState = Running;
        return;
    }
    // While the login box is open the samples' verdict waits, as it waits for the area check.
    const bool wasSuspended = m_evaluationSuspended;
    m_evaluationSuspended = true;
    m_areaCheckPending = true;
    m_askingForAreaCheck = true;
    m_session->requestLogin(false, this, [this, wasSuspended](bool granted) {
        const bool late = !m_askingForAreaCheck;
        m_areaCheckPending = false;
        // A stop while the box was open has ended sampling: nothing is left to check.
        if (granted && m_cycleState == Sampling) {
            setRunStatus(AreaCheck);
            emit sigAreaCheck();
            return;
        }
        m_evaluationSuspended = wasSuspended;
        if (m_cycleState != Sampling)
            return;
        m_cycleState = Running;
        // An answer at once leaves the verdict to the step that took the last sample; a later
        // one makes the verdict that waited, so that the machine is not kept waiting for it.
        if (late) {
            CheckNG(false);
            emit sigRunStatusChanged();
        }
    });
    m_askingForAreaCheck = false;
}

void DetectionCycle::OutTimerNotAllowClose()
{
    m_clampCutTimer.stop();
    if (m_p.okNgOutputPulses) {
        setOutput(Clamp, false);
        setOutput(Ejector, false);
        setOutput(AlarmOutput, false);
    } else if (m_cycleState != Stopped) {
        setOutput(Clamp, true);
    }
    commit();
}

void DetectionCycle::OutTimerNotAllowThimble()
{
    m_ejectorCutTimer.stop();
    if (m_p.okNgOutputPulses) {
        setOutput(Clamp, false);
        setOutput(Ejector, false);
    } else if (m_cycleState != Stopped) {
        setOutput(Ejector, true);
    }
    commit();
}

void DetectionCycle::OutTimerOutNG()
{
    m_ngPulseTimer.stop();
    if (!m_p.noEjectorControlInProduct)
        setOutput(Ejector, false);
    if (m_p.ejectorPulseOnProductNg)
        regionOutputs(false);
    commit();
}

void DetectionCycle::OutTimerAlarmPulse()
{
    setOutput(AlarmOutput, false);
    commit();
}

QString DetectionCycle::detectionName(int j) const
{
    static const char *const standardNames[] = {QT_TRANSLATE_NOOP("QObject", "成品"),
                                                QT_TRANSLATE_NOOP("QObject", "模腔")};
    static const char *const pairNames[] = {
            QT_TRANSLATE_NOOP("QObject", "左成品"), QT_TRANSLATE_NOOP("QObject", "左模腔"),
            QT_TRANSLATE_NOOP("QObject", "右成品"), QT_TRANSLATE_NOOP("QObject", "右模腔")};
    static const char *const customNames[] = {
            QT_TRANSLATE_NOOP("QObject", "一次"), QT_TRANSLATE_NOOP("QObject", "二次"),
            QT_TRANSLATE_NOOP("QObject", "三次"), QT_TRANSLATE_NOOP("QObject", "四次"),
            QT_TRANSLATE_NOOP("QObject", "五次"), QT_TRANSLATE_NOOP("QObject", "六次"),
            QT_TRANSLATE_NOOP("QObject", "七次"), QT_TRANSLATE_NOOP("QObject", "八次")};
    if (m_p.detectionMode == Standard && j >= 0 && j < 2)
        return QObject::tr(standardNames[j]);
    if (isTwoSided() && j >= 0 && j < 4)
        return QObject::tr(pairNames[j]);
    if (m_p.detectionMode == CustomSequence && j >= 0 && j < kDetections)
        return QObject::tr(customNames[j]);
    return QString();
}

QString DetectionCycle::uncheckedText(int camera) const
{
    QStringList undecided;
    QStringList decided;
    for (int k : uncheckedDetections(camera)) {
        const bool runs = m_uncheckedDecisions[size_t(camera)] & 1u << k;
        (runs ? decided : undecided) << detectionName(k);
    }
    QStringList lines;
    if (!undecided.isEmpty())
        lines << QObject::tr("%1检测没有区域，不检查任何东西：合模许可已撤回，点此处理")
                         .arg(undecided.join(QLatin1Char('/')));
    if (!decided.isEmpty())
        lines << QObject::tr("%1检测没有区域，按操作员的决定不检查")
                         .arg(decided.join(QLatin1Char('/')));
    return lines.join(QLatin1Char('\n'));
}
