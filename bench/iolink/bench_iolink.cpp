// Timing of the IO link against the simulated board on a real pseudo-terminal:
//   - the exchange period as the board sees it (target 5 ms), against a plain 5 ms sleep loop
//     on the same machine in the same run;
//   - an input change at the board until the GUI thread handles the input signal, against one
//     byte over a bare pseudo-terminal read by a blocked thread that signals the GUI thread;
//   - commitOutputs() until the set-outputs frame is on the board's side of the line, against
//     one frame written straight into a bare pseudo-terminal.
// The argument is the number of threads that keep the cores busy meanwhile. Each benchmark
// reports median, p99 and max in milliseconds, the reference's median, and `ratio`: our median
// divided by the reference's.

#include "bench/cpuload.h"
#include "cycle/controlport.h"
#include "tools/mouldsim/boardsimulator.h"
#include "tools/mouldsim/pseudoterminal.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();
}

// Times of events from other threads, taken one at a time.
class Events
{
public:
    void push(qint64 ns)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_times.push_back(ns);
        }
        m_ready.notify_one();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_times.clear();
    }
    // Waits for the next event; -1 after five seconds without one.
    qint64 take()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_ready.wait_for(lock, std::chrono::seconds(5), [this] { return !m_times.empty(); }))
            return -1;
        const qint64 ns = m_times.front();
        m_times.pop_front();
        return ns;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<qint64> m_times;
};

// The link under test: the board served in its own thread, ControlPort on this (GUI) thread.
struct LinkRig
{
    PseudoTerminal terminal;
    QThread boardThread;
    BoardSimulator *board = nullptr;
    std::unique_ptr<ControlPort> port;
    // Request frames (polls and board-value requests) as they arrive, and the first set-outputs
    // frame that carries the awaited word.
    Events requests;
    Events outputFrames;
    std::atomic<int> awaitedOutputs {-1};

    bool start()
    {
        QString error;
        if (!terminal.open(&error))
            return false;
        board = new BoardSimulator(terminal.masterFd(), 1000);
        board->moveToThread(&boardThread);
        QObject::connect(&boardThread, &QThread::started, board, &BoardSimulator::start);
        QObject::connect(&boardThread, &QThread::finished, board, &QObject::deleteLater);
        QObject::connect(
                board, &BoardSimulator::hostFrame, board,
                [this](quint8 command, quint16 value, qint64 ns) {
                    if (command != IoProtocol::SetOutputs) {
                        requests.push(ns);
                        return;
                    }
                    int awaited = value & IoProtocol::kIoWordMask;
                    if (awaitedOutputs.compare_exchange_strong(awaited, -1))
                        outputFrames.push(ns);
                },
                Qt::DirectConnection);
        boardThread.start();

        IoPortSettings settings;
        settings.devicePath = terminal.slavePath();
        settings.watchdogTimeoutMs = 3600 * 1000;
        port = std::make_unique<ControlPort>(settings, IoEncoding());
        port->start();
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (!board->linkAlive() && Clock::now() < deadline)
            QThread::msleep(10);
        return board->linkAlive();
    }
    ~LinkRig()
    {
        port.reset();
        boardThread.quit();
        boardThread.wait();
    }
};

LinkRig *rig = nullptr;

// A bare pseudo-terminal with a thread blocked reading each end: the floor of what crossing
// the line costs, without any polling.
class BareLine
{
public:
    bool open()
    {
        QString error;
        if (!m_terminal.open(&error))
            return false;
        m_slave = ::open(qPrintable(m_terminal.slavePath()), O_RDWR | O_NOCTTY);
        m_master = ::dup(m_terminal.masterFd());
        // Blocking reads on both ends.
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) & ~O_NONBLOCK);
        m_slaveReader = std::thread([this] { readLoop(m_slave, slaveArrivals); });
        m_masterReader = std::thread([this] { readLoop(m_master, masterArrivals); });
        return m_slave >= 0 && m_master >= 0;
    }
    ~BareLine()
    {
        m_stop = true;
        // One byte each way wakes both readers.
        writeToSlaveSide("x", 1);
        writeToMasterSide("x", 1);
        m_slaveReader.join();
        m_masterReader.join();
        ::close(m_slave);
        ::close(m_master);
    }
    void writeToMasterSide(const char *data, int size)
    {
        ignore(::write(m_slave, data, size_t(size)));
    }
    void writeToSlaveSide(const char *data, int size)
    {
        ignore(::write(m_master, data, size_t(size)));
    }

    // Arrival times of reads on the slave (host) and master (board) side.
    Events slaveArrivals;
    Events masterArrivals;

private:
    static void ignore(ssize_t) { }
    void readLoop(int fd, Events &arrivals)
    {
        char buffer[64];
        while (!m_stop) {
            if (::read(fd, buffer, sizeof buffer) > 0 && !m_stop)
                arrivals.push(nowNs());
        }
    }

    PseudoTerminal m_terminal;
    int m_slave = -1;
    int m_master = -1;
    std::atomic<bool> m_stop {false};
    std::thread m_slaveReader;
    std::thread m_masterReader;
};

struct Figures
{
    double median = 0;
    double p99 = 0;
    double max = 0;
};

Figures figuresOf(std::vector<double> samples)
{
    Figures figures;
    if (samples.empty())
        return figures;
    std::sort(samples.begin(), samples.end());
    figures.median = samples[samples.size() / 2];
    figures.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    figures.max = samples.back();
    return figures;
}

