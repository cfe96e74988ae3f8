// cyclesoak: the detection cycle against the simulated machine for many cycles, with a part left
// in the mould now and then. Prints the machine's summary, the monitor's counters and the
// resident memory after warm-up and at the end. Not a test: run it by hand.
//
//     cyclesoak [cycles] [stuck-percent]
#include "base/atomicfile.h"
#include "base/database.h"
#include "base/globals.h"
#include "camera/camerachannel.h"
#include "camera/replay/replaycamera.h"
#include "camera/replay/replayfolder.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "cycle/detectioncycle.h"
#include "demoset.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"
#include "tests/detect/cavityregions.h"
#include "tests/params/datafolder.h"
#include "tools/mouldsim/boardsimulator.h"
#include "tools/mouldsim/machinesimulator.h"
#include "tools/mouldsim/pseudoterminal.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>

namespace {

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

bool prepareFolder()
{
    DemoSetOptions options;
    options.folder = QStringLiteral(".");
    options.cameras = 1;
    options.sizes = {QSize(640, 512)};
    QString error;
    if (!DemoSet::write(options, &error))
        return false;
    SystemParameters p;
    p.defectAlgorithmEnabled = 1;
    p.filterSize = 5;
    p.alarmArea = 30;
    CameraRegionSet regions(0, VisibleCamera, &p);
    regions.loadRegions(640, 512, Database::open(QStringLiteral("PARAM.db")));
    for (int detection : {0, 1})
        addCavityRegions(regions, detection);
    return regions.saveRegions(Database::open(QStringLiteral("PARAM.db")));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int cycles = arguments.value(1, QStringLiteral("200")).toInt();
    const double stuckShare = arguments.value(2, QStringLiteral("1")).toDouble() / 100;

    DataFolder folder;
    if (!folder.isValid() || !prepareFolder() || !OperationRecord::instance().open()) {
        std::fprintf(stderr, "cyclesoak: cannot prepare the data folder\n");
        return 1;
    }
    AtomicFile::write(ReplayFolder::sceneFile(), "product good\n");
    // The cameras follow a new scene within 40 ms.
    AtomicFile::write(QStringLiteral("panel.ini"), "[General]\nreplayFramesPerSecond=25\n");

    SystemParameters p;
    p.defectAlgorithmEnabled = 1;
    p.filterSize = 5;
    p.alarmArea = 30;
    p.maxTemplates = 2;
    p.exposeTime.fill(30);
    p.adjustPlus.fill(32);
    p.motionCorrection = -1;
    p.productDetectionEnabled = 1;
    p.semiAuto = 1;
    p.trigInDelay[0] = 2;
    p.trigInDelay[1] = 2;
    p.detectionEnabled[0] = 1;
    p.detectionEnabled[1] = 1;
    p.triggerInput[0] = 0;
    p.triggerInput[1] = 2;
    cameraCount = 1;
    detectionCount = 2;

    PseudoTerminal terminal;
    QString error;
    if (!terminal.open(&error)) {
        std::fprintf(stderr, "cyclesoak: %s\n", qPrintable(error));
        return 1;
    }
    BoardSimulator board(terminal.masterFd(), 500);
    board.start();
    // The product detection (0.2 s) ends before the ejector may move (0.4 s), so the ejector
    // back edge that starts the mould detection never falls into a running delay.
    MachineTimings timings;
    timings.injectMs = 100;
    timings.openMs = 100;
    timings.ejectDelayMs = 400;
    timings.ejectMs = 100;
    timings.closeMs = 100;
    timings.operatorMs = 300;
    timings.doorMs = 500;
    MachineScenario scenario;
    scenario.cycles = cycles;
    MachineSimulator machine(&board, timings, scenario);
    QRandomGenerator random(7);
    int stuckParts = 0;
    QObject::connect(&machine, &MachineSimulator::sceneChanged,
                     [&](const QString &scene, const QString &variant) {
                         if (scene == QLatin1String("product")
                             && random.generateDouble() < stuckShare) {
                             machine.leavePartInMould();
                             ++stuckParts;
                         }
                         AtomicFile::write(ReplayFolder::sceneFile(),
                                           (scene + ' ' + variant + '\n').toUtf8());
                     });
    // The operator who opens the door is taking the part out: the cameras see the empty mould
    // before the door closes again.
    const bool verbose = qEnvironmentVariableIsSet("CYCLESOAK_LOG");
    QObject::connect(&machine, &MachineSimulator::logLine, [verbose](const QString &line) {
        if (verbose)
            std::fprintf(stderr, "%s\n", qPrintable(line));
        if (line.contains(QLatin1String("operator opens the safety door")))
            AtomicFile::write(ReplayFolder::sceneFile(), "empty good\n");
    });

    IoPortSettings settings;
    settings.devicePath = terminal.slavePath();
    ControlPort port(settings, IoEncoding());
    controlPort = &port;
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
    core.loadDetections();
    DetectionCycle cycle(port, p, {&core});
    cycle.start();

    long warmKb = -1;
    int alarms = 0;
    QObject::connect(&cycle, &DetectionCycle::sigAlarmRaised, [&] { ++alarms; });
    QTimer memory;
    QObject::connect(&memory, &QTimer::timeout, [&] {
        if (warmKb < 0 && machine.summary().cyclesRun >= qMin(50, cycles / 4))
            warmKb = residentKb();
    });
    memory.start(500);
    QObject::connect(&machine, &MachineSimulator::finished, &app, &QCoreApplication::quit);
    QTimer::singleShot(2000, &machine, &MachineSimulator::start);
    app.exec();

    const CycleCounters &counters = CycleCounters::instance();
    std::printf("%s\n", qPrintable(machine.summaryLine()));
    std::printf("monitor: counted %d, NG %d, alarms %d, parts left in the mould %d\n",
                counters.totalCycles, counters.totalNgCycles, alarms, stuckParts);
    std::printf("memory: %ld kB after warm-up, %ld kB at the end\n", warmKb, residentKb());
    controlPort = nullptr;
    return 0;
}
