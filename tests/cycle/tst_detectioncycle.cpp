#include "base/atomicfile.h"
#include "base/database.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "boardfixture.h"
#include "camera/camerachannel.h"
#include "camera/replay/replaycamera.h"
#include "camera/replay/replayfolder.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "cycle/customprocess.h"
#include "cycle/detectioncycle.h"
#include "params/session.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"
#include "records/storedalarm.h"
#include "tests/params/datafolder.h"
#include "tests/support/demoscene.h"

#include <QtTest>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kTimeoutMs = 20000;
const QString kSerial = QStringLiteral("REPLAYCAM01");
const char *const kOutputNames[] = {"C", "E", "A", "S", "O5", "O6", "O7", "O8", "O9", "O10"};

// Options by name, as "name=value" words; delayJ sets trigInDelay[J].
bool applyOptions(SystemParameters &p, const QString &options)
{
    const QHash<QString, int SystemParameters::*> fields {
            {"productDetectionEnabled", &SystemParameters::productDetectionEnabled},
            {"semiAuto", &SystemParameters::semiAuto},
            {"preCutClamp", &SystemParameters::preCutClamp},
            {"mouldRecheckCount", &SystemParameters::mouldRecheckCount},
            {"ejectorPulse", &SystemParameters::ejectorPulse},
            {"clampPulse", &SystemParameters::clampPulse},
            {"ejectorPulseOnProductNg", &SystemParameters::ejectorPulseOnProductNg},
            {"cutClampAfterMouldOk", &SystemParameters::cutClampAfterMouldOk},
            {"cutClampOnMouldAlarm", &SystemParameters::cutClampOnMouldAlarm},
            {"cutEjectorOnProductAlarm", &SystemParameters::cutEjectorOnProductAlarm},
            {"okNgOutputPulses", &SystemParameters::okNgOutputPulses},
            {"debounceTime", &SystemParameters::debounceTime},
            {"inputTimeout", &SystemParameters::inputTimeout},
            {"safetyDoorTriggersDetection", &SystemParameters::safetyDoorTriggersDetection},
            {"secondDetectionEnabled", &SystemParameters::secondDetectionEnabled},
            {"detectionMode", &SystemParameters::detectionMode},
            {"stopClampWhenStopped", &SystemParameters::stopClampWhenStopped},
            {"motionCorrection", &SystemParameters::motionCorrection},
            {"angleCorrectionEnabled", &SystemParameters::angleCorrectionEnabled},
            {"detectionSubMode", &SystemParameters::detectionSubMode},
            {"maxTemplates", &SystemParameters::maxTemplates},
            {"syncMouldWithProduct", &SystemParameters::syncMouldWithProduct},
    };
    for (const QString &word : options.split(' ', Qt::SkipEmptyParts)) {
        const QString name = word.section('=', 0, 0);
        const int value = word.section('=', 1).toInt();
        if (name.startsWith("delay"))
            p.trigInDelay[size_t(name.mid(5).toInt())] = value;
        else if (fields.contains(name))
            p.*fields.value(name) = value;
        else
            return false;
    }
    // As the parameter loader derives them: a standard machine, or both sides of a two-colour
    // or turntable machine.
    const int product = p.productDetectionEnabled ? 1 : 0;
    p.detectionEnabled = {product, 1, 0, 0, 0, 0, 0, 0};
    p.triggerInput[0] = 0;
    p.triggerInput[1] = p.semiAuto ? 2 : 0;
    if (p.detectionMode == 1 || p.detectionMode == 2)
        p.detectionEnabled = {product, 1, product, 1, 0, 0, 0, 0};
    if (p.detectionMode == 1)
        p.triggerInput[1] = 255;
    if (p.detectionMode == 2) {
        p.triggerInput[0] = 255;
        p.triggerInput[1] = p.semiAuto ? 2 : 255;
    }
    return true;
}

// Confirms every question and keeps what was asked.
class YesQuestion : public OperatorQuestion
{
public:
    bool confirm(const QString &text) override
    {
        asked << text;
        return true;
    }
    QStringList asked;
};

const QStringList kTemplateFolders {"cammer11", "cammer12", "cammer13", "cammer14"};

// Custom IO processes by name, each step as (trigger input, in order, output kind, outputs).
// Kinds: 1 withholds the outputs of this and every later pending step at its start, 2 its own,
// 3 its own on NG only.
const QHash<QString, QString> kProcesses {
        // Product on the mould opening, mould on the ejector back, insert check on input 4.
        {"three", R"([[0, true, 1, [1]], [2, true, 2, [3]], [4, true, 1, [0]]])"},
        {"free", R"([[0, true, 1, [1]], [4, false, 2, [3]], [2, true, 1, [0]]])"},
        {"ngstep", R"([[0, true, 2, [1]], [2, true, 3, [3]], [4, true, 1, [0]]])"},
        {"pair", R"([[0, true, 2, [3]], [0, true, 1, [0]]])"},
        {"noclamp", R"([[0, true, 2, [1]], [2, true, 2, [3]]])"},
        // Output 3 driven by each kind in turn; the clamp's step follows.
        {"kind0", R"([[0, true, 0, [3]], [2, true, 1, [0]]])"},
        {"kind1", R"([[0, true, 1, [3]], [2, true, 1, [0]]])"},
        {"kind2", R"([[0, true, 2, [3]], [2, true, 1, [0]]])"},
        {"kind3", R"([[0, true, 3, [3]], [2, true, 1, [0]]])"},
};

// The stored text of a process of kProcesses.
QString processText(const QString &name)
{
    const QJsonArray steps = QJsonDocument::fromJson(kProcesses.value(name).toUtf8()).array();
    QJsonArray infos;
    for (int i = 0; i < steps.size(); ++i) {
        const QJsonArray step = steps.at(i).toArray();
        infos << QJsonObject {{"detectIndex", i},
                              {"trigSignal", step.at(0)},
                              {"isInOrder", step.at(1)},
                              {"outputType", step.at(2)},
                              {"outputs", step.at(3)}};
    }
    const QJsonObject process {{"detectCount", steps.size()}, {"detectInfos", infos}};
    return QString::fromUtf8(QJsonDocument(process).toJson());
}

// A replay camera whose frames can come out at half size, as from a camera whose resolution was
// changed behind the monitor's back, or not at all yet, as from a camera still starting.
class ResizingCamera : public ReplayCamera
{
public:
    using ReplayCamera::ReplayCamera;

    bool grabFrame(cv::Mat &destination) override
    {
        if (starting)
            return false;
        cv::Mat frame;
        if (!ReplayCamera::grabFrame(frame))
            return false;
        if (halfSize)
            cv::resize(frame, destination, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        else
            destination = frame;
        return true;
    }

    bool halfSize = false;
    std::atomic<bool> starting {false};
};

} // namespace

// The cycle on a simulated IO board over a real pseudo-terminal, with one replay camera showing
// mouldgen's empty-mould frames. Both detections judge the empty mould (the product detection
// learns the mould templates), so one scene serves a whole cycle: "good" frames pass, "stuck-part"
// frames fail. Outputs are read where the machine reads them, on the board's side of the line.
class TestDetectionCycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void drivesTheMachine_data();
    void drivesTheMachine();
    void outputKindsAtTheBoard_data();
    void outputKindsAtTheBoard();
    void questionsNeverHoldTheCycle_data();
    void questionsNeverHoldTheCycle();
    void operatorDecidesOnTheAlarm_data();
    void operatorDecidesOnTheAlarm();
    void editedRegionsAreStoredOrDropped();
    void addedTemplatesTakeAFreeSlotOrTheOldest_data();
    void addedTemplatesTakeAFreeSlotOrTheOldest();
    void templatesAreDeletedAndReloaded_data();
    void templatesAreDeletedAndReloaded();

