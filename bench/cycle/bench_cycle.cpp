// End-to-end latency of the detection cycle: from the mould-open edge at the simulated board to
// the first set-outputs frame at the board that releases the ejector. The product detection
// runs without delay on two replay cameras of 1920 x 1080 with ten defect regions each; the
// board is served in its own thread on a real pseudo-terminal, the cycle on this (GUI) thread.
//
// The reference, measured in the same run between the cycles, is judging alone: evaluate() of
// both cameras on the product detection. What the cycle adds on top of it (the board exchange
// both ways, the step, the evaluation's bookkeeping) is the difference; the goal is at most
// 15 ms at the median. The argument is the number of threads that keep the cores busy
// meanwhile. Counters in milliseconds: median, p90, p99 and max of the latency, the judging
// median and p90, overhead_ms (latency median minus judging median) and `ratio` (latency median
// divided by judging median).

#include "base/atomicfile.h"
#include "base/database.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "bench/cpuload.h"
#include "camera/camerachannel.h"
#include "camera/replay/replaycamera.h"
#include "camera/replay/replayfolder.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "cycle/detectioncycle.h"
#include "cycle/ioframecodec.h"
#include "demoset.h"
#include "detect/clustomrect.h"
#include "mouldimagegenerator.h"
#include "tests/params/datafolder.h"
#include "tests/support/demoscene.h"
#include "tools/mouldsim/boardsimulator.h"
#include "tools/mouldsim/pseudoterminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kCameras = 2;
const QSize kFrameSize(1920, 1080);
constexpr int kRegions = 10;
constexpr quint16 kClampBit = 1u << 0;
constexpr quint16 kEjectorBit = 1u << 1;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   SteadyClock::now().time_since_epoch())
            .count();
}

