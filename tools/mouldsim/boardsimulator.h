#pragma once

#include "cycle/ioframedecoder.h"

#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <atomic>

class QSocketNotifier;

// The IO board's side of the serial protocol on the master end of a pseudo-terminal: it
// answers input polls with the machine's inputs and the outputs it drives, takes new outputs
// from the host, and answers board-value requests. Like a real board it withholds every permit
// when the host has sent nothing for the link timeout.
//
// It lives in the thread that calls start(); inputs, outputs, silence and the counters may be
// used from any thread.
class BoardSimulator : public QObject
{
    Q_OBJECT

public:
    BoardSimulator(int masterFd, int linkTimeoutMs, QObject *parent = nullptr);

    // Begins serving the line in the calling thread.
    void start();

    void setInputs(quint16 inputs);
    void setInput(int index, bool active);
    quint16 inputs() const { return m_inputs; }
    // The levels the host last asked for.
    quint16 outputs() const { return m_outputs; }
    // False until the host speaks, and again after the link timeout without a frame.
    bool linkAlive() const { return m_linkAlive; }
    // What the machine reads from output index (0..9): its permit is given at its idle level,
    // and withheld at the other level and while the link is down.
    bool permitGiven(int index, bool idleLevel) const;

    // A silent board reads the line but answers nothing.
    void setSilent(bool silent) { m_silent = silent; }
    bool silent() const { return m_silent; }
    // Each answer is damaged with this probability (0..1): a wrong sum, a lost end byte or a
    // burst of garbage in front; answers are also split into two writes at random.
    void setNoise(double probability, quint32 seed);

    quint64 framesReceived() const { return m_framesReceived; }
    quint64 answersDamaged() const { return m_answersDamaged; }

signals:
    // Every host frame as it arrives, with the steady-clock time in nanoseconds; connect
    // directly to measure the exchange.
    void hostFrame(quint8 command, quint16 value, qint64 steadyNs);
    // Whoever changed the inputs, in the thread that changed them; the machine logs them.
    void inputsChanged(quint16 previous, quint16 current);
    void outputsChanged(quint16 previous, quint16 current);
    void linkAliveChanged(bool alive);

private:
    void readLine();
    void handle(const IoFrame &frame, qint64 steadyNs);
    void handleCommand(const IoFrame &frame);
    void answer(QByteArray frame);
    void writeLine(const QByteArray &bytes);
    void linkTimedOut();

    const int m_master;
    IoFrameDecoder m_decoder;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_linkTimer;
    QRandomGenerator m_random;
    double m_noise = 0;

    std::atomic<quint16> m_inputs {0};
    std::atomic<quint16> m_outputs {0};
    std::atomic<bool> m_linkAlive {false};
    std::atomic<bool> m_silent {false};
    std::atomic<quint64> m_framesReceived {0};
    std::atomic<quint64> m_answersDamaged {0};
};