private:
    bool build(QString options);
    bool setScene(const QString &variant);
    bool runAction(const QString &action);
    // Runs the actions separated by ';'; false, naming the action, at the first that fails.
    bool runScript(const QString &script);
    bool waitSteps(int steps);
    bool supervise(bool connected);

    std::unique_ptr<DataFolder> m_folder;
    SystemParameters m_parameters;
    BoardFixture m_board;
    std::unique_ptr<ControlPort> m_port;
    std::unique_ptr<CameraChannel> m_channel;
    ResizingCamera *m_camera = nullptr;
    std::unique_ptr<CameraCore> m_core;
    // "cameras=2": a second camera on the same scene without regions of its own, which passes.
    std::unique_ptr<CameraChannel> m_otherChannel;
    std::unique_ptr<CameraCore> m_otherCore;
    std::unique_ptr<DetectionCycle> m_cycle;
    QStringList m_tokens;
    int m_expected = 0;
    int m_runs[kDetections] {};
    int m_cyclesStarted = 0;
    QStringList m_records;
    QStringList m_notices;
    // The cycle says that "alarm.txt" could not be written.
    bool m_alarmNotStored = false;
    // Every value of sigAlarmStopChanged.
    QList<int> m_alarmStops;
    double m_clampCutRemaining = -1;
    YesQuestion m_question;
};

void TestDetectionCycle::initTestCase()
{
    qRegisterMetaType<DetectionReport>();
    m_folder = std::make_unique<DataFolder>();
    QVERIFY(m_folder->isValid());
    DemoScene::Options scene;
    // Every detection learns the empty mould: the product detections and those of the second
    // side of a two-colour machine.
    scene.emptyMouldDetections = {0, 2, 3};
    scene.regionDetections = {0, 1, 2, 3};
    // The product detection's regions drive output number 5 (index 5, "O6").
    scene.productOutput = 5;
    QString error;
    QVERIFY2(DemoScene::write(m_folder->path(), scene, &error), qPrintable(error));
    // Relearning replaces templates; every test starts from these.
    for (const QString &folder : kTemplateFolders) {
        QVERIFY(QDir().mkpath("learned/" + folder));
        for (const QString &name : QDir(folder).entryList({"template*.bmp"}))
            QVERIFY(QFile::copy(folder + "/" + name, "learned/" + folder + "/" + name));
    }
    QVERIFY(OperationRecord::instance().open());
    connect(&OperationRecord::instance(), &OperationRecord::sigRecorded, this,
            [this](const QString &, const QString &text, const QString &) { m_records << text; });
}

void TestDetectionCycle::cleanupTestCase()
{
    OperationRecord::instance().close();
    m_folder.reset();
}

void TestDetectionCycle::init()
{
    // Each test begins on the product scene, so that its first scene line is a change.
    QVERIFY(AtomicFile::write(ReplayFolder::sceneFile(), "product good\n"));
    QFile::remove(ReplayFolder::deviceFolder(kSerial) + "/unplugged");
    QFile::remove(CycleCounters::fileName());
    QFile::remove(StoredAlarm::fileName());
    QDir().rmdir(StoredAlarm::fileName());
    for (const QString &folder : kTemplateFolders) {
        for (const QString &name : QDir(folder).entryList({"template*.bmp"}))
            QVERIFY(QFile::remove(folder + "/" + name));
        for (const QString &name : QDir("learned/" + folder).entryList({"template*.bmp"}))
            QVERIFY(QFile::copy("learned/" + folder + "/" + name, folder + "/" + name));
    }
    CycleCounters &counters = CycleCounters::instance();
    counters.cycles.fill(0);
    counters.ngCycles.fill(0);
    counters.totalCycles = counters.totalNgCycles = 0;
    m_tokens.clear();
    m_expected = 0;
    std::fill(std::begin(m_runs), std::end(m_runs), 0);
    m_cyclesStarted = 0;
    m_records.clear();
    m_notices.clear();
    m_alarmStops.clear();
    m_clampCutRemaining = -1;
}

void TestDetectionCycle::cleanup()
{
    m_cycle.reset();
    m_otherCore.reset();
    m_otherChannel.reset();
    m_core.reset();
    m_channel.reset();
    m_port.reset();
    m_board.close();
}

