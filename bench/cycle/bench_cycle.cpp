// End-to-end latency of the detection cycle: from the mould-open edge at the simulated board to
// the first set-outputs frame at the board that releases the ejector. The product detection
// runs without delay on replay cameras; the board is served in its own thread on a real
// pseudo-terminal, the cycle on this (GUI) thread. Two rigs:
//
// - BM_MouldOpenToEjectorRelease: two cameras of 1920 x 1080 with ten defect regions each, no
//   alignment. The reference is judging alone: evaluate() of both cameras. What the cycle adds
//   on top of it (the board exchange both ways, the step, the evaluation's bookkeeping) is the
//   difference; the goal is at most 15 ms at the median. The argument is the number of threads
//   that keep the cores busy meanwhile.
// - BM_FourCamerasAligned: four cameras of 2448 x 2048 with twenty defect regions each and
//   angle correction on by the fast registration. The goal is a median of at most 60 ms and a
//   p99 of at most 120 ms. The reference is the four cameras judged one after another, as the
//   cycle judged them before it judged them at once. BM_FourCamerasJudged times the judging
//   step alone on the same rig, by the fast registration (argument 1) and by feature matching
//   (0), against the cameras judged in turn.
//
// Counters in milliseconds: median, p90, p99 and max of the latency after the rig's first cycle,
// which is first_ms, the reference's median and p90, overhead_ms (latency median minus reference
// median) and `ratio` (latency median divided by the reference median).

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

// The cameras, their frames and regions, and the angle correction of one rig.
struct RigShape
{
    int cameras = 2;
    QSize frameSize {1920, 1080};
    int regions = 10;
    bool angleCorrection = false;
    int registrationMethod = 0;

    bool operator==(const RigShape &other) const
    {
        return cameras == other.cameras && frameSize == other.frameSize && regions == other.regions
                && angleCorrection == other.angleCorrection
                && registrationMethod == other.registrationMethod;
    }
};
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

