#pragma once

#include "cycle/ioencoding.h"
#include "cycle/ioportsettings.h"
#include "cycle/permitguard.h"

#include <QObject>
#include <array>

class IOThread;

// The cycle's hand on the machine, used on the GUI thread only: it reads input edges from the
// last word the IO board reported and builds the output word that the IO thread makes the
// board drive. Outputs are changed with setOutput() and reach the board only with
// commitOutputs(), so one cycle step changes them together.
//
// The monitor creates the one instance, connects its signals and calls start() once everything
// that follows the cycle is connected.
class ControlPort : public QObject
{
    Q_OBJECT

public:
    static constexpr int kEdgeInputs = 8;
    static constexpr int kSafetyDoorInput = 1;

    // Commits a word with every output idle but the clamp and ejector permits, which stay
    // withheld until the cycle has judged the mould; nothing reaches the board before start().
    ControlPort(const IoPortSettings &portSettings, const IoEncoding &encoding,
                QObject *parent = nullptr);
    // Stops the IO thread, which closes the port.
    ~ControlPort() override;

    // Starts the IO thread, which opens the port and begins polling.
    void start();
    // Stops the IO thread, which closes the port; start() opens it again.
    void stop();
    // Every cycle step proves the GUI thread alive to the IO thread's watchdog.
    void refreshWatchdog();

    // Confirmed settings: new initial states and spare assignments apply from the next call.
    void setEncoding(const IoEncoding &encoding);
    const IoEncoding &encoding() const { return m_encoding; }

    // True once for each rising edge of input n (0..7), judged on the newest reported word.
    // On standard machines it also notices the safety door opening (see doorOpened()).
    bool takeInputEdge(int n);
    // The board has reported its inputs at least once since start().
    bool inputsReported() const;
    // Takes the newest reported word as every input's previous level, so that a level the
    // machine already had when the link started is not taken for an edge.
    void takeInputLevels();
    // Input n in the word taken by the last takeInputEdge() or takeInputLevels().
    bool isInputActive(int n) const;
    // The physical level of output n in the word being built, for the IO display.
    bool outputLevel(int n) const;

    // Sets output index (0..9) to a logical value: true withholds a permit or switches an
    // auxiliary output on.
    void setOutput(int index, bool active);
    // Hands the built word to the IO thread.
    void commitOutputs();
    // Every output idle, the spare output following the one it repeats.
    void resetOutputs();

    quint32 pendingOutputs() const { return m_pendingOutputs; }
    // The word the next commit hands over: the built one with the held outputs withheld.
    quint32 effectiveOutputs() const;

    // Outputs withheld whatever the word being built says, for as long as a cause lasts (a
    // detection that checks nothing): the built word is kept, so that the verdict it holds
    // applies again once the cause is gone. Takes effect with the next commit.
    void setHeldOutputs(quint16 outputs) { m_heldOutputs = outputs; }
    quint16 heldOutputs() const { return m_heldOutputs; }

    // What the IO thread withholds by itself (see PermitGuard); the cycle sets them from its
    // machine type and state.
    void setGuardRules(const PermitGuard::Rules &rules);
    // The next commit tells the guard that the edges taken so far ask for nothing: detection is
    // stopped, or an edge did not last through its confirmation.
    void edgesAskNothing() { m_edgesDone = true; }
    // Stalls of the judging side the IO thread has seen, and the ones the cycle has handled.
    quint64 stallCount() const;
    void stallHandled(quint64 count) { m_handledStalls = count; }

    // Set when the safety door opened on a standard machine; a new cycle clears it, and the
    // alarm-clearing actions of the area editor read it.
    bool doorOpened() const { return m_doorOpened; }
    void clearDoorOpened() { m_doorOpened = false; }

signals:
    // The committed output word changed (emitted on the GUI thread).
    void sigIOChange();
    // The board reported new inputs (queued from the IO thread).
    void sigInputChange();
    // The port cannot be opened; the text is the operator message, naming the device and the
    // reason. The port is tried again until sigPortOpened().
    void sigPortError(const QString &message);
    void sigPortOpened();
    // The board answers again, or has fallen silent.
    void sigBoardResponding(bool responding);
    // The IO thread withheld the permits because the judging side stood still (queued).
    void sigJudgeStalled(int stalledMs);

private:
    void handleSafetyDoor();

    IoEncoding m_encoding;
    IOThread *m_thread = nullptr;

    // Every bit but the ten outputs stays 1.
    quint32 m_pendingOutputs = 0xFFFFFFFF;
    quint32 m_lastSignalledOutputs = 0;
    quint16 m_heldOutputs = 0;
    quint16 m_inputCopy = 0;
    // The guard's edge count that went with m_inputCopy.
    quint64 m_seenEdges = 0;
    quint64 m_handledStalls = 0;
    bool m_edgesDone = false;
    std::array<bool, kEdgeInputs> m_previousInputLevel {};
    bool m_previousDoorLevel = false;
    bool m_doorOpened = false;
};