bool TestDetectionCycle::build(QString options)
{
    // "held": the cycle as the program starts it, the permits withheld until a verdict; without
    // it a stop and start release them first, as an operator's would. "open=VARIANT": the mould
    // stands open on that scene when the cycle starts. "alarm=DETECTION": the last run left that
    // alarm. "starting": the camera delivers nothing until the action "frames deliver", on an
    // empty good mould.
    QStringList words = options.split(' ', Qt::SkipEmptyParts);
    const auto take = [&words](const QString &name) {
        for (int i = 0; i < words.size(); ++i) {
            if (words[i].section('=', 0, 0) == name)
                return words.takeAt(i).section('=', 1);
        }
        return QString();
    };
    const bool held = words.removeAll("held") > 0;
    const bool starting = words.removeAll("starting") > 0;
    // "undecided": the second camera has no regions and nobody decided to run it unchecked.
    const bool undecided = words.removeAll("undecided") > 0;
    // "frameage=MS": a camera that has delivered nothing for that long is judged NG.
    const int frameAge = take("frameage").toInt();
    const QString open = take("open");
    const QString alarm = take("alarm");
    const bool twoCameras = take("cameras") == "2";
    const QString process = take("process");
    options = words.join(' ');
    SystemParameters p = DemoScene::judgingParameters();
    p.ngImageRecords = 1;
    p.okImageRecords = 1;
    if (!applyOptions(p, options))
        return false;
    m_parameters = p;
    cameraCount = twoCameras ? 2 : 1;
    detectionCount = p.detectionMode == 1 || p.detectionMode == 2 ? 4 : 2;
    if (!process.isEmpty()) {
        if (!setRow(CustomProcess::rowName(), processText(process)))
            return false;
        CustomProcess::instance().load(Database::open(QStringLiteral("PARAM.db")));
        CustomProcess::instance().applyDetectionSettings(m_parameters);
    }

    QString error;
    if (!m_board.open(&error)) {
        qWarning("no pseudo-terminal: %s", qPrintable(error));
        return false;
    }
    connect(&m_board.board(), &BoardSimulator::outputsChanged, this,
            [this](quint16 previous, quint16 current) {
                QStringList word;
                for (int i = 0; i < IoEncoding::kOutputs; ++i) {
                    if (((previous ^ current) >> i) & 1)
                        // Idle level 1: a withheld permit or an active output drives 0.
                        word << QString::fromLatin1(kOutputNames[i])
                                        + (((current >> i) & 1) ? "-" : "+");
                }
                m_tokens << word;
            });
    m_port = std::make_unique<ControlPort>(m_board.portSettings(), IoEncoding());
    connect(m_port.get(), &ControlPort::sigIOChange, this, [this] {
        if (m_clampCutRemaining < 0 && !m_port->outputLevel(0) && m_cycle)
            m_clampCutRemaining = m_cycle->remainingDelay(1);
    });
    // An open mould stands so before the link starts, as the board reports it at once.
    if (!open.isEmpty()) {
        if (!AtomicFile::write(ReplayFolder::sceneFile(), ("empty " + open + "\n").toUtf8()))
            return false;
        m_board.board().setInput(0, true);
    }
    m_port->start();
    // The link's first frame withholds the clamp and the ejector.
    if (!QTest::qWaitFor([&] { return m_board.board().outputs() == 0x3FC; }, kTimeoutMs))
        return false;
    m_tokens.clear();
    if (!alarm.isEmpty() && !StoredAlarm {alarm.toInt(), 1, {0}}.save())
        return false;

    // Found like a device, as the camera registry finds it.
    ReplayCamera prototype;
    const QList<CameraDescriptor> found = prototype.enumerate();
    if (found.size() != 1 || found.first().serial != kSerial)
        return false;
    auto camera = std::make_unique<ResizingCamera>(found.first());
    m_camera = camera.get();
    m_camera->starting = starting;
    if (starting && !AtomicFile::write(ReplayFolder::sceneFile(), "empty good\n"))
        return false;
    if (!camera->open())
        return false;
    m_channel = std::make_unique<CameraChannel>(0, std::move(camera), m_parameters);
    m_channel->applyCameraParameters();
    m_core = std::make_unique<CameraCore>(0, m_channel.get(), m_parameters);
    m_core->loadDetections(Database::open(QStringLiteral("PARAM.db")));
    m_core->setFrameMaxAge(frameAge);
    QList<CameraCore *> cores {m_core.get()};
    if (twoCameras) {
        auto other = std::make_unique<ReplayCamera>(found.first());
        if (!other->open())
            return false;
        m_otherChannel = std::make_unique<CameraChannel>(1, std::move(other), m_parameters);
        m_otherChannel->applyCameraParameters();
        m_otherCore = std::make_unique<CameraCore>(1, m_otherChannel.get(), m_parameters);
        m_otherCore->loadDetections(Database::open(QStringLiteral("PARAM.db")));
        cores << m_otherCore.get();
    }
    m_cycle = std::make_unique<DetectionCycle>(*m_port, m_parameters, cores);
    m_cycle->setQuestion(&m_question);
    m_cycle->setCustomProcess(&CustomProcess::instance());
    // The second camera has no regions: it judges only by the operator's decision.
    if (twoCameras && !undecided)
        m_cycle->setUncheckedDecisions({0, 0xFF});
    connect(m_cycle.get(), &DetectionCycle::sigAlarmStopChanged, this,
            [this](int value) { m_alarmStops << value; });
    connect(m_cycle.get(), &DetectionCycle::sigDetectionJudged, this,
            [this](const DetectionReport &report) { ++m_runs[report.detection]; });
    connect(m_cycle.get(), &DetectionCycle::sigCycleStarted, this,
            [this](int input) { m_cyclesStarted += input >= 0 ? 1 : 0; });
    connect(m_cycle.get(), &DetectionCycle::sigNotice, this,
            [this](const QString &text, bool shown) { m_notices << (shown ? "+" : "-") + text; });
    connect(m_cycle.get(), &DetectionCycle::sigAlarmNotStored, this,
            [this](const QString &reason) { m_alarmNotStored = !reason.isEmpty(); });
    m_cycle->start();
    if (!held) {
        m_cycle->StopDetect();
        m_cycle->StartDetect();
        // A camera nobody decided on keeps the clamp withheld.
        const quint16 started = undecided ? 0x3FE : 0x3FF;
        if (!QTest::qWaitFor([&] { return m_board.board().outputs() == started; }, kTimeoutMs))
            return false;
        m_tokens.clear();
    }
    // The camera delivers before the first input.
    return starting
            || QTest::qWaitFor([&] { return cv::countNonZero(m_channel->frame()) > 0; },
                               kTimeoutMs);
}

bool TestDetectionCycle::setScene(const QString &variant)
{
    const cv::Mat before = m_channel->frame().clone();
    if (!AtomicFile::write(ReplayFolder::sceneFile(),
                           QStringLiteral("empty %1\n").arg(variant).toUtf8()))
        return false;
    // The cycle grabs every step; the next frame of the new scene differs from the last one.
    return QTest::qWaitFor([&] { return cv::norm(m_channel->frame(), before, cv::NORM_INF) > 0; },
                           kTimeoutMs);
}

bool TestDetectionCycle::waitSteps(int steps)
{
    const quint64 target = m_cycle->steps() + quint64(steps);
    return QTest::qWaitFor([&] { return m_cycle->steps() >= target; }, kTimeoutMs);
}

bool TestDetectionCycle::supervise(bool connected)
{
    m_channel->startSupervision();
    return QTest::qWaitFor([&] { return m_channel->isConnected() == connected; }, kTimeoutMs);
}