// The shape's regions over the cavities of a camera's frames: each cavity takes its share of
// them as boxes around it with growing margins, so that every region judges a whole cavity.
bool writeRegions(const RigShape &shape, const SystemParameters &p, QString *error)
{
    const QSize size = shape.frameSize;
    for (int camera = 0; camera < shape.cameras; ++camera) {
        const MouldImageGenerator generator(size, 1, camera);
        const int count = int(generator.cavityBoxes(0).size());
        if (count < 1 || count > shape.regions) {
            *error = QStringLiteral("%1 cavities in the frames").arg(count);
            return false;
        }
        CameraRegionSet regions(camera, VisibleCamera, &p);
        regions.loadRegions(size.width(), size.height(),
                            Database::open(QStringLiteral("PARAM.db")));
        for (int detection : {0, 1}) {
            regions.deleteAllRegions(detection);
            for (int c = 0; c < count; ++c) {
                const int share = shape.regions / count + (c < shape.regions % count ? 1 : 0);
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
            if (regions.regionCount(detection) != shape.regions) {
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
bool copyProductTemplates(int cameras, QString *error)
{
    for (int camera = 0; camera < cameras; ++camera) {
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

SystemParameters cycleParameters(const RigShape &shape)
{
    SystemParameters p = DemoScene::judgingParameters();
    p.angleCorrectionEnabled = shape.angleCorrection ? 1 : 0;
    p.registrationMethod = shape.registrationMethod;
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
    explicit CycleRig(const RigShape &rigShape) : shape(rigShape) { }

    const RigShape shape;
    DataFolder folder;
    SystemParameters parameters = cycleParameters(shape);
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
        options.cameras = shape.cameras;
        options.sizes = {shape.frameSize};
        if (!folder.isValid() || !DemoSet::write(options, error)) {
            *error = QStringLiteral("the demo set could not be written: ") + *error;
            return false;
        }
        if (!copyProductTemplates(shape.cameras, error) || !writeRegions(shape, parameters, error))
            return false;
        AtomicFile::write(ReplayFolder::sceneFile(), "product good\n");
        cameraCount = shape.cameras;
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
        if (found.size() != shape.cameras) {
            *error = QStringLiteral("%1 replay cameras found").arg(found.size());
            return false;
        }
        QList<CameraCore *> cameraCores;
        for (int c = 0; c < shape.cameras; ++c) {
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
                if (channel->frame().cols != shape.frameSize.width())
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

    // The reference: every camera judged on the product detection, one after another.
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

// The rig of the running benchmark, built again when a benchmark needs another shape.
std::unique_ptr<CycleRig> rig;

bool useRig(benchmark::State &state, const RigShape &shape)
{
    if (rig && rig->shape == shape)
        return true;
    rig.reset();
    rig = std::make_unique<CycleRig>(shape);
    QString error;
    if (rig->start(&error))
        return true;
    state.SkipWithError(qPrintable(error));
    rig.reset();
    return false;
}

double percentile(std::vector<double> samples, int percent)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, samples.size() * size_t(percent) / 100)];
}

void measureCycles(benchmark::State &state, int loadThreads)
{
    const CpuLoad load(loadThreads);
    std::mt19937 random(3);
    std::vector<double> latencies;
    std::vector<double> judging;
    double first = -1;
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
            QStringList verdicts;
            for (const auto &core : rig->cores)
                verdicts << (core->resultOk() ? "OK" : "NG");
            std::fprintf(stderr, "outputs %03x, run status %d, cameras %s\n", rig->board->outputs(),
                         rig->cycle->runStatus(), qPrintable(verdicts.join(' ')));
            state.SkipWithError("the ejector was not released");
            return;
        }
        const double ms = double(rig->releasedNs - edge) / 1e6;
        // The rig's first cycle allocates what the later ones reuse; it is reported apart.
        if (first < 0)
            first = ms;
        else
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
    state.counters["first_ms"] = first;
    state.counters["p90_ms"] = percentile(latencies, 90);
    state.counters["p99_ms"] = percentile(latencies, 99);
    state.counters["max_ms"] = percentile(latencies, 100);
    state.counters["judge_median_ms"] = judgeMedian;
    state.counters["judge_p90_ms"] = percentile(judging, 90);
    state.counters["overhead_ms"] = median - judgeMedian;
    state.counters["ratio"] = judgeMedian > 0 ? median / judgeMedian : 0;
}

void BM_MouldOpenToEjectorRelease(benchmark::State &state)
{
    if (useRig(state, RigShape()))
        measureCycles(state, int(state.range(0)));
}

RigShape fourCameras(int registrationMethod)
{
    RigShape shape;
    shape.cameras = 4;
    shape.frameSize = QSize(2448, 2048);
    shape.regions = 20;
    shape.angleCorrection = true;
    shape.registrationMethod = registrationMethod;
    return shape;
}

void BM_FourCamerasAligned(benchmark::State &state)
{
    if (useRig(state, fourCameras(int(state.range(0)))))
        measureCycles(state, 0);
}

// The judging step alone, whatever the verdicts: the four cameras judged at once as the cycle
// judges them, against the same cameras judged one after another (the reference).
void BM_FourCamerasJudged(benchmark::State &state)
{
    if (!useRig(state, fourCameras(int(state.range(0)))))
        return;
    QVector<CameraCore *> cores;
    for (const auto &core : rig->cores) {
        core->grabFrame();
        cores << core.get();
    }
    std::vector<double> atOnce;
    std::vector<double> inTurn;
    for (auto _ : state) {
        qint64 start = nowNs();
        CameraCore::judgeAtOnce(cores, 0);
        const double ms = double(nowNs() - start) / 1e6;
        atOnce.push_back(ms);
        state.SetIterationTime(ms / 1000);
        start = nowNs();
        for (CameraCore *core : qAsConst(cores))
            core->judge(0);
        inTurn.push_back(double(nowNs() - start) / 1e6);
    }
    const double median = percentile(atOnce, 50);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = percentile(atOnce, 99);
    state.counters["reference_ms"] = percentile(inTurn, 50);
    state.counters["ratio"] = median / percentile(inTurn, 50);
}

} // namespace

BENCHMARK(BM_MouldOpenToEjectorRelease)
        ->Arg(0)
        ->Arg(2)
        ->Iterations(100)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
// Feature matching is not exact enough on these frames for every camera to pass, so its cycle
// never releases the ejector: only its judging is measured.
BENCHMARK(BM_FourCamerasAligned)
        ->Arg(1)
        ->Iterations(100)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourCamerasJudged)
        ->Arg(1)
        ->Arg(0)
        ->Iterations(30)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rig.reset();
    benchmark::Shutdown();
    return 0;
}
