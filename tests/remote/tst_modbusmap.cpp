// The register map as a host sees it through libmodbus: counters, results, and the two
// commands acting on the real counters file and parameter groups.
#include "base/messagecatalogue.h"
#include "modbusclient.h"
#include "params/parametergroups.h"
#include "params/parametermanager.h"
#include "recordingcommands.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"
#include "remote/modbusmap.h"
#include "tests/params/datafolder.h"
#include "tests/records/recordtestsupport.h"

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

// What a client saw when it cleared the counters and then read the total cycles on the same
// connection: the exception the write was answered with (0 none, -1 no answer) and the total.
struct ClientSession
{
    int exception = -1;
    QVector<quint16> total;
};

quint16 wordAt(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes.at(at)) << 8 | quint8(bytes.at(at + 1)));
}

ClientSession clearThenReadWithLibmodbus(quint16 port)
{
    ClientSession seen;
    modbus_t *context = modbus_new_tcp("127.0.0.1", port);
    modbus_set_slave(context, 1);
    modbus_set_response_timeout(context, 30, 0);
    const uint16_t any = 7;
    if (modbus_connect(context) == 0) {
        if (modbus_write_registers(context, 0, 1, &any) == 1)
            seen.exception = 0;
        else if (errno > MODBUS_ENOBASE)
            seen.exception = errno - MODBUS_ENOBASE;
        seen.total.resize(2);
        if (modbus_read_registers(context, 50, 2, seen.total.data()) != 2)
            seen.total.clear();
    }
    modbus_close(context);
    modbus_free(context);
    return seen;
}

ClientSession clearThenReadFrom(quint16 port, const QHostAddress &source)
{
    ClientSession seen;
    RawModbusClient raw;
    if (!raw.connectTo(port, source))
        return seen;
    raw.send(hexBytes("0001 0000 0009 01 10 0000 0001 02 0007"));
    // Header and function code, then the echoed range or the exception code.
    const QByteArray answer = raw.receive(8);
    const bool written = answer.size() == 8 && answer.at(7) == 0x10;
    const QByteArray rest = raw.receive(written ? 4 : 1);
    if (written && rest.size() == 4)
        seen.exception = 0;
    else if (answer.size() == 8 && quint8(answer.at(7)) == 0x90 && rest.size() == 1)
        seen.exception = quint8(rest.at(0));
    raw.send(hexBytes("0002 0000 0006 01 03 0032 0002"));
    const QByteArray read = raw.receive(13);
    if (read.size() == 13)
        seen.total = {wordAt(read, 9), wordAt(read, 11)};
    return seen;
}

// From 127.0.0.1 through libmodbus, from another loopback address through a socket bound to it
// (libmodbus cannot choose its source address); in a thread of its own either way, while this
// thread's event loop runs the map.
ClientSession clearThenRead(quint16 port, const QString &client)
{
    std::future<ClientSession> session = std::async(std::launch::async, [port, client] {
        return client == QLatin1String("127.0.0.1") ? clearThenReadWithLibmodbus(port)
                                                    : clearThenReadFrom(port, QHostAddress(client));
    });
    const bool ended = QTest::qWaitFor(
            [&] { return session.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            60000);
    return ended ? session.get() : ClientSession();
}

QStringList recordLines()
{
    return recordTexts(OperationRecord::recordFile());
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
    void hostSwitchIsRefusedAsAWhole_data();
    void hostSwitchIsRefusedAsAWhole();
    void onlyListedClientsWrite_data();
    void onlyListedClientsWrite();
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
    const QStringList lines = recordLines().filter(text(Msg::CountCleared));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("127.0.0.1")), qPrintable(lines.first()));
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
        const QStringList lines =
                recordLines().filter(text(Msg::GroupRestoredTo).arg(QStringLiteral("default")));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("127.0.0.1")), qPrintable(lines.first()));
    } else {
        QVERIFY(m_host->calls.isEmpty());
        QCOMPARE(ParameterManager::instance().live().parameterGroup, 1);
    }
}