// One action of a scenario; false (with a warning) when it does not hold.
bool TestDetectionCycle::runAction(const QString &action)
{
    const QStringList words = action.split(' ', Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    const int arg = words.value(1).toInt();
    if (verb == "scene")
        return setScene(words.value(1));
    if (verb == "on" || verb == "off") {
        m_board.board().setInput(arg, verb == "on");
        return true;
    }
    if (verb == "steps")
        return waitSteps(arg);
    if (verb == "frames") {
        // The camera's frames change size; the cycle grabs one at its next step.
        if (words.value(1) == "stop") {
            // The camera stays connected but sends nothing more, as one that died does until
            // its loss is found.
            m_camera->starting = true;
            return true;
        }
        if (words.value(1) == "deliver") {
            m_camera->starting = false;
            return QTest::qWaitFor([&] { return !m_channel->frame().empty(); }, kTimeoutMs);
        }
        const bool half = words.value(1) == "half";
        m_camera->halfSize = half;
        return QTest::qWaitFor([&] { return m_channel->frame().cols == (half ? 320 : 640); },
                               kTimeoutMs);
    }
    if (verb == "expect" || verb == "expectset") {
        // The listed output changes follow the ones already checked, and nothing else; with
        // expectset in any order (changes committed one after the other in one step may reach
        // the board in one word or in two).
        QStringList expected = m_tokens.mid(0, m_expected) + words.mid(1);
        const bool seen =
                QTest::qWaitFor([&] { return m_tokens.size() >= expected.size(); }, kTimeoutMs);
        QStringList seenTokens = m_tokens.mid(0, expected.size());
        if (verb == "expectset") {
            std::sort(seenTokens.begin() + m_expected, seenTokens.end());
            std::sort(expected.begin() + m_expected, expected.end());
        }
        if (!seen || seenTokens != expected) {
            qWarning("outputs %s, expected %s", qPrintable(m_tokens.join(' ')),
                     qPrintable(expected.join(' ')));
            return false;
        }
        m_expected = expected.size();
        return true;
    }
    if (verb == "quiet") {
        // A few steps pass without another output change.
        const bool quiet = waitSteps(arg) && m_tokens.size() == m_expected;
        if (!quiet)
            qWarning("unexpected outputs %s", qPrintable(m_tokens.mid(m_expected).join(' ')));
        return quiet;
    }
    if (verb == "runs") {
        const int detection = arg;
        const int count = words.value(2).toInt();
        return QTest::qWaitFor([&] { return m_runs[detection] >= count; }, kTimeoutMs)
                && m_runs[detection] == count;
    }
    if (verb == "cycles")
        return m_cyclesStarted == arg;
    if (verb == "counted") {
        const CycleCounters &c = CycleCounters::instance();
        const bool same = c.totalCycles == arg && c.totalNgCycles == words.value(2).toInt()
                && c.cycles[0] == arg;
        if (!same)
            qWarning("counted %d cycles, %d NG", c.totalCycles, c.totalNgCycles);
        return same;
    }
    if (verb == "alarmfile")
        return QFile::exists(StoredAlarm::fileName()) == (arg == 1);
    if (verb == "alarmfileblocked") {
        // A folder in the stored alarm's place: writing it fails as on a full disk.
        if (arg == 1)
            return QDir().mkdir(StoredAlarm::fileName());
        return QDir().rmdir(StoredAlarm::fileName());
    }
    if (verb == "notstored")
        return m_alarmNotStored == (arg == 1);
    if (verb == "countfile")
        return QFile::exists(CycleCounters::fileName()) == (arg == 1);
    if (verb == "alarm")
        return (m_cycle->runStatus() == DetectionCycle::Alarm) == (arg == 1)
                && (m_cycle->cycleState() == DetectionCycle::Stopped) == (arg == 1);
    if (verb == "confirming")
        return QTest::qWaitFor(
                [&] { return m_cycle->isInputConfirming(arg) == (words.value(2) == "1"); },
                kTimeoutMs);
    if (verb == "delaying")
        return QTest::qWaitFor([&] { return m_cycle->isDelayRunning(arg); }, kTimeoutMs);
    if (verb == "state") {
        const QHash<QString, int> states {{"running", DetectionCycle::Running},
                                          {"sampling", DetectionCycle::Sampling},
                                          {"stopped", DetectionCycle::Stopped}};
        // The operator's answers arrive from the event loop, and the state follows them.
        const int wanted = states.value(words.value(1), -1);
        return QTest::qWaitFor([&] { return m_cycle->cycleState() == wanted; }, kTimeoutMs);
    }
    if (verb == "startstop") {
        m_cycle->SlotStartStop();
        return true;
    }
    if (verb == "retrain") {
        m_cycle->SlotReTrain();
        return true;
    }
    if (verb == "learned") {
        // The mould detection holds one template again: the sample in slot 0.
        return QFile::exists("cammer12/template0.bmp") && !QFile::exists("cammer12/template1.bmp")
                && m_core->templates()[1].isValid(0) && !m_core->templates()[1].isValid(1);
    }
    if (verb == "manual") {
        m_cycle->SlotManualTrig(arg);
        return true;
    }
    if (verb == "recheck") {
        m_cycle->ReCheck();
        return true;
    }
    if (verb == "skip") {
        m_cycle->skipCamera(arg);
        return true;
    }
    if (verb == "learned-only") {
        m_cycle->templateLearned(arg);
        return true;
    }
    if (verb == "learn") {
        // The alarm review's "add as template": the camera's live frame becomes a template of
        // the detection in alarm, then the cycle is told.
        CameraCore *core = arg == 0 ? m_core.get() : m_otherCore.get();
        const int detection = m_cycle->currentDetection();
        const int slot = core->addTemplate(detection, core->frame());
        if (slot < 0 || !QFile::exists(DataFolders::templateFile(arg, detection, slot)))
            return false;
        m_cycle->templateLearned(arg);
        return true;
    }
    if (verb == "decide") {
        DetectionCycle::UncheckedDecisions decisions = m_cycle->uncheckedDecisions();
        decisions[size_t(arg)] = 0xFF;
        m_cycle->setUncheckedDecisions(decisions);
        return true;
    }
    if (verb == "unplug" || verb == "plug") {
        const QString marker = ReplayFolder::deviceFolder(kSerial) + "/unplugged";
        if (verb == "unplug")
            return AtomicFile::write(marker, "1") && supervise(false);
        return QFile::remove(marker) && supervise(true);
    }
    if (verb == "ngframes") {
        // NG frames kept for the area editor: only frames a verdict was made on.
        return int(m_core->ngFrames(arg).size()) == words.value(2).toInt();
    }
    if (verb == "corrected") {
        // The detection judged a corrected frame, not the one grabbed.
        const CameraDetector &detector = m_core->detector();
        const cv::Mat &raw = detector.frame(arg);
        const cv::Mat &judged = detector.correctedFrame(arg);
        return !raw.empty() && raw.size() == judged.size()
                && cv::norm(raw, judged, cv::NORM_INF) > 0;
    }
    if (verb == "precut") {
        // The clamp was withheld with this many tenths of a second left on the mould delay.
        const bool at = qAbs(m_clampCutRemaining * 10 - arg) < 0.05;
        if (!at)
            qWarning("clamp withheld with %.2f s left", m_clampCutRemaining);
        return at;
    }
    if (verb == "records") {
        const Msg::Entry entry =
                words.value(1) == "noinput" ? Msg::NoInputSignal : Msg::AlarmSuffix;
        const int count =
                int(std::count_if(m_records.cbegin(), m_records.cend(),
                                  [&](const QString &line) { return line.endsWith(text(entry)); }));
        if (count != words.value(2).toInt())
            qWarning("records: %s", qPrintable(m_records.join(" | ")));
        return count == words.value(2).toInt();
    }
    if (verb == "notice") {
        const QString kind = words.value(1);
        const QString shown = words.value(2) == "1" ? "+" : "-";
        const QString wanted = kind == "judged"
                ? shown + QObject::tr("%1号相机无法判定").arg(1)
                : shown + text(kind == "camera" ? Msg::CameraUnavailable : Msg::NoInputSignal);
        return QTest::qWaitFor([&] { return m_notices.contains(wanted); }, kTimeoutMs);
    }
    qWarning("unknown action %s", qPrintable(action));
    return false;
}

bool TestDetectionCycle::runScript(const QString &script)
{
    for (const QString &action : script.split(';', Qt::SkipEmptyParts)) {
        if (!runAction(action.trimmed())) {
            qWarning("action failed: %s", qPrintable(action.trimmed()));
            return false;
        }
    }
    return true;
}

// What a custom process step of each output kind drives at the board when its check passes
// and when it fails: S is the step's own output, C the clamp of the step after it.
void TestDetectionCycle::outputKindsAtTheBoard_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("outputs");

    QTest::newRow("no cut, OK") << 0 << "good"
                                << "";
    QTest::newRow("no cut, NG") << 0 << "stuck-part"
                                << "A+";
    QTest::newRow("cut all, OK") << 1 << "good"
                                 << "C+ S+ S-";
    QTest::newRow("cut all, NG") << 1 << "stuck-part"
                                 << "C+ S+ A+";
    QTest::newRow("cut self, OK") << 2 << "good"
                                  << "S+ S-";
    QTest::newRow("cut self, NG") << 2 << "stuck-part"
                                  << "S+ A+";
    QTest::newRow("cut on NG, OK") << 3 << "good"
                                   << "";
    QTest::newRow("cut on NG, NG") << 3 << "stuck-part"
                                   << "S+ A+";
}

