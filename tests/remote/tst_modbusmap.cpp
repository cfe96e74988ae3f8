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
#include <cerrno>
#include <functional>
#include <future>
#include <modbus.h>

namespace {

ModbusServer::Options loopback()
{
    ModbusServer::Options options;
    options.address = QHostAddress::LocalHost;
    options.port = 0;
    return options;
}

// What a host saw on one connection: whether every request succeeded, the error of the one that
// failed, and the registers read.
struct HostSession
{
    bool ok = false;
    int error = 0;
    QVector<quint16> values;
};

using Requests = std::function<bool(modbus_t *client, QVector<quint16> *values)>;

// Connects a libmodbus client, makes the requests on that one connection and closes it, in a
// thread of its own.
std::future<HostSession> startHost(quint16 port, const Requests &requests)
{
    return std::async(std::launch::async, [port, requests] {
        HostSession host;
        modbus_t *client = modbus_new_tcp("127.0.0.1", port);
        modbus_set_slave(client, 1);
        modbus_set_response_timeout(client, 30, 0);
        host.ok = modbus_connect(client) == 0 && requests(client, &host.values);
        host.error = errno;
        modbus_close(client);
        modbus_free(client);
        return host;
    });
}

// A host session while this thread's event loop runs, as the GUI thread's does under the map,
// so that the map carries out a write while the host waits for its answer.
HostSession runHost(quint16 port, const Requests &requests)
{
    std::future<HostSession> session = startHost(port, requests);
    const bool ended = QTest::qWaitFor(
            [&] { return session.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            60000);
    return ended ? session.get() : HostSession();
}

Requests clearCounters()
{
    return [](modbus_t *client, QVector<quint16> *) {
        const uint16_t any = 7;
        return modbus_write_registers(client, ModbusMap::ClearCountersCommand, 1, &any) == 1;
    };
}

// Empty on failure.
QVector<quint16> readRegisters(quint16 port, int start, int count)
{
    const HostSession host = runHost(port, [=](modbus_t *client, QVector<quint16> *values) {
        values->resize(count);
        return modbus_read_registers(client, start, count, values->data()) == count;
    });
    return host.ok ? host.values : QVector<quint16>();
}

HostSession writeRegisters(quint16 port, int start, const QVector<quint16> &values)
{
    return runHost(port, [=](modbus_t *client, QVector<quint16> *) {
        return modbus_write_registers(client, start, values.size(), values.constData())
                == values.size();
    });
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
    void hostCannotSwitchGroupsDuringAnAlarm();
    void writeAnsweredAsFailedIsNotCarriedOut();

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

    // Any value clears, and the very next request already reads the cleared counters.
    const HostSession host =
            runHost(map.server().serverPort(), [](modbus_t *client, QVector<quint16> *values) {
                const uint16_t any = 7;
                values->resize(18);
                return modbus_write_registers(client, 0, 1, &any) == 1
                        && modbus_read_registers(client, 50, 18, values->data()) == 18;
            });
    QVERIFY(host.ok);
    QCOMPARE(host.values, QVector<quint16>(18, 0));
    QCOMPARE(cleared.count(), 1);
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
    // Answered once the switch has been committed, before the restart.
    QVERIFY(writeRegisters(map.server().serverPort(), 1, {quint16(index)}).ok);

    if (restarts) {
        QCOMPARE(m_host->calls, QStringList {QStringLiteral("restart")});
        QCOMPARE(ParameterManager::instance().live().parameterGroup, index);
        QVERIFY(recordLines().contains(text(Msg::GroupRestoredTo).arg(QStringLiteral("default"))));
    } else {
        QVERIFY(m_host->calls.isEmpty());
        QCOMPARE(ParameterManager::instance().live().parameterGroup, 1);
    }
}

void TestModbusMap::hostCannotSwitchGroupsDuringAnAlarm()
{
    ParameterGroups groups;
    QCOMPARE(groups.backupParameterGroup(QStringLiteral("mouldA"), false), GroupResult::Done);
    ModbusMap map(loopback());
    map.updateModbusCounters(2);
    bool alarm = true;
    map.setAlarmActiveSource([&alarm] { return alarm; });
    const quint16 port = map.server().serverPort();

    // A request that would also clear the counters is refused as a whole.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    const HostSession refused = writeRegisters(port, 0, {1, 0});
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, int(EMBXSBUSY));
    QVERIFY(m_host->calls.isEmpty());
    QCOMPARE(ParameterManager::instance().live().parameterGroup, 1);
    QCOMPARE(readRegisters(port, 50, 2), QVector<quint16>({0, 20}));

    // Once the alarm is over the same request goes through.
    alarm = false;
    QVERIFY(writeRegisters(port, 0, {1, 0}).ok);
    QCOMPARE(readRegisters(port, 50, 2), QVector<quint16>({0, 0}));
    QCOMPARE(m_host->calls, QStringList {QStringLiteral("restart")});
    QCOMPARE(ParameterManager::instance().live().parameterGroup, 0);
}

void TestModbusMap::writeAnsweredAsFailedIsNotCarriedOut()
{
    ModbusServer::Options options = loopback();
    options.writeHandlingTimeoutMs = 200;
    ModbusMap map(options);
    map.updateModbusCounters(2);
    QSignalSpy cleared(&map, &ModbusMap::sigCountersCleared);

    // With this thread held up the map cannot take the write up in time.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not taken up")));
    const HostSession host = startHost(map.server().serverPort(), clearCounters()).get();
    QVERIFY(!host.ok);
    QCOMPARE(host.error, int(EMBXSFAIL));

    // When the map gets to it, the host has been told it failed: nothing may change.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not carried out")));
    QCoreApplication::processEvents();
    QCOMPARE(cleared.count(), 0);
    QCOMPARE(readRegisters(map.server().serverPort(), 50, 2), QVector<quint16>({0, 20}));
}

QTEST_GUILESS_MAIN(TestModbusMap)
#include "tst_modbusmap.moc"
