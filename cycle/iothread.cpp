#include "cycle/iothread.h"

#include "base/globals.h"
#include "cycle/ioexchange.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QSerialPort>
#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
                   SteadyClock::now().time_since_epoch())
            .count();
}

// A board that stops reading must not make the write buffer grow without end.
constexpr qint64 kMaxWriteBacklog = 1024;

bool isPortFailure(QSerialPort::SerialPortError error)
{
    return error != QSerialPort::NoError && error != QSerialPort::TimeoutError;
}

// The serial port locks a device by the name it is opened under. A link (a data folder's
// "./ttyIO", a "/dev/serial/by-id" name) is opened as the device it points to, so that two
// monitors on different boards never share a lock through a link of the same name, and two
// names of one board never both get it. A link whose device is not there yet stays as it is:
// opening it fails and is tried again.
QString lockedDevice(const QString &devicePath)
{
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    return device.isEmpty() ? devicePath : device;
}

} // namespace

IOThread::IOThread(const IoPortSettings &settings, QObject *parent)
    : QThread(parent), m_settings(settings)
{
    refreshWatchdog();
}

IOThread::~IOThread()
{
    requestStop();
    wait();
}

void IOThread::startPolling()
{
    if (isRunning())
        return;
    m_stopRequested = false;
    m_inputsReported = false;
    start();
}

void IOThread::requestStop()
{
    QMutexLocker locker(&m_pauseMutex);
    m_stopRequested = true;
    m_wake.wakeAll();
}

void IOThread::refreshWatchdog()
{
    m_watchdogStamp = monotonicMs();
}

void IOThread::setCommittedOutputs(quint32 word, quint64 seenEdges, quint64 handledStalls,
                                   bool edgesDone)
{
    QMutexLocker locker(&ioStateMutex());
    m_committedOutputs = word;
    m_guard.committed(word, seenEdges, handledStalls, edgesDone);
}

quint32 IOThread::outgoingOutputs() const
{
    QMutexLocker locker(&ioStateMutex());
    return m_guard.outgoing(m_committedOutputs);
}

void IOThread::setGuardRules(const PermitGuard::Rules &rules)
{
    QMutexLocker locker(&ioStateMutex());
    m_guard.setRules(rules);
}

quint64 IOThread::stallCount() const
{
    QMutexLocker locker(&ioStateMutex());
    return m_guard.stallCount();
}

quint32 IOThread::committedOutputs() const
{
    QMutexLocker locker(&ioStateMutex());
    return m_committedOutputs;
}

quint16 IOThread::inputWord(quint64 *edgeCount) const
{
    QMutexLocker locker(&ioStateMutex());
    if (edgeCount)
        *edgeCount = m_guard.edgeCount();
    return m_inputWord;
}

bool IOThread::watchdogExpired() const
{
    return monotonicMs() - m_watchdogStamp > m_settings.watchdogTimeoutMs;
}

void IOThread::guardAgainstStall()
{
    const qint64 stalledMs = monotonicMs() - m_watchdogStamp;
    bool withheld = false;
    {
        QMutexLocker locker(&ioStateMutex());
        if (stalledMs <= m_settings.judgeStallLimitMs) {
            m_guard.judgeStepped();
            return;
        }
        withheld = m_guard.judgeStalled(m_committedOutputs);
    }
    if (!withheld)
        return;
    qWarning("IO board: the judging side has not stepped for %lld ms; permits withheld until a "
             "new verdict",
             stalledMs);
    emit sigJudgeStalled(int(stalledMs));
}

bool IOThread::pause(int ms)
{
    QMutexLocker locker(&m_pauseMutex);
    if (!m_stopRequested)
        m_wake.wait(&m_pauseMutex, ulong(qMax(ms, 0)));
    return !m_stopRequested;
}

void IOThread::run()
{
    refreshWatchdog();
    bool openFailureReported = false;
    while (!m_stopRequested) {
        QSerialPort port;
        port.setPortName(lockedDevice(m_settings.devicePath));
        port.setBaudRate(QSerialPort::Baud115200);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        if (!port.open(QIODevice::ReadWrite)) {
            if (!openFailureReported) {
                qWarning("IO board: cannot open %s: %s", qUtf8Printable(m_settings.devicePath),
                         qUtf8Printable(port.errorString()));
                openFailureReported = true;
                emit sigPortOpenFailed(port.errorString());
            }
            pause(m_settings.reopenIntervalMs);
            continue;
        }
        if (openFailureReported)
            qInfo("IO board: %s opened", qUtf8Printable(m_settings.devicePath));
        openFailureReported = false;
        emit sigPortOpened();
        exchangeWith(port);
        port.close();
        // A board behind a failed port is as good as silent.
        if (m_boardState == BoardState::Responding)
            setBoardState(BoardState::Silent);
        if (!m_stopRequested)
            pause(m_settings.reopenIntervalMs);
    }
}

