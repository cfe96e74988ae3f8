#pragma once

#include "cycle/ioportsettings.h"
#include "cycle/permitguard.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

class IoExchange;
class QSerialPort;

// Talks to the IO board: opens the serial port, polls the inputs every exchange interval, sends
// the committed outputs, and closes the port again, all inside this thread. The GUI thread
// reaches it only through the shared words (under ioStateMutex), the watchdog stamp and the
// stop request.
//
// A port that cannot be opened or fails is tried again; while the GUI thread has not stepped
// for longer than the watchdog time the board gets no frames, and a board that stops answering
// is reported. The permit guard withholds permits on its own, in this thread, when the machine
// moves on or the judging side stands still (see PermitGuard).
class IOThread : public QThread
{
    Q_OBJECT

public:
    explicit IOThread(const IoPortSettings &settings, QObject *parent = nullptr);
    // Stops the thread and waits for it.
    ~IOThread() override;

    // Starts the thread, also after a stop.
    void startPolling();
    // Any thread: run() closes the port and returns within one exchange interval.
    void requestStop();
    // Any thread: the GUI thread is alive. Every cycle step calls it.
    void refreshWatchdog();

    // The words shared with the GUI thread. See PermitGuard::committed() for the counts.
    void setCommittedOutputs(quint32 word, quint64 seenEdges = 0, quint64 handledStalls = 0,
                             bool edgesDone = false);
    quint32 committedOutputs() const;
    // The word the board is to drive: the committed one with the guard's holds.
    quint32 outgoingOutputs() const;
    // The input word; edgeCount, when given, receives the guard's edge count that goes with it.
    quint16 inputWord(quint64 *edgeCount = nullptr) const;
    void setGuardRules(const PermitGuard::Rules &rules);
    quint64 stallCount() const;
    // The board has reported its inputs since the thread started.
    bool inputsReported() const { return m_inputsReported; }

signals:
    // The board reported an input word that differs from the stored one; the new word is
    // already stored when this is emitted.
    void sigIOChange();
    // The port could not be opened, with the reason; sent once until it opens.
    void sigPortOpenFailed(const QString &reason);
    // The port is open (also after a failure or a reopen).
    void sigPortOpened();
    // The board answers again, or has sent no valid frame for the silence time.
    void sigBoardResponding(bool responding);
    // The judging side had not stepped for stalledMs and the guard withheld the permits.
    void sigJudgeStalled(int stalledMs);

protected:
    void run() override;

private:
    enum class BoardState { Unknown, Responding, Silent };

    // Polls the board until a stop is requested or the port fails.
    void exchangeWith(QSerialPort &port);
    // Waits up to waitMs for bytes and parses them; false when the port failed.
    bool receive(QSerialPort &port, IoExchange &exchange, int waitMs);
    bool send(QSerialPort &port, const QByteArray &frames);
    void storeInputWord(quint16 word);
    void setBoardState(BoardState state);
    bool watchdogExpired() const;
    // Holds the permits when the judging side has stood still for too long while one is given.
    void guardAgainstStall();
    // Sleeps up to ms, waking early for a stop request; false once a stop is requested.
    bool pause(int ms);

    const IoPortSettings m_settings;
    std::atomic<bool> m_stopRequested {false};
    std::atomic<bool> m_inputsReported {false};
    // Monotonic milliseconds of the last refresh, immune to changes of the wall clock.
    std::atomic<qint64> m_watchdogStamp {0};
    QMutex m_pauseMutex;
    QWaitCondition m_wake;

    // Shared with the GUI thread under ioStateMutex.
    quint32 m_committedOutputs = 0xFFFFFFFF;
    quint16 m_inputWord = 0;
    PermitGuard m_guard;

    // This thread's own.
    BoardState m_boardState = BoardState::Unknown;
    qint64 m_lastFrameMs = 0;
};