void report(benchmark::State &state, const std::vector<double> &ours,
            const std::vector<double> &reference)
{
    const Figures our = figuresOf(ours);
    const Figures ref = figuresOf(reference);
    state.counters["median_ms"] = our.median;
    state.counters["p99_ms"] = our.p99;
    state.counters["max_ms"] = our.max;
    state.counters["ref_median_ms"] = ref.median;
    state.counters["ref_p99_ms"] = ref.p99;
    state.counters["ratio"] = ref.median > 0 ? our.median / ref.median : 0;
}

// A moment somewhere within one exchange, so that changes do not keep step with the polls.
void randomPhase(std::mt19937 &random)
{
    std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 5000)(random)));
}

// Runs the GUI thread's event loop until flag is set or five seconds have passed.
bool processEventsUntil(const std::atomic<bool> &flag)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (!flag && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return flag;
}

void BM_ExchangePeriod(benchmark::State &state)
{
    const CpuLoad load(int(state.range(0)));
    const auto interval = std::chrono::milliseconds(5);

    std::vector<double> reference;
    Clock::time_point last = Clock::now();
    for (int i = 0; i < 400; ++i) {
        std::this_thread::sleep_for(interval);
        const Clock::time_point now = Clock::now();
        reference.push_back(Milliseconds(now - last).count());
        last = now;
    }

    std::vector<double> periods;
    rig->requests.clear();
    qint64 previous = rig->requests.take();
    for (auto _ : state) {
        const qint64 next = rig->requests.take();
        if (next < 0 || previous < 0) {
            state.SkipWithError("the board got no request for five seconds");
            return;
        }
        const double ms = double(next - previous) / 1e6;
        periods.push_back(ms);
        state.SetIterationTime(ms / 1000);
        previous = next;
    }
    report(state, periods, reference);
}

void BM_InputLatency(benchmark::State &state)
{
    const CpuLoad load(int(state.range(0)));
    std::mt19937 random(1);

    std::atomic<bool> handled {false};
    qint64 handledNs = 0;
    BareLine bare;
    if (!bare.open()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    // Reference: one byte from the board side, read by a blocked thread that signals the GUI
    // thread.
    QObject receiver;
    std::vector<double> reference;
    std::thread forwarder([&] {
        for (int i = 0; i < 200; ++i) {
            const qint64 arrived = bare.slaveArrivals.take();
            if (arrived < 0)
                return;
            QMetaObject::invokeMethod(&receiver, [&] {
                handledNs = nowNs();
                handled = true;
            });
        }
    });
    for (int i = 0; i < 200; ++i) {
        randomPhase(random);
        handled = false;
        const qint64 sent = nowNs();
        bare.writeToSlaveSide("_", 1);
        if (!processEventsUntil(handled))
            break;
        reference.push_back(double(handledNs - sent) / 1e6);
    }
    forwarder.join();

    const QMetaObject::Connection connection =
            QObject::connect(rig->port.get(), &ControlPort::sigInputChange, &receiver, [&] {
                handledNs = nowNs();
                handled = true;
            });
    std::vector<double> latencies;
    bool level = rig->board->inputs() & 1;
    for (auto _ : state) {
        randomPhase(random);
        handled = false;
        level = !level;
        const qint64 changed = nowNs();
        rig->board->setInput(0, level);
        if (!processEventsUntil(handled)) {
            state.SkipWithError("the input change did not arrive");
            break;
        }
        const double ms = double(handledNs - changed) / 1e6;
        latencies.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    QObject::disconnect(connection);
    report(state, latencies, reference);
}

void BM_CommitLatency(benchmark::State &state)
{
    const CpuLoad load(int(state.range(0)));
    std::mt19937 random(2);

    BareLine bare;
    if (!bare.open()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::vector<double> reference;
    const QByteArray frame = IoFrameCodec::hostFrame(IoProtocol::SetOutputs, 0xFFFF);
    for (int i = 0; i < 200; ++i) {
        randomPhase(random);
        bare.masterArrivals.clear();
        const qint64 sent = nowNs();
        bare.writeToMasterSide(frame.constData(), frame.size());
        const qint64 arrived = bare.masterArrivals.take();
        if (arrived < 0)
            break;
        reference.push_back(double(arrived - sent) / 1e6);
    }

    std::vector<double> latencies;
    bool active = false;
    for (auto _ : state) {
        randomPhase(random);
        active = !active;
        rig->port->setOutput(0, active);
        rig->outputFrames.clear();
        rig->awaitedOutputs = int(rig->port->pendingOutputs() & IoProtocol::kIoWordMask);
        const qint64 committed = nowNs();
        rig->port->commitOutputs();
        const qint64 arrived = rig->outputFrames.take();
        if (arrived < 0) {
            state.SkipWithError("the outputs did not arrive");
            break;
        }
        const double ms = double(arrived - committed) / 1e6;
        latencies.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    report(state, latencies, reference);
}

} // namespace

BENCHMARK(BM_ExchangePeriod)
        ->Arg(0)
        ->Arg(2)
        ->Iterations(1000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InputLatency)
        ->Arg(0)
        ->Arg(2)
        ->Iterations(300)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitLatency)
        ->Arg(0)
        ->Arg(2)
        ->Iterations(300)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LinkRig link;
    if (!link.start()) {
        std::fprintf(stderr, "the simulated board did not come up\n");
        return 1;
    }
    rig = &link;
    benchmark::RunSpecifiedBenchmarks();
    rig = nullptr;
    return 0;
}
