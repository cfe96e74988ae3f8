#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <array>

class BoardSimulator;

// How long each movement of the machine takes, in milliseconds.
struct MachineTimings
{
    int injectMs = 2500;
    int openMs = 1000;
    // From the mould open end to the ejector moving forward.
    int ejectDelayMs = 300;
    // Ejector forward and back.
    int ejectMs = 600;
    int closeMs = 1500;
    // A part left in the mould makes the operator open the safety door after the clamp permit
    // has been withheld this long (0: the operator never comes).
    int operatorMs = 3000;
    // How long the operator keeps the door open to take the part out.
    int doorMs = 2000;

    // The fastest machine a monitor can follow, for long runs. The phases whose end is an
    // input edge last several 5 ms board exchanges and a monitor step, so no level is missed;
    // the phases that begin with a new scene (opening, ejection, the open door) give a camera
    // at 50 frames a second four frames to show it before the signal that starts its check;
    // the ejector waits long enough after the mould-open end for the monitor to withhold its
    // permit. Otherwise the machine waits for the permits, so it never runs ahead of the
    // monitor.
    static MachineTimings compressed();
};

// What happens during a run.
struct MachineScenario
{
    // The run ends after this many cycles (0: until stopped).
    int cycles = 0;
    // A part stays in the mould after ejection in this cycle (0: never).
    int stuckPartCycle = 0;
    // Besides, a part stays in the mould in each cycle with this probability (0..1), drawn
    // from seed.
    double stuckPartProbability = 0;
    quint32 seed = 1;
    // Where the machine stands at start: closed and injecting the first shot, or open after
    // the first ejection, waiting for the clamp permit, empty or with a part left in it (as
    // when the monitor starts again beside a running machine).
    enum class Start { Closed, OpenEmpty, OpenWithPart };
    Start start = Start::Closed;
    // The board stops answering when this cycle begins, for silentMs (0: never).
    int silentCycle = 0;
    int silentMs = 3000;
    // The level of each idle output, as the monitor's initial states; an output at its idle
    // level gives its permit.
    std::array<int, 10> idleLevels {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

struct MachineSummary
{
    int cyclesRun = 0;
    int mouldClosed = 0;
    // Cycles in which the machine wanted to close but had to wait for the clamp permit.
    int clampWithheld = 0;
    qint64 longestWaitMs = 0;
    int closedOnPart = 0;
};

// A standard injection-moulding machine on the simulated IO board. A cycle begins when the
// mould opens (input 1, mould open end); the ejector moves forward and back (input 3, ejector
// back end) once the ejector permit is given; then the machine waits for the clamp permit with
// the safety door (input 2) closed, closes the mould and injects the next shot.
//
// Every change of the board's inputs and outputs, whoever made it, and every event goes to
// logLine with the time and the cycle. A machine that is never started stands still and only
// logs, for a board whose inputs something else drives.
class MachineSimulator : public QObject
{
    Q_OBJECT

public:
    enum Input { MouldOpenEnd = 0, SafetyDoor = 1, EjectorBackEnd = 2 };
    enum Output { Clamp = 0, Ejector = 1, Alarm = 2 };

    MachineSimulator(BoardSimulator *board, const MachineTimings &timings,
                     const MachineScenario &scenario, QObject *parent = nullptr);

    // Begins where the scenario says: by default the mould is closed and the first shot is
    // being injected.
    void start();

    // Operator actions: open the safety door for doorMs; leave a part in the mould of the
    // current cycle; make the board silent for ms.
    void openSafetyDoor(int doorMs);
    // The operator opens the door and takes whatever is left in the mould out.
    void operatorTakesPart();
    void leavePartInMould();
    void silenceBoard(int ms);

    // Includes a wait still in progress.
    MachineSummary summary() const;
    QString summaryLine() const;

    // Puts an event of whatever else plays on the board (a script) on the machine's time line.
    void log(const QString &text);

signals:
    // What a camera looking into the mould sees now: "product good" as it opens, then
    // "empty good" or "empty stuck-part" as the ejector pushes the parts out.
    void sceneChanged(const QString &scene, const QString &variant);
    void logLine(const QString &line);
    // The last cycle of the scenario has closed the mould.
    void finished();

private:
    enum class Phase { Injecting, Opening, WaitingForEjector, Ejecting, WaitingForClamp, Closing };

    void enter(Phase phase, int durationMs);
    void phaseDone();
    void permitsMayHaveChanged();
    void ejectWhenPermitted();
    void closeWhenPermitted();
    bool permitted(Output output) const;
    void setInput(Input input, bool active);
    void logInputs(quint16 previous, quint16 current);
    void logOutputs(quint16 previous, quint16 current);
    bool partStaysInThisCycle();
    QString permitText(Output output) const;

    BoardSimulator *const m_board;
    const MachineTimings m_timings;
    const MachineScenario m_scenario;
    QTimer m_phaseTimer;
    QTimer m_operatorTimer;
    Phase m_phase = Phase::Injecting;
    bool m_ejectDelayOver = false;
    bool m_partInMould = false;
    bool m_partRequested = false;
    bool m_waitCounted = false;
    QElapsedTimer m_wait;
    QRandomGenerator m_random;
    MachineSummary m_summary;
};