void TestDetectionCycle::outputKindsAtTheBoard()
{
    QFETCH(int, kind);
    QFETCH(QString, scene);
    QFETCH(QString, outputs);
    QVERIFY(build(QStringLiteral("detectionMode=3 process=kind%1 productDetectionEnabled=1 "
                                 "secondDetectionEnabled=1 delay0=1 delay1=1")
                          .arg(kind)));
    const bool ok = scene == "good";
    QVERIFY(runScript(QStringLiteral("scene %1; on 0; runs 0 1; %2 quiet 3; alarm %3")
                              .arg(scene, outputs.isEmpty() ? "" : "expectset " + outputs + ";")
                              .arg(ok ? 0 : 1)));
}

void TestDetectionCycle::drivesTheMachine_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("script");

    // Outputs: C clamp, E ejector, A alarm, O6 output 6; + withheld or active, - released.
    QTest::newRow("standard cycle OK releases the ejector, then the clamp")
            << "productDetectionEnabled=1 delay0=1 delay1=2"
            << "scene good; on 0; expect C+ E+ E- C-; runs 0 1; runs 1 1; counted 1 0; "
               "countfile 1; alarm 0";
    QTest::newRow("product NG withholds both and raises the alarm")
            << "productDetectionEnabled=1 delay0=1 delay1=2"
            << "scene stuck-part; on 0; expect C+ E+ A+; alarm 1; records alarm 1; quiet 3; "
               "runs 1 0";
    QTest::newRow("mould NG with two re-checks runs three times and counts once")
            << "mouldRecheckCount=2 delay1=1"
            << "scene stuck-part; on 0; expect C+ A+; runs 1 3; counted 1 1; alarm 1";
    QTest::newRow("a passing re-check after a product alarm schedules the mould detection")
            << "productDetectionEnabled=1 delay0=0 delay1=3"
            << "scene stuck-part; on 0; expect C+ E+ A+; alarm 1; scene good; on 1; "
               "expect E- A-; off 1; delaying 1; expect C-; runs 1 1; alarm 0; counted 1 1";
    QTest::newRow("ejector pulse on product NG drives the region outputs without alarm")
            << "productDetectionEnabled=1 semiAuto=1 ejectorPulseOnProductNg=1 ejectorPulse=2 "
               "delay0=1"
            << "scene stuck-part; on 0; expect C+; expect E+ O6+; expect E- O6-; alarm 0; "
               "records alarm 0";
    QTest::newRow("semi-automatic mould detection waits for the ejector back input")
            << "productDetectionEnabled=1 semiAuto=1 delay0=1 delay1=1"
            << "scene good; on 0; expect C+ E+ E-; quiet 3; on 2; expect C-; runs 1 1";
    QTest::newRow("OK and NG pulses")
            << "okNgOutputPulses=1 clampPulse=2 delay1=1"
            << "scene good; on 0; expect E+; expect E-; off 0; steps 2; scene stuck-part; "
               "on 0; expect C+ A+; expect C- A-; alarm 0; counted 2 1";
    QTest::newRow("clamp cut again after a mould OK")
            << "cutClampAfterMouldOk=1 clampPulse=2 delay1=1"
            << "scene good; on 0; expect C+ C- C+";
    QTest::newRow("pre-cut withholds the clamp 0.3 s before the mould detection")
            << "preCutClamp=3 delay1=15"
            << "scene good; on 0; expect C+ C-; precut 3";
    QTest::newRow("an input edge during a delay is dropped")
            << "delay1=20"
            << "scene good; on 0; delaying 1; steps 2; off 0; steps 2; on 0; steps 2; "
               "expect C+ C-; quiet 5; cycles 1";
    // The IO link withholds the clamp on the edge itself while the cycle confirms it.
    QTest::newRow("a debounced edge that drops is ignored")
            << "debounceTime=5 delay1=1"
            << "scene good; on 0; confirming 0 1; expect C+; off 0; confirming 0 0; expect C-; "
               "quiet 3; cycles 0; on 0; expect C+ C-; cycles 1";
    QTest::newRow("the manual trigger is not counted")
            << "delay1=1"
            << "scene good; manual 1; runs 1 1; quiet 2; counted 0 0; countfile 0";
    QTest::newRow("a lost camera withholds the clamp until it is back")
            << "delay1=1"
            << "scene good; on 0; expect C+ C-; off 0; unplug; expect C+; notice camera 1; "
               "plug; notice camera 0; on 0; expect C-; counted 2 0";
    QTest::newRow("a camera lost with the mould open is NG at once, until the door's re-check")
            << "delay1=1"
            << "scene good; on 0; expect C+ C-; unplug; expect C+ A+; alarm 1; plug; "
               "notice camera 0; on 1; expectset C- A-; alarm 0";
    QTest::newRow("a camera that stopped delivering is NG before its loss is known")
            << "frameage=500 delay1=1"
            << "scene good; on 0; expect C+ C-; off 0; steps 2; frames stop; steps 8; on 0; "
               "expect C+ A+; alarm 1; notice judged 1";
    QTest::newRow("a camera without regions holds the clamp until the operator decides")
            << "cameras=2 undecided delay1=1"
            << "scene good; on 0; runs 1 2; quiet 3; decide 1; expect C-; off 0; steps 2; "
               "on 0; expect C+ C-";
    QTest::newRow("a camera lost during the delay leaves the mould unjudged: alarm")
            << "delay1=20"
            << "scene good; on 0; delaying 1; unplug; expect C+ A+; alarm 1; runs 1 0";
    // Input 4 (index 3) also opens the camera cover (output 5) while the product detection is
    // on; the next all-OK evaluation closes it.
    // Custom processes: S is output 3, which the steps may drive like any other.
    QTest::newRow("custom process: three steps in order release their outputs step by step")
            << "detectionMode=3 process=three productDetectionEnabled=1 secondDetectionEnabled=1 "
               "delay0=1 delay1=1 delay2=1"
            << "scene good; on 0; expectset C+ E+ S+; expect E-; runs 0 1; on 2; expect S-; "
               "runs 1 1; on 4; expect C-; runs 2 1; counted 1 0; alarm 0";
    QTest::newRow("custom process: a free step runs when its input fires, out of order")
            << "detectionMode=3 process=free productDetectionEnabled=1 secondDetectionEnabled=1 "
               "delay0=1 delay1=1 delay2=1"
            << "scene good; on 4; expect S+ S-; runs 1 1; on 0; expectset C+ E+; expect E-; "
               "runs 0 1; on 2; expect C-; runs 2 1; counted 1 0";
    QTest::newRow("custom process: NG in the second step withholds its outputs, alarm")
            << "detectionMode=3 process=ngstep productDetectionEnabled=1 secondDetectionEnabled=1 "
               "delay0=1 delay1=1 delay2=1"
            << "scene good; on 0; expect E+ E-; scene stuck-part; on 2; expectset A+ S+; "
               "alarm 1; runs 1 1; records alarm 1; on 4; quiet 3; runs 2 0";
    // The re-check of the step in alarm withholds the clamp until the clamp's own step passes.
    QTest::newRow("custom process: an NG step makes its whole sequence an NG cycle")
            << "detectionMode=3 process=ngstep productDetectionEnabled=1 secondDetectionEnabled=1 "
               "delay0=1 delay1=1 delay2=1"
            << "scene good; on 0; expect E+ E-; scene stuck-part; on 2; expectset A+ S+; "
               "alarm 1; scene good; on 1; expectset C+ A- S-; alarm 0; off 1; on 4; expect C-; "
               "runs 2 1; counted 1 1";
    // The first step's release and the second's start are one step apart, in one word to the
    // board or in two.
    QTest::newRow("custom process: steps armed together run at consecutive steps")
            << "detectionMode=3 process=pair productDetectionEnabled=1 secondDetectionEnabled=1 "
               "delay0=1 delay1=1"
            << "scene good; on 0; expect S+; expectset S- C+; expect C-; runs 0 1; runs 1 1; "
               "counted 1 0";
    // Killed during a step's alarm: the start withholds every step's output, and the re-check
    // of the step in alarm carries the sequence on to the clamp.
    QTest::newRow("custom process: an alarm the last run left resumes at its step")
            << "held alarm=1 detectionMode=3 process=three productDetectionEnabled=1 "
               "secondDetectionEnabled=1 delay0=1 delay1=1 delay2=1"
            << "expectset S+ A+; alarm 1; quiet 3; runs 1 0; scene good; on 1; expectset S- A-; "
               "runs 1 1; alarm 0; on 4; expect C-; runs 2 1";
    QTest::newRow("custom process: a refused process starts nothing and never gives the clamp")
            << "held detectionMode=3 process=noclamp productDetectionEnabled=1 "
               "secondDetectionEnabled=1 delay0=1 delay1=1"
            << "scene good; on 0; quiet 3; cycles 0; startstop; expect E-; state stopped; "
               "startstop; state running; off 0; steps 2; on 0; quiet 3; cycles 0; manual 0; "
               "runs 0 1; quiet 3";
    QTest::newRow("two-colour machine: the right mould's signal runs the right mould detection")
            << "detectionMode=1 detectionSubMode=2 productDetectionEnabled=1 delay0=1 delay1=1"
            << "scene good; on 0; expect C+ E+ E-; quiet 2; on 3; expect O5+; expectset C- O5-; "
               "runs 0 1; "
               "runs 3 1; runs 1 0; counted 1 0";
    // A start of the program: nothing this run judged has earned a permit yet.
    QTest::newRow("after a start the permits wait for the first cycle's verdicts")
            << "held productDetectionEnabled=1 delay0=1 delay1=2"
            << "quiet 3; scene good; on 0; expect E- C-; runs 0 1; counted 1 0; alarm 0";
    QTest::newRow("nothing is judged before the camera has delivered its first frame")
            << "held starting delay1=1"
            << "steps 2; on 0; steps 5; cycles 0; runs 1 0; frames deliver; expect C-; "
               "cycles 1; runs 1 1; alarm 0";
    QTest::newRow("an empty mould open at start is judged at once, not counted")
            << "held open=good delay1=1"
            << "expect E-; runs 1 1; quiet 3; expect C-; runs 1 2; counted 0 0; cycles 0; "
               "alarm 0";
    QTest::newRow("a part the ejection leaves after the check at start is found before the clamp")
            << "held open=good delay1=1"
            << "expect E-; runs 1 1; scene stuck-part; expect A+; alarm 1; runs 1 2";
    QTest::newRow("a part in a mould open at start raises the alarm before any permit")
            << "held open=stuck-part delay1=1"
            << "expect A+; alarm 1; alarmfile 1; runs 1 1; records alarm 1; quiet 3; "
               "scene good; on 1; expectset E- A-; alarm 0; alarmfile 0; expect C-; runs 1 3";
    QTest::newRow("an alarm the last run left holds the machine until its re-check passes")
            << "held alarm=1 delay1=1"
            << "expect A+; alarm 1; quiet 3; runs 1 0; scene good; on 1; expectset E- A-; "
               "runs 1 1; alarm 0; alarmfile 0; expect C-; runs 1 2; counted 0 0";
    QTest::newRow("an alarm that cannot be stored holds the machine and says so")
            << "delay1=1"
            << "alarmfileblocked 1; scene stuck-part; on 0; expect C+ A+; alarm 1; notstored 1; "
               "scene good; on 1; expectset C- A-; alarm 0; notstored 0; alarmfileblocked 0";
    QTest::newRow("a frame of the wrong size withholds both permits until a good one passes")
            << "productDetectionEnabled=1 delay0=1 delay1=2"
            << "scene good; on 0; expect C+ E+ E- C-; off 0; steps 2; frames half; on 0; "
               "expect C+ E+ A+; alarm 1; notice judged 1; runs 0 1; ngframes 0 0; on 1; quiet 3; "
               "alarm 1; off 1; frames full; on 1; expect E- A-; expect C-; alarm 0";
    QTest::newRow("turntable: each station's signal runs its own pair of detections")
            << "detectionMode=2 detectionSubMode=2 productDetectionEnabled=1 delay0=1 delay1=3"
            << "scene good; on 0; expect C+ E+ E- C-; runs 0 1; runs 1 1; off 0; steps 2; on 3; "
               "expectset C+ E+ O5+; expectset E- O5-; expect C-; runs 2 1; runs 3 1; "
               "counted 2 0";
    // The options that move the clamp cut away from the cycle start.
    QTest::newRow("cut on mould alarm: OK cycles leave the clamp alone, a mould NG cuts it")
            << "cutClampOnMouldAlarm=1 delay1=1"
            << "scene good; on 0; runs 1 1; quiet 2; off 0; steps 2; scene stuck-part; on 0; "
               "expect C+ A+; alarm 1; counted 2 1";
    QTest::newRow("pre-cut: a product alarm cuts the clamp the stopped mould check would have")
            << "productDetectionEnabled=1 preCutClamp=3 delay0=1 delay1=15"
            << "scene stuck-part; on 0; expect E+; expect C+ A+; alarm 1; quiet 3";
    QTest::newRow("cut ejector on product alarm keeps the clamp cut from the cycle start")
            << "productDetectionEnabled=1 cutEjectorOnProductAlarm=1 delay0=1 delay1=2"
            << "scene good; on 0; expect C+ C-; runs 0 1; off 0; steps 2; scene stuck-part; "
               "on 0; expect C+; expect E+ A+; alarm 1";
    QTest::newRow("corrected frames judge as grabbed ones")
            << "motionCorrection=0 angleCorrectionEnabled=1 delay1=1"
            << "scene good; on 0; expect C+ C-; corrected 1; off 0; steps 2; scene stuck-part; "
               "on 0; expect C+ A+; corrected 1; alarm 1; counted 2 1";
    QTest::newRow("stopped, the machine's inputs start nothing")
            << "stopClampWhenStopped=1 delay1=1"
            << "scene good; startstop; expect C+; state stopped; on 0; quiet 3; cycles 0; "
               "startstop; expect C-; state running; off 0; steps 2; on 0; expect C+ C-";
    QTest::newRow("relearning takes the next frame as the template")
            << "delay1=1"
            << "scene good; retrain; state sampling; on 0; expect C+ C-; state running; learned; "
               "off 0; steps 2; on 0; expect C+ C-; runs 1 1";
    // The watchdog waits long enough that a loaded machine releases the clamp well before.
    QTest::newRow("the no-input watchdog records once")
            << "delay1=1 inputTimeout=3"
            << "scene good; on 0; expect C+ C-; expect C+; notice noinput 1; records noinput 1; "
               "off 0; steps 2; on 0; notice noinput 0; expect C-; records noinput 1";
}