// Runs the GUI thread's event loop until done() holds or ten seconds have passed.
template<typename Done>
bool processEventsUntil(Done done)
{
    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::seconds(10);
    while (!done() && SteadyClock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// Ten regions over the cavities of a camera's frames: each cavity takes its share of them as
// boxes around it with growing margins, so that every region judges a whole cavity.
bool writeRegions(const SystemParameters &p, QString *error)
{
    for (int camera = 0; camera < kCameras; ++camera) {
        const MouldImageGenerator generator(kFrameSize, 1, camera);
        const int count = int(generator.cavityBoxes(0).size());
        if (count < 1 || count > kRegions) {
            *error = QStringLiteral("%1 cavities in the frames").arg(count);
            return false;
        }
        CameraRegionSet regions(camera, VisibleCamera, &p);
        regions.loadRegions(kFrameSize.width(), kFrameSize.height(),
                            Database::open(QStringLiteral("PARAM.db")));
        for (int detection : {0, 1}) {
            regions.deleteAllRegions(detection);
            for (int c = 0; c < count; ++c) {
                const int share = kRegions / count + (c < kRegions % count ? 1 : 0);
                for (int s = 0; s < share; ++s) {
                    // Flash reaches a little over two units past a cavity's edge.
                    const cv::Rect box = generator.cavityBoxes(
                            int((3 + s) * generator.unit() + 0.5f))[size_t(c)];
                    const int k = regions.addRegion(detection,
                                                    std::make_unique<ClustomRect>(QRect(
                                                            box.x, box.y, box.width, box.height)));
                    regions.setSensitivity(detection, k, 50);
                }
            }
            if (regions.regionCount(detection) != kRegions) {
                *error = QStringLiteral("%1 regions").arg(regions.regionCount(detection));
                return false;
            }
        }
        if (!regions.saveRegions(Database::open(QStringLiteral("PARAM.db")), error))
            return false;
    }
    return true;
}

// The mould detection learns the product too, so that one scene passes both detections and
// every cycle ends with the clamp released.
bool copyProductTemplates(QString *error)
{
    for (int camera = 0; camera < kCameras; ++camera) {
        const QString product = DataFolders::templateFolder(camera, 0);
        const QString mould = DataFolders::templateFolder(camera, 1);
        for (const QString &name : QDir(product).entryList({DataFolders::templateFilter()})) {
            QFile::remove(mould + '/' + name);
            if (!QFile::copy(product + '/' + name, mould + '/' + name)) {
                *error = QStringLiteral("%1/%2 could not be copied").arg(product, name);
                return false;
            }
        }
    }
    return true;
}

SystemParameters cycleParameters()
{
    SystemParameters p = DemoScene::judgingParameters();
    // Semi-automatic: the product detection at the mould-open end, the mould detection at the
    // ejector back end, so that the ejector is released by the product detection alone.
    p.productDetectionEnabled = 1;
    p.semiAuto = 1;
    p.trigInDelay.fill(0);
    p.detectionEnabled = {1, 1, 0, 0, 0, 0, 0, 0};
    p.triggerInput[0] = 0;
    p.triggerInput[1] = 2;
    return p;
}

// The monitor's cycle on the simulated board with the replay cameras.
struct CycleRig
{
    DataFolder folder;
    SystemParameters parameters = cycleParameters();
    PseudoTerminal terminal;
    QThread boardThread;
    BoardSimulator *board = nullptr;
    std::unique_ptr<ControlPort> port;
    std::vector<std::unique_ptr<CameraChannel>> channels;
    std::vector<std::unique_ptr<CameraCore>> cores;
    std::unique_ptr<DetectionCycle> cycle;
    // Set by the bench before the edge; the board's thread stamps the first frame that
    // withholds the clamp and releases the ejector.
    std::atomic<bool> awaiting {false};
    std::atomic<qint64> releasedNs {0};

    bool start(QString *error)
    {
        DemoSetOptions options;
        options.folder = QStringLiteral(".");
        options.cameras = kCameras;
        options.sizes = {kFrameSize};
        if (!folder.isValid() || !DemoSet::write(options, error)) {
            *error = QStringLiteral("the demo set could not be written: ") + *error;
            return false;
        }
        if (!copyProductTemplates(error) || !writeRegions(parameters, error))
            return false;
        AtomicFile::write(ReplayFolder::sceneFile(), "product good\n");
        cameraCount = kCameras;
        detectionCount = 2;

        if (!terminal.open(error))
            return false;
        board = new BoardSimulator(terminal.masterFd(), 1000);
        board->moveToThread(&boardThread);
        QObject::connect(&boardThread, &QThread::started, board, &BoardSimulator::start);
        QObject::connect(&boardThread, &QThread::finished, board, &QObject::deleteLater);
        QObject::connect(
                board, &BoardSimulator::hostFrame, board,
                [this](quint8 command, quint16 value, qint64 ns) {
                    const quint16 levels = value & IoProtocol::kIoWordMask;
                    if (command == IoProtocol::SetOutputs && !(levels & kClampBit)
                        && (levels & kEjectorBit) && awaiting.exchange(false))
                        releasedNs = ns;
                },
                Qt::DirectConnection);
        // The machine at rest: mould closed, safety door closed, ejector back.
        board->setInput(1, true);
        board->setInput(2, true);
        boardThread.start();

        IoPortSettings settings;
        settings.devicePath = terminal.slavePath();
        settings.watchdogTimeoutMs = 3600 * 1000;
        port = std::make_unique<ControlPort>(settings, IoEncoding());
        port->start();

        ReplayCamera prototype;
        QList<CameraDescriptor> found = prototype.enumerate();
        std::sort(found.begin(), found.end(),
                  [](const CameraDescriptor &a, const CameraDescriptor &b) {
                      return a.serial < b.serial;
                  });
        if (found.size() != kCameras) {
            *error = QStringLiteral("%1 replay cameras found").arg(found.size());
            return false;
        }
        QList<CameraCore *> cameraCores;
        for (int c = 0; c < kCameras; ++c) {
            std::unique_ptr<CameraInterface> camera = prototype.create(found[c]);
            if (!camera->open()) {
                *error = QStringLiteral("replay camera %1 does not open").arg(found[c].serial);
                return false;
            }
            channels.push_back(std::make_unique<CameraChannel>(c, std::move(camera), parameters));
            channels.back()->applyCameraParameters();
            cores.push_back(std::make_unique<CameraCore>(c, channels.back().get(), parameters));
            cores.back()->loadDetections(Database::open(QStringLiteral("PARAM.db")));
            cameraCores << cores.back().get();
        }
        cycle = std::make_unique<DetectionCycle>(*port, parameters, cameraCores);
        cycle->start();
        const bool ready = processEventsUntil([this] {
            if (!board->linkAlive())
                return false;
            for (const auto &channel : channels) {
                if (channel->frame().cols != kFrameSize.width())
                    return false;
            }
            return true;
        });
        if (!ready)
            *error = QStringLiteral("the board or the cameras did not come up");
        return ready;
    }

    ~CycleRig()
    {
        cycle.reset();
        cores.clear();
        channels.clear();
        port.reset();
        boardThread.quit();
        boardThread.wait();
    }

    bool waitSteps(int steps)
    {
        const quint64 target = cycle->steps() + quint64(steps);
        return processEventsUntil([&] { return cycle->steps() >= target; });
    }

    // The rest of the cycle after the ejector release: the ejector moves forward and back, the
    // mould detection releases the clamp, the mould closes. False when the cycle went wrong.
    bool finishCycle()
    {
        board->setInput(2, false);
        if (!waitSteps(2))
            return false;
        board->setInput(2, true);
        if (!processEventsUntil([this] { return board->outputs() == IoProtocol::kIoWordMask; }))
            return false;
        board->setInput(0, false);
        return waitSteps(2) && cycle->runStatus() != DetectionCycle::Alarm;
    }

    // Judging alone: both cameras on the product detection, as the cycle has them judge it.
    double judgeMs()
    {
        const qint64 start = nowNs();
        bool judged = true;
        for (const auto &core : cores)
            judged = core->evaluate(0) && core->resultOk() && judged;
        const double ms = double(nowNs() - start) / 1e6;
        return judged ? ms : -1;
    }
};

CycleRig *rig = nullptr;

double percentile(std::vector<double> samples, int percent)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, samples.size() * size_t(percent) / 100)];
}

