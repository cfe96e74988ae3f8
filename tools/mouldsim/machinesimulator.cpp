/*
 * Models the cycle of a moulding machine on top of a BoardSimulator: inject, open, wait out the
 * eject delay and the ejector permit, eject, wait for the clamp permit and a closed door, then
 * close. A single-shot phase timer drives it, together with rechecks whenever permits may have
 * changed. The machine writes its end-switch and door inputs to the board and reads the host's
 * outputs through permitGiven, with each output's idle level taken from the scenario. Board
 * signals for inputs, outputs and link state are logged and recheck the waiting phases. A seeded
 * generator, scenario fields and leavePartInMould decide when a part stays in the mould, and an
 * operator timer removes it by opening the safety door.
 */
#include "tools/mouldsim/machinesimulator.h"

#include "tools/mouldsim/boardsimulator.h"

#include <QTime>

namespace {

// Only the first three terminals have names; ioLabel prints just the number for the rest.
const char *const kInputNames[] = {"Open", "Safety", "Back"};
const char *const kOutputNames[] = {"Clmp", "Thim", "Alrm"};

// "1 Open", or only the number for the terminals the standard machine does not use.
QString ioLabel(const char *const *names, int index)
{
    const QString number = QString::number(index + 1);
    // Example: index 0 in the input names gives "1 Open", and index 5 gives "6".
    return index < 3 ? number + QLatin1Char(' ') + QLatin1String(names[index]) : number;
}

} // namespace

MachineTimings MachineTimings::compressed()
{
    // Only these seven durations are set; every other field keeps the value a default
    // MachineTimings has.
    MachineTimings timings;
    timings.injectMs = 20;
    timings.openMs = 80;
    timings.ejectDelayMs = 60;
    timings.ejectMs = 80;
    timings.closeMs = 20;
    timings.operatorMs = 100;
    timings.doorMs = 120;
    return timings;
}

MachineSimulator::MachineSimulator(BoardSimulator *board, const MachineTimings &timings,
                                   const MachineScenario &scenario, QObject *parent)
    : QObject(parent), m_board(board), m_timings(timings), m_scenario(scenario), m_phaseTimer(this),
      m_operatorTimer(this), m_random(scenario.seed)
{
    m_phaseTimer.setSingleShot(true);
    m_operatorTimer.setSingleShot(true);
    // Coarse timers may fire 5 % early; the machine's timings are promises the tests rely on.
    m_phaseTimer.setTimerType(Qt::PreciseTimer);
    m_operatorTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_phaseTimer, &QTimer::timeout, this, &MachineSimulator::phaseDone);
    connect(&m_operatorTimer, &QTimer::timeout, this, &MachineSimulator::operatorTakesPart);
    connect(board, &BoardSimulator::inputsChanged, this, &MachineSimulator::logInputs);
    connect(board, &BoardSimulator::outputsChanged, this, &MachineSimulator::logOutputs);
    // A link change can flip every permit at once, so the waiting phases are rechecked after
    // logging.
    connect(board, &BoardSimulator::linkAliveChanged, this, [this](bool alive) {
        log(alive ? QStringLiteral("link: the host is polling, clamp permit %1, ejector permit %2")
                            .arg(permitText(Clamp), permitText(Ejector))
                  : QStringLiteral("link: silent, all permits withheld"));
        permitsMayHaveChanged();
    });
}

void MachineSimulator::start()
{
    // Door closed and ejector back are the resting states for both kinds of start.
    setInput(SafetyDoor, true);
    setInput(EjectorBackEnd, true);
    // A closed start injects at once and counts no cycle until the mould first opens.
    if (m_scenario.start == MachineScenario::Start::Closed) {
        setInput(MouldOpenEnd, false);
        enter(Phase::Injecting, m_timings.injectMs);
        return;
    }
    // The first shot is out and the machine waits to close, as if it had run before.
    ++m_summary.cyclesRun;
    m_partInMould = m_scenario.start == MachineScenario::Start::OpenWithPart;
    log(m_partInMould ? QStringLiteral("mould open with a part left in it")
                      : QStringLiteral("mould open and empty"));
    emit sceneChanged(QStringLiteral("empty"),
                      m_partInMould ? QStringLiteral("stuck-part") : QStringLiteral("good"));
    setInput(MouldOpenEnd, true);
    // With 0 ms the Ejecting branch of phaseDone runs at once: the ejector is back and the machine
    // waits for the clamp permit.
    enter(Phase::Ejecting, 0);
}

void MachineSimulator::enter(Phase phase, int durationMs)
{
    m_phase = phase;
    // -1 sets the phase without a timer; such a phase ends only through a permit recheck.
    if (durationMs >= 0)
        m_phaseTimer.start(durationMs);
}