void TestDetectionCycle::drivesTheMachine()
{
    QFETCH(QString, options);
    QFETCH(QString, script);
    QVERIFY(build(options));
    for (const QString &action : script.split(';', Qt::SkipEmptyParts))
        QVERIFY2(runAction(action.trimmed()), qPrintable(action.trimmed()));
}

namespace {

// An operator who takes his time: each question stays open until the test answers it.
class HeldQuestion : public OperatorQuestion
{
public:
    // The cycle must never wait for an answer.
    bool confirm(const QString &text) override
    {
        waited << text;
        return false;
    }
    void ask(const QString &text, QObject *context, Answer answer) override
    {
        asked << text;
        QPointer<QObject> guard(context);
        m_answer = [guard, answer](bool confirmed) {
            if (guard)
                answer(confirmed);
        };
    }
    bool answer(bool confirmed)
    {
        const Answer answer = std::exchange(m_answer, nullptr);
        if (answer)
            answer(confirmed);
        return bool(answer);
    }

    QStringList asked;
    QStringList waited;

private:
    Answer m_answer;
};

} // namespace

void TestDetectionCycle::questionsNeverHoldTheCycle_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("record");

    // login: "none" without a session; "granted" or "refused" with password protection and a
    // login box that stays open until the test closes it.
    const QString cycle = QStringLiteral("on 0; expect C+ C-; runs 1 1; steps 3");
    const QString stopped = text(Msg::DetectionStoppedManually);
    QTest::newRow("stop confirmed after a cycle ran meanwhile")
            << "startstop"
            << "none" << cycle << true << "state stopped" << stopped;
    QTest::newRow("stop declined") << "startstop"
                                   << "none" << cycle << false << "state running" << QString();
    QTest::newRow("an alarm while the box is open leaves nothing to stop")
            << "startstop"
            << "none"
            << "scene stuck-part; on 0; expect C+ A+; alarm 1; steps 3" << true << "alarm 1"
            << QString();
    QTest::newRow("the question follows a login granted later")
            << "startstop"
            << "granted" << cycle << true << "state stopped" << stopped;
    QTest::newRow("a refused login asks nothing")
            << "startstop"
            << "refused" << cycle << true << "state running" << QString();
    QTest::newRow("resample confirmed after a cycle ran meanwhile")
            << "retrain"
            << "none" << cycle << true << "state sampling" << text(Msg::ResamplingTemplate);
}

