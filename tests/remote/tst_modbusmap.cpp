// The register map as a host sees it through libmodbus: counters, results, and the two
// commands acting on the real counters file and parameter groups.
#include "base/database.h"
#include "base/messagecatalogue.h"
#include "params/parametergroups.h"
#include "params/parametermanager.h"
#include "recordingcommands.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"
#include "remote/modbusmap.h"
#include "tests/params/datafolder.h"

#include <QSqlQuery>
#include <QtTest>
#include <modbus.h>

namespace {

ModbusServer::Options loopback()
{
    ModbusServer::Options options;
    options.address = QHostAddress::LocalHost;
    options.port = 0;
    return options;
}

// Reads count registers from start with a fresh libmodbus client; empty on failure.
QVector<quint16> readRegisters(quint16 port, int start, int count)
{
    modbus_t *client = modbus_new_tcp("127.0.0.1", port);
    modbus_set_slave(client, 1);
    QVector<quint16> values(count);
    const bool ok = modbus_connect(client) == 0
            && modbus_read_registers(client, start, count, values.data()) == count;
    modbus_close(client);
    modbus_free(client);
    return ok ? values : QVector<quint16>();
}

bool writeRegisters(quint16 port, int start, const QVector<quint16> &values)
{
    modbus_t *client = modbus_new_tcp("127.0.0.1", port);
    modbus_set_slave(client, 1);
    const bool ok = modbus_connect(client) == 0
            && modbus_write_registers(client, start, values.size(), values.constData())
                    == values.size();
    modbus_close(client);
    modbus_free(client);
    return ok;
}

QStringList recordLines()
{
    QStringList lines;
    QSqlQuery query(Database::open(OperationRecord::recordFile()));
    query.exec(QStringLiteral("SELECT remarks FROM RECORD"));
    while (query.next())
        lines << query.value(0).toString();
    return lines;
}

} // namespace

class TestModbusMap : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void publishesCountersAndChecks();
    void hostClearsTheCounters();
    void hostSwitchesTheParameterGroup_data();
    void hostSwitchesTheParameterGroup();

private:
    std::unique_ptr<DataFolder> m_folder;
    std::unique_ptr<RecordingCommands> m_host;
};

void TestModbusMap::init()
{
    m_folder = std::make_unique<DataFolder>();
    QVERIFY(m_folder->isValid());
    QCOMPARE(ParameterManager::instance().initialize(), ParameterStatus::Ready);
    QVERIFY(OperationRecord::instance().open());
    m_host = std::make_unique<RecordingCommands>();
    CycleCounters &counters = CycleCounters::instance();
    counters.cycles = {10, 20};
    counters.ngCycles = {1, 2};
    counters.totalCycles = 20;
    counters.totalNgCycles = 3;
    QVERIFY(counters.CountWrite());
}

void TestModbusMap::cleanup()
{
    OperationRecord::instance().close();
    ParameterManager::instance().closeParameterDatabase();
    m_host.reset();
    m_folder.reset();
}

void TestModbusMap::publishesCountersAndChecks()
{
    ModbusMap map(loopback());
    map.setRunning(true);
    map.updateModbusCounters(2);
    map.publishCheck({{true, true, true}, {false, false, true}});
    map.updateModbusTemperatures({-12, 70000});

    const quint16 port = map.server().serverPort();
    QCOMPARE(readRegisters(port, 0, 1), QVector<quint16>({1}));
    QCOMPARE(readRegisters(port, 50, 18),
             QVector<quint16>({0, 20, 0, 3, 0, 17, 0, 10, 0, 1, 0, 9, 0, 20, 0, 2, 0, 18}));
    QCOMPARE(readRegisters(port, 150, 9), QVector<quint16>({2, 2, 1, 1, 1, 1, 2, 2, 1}));
    QCOMPARE(readRegisters(port, 200, 4), QVector<quint16>({0xFFFF, 0xFFF4, 0x0001, 0x1170}));
    // Cameras not in use stay 0.
    QCOMPARE(readRegisters(port, 68, 6), QVector<quint16>(6, 0));
}

void TestModbusMap::hostClearsTheCounters()
{
    ModbusMap map(loopback());
    map.updateModbusCounters(2);
    QSignalSpy cleared(&map, &ModbusMap::sigCountersCleared);

    // Any value clears.
    QVERIFY(writeRegisters(map.server().serverPort(), 0, {7}));
    QTRY_COMPARE_WITH_TIMEOUT(cleared.count(), 1, 10000);
    QCOMPARE(readRegisters(map.server().serverPort(), 50, 18), QVector<quint16>(18, 0));
    QFile file(CycleCounters::fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("0 ").repeated(18));
    QVERIFY(recordLines().contains(text(Msg::CountCleared)));
    QVERIFY(m_host->calls.isEmpty());
}

void TestModbusMap::hostSwitchesTheParameterGroup_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("restarts");

    // The groups in name order: "default" at 0, "mouldA" at 1, active since its backup.
    QTest::newRow("another group") << 0 << true;
    QTest::newRow("the active group") << 1 << false;
    QTest::newRow("beyond the list") << 5 << false;
}

void TestModbusMap::hostSwitchesTheParameterGroup()
{
    QFETCH(int, index);
    QFETCH(bool, restarts);

    ParameterGroups groups;
    QCOMPARE(groups.backupParameterGroup(QStringLiteral("mouldA"), false), GroupResult::Done);
    QCOMPARE(ParameterGroups::groupNames(),
             QStringList({QStringLiteral("default"), QStringLiteral("mouldA")}));
    QCOMPARE(ParameterManager::instance().live().parameterGroup, 1);
    ModbusMap map(loopback());
    QVERIFY(writeRegisters(map.server().serverPort(), 1, {quint16(index)}));

    if (restarts) {
        QTRY_COMPARE_WITH_TIMEOUT(m_host->calls, QStringList {QStringLiteral("restart")}, 10000);
        QCOMPARE(ParameterManager::instance().live().parameterGroup, index);
        QVERIFY(recordLines().contains(text(Msg::GroupRestoredTo).arg(QStringLiteral("default"))));
    } else {
        // A write that is announced and handled without effect: wait for the handling.
        QSignalSpy changes(&map.server(), &ModbusServer::sigWriteChange);
        QVERIFY(writeRegisters(map.server().serverPort(), 3, {1}));
        QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 10000);
        QCoreApplication::processEvents();
        QVERIFY(m_host->calls.isEmpty());
        QCOMPARE(ParameterManager::instance().live().parameterGroup, 1);
    }
}

QTEST_GUILESS_MAIN(TestModbusMap)
#include "tst_modbusmap.moc"
