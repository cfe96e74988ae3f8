// The monitor on a machine run by a custom IO process: a stored process that cannot run holds
// the clamp and says why; a process set as the dialogs set it is stored and runs the simulated
// machine's cycles.

#include "../cycle/boardfixture.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "cycle/customprocess.h"
#include "cycle/detectioncycle.h"
#include "cycle/ionames.h"
#include "monitor/mouldmonitor.h"
#include "params/parametermanager.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"
#include "tests/params/datafolder.h"
#include "tests/support/demoscene.h"
#include "tools/mouldsim/machinesimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <memory>

namespace {

constexpr int kTimeoutMs = 60000;
// Stored by an earlier version, or by hand: more detections than a cycle has.
const QString kBadProcess = QStringLiteral(R"({"detectCount": 40, "detectInfos": []})");

class NoOperator : public OperatorQuestion
{
public:
    bool confirm(const QString &) override { return false; }
};

DetectInfo step(int detection, int input, OutputType type, const QList<int> &outputs)
{
    DetectInfo info;
    info.detectIndex = detection;
    info.trigSignal = input;
    info.isInOrder = true;
    info.outputType = type;
    info.outputs = outputs;
    return info;
}

} // namespace

class TestCustomMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusedProcessHoldsTheClampAndSaysSo();
    void processSetByTheEngineerRunsTheMachine();

private:
    bool clampWithheld() { return !m_board.board().permitGiven(0, false); }

    QTemporaryDir m_folder;
    BoardFixture m_board;
    std::unique_ptr<MachineSimulator> m_machine;
    NoOperator m_questions;
    std::unique_ptr<MouldMonitor> m_monitor;
    // The notices of the process, shown (+) and withdrawn (-).
    QStringList m_notices;
    QStringList m_records;
};

void TestCustomMonitor::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir::setCurrent(m_folder.path()));
    QString error;
    QVERIFY2(DemoScene::write(m_folder.path(), {}, &error), qPrintable(error));
    QVERIFY2(m_board.open(&error, 500), qPrintable(error));
    QVERIFY2(m_board.installIn(m_folder.path(), &error), qPrintable(error));
    QVERIFY(setRow(CustomProcess::rowName(), kBadProcess));
    ParameterManager &manager = ParameterManager::instance();
    QVERIFY(manager.initialize() == ParameterStatus::Ready);
    // The machine type as the settings store it; start-up then loads the process.
    SystemParameters &live = manager.live();
    live.detectionMode = live.detectionModeSetting = 3;
    live.productDetectionEnabled = live.secondDetectionEnabled = 1;
    QVERIFY(manager.saveSystemParameters(live));
    MouldMonitor::loadCustomProcess(manager);
    m_machine = m_board.quickMachine();

    m_monitor = std::make_unique<MouldMonitor>(manager, m_questions);
    connect(m_monitor.get(), &MouldMonitor::sigNotice, this,
            [this](const QString &notice, bool shown) {
                if (notice.startsWith(text(Msg::SystemParameterFileError)))
                    m_notices << (shown ? "+" : "-") + notice;
            });
    QVERIFY(m_monitor->build());
    connect(&m_monitor->record(), &OperationRecord::sigRecorded, this,
            [this](const QString &, const QString &text, const QString &) { m_records << text; });
    m_monitor->start();
    QTRY_VERIFY_WITH_TIMEOUT(m_board.board().linkAlive(), kTimeoutMs);
}

void TestCustomMonitor::cleanupTestCase()
{
    m_machine.reset();
    m_monitor.reset();
}

void TestCustomMonitor::refusedProcessHoldsTheClampAndSaysSo()
{
    QCOMPARE(m_notices.size(), 1);
    const QString &notice = m_notices.first();
    QVERIFY2(notice.startsWith("+" + text(Msg::SystemParameterFileError)), qPrintable(notice));
    QVERIFY2(notice.contains(QObject::tr("检测次数%1不在%2~%3之间").arg(40).arg(2).arg(8)),
             qPrintable(notice));

    // The mould opens and the ejector comes back: nothing starts, the clamp stays withheld.
    DetectionCycle &cycle = m_monitor->cycle();
    for (int input : {0, 2}) {
        m_board.board().setInput(input, true);
        const quint64 target = cycle.steps() + 20;
        QVERIFY(QTest::qWaitFor([&] { return cycle.steps() >= target; }, kTimeoutMs));
        QVERIFY(clampWithheld());
        m_board.board().setInput(input, false);
    }
    QCOMPARE(m_monitor->counters().totalCycles, 0);
    // Restarting detection gives no permit either.
    cycle.StopDetect();
    cycle.StartDetect();
    const quint64 target = cycle.steps() + 20;
    QVERIFY(QTest::qWaitFor([&] { return cycle.steps() >= target; }, kTimeoutMs));
    QVERIFY(clampWithheld());

    // The stored text waits for the engineer, also through a settings save.
    ParameterManager &manager = m_monitor->parameterManager();
    const SystemParameters before = manager.live();
    manager.live().secondDetectionEnabled = 0;
    QVERIFY(m_monitor->saveSystemParameters(before));
    manager.closeParameterDatabase();
    QCOMPARE(rowValue(CustomProcess::rowName()), kBadProcess);
    manager.live() = before;
    QVERIFY(m_monitor->saveSystemParameters(manager.live()));
}

void TestCustomMonitor::processSetByTheEngineerRunsTheMachine()
{
    // The standard machine's order in this mode: the product when the mould is open, the
    // cavity when the ejector is back; the product step withholds the clamp as well.
    CustomProcess &process = CustomProcess::instance();
    QList<DetectInfo> infos = CustomProcess::defaultInfos();
    infos[0] = step(0, 0, OutputType::CutAll, {1});
    infos[1] = step(1, 2, OutputType::CutAll, {0});
    QVERIFY(CustomProcess::stepFault(2, infos).isEmpty());
    process.setSteps(2, infos);
    QList<int> inputs = process.inputNameIndexs();
    inputs[2] = 4;
    process.setNameIndexs(inputs, process.outputNameIndexs());
    QString error;
    QVERIFY2(m_monitor->storeCustomProcess(&error), qPrintable(error));

    QCOMPARE(m_notices.size(), 2);
    QCOMPARE(m_notices.last(), "-" + m_notices.first().mid(1));
    QCOMPARE(m_records.size(), 1);
    QVERIFY(m_records.first().startsWith(text(Msg::ModifiedSystemParameters)));
    const IoNames names = m_monitor->ioNames();
    QCOMPARE(names.inputs[2], QString("顶针退"));
    QCOMPARE(names.inputs[1], process.safetyDoorName());
    QCOMPARE(names.outputs[0], QString("允许合模"));
    m_monitor->parameterManager().closeParameterDatabase();
    const QJsonObject stored =
            QJsonDocument::fromJson(rowValue(CustomProcess::rowName()).toUtf8()).object();
    QCOMPARE(stored.value("detectCount").toInt(), 2);
    QCOMPARE(stored.value("detectInfos").toArray().at(1).toObject().value("trigSignal").toInt(), 2);

    // The machine runs its cycles on the process: both checks pass, every cycle is counted.
    m_machine->start();
    const CycleCounters &counters = m_monitor->counters();
    QTRY_VERIFY_WITH_TIMEOUT(counters.totalCycles >= 2, kTimeoutMs);
    QCOMPARE(counters.totalNgCycles, 0);
    QVERIFY(m_monitor->cycle().runStatus() != DetectionCycle::Alarm);
}

QTEST_GUILESS_MAIN(TestCustomMonitor)
#include "tst_custommonitor.moc"