void TestDetectionCycle::questionsNeverHoldTheCycle()
{
    QFETCH(QString, command);
    QFETCH(QString, login);
    QFETCH(QString, meanwhile);
    QFETCH(bool, confirmed);
    QFETCH(QString, after);
    QFETCH(QString, record);
    QVERIFY(build("delay1=1"));
    QVERIFY(runAction("scene good"));

    Session session(m_parameters);
    int prompts = 0;
    Session::Answer closeLoginBox;
    if (login != "none") {
        m_parameters.isPswUsed = 1;
        session.setLoginPrompt([&](Session::Answer done) {
            ++prompts;
            closeLoginBox = std::move(done);
        });
        m_cycle->setSession(&session);
    }
    HeldQuestion question;
    m_cycle->setQuestion(&question);
    QSignalSpy running(m_cycle.get(), &DetectionCycle::sigRunningChanged);

    // A second press while the first waits is not stacked.
    QVERIFY(runAction(command));
    QVERIFY(runAction(command));
    // Steps, verdicts and outputs go on while the box is open.
    for (const QString &action : meanwhile.split(';', Qt::SkipEmptyParts))
        QVERIFY2(runAction(action.trimmed()), qPrintable(action.trimmed()));
    if (login != "none") {
        QCOMPARE(prompts, 1);
        QVERIFY(question.asked.isEmpty());
        closeLoginBox(login == "granted");
    }
    if (login == "refused") {
        QVERIFY(!question.answer(true));
    } else {
        QCOMPARE(question.asked.size(), 1);
        QVERIFY(question.answer(confirmed));
    }
    for (const QString &action : after.split(';', Qt::SkipEmptyParts))
        QVERIFY2(runAction(action.trimmed()), qPrintable(action.trimmed()));

    QVERIFY(question.waited.isEmpty());
    const bool stopped = record == text(Msg::DetectionStoppedManually);
    QCOMPARE(running.count(), stopped ? 1 : 0);
    if (stopped)
        QCOMPARE(running.first().first().toBool(), false);
    for (const QString &line : {text(Msg::DetectionStoppedManually), text(Msg::ResamplingTemplate)})
        QCOMPARE(m_records.contains(line), line == record);
}

void TestDetectionCycle::operatorDecidesOnTheAlarm_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("decision");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<bool>("cleared");

    const QString mould = "delay1=1";
    const QString product = "productDetectionEnabled=1 delay0=1 delay1=3";
    const QString mouldAlarm = "scene stuck-part; on 0; expect C+ A+; alarm 1";
    const QString productAlarm = "scene stuck-part; on 0; expect C+ E+ A+; alarm 1";
    const auto clearedBy = [](Msg::Entry method) {
        return text(Msg::AlarmClearMethod) + ' ' + text(method);
    };
    const QString skipped = text(Msg::CameraSkipsMould);

    // Every decision is the operator's, given behind the password rule: the re-check's verdict
    // releases what it passes.
    QTest::newRow("don't detect the NG camera: the re-check passes and releases the clamp")
            << mould << mouldAlarm << "skip 0"
            << "expectset C- A-; alarm 0; alarmfile 0"
            << QStringList {skipped.arg(1), clearedBy(Msg::DontDetect)} << true;
    QTest::newRow("don't detect an OK camera: the NG one is judged again and holds the alarm")
            << "cameras=2 " + mould << mouldAlarm << "skip 1"
            << "quiet 3; alarm 1" << QStringList {skipped.arg(2)} << false;
    QTest::newRow("don't detect on every camera")
            << "cameras=2 " + mould << mouldAlarm << "skip -1"
            << "expectset C- A-; alarm 0"
            << QStringList {text(Msg::AllCamerasSkipMould), clearedBy(Msg::DontDetect)} << true;
    QTest::newRow("add as template: the re-check passes, and the next cycle on the same picture")
            << mould << mouldAlarm << "learn 0"
            << "expectset C- A-; alarm 0; off 0; steps 2; on 0; expect C+ C-; alarm 0"
            << QStringList {text(Msg::CameraAddedTemplate).arg(1), clearedBy(Msg::AddAsTemplate)}
            << true;
    QTest::newRow("the editor's re-check once the part is gone")
            << mould << mouldAlarm << "scene good; recheck"
            << "expectset C- A-; alarm 0" << QStringList {clearedBy(Msg::Redetected)} << true;
    QTest::newRow("the safety door's re-check")
            << mould << mouldAlarm << "scene good; on 1"
            << "expectset C- A-; alarm 0" << QStringList {clearedBy(Msg::Redetected)} << true;
    QTest::newRow("a re-check that still finds the part records nothing")
            << mould << mouldAlarm << "recheck"
            << "quiet 3; alarm 1" << QStringList() << false;
    QTest::newRow("a product alarm's re-check goes on to the mould detection")
            << product << productAlarm << "scene good; recheck"
            << "expectset E- A-; delaying 1; expect C-; alarm 0"
            << QStringList {clearedBy(Msg::RedetectSwitchToMould)} << true;
    QTest::newRow("don't detect the product: the mould detection still finds the part")
            << product << productAlarm << "skip 0"
            << "expectset E- A-; expect A+; alarm 1"
            << QStringList {skipped.arg(1), clearedBy(Msg::DontDetect),
                            text(Msg::CameraListItem).arg(1).chopped(1) + text(Msg::AlarmSuffix)}
            << true;
    QTest::newRow("start, stop and resample are refused during the alarm")
            << mould << mouldAlarm << "startstop; retrain"
            << "quiet 3; alarm 1; state stopped" << QStringList() << false;
    QTest::newRow("without an alarm the decisions do nothing")
            << mould << "scene good; on 0; expect C+ C-"
            << "skip -1; skip 0; learned-only 0"
            << "quiet 3; alarm 0" << QStringList() << false;
}