void BM_MouldOpenToEjectorRelease(benchmark::State &state)
{
    const CpuLoad load(int(state.range(0)));
    std::mt19937 random(3);
    std::vector<double> latencies;
    std::vector<double> judging;
    for (auto _ : state) {
        // A moment somewhere within one board exchange, so that edges do not keep step with
        // the polls.
        std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 5000)(random)));
        rig->releasedNs = 0;
        rig->awaiting = true;
        const qint64 edge = nowNs();
        rig->board->setInput(0, true);
        if (!processEventsUntil([] { return rig->releasedNs != 0; })) {
            std::fprintf(stderr, "outputs %03x, run status %d, camera 1 %s, camera 2 %s\n",
                         rig->board->outputs(), rig->cycle->runStatus(),
                         rig->cores[0]->resultOk() ? "OK" : "NG",
                         rig->cores[1]->resultOk() ? "OK" : "NG");
            state.SkipWithError("the ejector was not released");
            return;
        }
        const double ms = double(rig->releasedNs - edge) / 1e6;
        latencies.push_back(ms);
        state.SetIterationTime(ms / 1000);
        if (!rig->finishCycle()) {
            state.SkipWithError("the cycle did not end with the clamp released");
            return;
        }
        const double judged = rig->judgeMs();
        if (judged < 0) {
            state.SkipWithError("the product detection did not pass");
            return;
        }
        judging.push_back(judged);
    }
    const double median = percentile(latencies, 50);
    const double judgeMedian = percentile(judging, 50);
    state.counters["median_ms"] = median;
    state.counters["p90_ms"] = percentile(latencies, 90);
    state.counters["p99_ms"] = percentile(latencies, 99);
    state.counters["max_ms"] = percentile(latencies, 100);
    state.counters["judge_median_ms"] = judgeMedian;
    state.counters["judge_p90_ms"] = percentile(judging, 90);
    state.counters["overhead_ms"] = median - judgeMedian;
    state.counters["ratio"] = judgeMedian > 0 ? median / judgeMedian : 0;
}

} // namespace

BENCHMARK(BM_MouldOpenToEjectorRelease)
        ->Arg(0)
        ->Arg(2)
        ->Iterations(100)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CycleRig cycleRig;
    QString error;
    if (!cycleRig.start(&error)) {
        std::fprintf(stderr, "bench_cycle: %s\n", qPrintable(error));
        return 1;
    }
    rig = &cycleRig;
    benchmark::RunSpecifiedBenchmarks();
    rig = nullptr;
    benchmark::Shutdown();
    return 0;
}
