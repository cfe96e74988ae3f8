// cyclesoak: the detection cycle against the simulated machine for many cycles at the machine's
// compressed timing, with a part left in the mould now and then. Not a test: run it by hand.
//
//     cyclesoak [cycles] [stuck-percent]          (defaults 10000 and 1)
//
// The machine and its board run in their own thread, as a real machine runs beside the panel,
// so the monitor's judging never holds the machine up. Every 1000 cycles a progress line shows
// the figures so far; the summary gives the machine's view (cycles, closings on a part left in
// the mould), the monitor's counters and alarms, the resident memory after warm-up and at the
// end, and the wall time. The exit code is 0 only when the mould never closed on a part and
// every cycle was counted.
#include "base/atomicfile.h"
#include "base/database.h"
#include "base/globals.h"
#include "camera/camerachannel.h"
#include "camera/replay/replaycamera.h"
#include "camera/replay/replayfolder.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "cycle/detectioncycle.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"
#include "tests/params/datafolder.h"
#include "tests/support/demoscene.h"
#include "tools/mouldsim/boardsimulator.h"
#include "tools/mouldsim/machinesimulator.h"
#include "tools/mouldsim/pseudoterminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>

namespace {

constexpr int kProgressEvery = 1000;
constexpr int kWarmUpCycles = 1000;
// A machine that has not started a cycle for this long is standing: the operator is called.
constexpr qint64 kStandingMs = 5000;
// A machine still standing this long after the operator came has hung: the run fails.
constexpr qint64 kHungMs = 60000;

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The board and the machine in a thread of their own. The machine writes what the cameras see
// into the scene file and leaves a part in the mould in about stuckShare of its cycles.
class MachineThread
{
public:
    MachineThread(int masterFd, const MachineScenario &scenario, double stuckShare,
                  const QString &sceneFile)
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
                &m_context,
                [=] {
                    m_board = new BoardSimulator(masterFd, 500);
                    m_board->start();
                    m_machine =
                            new MachineSimulator(m_board, MachineTimings::compressed(), scenario);
                    auto random = std::make_shared<QRandomGenerator>(7);
                    QObject::connect(m_machine, &MachineSimulator::sceneChanged, m_machine,
                                     [=](const QString &scene, const QString &variant) {
                                         if (scene == QLatin1String("product")
                                             && random->generateDouble() < stuckShare) {
                                             m_machine->leavePartInMould();
                                             ++m_stuckParts;
                                         }
                                         AtomicFile::write(sceneFile,
                                                           (scene + ' ' + variant + '\n').toUtf8());
                                     });
                    // CYCLESOAK_LOG shows every event of the machine.
                    const bool verbose = qEnvironmentVariableIsSet("CYCLESOAK_LOG");
                    QObject::connect(m_machine, &MachineSimulator::logLine, m_machine,
                                     [verbose](const QString &line) {
                                         if (verbose || line.contains(QLatin1String("closed on")))
                                             std::fprintf(stderr, "%s\n", qPrintable(line));
                                     });
                },
                Qt::BlockingQueuedConnection);
    }

    ~MachineThread()
    {
        QMetaObject::invokeMethod(
                &m_context,
                [this] {
                    delete m_machine;
                    delete m_board;
                    m_context.moveToThread(QCoreApplication::instance()->thread());
                },
                Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    MachineSimulator *machine() const { return m_machine; }
    int stuckParts() const { return m_stuckParts; }

    void start() { QMetaObject::invokeMethod(m_machine, &MachineSimulator::start); }

    MachineSummary summary() const
    {
        MachineSummary summary;
        QMetaObject::invokeMethod(
                m_machine, [&] { summary = m_machine->summary(); }, Qt::BlockingQueuedConnection);
        return summary;
    }

    QString summaryLine() const
    {
        QString line;
        QMetaObject::invokeMethod(
                m_machine, [&] { line = m_machine->summaryLine(); }, Qt::BlockingQueuedConnection);
        return line;
    }

    // The operator opens the safety door of a standing machine.
    void callOperator()
    {
        QMetaObject::invokeMethod(m_machine, [this] {
            m_machine->openSafetyDoor(MachineTimings::compressed().doorMs);
        });
    }

private:
    QThread m_thread;
    QObject m_context;
    BoardSimulator *m_board = nullptr;
    MachineSimulator *m_machine = nullptr;
    std::atomic<int> m_stuckParts {0};
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int cycles = arguments.value(1, QStringLiteral("10000")).toInt();
    const double stuckShare = arguments.value(2, QStringLiteral("1")).toDouble() / 100;
    if (cycles < 1 || stuckShare < 0 || stuckShare > 1) {
        std::fprintf(stderr, "usage: cyclesoak [cycles] [stuck-percent]\n");
        return 2;
    }

    DataFolder folder;
    QString error;
    if (!folder.isValid() || !DemoScene::write(folder.path(), {}, &error)
        || !OperationRecord::instance().open()) {
        std::fprintf(stderr, "cyclesoak: cannot prepare the data folder: %s\n", qPrintable(error));
        return 1;
    }
    // A camera at 50 frames a second shows a new scene within 20 ms.
    AtomicFile::write(QStringLiteral("panel.ini"), "[General]\nreplayFramesPerSecond=50\n");
    const QString sceneFile = ReplayFolder::sceneFile();
    AtomicFile::write(sceneFile, "product good\n");

    // Semi-automatic: the product check at the mould-open end, the mould check at the ejector
    // back end, both without delay; the machine waits for each permit they give.
    SystemParameters p = DemoScene::judgingParameters();
    p.productDetectionEnabled = 1;
    p.semiAuto = 1;
    p.trigInDelay[0] = 0;
    p.trigInDelay[1] = 0;
    p.detectionEnabled[0] = 1;
    p.detectionEnabled[1] = 1;
    p.triggerInput[0] = 0;
    p.triggerInput[1] = 2;
    cameraCount = 1;
    detectionCount = 2;

    PseudoTerminal terminal;
    if (!terminal.open(&error)) {
        std::fprintf(stderr, "cyclesoak: %s\n", qPrintable(error));
        return 1;
    }
    MachineScenario scenario;
    scenario.cycles = cycles;
    MachineThread machine(terminal.masterFd(), scenario, stuckShare, sceneFile);

    IoPortSettings settings;
    settings.devicePath = terminal.slavePath();
    ControlPort port(settings, IoEncoding());
    port.start();

    ReplayCamera prototype;
    const QList<CameraDescriptor> found = prototype.enumerate();
    if (found.isEmpty())
        return 1;
    std::unique_ptr<CameraInterface> camera = prototype.create(found.first());
    if (!camera->open())
        return 1;
    CameraChannel channel(0, std::move(camera), p);
    channel.applyCameraParameters();
    channel.startSupervision();
    CameraCore core(0, &channel, p);
    core.loadDetections(Database::open(QStringLiteral("PARAM.db")));
    DetectionCycle cycle(port, p, {&core});
    cycle.start();

    const CycleCounters &counters = CycleCounters::instance();
    int alarms = 0;
    QObject::connect(&cycle, &DetectionCycle::sigAlarmRaised, [&] { ++alarms; });
    QElapsedTimer wall;
    long warmKb = -1;
    int operatorCalls = 0;
    bool hung = false;
    int lastCycles = 0;
    int reported = 0;
    QElapsedTimer sinceProgress;
    qint64 operatorCalledAt = -1;
    const auto figures = [&](const MachineSummary &s) {
        return QStringLiteral("cycles %1, parts left in the mould %2, closed on a part %3, "
                              "counted %4 (NG %5), alarms %6, operator called %7 times, "
                              "RSS %8 kB, %9 s")
                .arg(s.cyclesRun)
                .arg(machine.stuckParts())
                .arg(s.closedOnPart)
                .arg(counters.totalCycles)
                .arg(counters.totalNgCycles)
                .arg(alarms)
                .arg(operatorCalls)
                .arg(residentKb())
                .arg(wall.elapsed() / 1000.0, 0, 'f', 1);
    };

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const MachineSummary s = machine.summary();
        if (warmKb < 0 && s.cyclesRun >= qMin(kWarmUpCycles, cycles / 4))
            warmKb = residentKb();
        while (s.cyclesRun >= reported + kProgressEvery) {
            reported += kProgressEvery;
            std::printf("progress: %s\n", qPrintable(figures(s)));
            std::fflush(stdout);
        }
        if (s.cyclesRun != lastCycles) {
            lastCycles = s.cyclesRun;
            sinceProgress.start();
            operatorCalledAt = -1;
            return;
        }
        // A monitor that stopped on an alarm it should not have raised leaves the machine
        // waiting for a permit; the operator looks, opens the door and the re-check runs.
        if (operatorCalledAt < 0 && sinceProgress.elapsed() > kStandingMs) {
            ++operatorCalls;
            operatorCalledAt = sinceProgress.elapsed();
            std::printf("machine standing in cycle %d: operator called\n", s.cyclesRun);
            machine.callOperator();
        } else if (operatorCalledAt >= 0 && sinceProgress.elapsed() - operatorCalledAt > kHungMs) {
            hung = true;
            std::printf("machine still standing in cycle %d: run abandoned\n", s.cyclesRun);
            app.quit();
        }
    });
    QObject::connect(machine.machine(), &MachineSimulator::finished, &app, &QCoreApplication::quit);
    // The camera and the board link settle before the first shot.
    QTimer::singleShot(2000, &app, [&] {
        wall.start();
        sinceProgress.start();
        machine.start();
        watch.start(200);
    });
    app.exec();

    const MachineSummary s = machine.summary();
    std::printf("%s\n", qPrintable(machine.summaryLine()));
    std::printf("monitor: counted %d, NG %d, alarms %d, parts left in the mould %d, operator "
                "called %d times\n",
                counters.totalCycles, counters.totalNgCycles, alarms, machine.stuckParts(),
                operatorCalls);
    std::printf("memory: %ld kB after %d cycles, %ld kB at the end\n", warmKb,
                qMin(kWarmUpCycles, cycles / 4), residentKb());
    std::printf("wall time: %.1f s, %.1f ms a cycle\n", wall.elapsed() / 1000.0,
                s.cyclesRun > 0 ? double(wall.elapsed()) / s.cyclesRun : 0.0);
    const bool passed = !hung && s.closedOnPart == 0 && s.cyclesRun == cycles
            && counters.totalCycles == s.cyclesRun;
    std::printf("%s\n", passed ? "soak passed" : "soak FAILED");
    return passed ? 0 : 1;
}
