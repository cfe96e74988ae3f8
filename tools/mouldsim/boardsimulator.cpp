/*
 * Serves the board end of the serial line. start() hooks a read notifier on the master descriptor,
 * and readLine drains its bytes into the decoder. Each decoded host frame goes to handle, which
 * rearms the link timer and marks the link alive, then to handleCommand, which stores new outputs
 * or builds a reply. Replies pass through answer, which may damage or split them under the noise
 * setting, and then through writeLine. When the single-shot link timer runs out, linkTimedOut
 * marks the link down. Inputs, outputs, link state and counters are atomics, so other threads may
 * read or set them.
 */
#include "tools/mouldsim/boardsimulator.h"

#include <QSocketNotifier>
#include <chrono>
#include <unistd.h>

BoardSimulator::BoardSimulator(int masterFd, int linkTimeoutMs, QObject *parent)
    : QObject(parent), m_master(masterFd), m_decoder(IoProtocol::kHostFrameSize), m_linkTimer(this)
{
    // Restarted by every frame in handle, so it fires only after linkTimeoutMs pass with no frame
    // at all.
    m_linkTimer.setSingleShot(true);
    m_linkTimer.setInterval(linkTimeoutMs);
    connect(&m_linkTimer, &QTimer::timeout, this, &BoardSimulator::linkTimedOut);
}

void BoardSimulator::start()
{
    // Created here, not in the constructor, so the notifier belongs to the thread that calls
    // start.
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &BoardSimulator::readLine);
}

void BoardSimulator::setInputs(quint16 inputs)
{
    // Bits outside kIoWordMask are dropped before storing, so setting them alone changes nothing
    // and emits no signal.
    const quint16 current = inputs & IoProtocol::kIoWordMask;
    // exchange returns the old word in the same atomic step, so the signal carries the exact pair
    // even while another thread sets inputs.
    const quint16 previous = m_inputs.exchange(current);
    if (previous != current)
        emit inputsChanged(previous, current);
}

void BoardSimulator::setInput(int index, bool active)
{
    const quint16 bit = quint16(1u << index);
    quint16 previous = m_inputs;
    quint16 current;
    // Compare-and-swap loop: if another thread changed the word since it was read,
    // compare_exchange_weak reloads previous and the new word is rebuilt from it, so concurrent
    // bit changes are not lost. Example: previous 0x0005, index 1, active gives 0x0007.
    do {
        current = active ? quint16(previous | bit) : quint16(previous & ~bit);
    } while (!m_inputs.compare_exchange_weak(previous, current));
    if (previous != current)
        emit inputsChanged(previous, current);
}

bool BoardSimulator::permitGiven(int index, bool idleLevel) const
{
    return m_linkAlive && bool(m_outputs & 1u << index) == idleLevel;
}

void BoardSimulator::setNoise(double probability, quint32 seed)
{
    m_noise = probability;
    m_random.seed(seed);
}

void BoardSimulator::readLine()
{
    char bytes[512];
    // Keeps reading until read returns 0 or an error, since one notification may stand for more
    // data than one read takes.
    for (;;) {
        const ssize_t count = ::read(m_master, bytes, sizeof bytes);
        if (count <= 0)
            break;
        // One timestamp per chunk: every frame completed by these bytes carries the time the chunk
        // was read.
        const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
        m_decoder.append(bytes, int(count));
        // A chunk may complete several frames, or none while a frame is still partial.
        while (const std::optional<IoFrame> frame = m_decoder.takeFrame())
            handle(*frame, now);
    }
}

void BoardSimulator::handle(const IoFrame &frame, qint64 steadyNs)
{
    ++m_framesReceived;
    m_linkTimer.start();
    emit hostFrame(frame.command, frame.value(), steadyNs);
    // The frame that revives the link takes effect with it: outputs it sets are the first ones
    // the machine sees.
    const bool revived = !m_linkAlive;
    m_linkAlive = true;
    handleCommand(frame);
    // Emitted only on the change from down to alive, not for every frame.
    if (revived)
        emit linkAliveChanged(true);
}

void BoardSimulator::handleCommand(const IoFrame &frame)
{
    switch (frame.command) {
    case IoProtocol::SetOutputs: {
        // The new word is masked like the inputs; a SetOutputs that repeats the current word emits
        // nothing.
        const quint16 previous = m_outputs.exchange(frame.value() & IoProtocol::kIoWordMask);
        if (previous != m_outputs)
            emit outputsChanged(previous, m_outputs);
        break;
    }
    case IoProtocol::ReportInputs:
        answer(IoFrameCodec::inputReport(m_inputs, m_outputs));
        break;
    // The board values carry what the board has seen of the line.
    case IoProtocol::ReportFirstValues:
        // handle counts the frame before this runs, so the report includes this request itself.
        answer(IoFrameCodec::boardValueReport(frame.command, qint32(m_framesReceived)));
        break;
    case IoProtocol::ReportSecondValues:
        answer(IoFrameCodec::boardValueReport(frame.command,
                                              qint32(m_decoder.counters().discardedBytes)));
        break;
    // Unknown commands still count as frames and keep the link alive, but get no answer.
    default:
        break;
    }
}

void BoardSimulator::answer(QByteArray frame)
{
    // A silent board still decodes frames, keeps the link alive and applies outputs; only its
    // replies are dropped.
    if (m_silent)
        return;
    // With noise 0 neither this draw nor the split draw below is made, so the generator stays
    // untouched.
    if (m_noise > 0 && m_random.generateDouble() < m_noise) {
        ++m_answersDamaged;
        switch (m_random.bounded(3)) {
        case 0:
            frame[frame.size() - 2] = char(frame.at(frame.size() - 2) + 1);
            break;
        case 1:
            frame.chop(1);
            break;
        default: {
            // The start byte among the garbage makes the host look for a frame that is not there.
            QByteArray garbage(1 + int(m_random.bounded(8)), char(IoProtocol::kStartByte));
            for (int i = 1; i < garbage.size(); ++i)
                garbage[i] = char(m_random.bounded(256));
            frame.prepend(garbage);
            break;
        }
        }
    }
    // The split is drawn independently of the damage, so a damaged answer may also arrive in two
    // parts.
    if (m_noise > 0 && m_random.bounded(2)) {
        // The rest follows a moment later, so the host reads the answer in two parts.
        const int cut = 1 + int(m_random.bounded(frame.size() - 1));
        writeLine(frame.left(cut));
        // The rest is captured by value because frame is local, and it is written from the event
        // loop about 1 ms later.
        QTimer::singleShot(1, this, [this, rest = frame.mid(cut)] { writeLine(rest); });
        return;
    }
    writeLine(frame);
}

void BoardSimulator::writeLine(const QByteArray &bytes)
{
    // A host that stops reading fills the line; what does not fit is lost, as on a real wire.
    const ssize_t written = ::write(m_master, bytes.constData(), size_t(bytes.size()));
    Q_UNUSED(written)
}

void BoardSimulator::linkTimedOut()
{
    // permitGiven now withholds every permit until the next frame arrives.
    m_linkAlive = false;
    emit linkAliveChanged(false);
}