void TestDetectionCycle::operatorDecidesOnTheAlarm()
{
    QFETCH(QString, options);
    QFETCH(QString, before);
    QFETCH(QString, decision);
    QFETCH(QString, after);
    QFETCH(QStringList, records);
    QFETCH(bool, cleared);
    QVERIFY(build(options));
    QVERIFY(runScript(before));
    m_records.clear();
    m_alarmStops.clear();
    const int asked = m_question.asked.size();

    QVERIFY(runScript(decision + ';' + after));
    QCOMPARE(m_records, records);
    QCOMPARE(m_alarmStops.value(0, -1) == 0, cleared);
    // Nothing the decisions refuse asks the operator anything.
    QCOMPARE(m_question.asked.size(), asked);
}

void TestDetectionCycle::editedRegionsAreStoredOrDropped()
{
    // Detection 0's regions are stored for detection 1 too, which is the one judged.
    QVERIFY(build("delay1=1 syncMouldWithProduct=1"));
    CameraCore &core = *m_core;
    const auto fileHolds = [this](const CameraRegionSet &set) {
        CameraRegionSet file(0, VisibleCamera, &m_parameters);
        file.loadRegions(DemoScene::kFrameSize.width(), DemoScene::kFrameSize.height(),
                         Database::open(QStringLiteral("PARAM.db")));
        return file.sameAs(set);
    };
    QVERIFY(!core.regionsEdited());
    QVERIFY(fileHolds(core.storedRegions()));
    const QRect before = core.regions().region(0, 0).shape->rect();
    // Far enough that the region covers other parts of the mould.
    core.regions().moveRegion(0, 0, 60, 0);
    QVERIFY(core.regionsEdited());

    {
        QSqlDatabase readOnly = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "readOnly");
        readOnly.setDatabaseName(QStringLiteral("PARAM.db"));
        readOnly.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(readOnly.open());
        QString error;
        QVERIFY(!core.saveRegions(readOnly, &error));
        QVERIFY(!error.isEmpty());
        readOnly.close();
    }
    QSqlDatabase::removeDatabase("readOnly");
    QVERIFY(core.regionsEdited());
    QCOMPARE(core.storedRegions().region(0, 0).shape->rect(), before);
    QVERIFY(fileHolds(core.storedRegions()));

    core.restoreRegions();
    QVERIFY(!core.regionsEdited());
    QCOMPARE(core.regions().region(0, 0).shape->rect(), before);

    core.regions().moveRegion(0, 0, 60, 0);
    const QRect moved = core.regions().region(0, 0).shape->rect();
    QVERIFY(moved != before);
    QString error;
    QVERIFY2(core.saveRegions(Database::open(QStringLiteral("PARAM.db")), &error),
             qPrintable(error));
    QVERIFY(!core.regionsEdited());
    QCOMPARE(core.storedRegions().region(1, 0).shape->rect(), moved);
    QVERIFY(fileHolds(core.regions()));
    // The moved region is judged against the templates where it lies now.
    QVERIFY(runScript("scene good; on 0; expect C+ C-; alarm 0"));
}

void TestDetectionCycle::addedTemplatesTakeAFreeSlotOrTheOldest_data()
{
    QTest::addColumn<int>("maxTemplates");
    QTest::addColumn<QList<int>>("added");

    // The mould detection starts with templates 0 and 1, template 1 the oldest.
    QTest::newRow("a single template: refused") << 1 << QList<int> {-1};
    QTest::newRow("all used: the oldest but the first gives way") << 2 << QList<int> {1};
    QTest::newRow("free slots first") << 4 << QList<int> {2, 3, 1};
}

void TestDetectionCycle::addedTemplatesTakeAFreeSlotOrTheOldest()
{
    QFETCH(int, maxTemplates);
    QFETCH(QList<int>, added);
    QVERIFY(build(QStringLiteral("delay1=1 maxTemplates=%1").arg(maxTemplates)));
    for (int slot : {0, 1}) {
        QFile file(DataFolders::templateFile(0, 1, slot));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(slot - 3600),
                                 QFileDevice::FileModificationTime));
    }
    QVERIFY(runAction("scene stuck-part"));
    for (int expected : added) {
        QString error;
        const int slot = m_core->addTemplate(1, m_core->frame(), &error);
        QCOMPARE(slot, expected);
        if (slot < 0) {
            QCOMPARE(error, text(Msg::MaxTemplateNumberIsOne));
            continue;
        }
        QVERIFY(QFile::exists(DataFolders::templateFile(0, 1, slot)));
        QVERIFY(m_core->templates()[1].isValid(slot));
    }
    QCOMPARE(m_core->templates()[1].validCount(), qMin(maxTemplates, 2 + added.size()));
}

void TestDetectionCycle::templatesAreDeletedAndReloaded_data()
{
    QTest::addColumn<bool>("byFile");
    QTest::newRow("deleted in the editor") << false;
    QTest::newRow("file gone, templates read again") << true;
}

void TestDetectionCycle::templatesAreDeletedAndReloaded()
{
    QFETCH(bool, byFile);
    QVERIFY(build("delay1=1 maxTemplates=3"));
    QVERIFY(!m_core->deleteTemplate(1, 0));
    QVERIFY(QFile::exists(DataFolders::templateFile(0, 1, 0)));

    // The stuck part's picture as a template lets it pass, until that template is gone.
    QVERIFY(runAction("scene stuck-part"));
    const int slot = m_core->addTemplate(1, m_core->frame());
    QCOMPARE(slot, 2);
    QVERIFY(runScript("on 0; expect C+ C-"));
    if (byFile) {
        QVERIFY(QFile::remove(DataFolders::templateFile(0, 1, slot)));
        m_core->reloadTemplates(1);
    } else {
        QVERIFY(m_core->deleteTemplate(1, slot));
    }
    QVERIFY(!QFile::exists(DataFolders::templateFile(0, 1, slot)));
    QVERIFY(!m_core->templates()[1].isValid(slot));
    QVERIFY(runScript("off 0; steps 2; on 0; expect C+ A+; alarm 1"));
}

QTEST_MAIN(TestDetectionCycle)
#include "tst_detectioncycle.moc"
