// The whole monitor without a panel: built from a data folder, run beside the simulated machine
// on a pseudo-terminal, and read by a Modbus host over loopback, as a plant's host reads it.

#include "../cycle/boardfixture.h"
#include "base/globals.h"
#include "base/operatorquestion.h"
#include "cycle/cameracore.h"
#include "cycle/detectioncycle.h"
#include "monitor/mouldmonitor.h"
#include "params/parametermanager.h"
#include "params/session.h"
#include "records/cyclecounters.h"
#include "remote/modbusmap.h"
#include "tests/support/demoscene.h"
#include "tools/mouldsim/machinesimulator.h"

#include <QtTest>
#include <memory>
#include <modbus.h>

namespace {

constexpr int kTimeoutMs = 60000;

// Nothing is asked without a panel; a question would be declined.
class NoOperator : public OperatorQuestion
{
public:
    bool confirm(const QString &text) override
    {
        asked << text;
        return false;
    }
    QStringList asked;
};

struct ModbusContext
{
    void operator()(modbus_t *context) const
    {
        modbus_close(context);
        modbus_free(context);
    }
};

// One holding register as libmodbus reads it; -1 without an answer.
int readRegister(quint16 port, int address)
{
    std::unique_ptr<modbus_t, ModbusContext> context(modbus_new_tcp("127.0.0.1", port));
    modbus_set_slave(context.get(), 1);
    quint16 value = 0;
    if (modbus_connect(context.get()) != 0
        || modbus_read_registers(context.get(), address, 1, &value) != 1)
        return -1;
    return value;
}

} // namespace

class TestMouldMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void runsTheMachinesCyclesWithoutAPanel();

private:
    QTemporaryDir m_folder;
    BoardFixture m_board;
    std::unique_ptr<MachineSimulator> m_machine;
    NoOperator m_questions;
    std::unique_ptr<MouldMonitor> m_monitor;
};

void TestMouldMonitor::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir::setCurrent(m_folder.path()));
    QString error;
    QVERIFY2(DemoScene::write(m_folder.path(), {}, &error), qPrintable(error));
    QVERIFY2(m_board.open(&error, 500), qPrintable(error));
    QVERIFY2(m_board.installIn(m_folder.path(), &error), qPrintable(error));
    QVERIFY(ParameterManager::instance().initialize() == ParameterStatus::Ready);
    // Nobody opens the door.
    m_machine = m_board.quickMachine();

    m_monitor = std::make_unique<MouldMonitor>(ParameterManager::instance(), m_questions);
    QVERIFY(m_monitor->build());
    m_monitor->start();
    QTRY_VERIFY_WITH_TIMEOUT(m_board.board().linkAlive(), kTimeoutMs);
    m_machine->start();
}

void TestMouldMonitor::cleanupTestCase()
{
    m_machine.reset();
    m_monitor.reset();
}

// No widget anywhere: the cycles are judged and counted, the permits follow the verdicts and a
// host reads that the monitor runs.
void TestMouldMonitor::runsTheMachinesCyclesWithoutAPanel()
{
    QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
    QVERIFY(m_questions.asked.isEmpty());
    QCOMPARE(cameraCount, 1);
    QVERIFY(!simulationMode);

    const CycleCounters &counters = m_monitor->counters();
    const int before = counters.totalCycles;
    QTRY_VERIFY_WITH_TIMEOUT(counters.totalCycles >= before + 2, kTimeoutMs);
    QCOMPARE(counters.cycles[0], counters.totalCycles);
    QCOMPARE(counters.totalNgCycles, 0);
    QVERIFY(m_monitor->cores().first()->resultOk());
    QVERIFY(m_monitor->cycle().cycleState() != DetectionCycle::Stopped);

    const quint16 port = m_monitor->modbus().server().serverPort();
    QCOMPARE(readRegister(port, ModbusMap::RunningRegister), 1);
    QCOMPARE(readRegister(port, ModbusMap::AlarmStopRegister), 0);
    // The check results of the last cycle: camera 1 and all cameras OK.
    QCOMPARE(readRegister(port, ModbusMap::CheckResultRegister), 1);
    QCOMPARE(readRegister(port, ModbusMap::CameraCheckRegister), 1);
}

QTEST_GUILESS_MAIN(TestMouldMonitor)
#include "tst_mouldmonitor.moc"