void MachineSimulator::phaseDone()
{
    switch (m_phase) {
    case Phase::Injecting:
        log(QStringLiteral("mould opening"));
        // The cameras see the parts while the mould opens, before its open end is signalled.
        emit sceneChanged(QStringLiteral("product"), QStringLiteral("good"));
        enter(Phase::Opening, m_timings.openMs);
        break;
    case Phase::Opening:
        ++m_summary.cyclesRun;
        log(QStringLiteral("mould open"));
        setInput(MouldOpenEnd, true);
        // Compared after counting, so with silentCycle 2 the silence starts when the second
        // cycle's mould is open.
        if (m_summary.cyclesRun == m_scenario.silentCycle)
            silenceBoard(m_scenario.silentMs);
        // Reset so that a permit change during the delay cannot eject early.
        m_ejectDelayOver = false;
        enter(Phase::WaitingForEjector, m_timings.ejectDelayMs);
        break;
    case Phase::WaitingForEjector:
        m_ejectDelayOver = true;
        ejectWhenPermitted();
        break;
    case Phase::Ejecting:
        setInput(EjectorBackEnd, true);
        // Makes each clamp wait count once in clampWithheld, however often it is rechecked.
        m_waitCounted = false;
        m_wait.start();
        enter(Phase::WaitingForClamp, -1);
        // The operator comes only when a part is left and operatorMs is positive.
        if (m_partInMould && m_timings.operatorMs > 0)
            m_operatorTimer.start(m_timings.operatorMs);
        closeWhenPermitted();
        break;
    case Phase::WaitingForClamp:
        // Entered without a timer, so it never ends here.
        break;
    case Phase::Closing:
        ++m_summary.mouldClosed;
        log(QStringLiteral("mould closed"));
        if (m_partInMould) {
            ++m_summary.closedOnPart;
            m_partInMould = false;
            log(QStringLiteral("the mould closed on a part left in it!"));
        }
        // cycles 0 runs without end. With cycles 3 the run finishes after the close that follows
        // the third opening, and no further phase timer is armed.
        if (m_scenario.cycles > 0 && m_summary.cyclesRun >= m_scenario.cycles) {
            emit finished();
            return;
        }
        enter(Phase::Injecting, m_timings.injectMs);
        break;
    }
}

void MachineSimulator::permitsMayHaveChanged()
{
    // Ejector permits are ignored during the eject delay; once it is over, a permit ejects at
    // once.
    if (m_phase == Phase::WaitingForEjector && m_ejectDelayOver)
        ejectWhenPermitted();
    else if (m_phase == Phase::WaitingForClamp)
        closeWhenPermitted();
}

void MachineSimulator::ejectWhenPermitted()
{
    if (!permitted(Ejector))
        return;
    // The ejector leaves its back end and returns in the Ejecting branch after ejectMs.
    setInput(EjectorBackEnd, false);
    if (partStaysInThisCycle()) {
        m_partInMould = true;
        log(QStringLiteral("a part is left in the mould"));
    }
    // The cameras see the emptied mould (or the part that stayed) before the ejector is back.
    emit sceneChanged(QStringLiteral("empty"),
                      m_partInMould ? QStringLiteral("stuck-part") : QStringLiteral("good"));
    enter(Phase::Ejecting, m_timings.ejectMs);
}

void MachineSimulator::closeWhenPermitted()
{
    // The door input on means closed, as start sets it.
    const bool doorClosed = m_board->inputs() & 1u << SafetyDoor;
    if (!permitted(Clamp) || !doorClosed) {
        if (!m_waitCounted) {
            m_waitCounted = true;
            ++m_summary.clampWithheld;
            log(QStringLiteral("waiting for the clamp permit"));
        }
        return;
    }
    // The wait is measured even when nothing was withheld, so short waits also count toward
    // longestWaitMs.
    const qint64 waited = m_wait.elapsed();
    m_summary.longestWaitMs = qMax(m_summary.longestWaitMs, waited);
    if (m_waitCounted)
        log(QStringLiteral("clamp permit after %1 ms").arg(waited));
    // The operator timer stops once the mould closes, so a part still inside is closed on.
    m_operatorTimer.stop();
    log(QStringLiteral("mould closing"));
    setInput(MouldOpenEnd, false);
    enter(Phase::Closing, m_timings.closeMs);
}

void MachineSimulator::operatorTakesPart()
{
    log(QStringLiteral("operator opens the safety door to take the part out"));
    // The part is out of the cameras' sight while the door is still open, so a check made
    // when the door closes sees the emptied mould.
    emit sceneChanged(QStringLiteral("empty"), QStringLiteral("good"));
    openSafetyDoor(m_timings.doorMs);
    // The part is cleared when the door closes again, after the same doorMs; the message is logged
    // only if a part was still there.
    QTimer::singleShot(m_timings.doorMs, this, [this] {
        if (m_partInMould)
            log(QStringLiteral("operator took the part out"));
        m_partInMould = false;
    });
}

