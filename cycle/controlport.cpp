/*
 * Relays the IO thread's signals and keeps the cycle's side of the IO link. On the input side,
 * each read takes the thread's newest input word through the encoding's substitution and compares
 * it with stored previous levels to find rising edges. On the output side, the word is built in
 * m_pendingOutputs by setOutput(), merged with the held outputs, and handed to the thread by
 * commitOutputs(). Each commit also passes the edge count, the handled stall count and the
 * edges-done flag. takeInputLevels() should run before the first edge is read.
 */
#include "cycle/controlport.h"

#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "cycle/iothread.h"

#include <QMutexLocker>

ControlPort::ControlPort(const IoPortSettings &portSettings, const IoEncoding &encoding,
                         QObject *parent)
    : QObject(parent), m_encoding(encoding), m_thread(new IOThread(portSettings, this))
{
    connect(m_thread, &IOThread::sigIOChange, this, &ControlPort::sigInputChange);
    connect(m_thread, &IOThread::sigBoardResponding, this, &ControlPort::sigBoardResponding);
    connect(m_thread, &IOThread::sigJudgeStalled, this, &ControlPort::sigJudgeStalled);
    // The device path is captured by value, so the message can name it however long the port runs.
    connect(m_thread, &IOThread::sigPortOpenFailed, this,
            [this, device = portSettings.devicePath](const QString &reason) {
                emit sigPortError(text(Msg::IoInitializationFailed) + QLatin1Char('\n')
                                  + text(Msg::IoPortCannotOpen).arg(device, reason));
            });
    connect(m_thread, &IOThread::sigPortOpened, this, &ControlPort::sigPortOpened);
    // The permits a previous run gave are not this run's to give: the first frames the board
    // receives withhold them.
    resetOutputs();
    // Clamp and ejector are set true, which withholds these permits, and the word is committed at
    // once so the thread holds it before polling starts.
    setOutput(IoEncoding::kClampOutput, true);
    setOutput(IoEncoding::kEjectorOutput, true);
    commitOutputs();
}

ControlPort::~ControlPort()
{
    stop();
}

void ControlPort::start()
{
    m_thread->startPolling();
}

void ControlPort::stop()
{
    m_thread->requestStop();
    // Blocks until the thread has finished, so the destructor never leaves it running on a deleted
    // object.
    m_thread->wait();
}

void ControlPort::refreshWatchdog()
{
    m_thread->refreshWatchdog();
}

void ControlPort::setEncoding(const IoEncoding &encoding)
{
    m_encoding = encoding;
}

bool ControlPort::takeInputEdge(int n)
{
    if (n < 0 || n >= kEdgeInputs)
        return false;
    // Each call replaces the whole input copy and, through the pointer, the edge count that goes
    // with it; the next commit hands that count to the guard.
    m_inputCopy = m_encoding.substitutedInputs(m_thread->inputWord(&m_seenEdges));
    const bool active = isInputActive(n);
    // Example: a stored level of false and an active input gives true; a second call while the
    // input stays active gives false.
    const bool rising = active && !m_previousInputLevel[size_t(n)];
    if (m_encoding.safetyDoorClearsAlarm())
        handleSafetyDoor();
    m_previousInputLevel[size_t(n)] = active;
    return rising;
}

void ControlPort::handleSafetyDoor()
{
    const bool doorClosed = isInputActive(kSafetyDoorInput);
    // Only a change from closed to open counts, using the door's own stored level rather than the
    // edge array.
    const bool opened = m_previousDoorLevel && !doorClosed;
    m_previousDoorLevel = doorClosed;
    if (!opened)
        return;
    // Only an alarm driven at level 1 is switched to its idle level; with the usual idle level
    // 1 that is an alarm already off, so the door leaves an active alarm alone.
    if (outputLevel(IoEncoding::kAlarmOutput))
        setOutput(IoEncoding::kAlarmOutput, false);
    // The commit happens on every door opening, even when the alarm level did not change.
    commitOutputs();
    m_doorOpened = true;
}

bool ControlPort::inputsReported() const
{
    return m_thread->inputsReported();
}

void ControlPort::takeInputLevels()
{
    m_inputCopy = m_encoding.substitutedInputs(m_thread->inputWord(&m_seenEdges));
    for (int n = 0; n < kEdgeInputs; ++n)
        m_previousInputLevel[size_t(n)] = isInputActive(n);
    m_previousDoorLevel = isInputActive(kSafetyDoorInput);
}

bool ControlPort::isInputActive(int n) const
{
    // Indices outside 0..kInputs-1 read as inactive, and no shift past the word is made.
    return n >= 0 && n < IoEncoding::kInputs && (m_inputCopy & 1u << n);
}

bool ControlPort::outputLevel(int n) const
{
    return n >= 0 && n < IoEncoding::kOutputs && (effectiveOutputs() & 1u << n);
}

quint32 ControlPort::effectiveOutputs() const
{
    quint32 word = m_pendingOutputs;
    for (int o = 0; o < IoEncoding::kOutputs; ++o) {
        // Each held output is forced to its withheld level through the encoding; m_pendingOutputs
        // itself is left as built.
        if (m_heldOutputs & 1u << o)
            word = m_encoding.withOutput(word, o, true);
    }
    return word;
}

void ControlPort::setOutput(int index, bool active)
{
    m_pendingOutputs = m_encoding.withOutput(m_pendingOutputs, index, active);
}

void ControlPort::commitOutputs()
{
    const quint32 word = effectiveOutputs();
    // The word, edge count, handled stalls and edges-done flag travel together, so the guard
    // judges them as one state.
    m_thread->setCommittedOutputs(word, m_seenEdges, m_handledStalls, m_edgesDone);
    // The edges-done notice applies to this one commit only.
    m_edgesDone = false;
    // The signal fires only when the word differs from the last one signalled; because that value
    // starts at 0, any nonzero first commit signals.
    if (word == m_lastSignalledOutputs)
        return;
    m_lastSignalledOutputs = word;
    emit sigIOChange();
}

void ControlPort::setGuardRules(const PermitGuard::Rules &rules)
{
    m_thread->setGuardRules(rules);
}

quint64 ControlPort::stallCount() const
{
    return m_thread->stallCount();
}

void ControlPort::resetOutputs()
{
    const int mirrored = m_encoding.mirroredOutput();
    for (int i = 0; i < IoEncoding::kOutputs; ++i) {
        // A repeating spare output takes its level from the output it repeats.
        if (i == IoEncoding::kSpareOutput && mirrored >= 0 && mirrored != i)
            continue;
        setOutput(i, false);
    }
}