void IOThread::exchangeWith(QSerialPort &port)
{
    using std::chrono::microseconds;
    using std::chrono::milliseconds;

    IoExchange exchange;
    const milliseconds interval(m_settings.exchangeIntervalMs);
    SteadyClock::time_point deadline = SteadyClock::now();
    m_lastFrameMs = monotonicMs();
    while (!m_stopRequested) {
        if (watchdogExpired()) {
            qWarning("IO board: the GUI thread has not stepped for more than %d ms; polling "
                     "paused",
                     m_settings.watchdogTimeoutMs);
            if (!pause(m_settings.watchdogRetryMs))
                return;
            // No frames went out, so no answer was due.
            m_lastFrameMs = monotonicMs();
            deadline = SteadyClock::now();
            continue;
        }
        guardAgainstStall();
        // Whatever arrived since the last wait decides whether the outputs go out now.
        if (!receive(port, exchange, 0))
            return;
        if (!send(port, exchange.nextFrames(outgoingOutputs())))
            return;

        // The loop keeps a fixed pace: a late loop does not shift the ones after it, and a loop
        // more than a whole interval late starts a fresh pace.
        deadline += interval;
        if (deadline < SteadyClock::now())
            deadline = SteadyClock::now() + interval;
        // Answers are handled as they come, so an input change reaches the cycle at once
        // instead of waiting for the next loop.
        for (;;) {
            const auto remaining =
                    std::chrono::duration_cast<microseconds>(deadline - SteadyClock::now());
            if (remaining.count() <= 0 || m_stopRequested)
                break;
            if (remaining < milliseconds(1)) {
                QThread::usleep(ulong(remaining.count()));
                continue;
            }
            if (!receive(port, exchange, int(remaining.count() / 1000)))
                return;
        }

        if (monotonicMs() - m_lastFrameMs > m_settings.silenceTimeoutMs)
            setBoardState(BoardState::Silent);
    }
}

bool IOThread::receive(QSerialPort &port, IoExchange &exchange, int waitMs)
{
    if (!port.waitForReadyRead(waitMs)) {
        if (isPortFailure(port.error())) {
            qWarning("IO board: %s failed: %s", qUtf8Printable(m_settings.devicePath),
                     qUtf8Printable(port.errorString()));
            return false;
        }
        port.clearError();
        return true;
    }
    const QByteArray bytes = port.readAll();
    const int frames = exchange.receive(bytes.constData(), bytes.size(),
                                        [this](quint16 word) { storeInputWord(word); });
    if (frames > 0) {
        m_lastFrameMs = monotonicMs();
        setBoardState(BoardState::Responding);
    }
    return true;
}

bool IOThread::send(QSerialPort &port, const QByteArray &frames)
{
    if (port.bytesToWrite() < kMaxWriteBacklog)
        port.write(frames);
    if (port.waitForBytesWritten(m_settings.exchangeIntervalMs) || !isPortFailure(port.error())) {
        port.clearError();
        return true;
    }
    qWarning("IO board: writing to %s failed: %s", qUtf8Printable(m_settings.devicePath),
             qUtf8Printable(port.errorString()));
    return false;
}

void IOThread::storeInputWord(quint16 word)
{
    bool changed;
    {
        QMutexLocker locker(&ioStateMutex());
        changed = word != m_inputWord;
        m_inputWord = word;
        m_guard.inputReported(word, m_committedOutputs);
    }
    m_inputsReported = true;
    if (changed)
        emit sigIOChange();
}

void IOThread::setBoardState(BoardState state)
{
    if (state == m_boardState)
        return;
    m_boardState = state;
    if (state == BoardState::Silent)
        qWarning("IO board: no answer for more than %d ms", m_settings.silenceTimeoutMs);
    emit sigBoardResponding(state == BoardState::Responding);
}