void MachineSimulator::openSafetyDoor(int doorMs)
{
    setInput(SafetyDoor, false);
    // Closing the door later goes through logInputs, which rechecks the clamp wait.
    QTimer::singleShot(doorMs, this, [this] { setInput(SafetyDoor, true); });
}

void MachineSimulator::leavePartInMould()
{
    // Takes effect at the next ejection only; partStaysInThisCycle clears it.
    m_partRequested = true;
}

void MachineSimulator::silenceBoard(int ms)
{
    log(QStringLiteral("board silent for %1 ms").arg(ms));
    m_board->setSilent(true);
    QTimer::singleShot(ms, this, [this] {
        m_board->setSilent(false);
        log(QStringLiteral("board answers again"));
    });
}

bool MachineSimulator::partStaysInThisCycle()
{
    // Drawn every cycle, so that one seed gives the same cycles whatever else is asked for.
    const bool drawn = m_random.generateDouble() < m_scenario.stuckPartProbability;
    // Example: with stuckPartCycle 2, the ejection that follows the second opening leaves a part.
    const bool requested = m_partRequested || m_summary.cyclesRun == m_scenario.stuckPartCycle;
    m_partRequested = false;
    return drawn || requested;
}

QString MachineSimulator::permitText(Output output) const
{
    return permitted(output) ? QStringLiteral("given") : QStringLiteral("withheld");
}

bool MachineSimulator::permitted(Output output) const
{
    // A nonzero idle level means the permit is given while the output is at level 1.
    return m_board->permitGiven(output, m_scenario.idleLevels[size_t(output)] != 0);
}

void MachineSimulator::setInput(Input input, bool active)
{
    m_board->setInput(input, active);
}

void MachineSimulator::logInputs(quint16 previous, quint16 current)
{
    for (int i = 0; i < 10; ++i) {
        const bool active = current & 1u << i;
        if (bool(previous & 1u << i) != active)
            log(QStringLiteral("input %1 %2")
                        .arg(ioLabel(kInputNames, i),
                             active ? QStringLiteral("on") : QStringLiteral("off")));
    }
    // The operator or a script may close the door while the machine waits to close.
    const quint16 door = 1u << SafetyDoor;
    // Only a door that closes triggers a recheck; other input changes are only logged.
    if (current & door & ~previous)
        permitsMayHaveChanged();
}

void MachineSimulator::logOutputs(quint16 previous, quint16 current)
{
    for (int i = 0; i < 10; ++i) {
        const bool level = current & 1u << i;
        if (bool(previous & 1u << i) == level)
            continue;
        // Example: idle level 1 and level 1 mean idle, so a clamp or ejector output reads as
        // permit given.
        const bool idle = level == (m_scenario.idleLevels[size_t(i)] != 0);
        QString meaning;
        if (i == Clamp || i == Ejector)
            meaning = idle ? QStringLiteral(", permit given") : QStringLiteral(", permit withheld");
        else if (i == Alarm)
            meaning = idle ? QStringLiteral(", alarm off") : QStringLiteral(", alarm on");
        log(QStringLiteral("output %1 level %2%3")
                    .arg(ioLabel(kOutputNames, i))
                    .arg(int(level))
                    .arg(meaning));
    }
    // Rechecks the waiting phases after any output change, even on outputs with no meaning here.
    permitsMayHaveChanged();
}

void MachineSimulator::log(const QString &text)
{
    // Lines logged before the mould opens still carry the previous cycle's count.
    emit logLine(QStringLiteral("%1 cycle %2 %3")
                         .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")))
                         .arg(m_summary.cyclesRun)
                         .arg(text));
}

MachineSummary MachineSimulator::summary() const
{
    MachineSummary summary = m_summary;
    // A wait still running raises the reported longest wait without changing the stored summary;
    // isValid covers the time before any wait started.
    if (m_phase == Phase::WaitingForClamp && m_wait.isValid())
        summary.longestWaitMs = qMax(summary.longestWaitMs, m_wait.elapsed());
    return summary;
}

QString MachineSimulator::summaryLine() const
{
    const MachineSummary s = summary();
    return QStringLiteral("summary: cycles run %1, mould closed %2, clamp permit withheld %3, "
                          "longest wait %4 ms, closed on a part left in the mould %5")
            .arg(s.cyclesRun)
            .arg(s.mouldClosed)
            .arg(s.clampWithheld)
            .arg(s.longestWaitMs)
            .arg(s.closedOnPart);
}