void TestModbusMap::hostSwitchIsRefusedAsAWhole_data()
{
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<QString>("checkFinds");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("recorded");

    QTest::newRow("during an alarm") << true << QString() << int(EMBXSBUSY) << false;
    QTest::newRow("group check finds a fault")
            << false << QStringLiteral("no regions") << int(EMBXSFAIL) << true;
}

void TestModbusMap::hostSwitchIsRefusedAsAWhole()
{
    QFETCH(bool, alarm);
    QFETCH(QString, checkFinds);
    QFETCH(int, error);
    QFETCH(bool, recorded);

    ParameterGroups groups;
    QCOMPARE(groups.backupParameterGroup(QStringLiteral("mouldA"), false), GroupResult::Done);
    ModbusMap map(loopback());
    map.updateModbusCounters(2);
    map.setAlarmActiveSource([&alarm] { return alarm; });
    QStringList checked;
    map.setGroupCheck([&](const QString &group) {
        checked << group;
        return checkFinds;
    });
    const quint16 port = map.server().serverPort();

    // A request that would also clear the counters is refused as a whole.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    const HostSession refused = writeRegisters(port, 0, {1, 0});
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, error);
    QVERIFY(m_host->calls.isEmpty());
    QCOMPARE(ParameterManager::instance().live().parameterGroup, 1);
    QCOMPARE(readRegisters(port, 50, 2), QVector<quint16>({0, 20}));
    const QStringList lines = recordLines().filter(QStringLiteral("127.0.0.1"));
    QCOMPARE(lines.size(), recorded ? 1 : 0);
    if (recorded) {
        QCOMPARE(checked, QStringList {QStringLiteral("default")});
        QVERIFY2(lines.first().contains(QStringLiteral("“default”"))
                         && lines.first().contains(checkFinds),
                 qPrintable(lines.first()));
    }

    // Once the alarm is over and the group passes its check, the same request goes through.
    alarm = false;
    checkFinds.clear();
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

void TestModbusMap::onlyListedClientsWrite_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QStringList>("writers");
    QTest::addColumn<QString>("client");
    QTest::addColumn<bool>("allowed");

    const QString first = QStringLiteral("127.0.0.1");
    const QString second = QStringLiteral("127.0.0.2");
    QTest::newRow("no list") << false << QStringList() << first << true;
    QTest::newRow("no list, second address") << false << QStringList() << second << true;
    QTest::newRow("listed") << true << QStringList {first} << first << true;
    QTest::newRow("second address listed") << true << QStringList {first, second} << second << true;
    QTest::newRow("unlisted") << true << QStringList {second} << first << false;
    QTest::newRow("second address unlisted") << true << QStringList {first} << second << false;
    QTest::newRow("nobody listed") << true << QStringList() << first << false;
}

// A write from a client not on the list is refused with an illegal function and changes
// nothing; the same connection's reads are answered.
void TestModbusMap::onlyListedClientsWrite()
{
    QFETCH(bool, listed);
    QFETCH(QStringList, writers);
    QFETCH(QString, client);
    QFETCH(bool, allowed);

    ModbusServer::Options options = loopback();
    if (listed) {
        options.writeClients.emplace();
        for (const QString &writer : qAsConst(writers))
            options.writeClients->append(QHostAddress(writer));
    }
    ModbusMap map(options);
    map.updateModbusCounters(2);
    QSignalSpy cleared(&map, &ModbusMap::sigCountersCleared);
    if (!allowed)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("not in modbusWriteClients")));

    const ClientSession session = clearThenRead(map.server().serverPort(), client);
    QCOMPARE(session.exception, allowed ? 0 : int(ModbusProtocol::IllegalFunction));
    QCOMPARE(session.total, allowed ? QVector<quint16>({0, 0}) : QVector<quint16>({0, 20}));
    QCOMPARE(cleared.count(), allowed ? 1 : 0);
    const QStringList lines = recordLines().filter(text(Msg::CountCleared));
    QCOMPARE(lines.size(), allowed ? 1 : 0);
    if (allowed)
        QVERIFY2(lines.first().contains(client), qPrintable(lines.first()));
}

QTEST_GUILESS_MAIN(TestModbusMap)
#include "tst_modbusmap.moc"
