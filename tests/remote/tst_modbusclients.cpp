// The server checked by independent standard clients: libmodbus and the mbpoll tool.
#include "remote/modbusserver.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <memory>
#include <modbus.h>

namespace {

// Closes, then frees, a libmodbus context when its unique_ptr goes, so every early return of a
// test releases the connection.
struct ModbusContextDeleter
{
    void operator()(modbus_t *context) const
    {
        modbus_close(context);
        modbus_free(context);
    }
};
using ModbusContext = std::unique_ptr<modbus_t, ModbusContextDeleter>;

// Null when the context, the unit or the connection cannot be set up; the ten-second response
// timeout is set only on a connected context.
ModbusContext connectLibmodbus(quint16 port, int unit = 1)
{
    ModbusContext context(modbus_new_tcp("127.0.0.1", port));
    if (!context || modbus_set_slave(context.get(), unit) != 0
        || modbus_connect(context.get()) != 0)
        return nullptr;
    modbus_set_response_timeout(context.get(), 10, 0);
    return context;
}

// Runs mbpoll once against the server; its output, or a failure message.
QString mbpoll(quint16 port, const QStringList &arguments)
{
    QProcess process;
    // mbpoll in TCP mode to slave 1, references counted from 0, a single poll, a 5 s timeout and
    // the server's port; each caller adds registers, type, host and any values.
    process.start(QStringLiteral("mbpoll"),
                  QStringList {QStringLiteral("-m"), QStringLiteral("tcp"), QStringLiteral("-a"),
                               QStringLiteral("1"), QStringLiteral("-0"), QStringLiteral("-1"),
                               QStringLiteral("-o"), QStringLiteral("5"), QStringLiteral("-p"),
                               QString::number(port)}
                          + arguments);
    // The 30 s bound leaves room for mbpoll's own timeout; on expiry this message is returned
    // instead, so the caller's contains() check fails and prints it.
    if (!process.waitForFinished(30000))
        return QStringLiteral("mbpoll did not finish");
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

class TestModbusClients : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void libmodbusReadsTheMap_data();
    void libmodbusReadsTheMap();
    void libmodbusGetsStandardExceptions();
    void libmodbusWritesAreAnnounced();
    void mbpollReadsAndWrites();

private:
    // Rebuilt by init() before each test function, so no table or write carries over between them.
    std::unique_ptr<ModbusServer> m_server;
};

void TestModbusClients::init()
{
    ModbusServer::Options options;
    options.address = QHostAddress::LocalHost;
    // Port 0 lets the system pick a free port; the tests read it back with serverPort().
    options.port = 0;
    m_server = std::make_unique<ModbusServer>(options);
    QVERIFY(m_server->isListening());
    m_server->setReadRegister(0, 1);
    // Each 32-bit value takes two registers, high word first, as MODBUS_GET_INT32_FROM_INT16 and
    // mbpoll's -B read them; 54 holds 123456 - 7 = 123449.
    m_server->setReadValue32(50, 123456);
    m_server->setReadValue32(52, 7);
    m_server->setReadValue32(54, 123456 - 7);
    m_server->setReadValue32(200, -35);
}

void TestModbusClients::libmodbusReadsTheMap_data()
{
    QTest::addColumn<int>("unit");

    QTest::newRow("unit 1") << 1;
    // What a client addressing the device by its IP address is told to use.
    QTest::newRow("unit 255") << MODBUS_TCP_SLAVE;
    // Unit 0 is in the server's default unit list as well, so libmodbus gets an answer for it too.
    QTest::newRow("unit 0") << 0;
}

void TestModbusClients::libmodbusReadsTheMap()
{
    QFETCH(int, unit);

    ModbusContext client = connectLibmodbus(m_server->serverPort(), unit);
    QVERIFY(client);
    uint16_t registers[6] = {};
    QCOMPARE(modbus_read_registers(client.get(), 50, 6, registers), 6);
    QCOMPARE(MODBUS_GET_INT32_FROM_INT16(registers, 0), 123456);
    QCOMPARE(MODBUS_GET_INT32_FROM_INT16(registers, 2), 7);
    QCOMPARE(MODBUS_GET_INT32_FROM_INT16(registers, 4), 123449);
    QCOMPARE(modbus_read_registers(client.get(), 200, 2, registers), 2);
    QCOMPARE(MODBUS_GET_INT32_FROM_INT16(registers, 0), -35);
    uint16_t all[125] = {};
    // 125 is the largest count one read may ask for, and 375 + 125 ends exactly at register 499,
    // the last of the map.
    QCOMPARE(modbus_read_registers(client.get(), 375, 125, all), 125);
}

void TestModbusClients::libmodbusGetsStandardExceptions()
{
    ModbusContext client = connectLibmodbus(m_server->serverPort());
    QVERIFY(client);
    uint16_t registers[5] = {};
    // 498 + 5 runs past register 499, so the server answers exception 02, which libmodbus puts in
    // errno as EMBXILADD.
    QCOMPARE(modbus_read_registers(client.get(), 498, 5, registers), -1);
    QCOMPARE(errno, int(EMBXILADD));
    // A single-register write uses function 06, which the map does not serve: exception 01,
    // EMBXILFUN.
    QCOMPARE(modbus_write_register(client.get(), 3, 9), -1);
    QCOMPARE(errno, int(EMBXILFUN));
    // The connection stays usable after exceptions.
    QCOMPARE(modbus_read_registers(client.get(), 0, 1, registers), 1);
    QCOMPARE(registers[0], uint16_t(1));
}

void TestModbusClients::libmodbusWritesAreAnnounced()
{
    QSignalSpy announced(m_server.get(), &ModbusServer::sigWriteChange);
    ModbusContext client = connectLibmodbus(m_server->serverPort());
    QVERIFY(client);
    const uint16_t values[2] = {7, 3};
    QCOMPARE(modbus_write_registers(client.get(), 0, 2, values), 2);
    // QTRY polls for up to ten seconds, processing events, until the signal has been counted.
    QTRY_COMPARE_WITH_TIMEOUT(announced.count(), 1, 10000);
    QCOMPARE(announced.at(0).at(0).value<QList<int>>(), QList<int>({0, 1}));
    quint16 group = 0;
    // writtenRegister reads the table of written values, where register 1 now holds the 3 just
    // sent.
    m_server->writtenRegister(1, group);
    QCOMPARE(group, quint16(3));
}

void TestModbusClients::mbpollReadsAndWrites()
{
    const QString read =
            mbpoll(m_server->serverPort(),
                   {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-t"),
                    QStringLiteral("4:int"), QStringLiteral("-B"), QStringLiteral("-c"),
                    QStringLiteral("3"), QStringLiteral("127.0.0.1")});
    // With -t 4:int and -B, mbpoll joins each register pair high word first and prints the first
    // reference of each pair.
    QVERIFY2(read.contains(QStringLiteral("[50]: \t123456")), qPrintable(read));
    QVERIFY2(read.contains(QStringLiteral("[52]: \t7")), qPrintable(read));
    QVERIFY2(read.contains(QStringLiteral("[54]: \t123449")), qPrintable(read));

    // One value goes out as function 06, which the map does not offer; two as function 16.
    const QString single =
            mbpoll(m_server->serverPort(),
                   {QStringLiteral("-r"), QStringLiteral("2"), QStringLiteral("-t"),
                    QStringLiteral("4"), QStringLiteral("127.0.0.1"), QStringLiteral("7")});
    QVERIFY2(single.contains(QStringLiteral("Illegal function")), qPrintable(single));

    // Created after the refused single write, so its count covers only the two-value write below.
    QSignalSpy announced(m_server.get(), &ModbusServer::sigWriteChange);
    const QString write = mbpoll(m_server->serverPort(),
                                 {QStringLiteral("-r"), QStringLiteral("2"), QStringLiteral("-t"),
                                  QStringLiteral("4"), QStringLiteral("127.0.0.1"),
                                  QStringLiteral("7"), QStringLiteral("9")});
    QVERIFY2(write.contains(QStringLiteral("Written 2 references")), qPrintable(write));
    QTRY_COMPARE_WITH_TIMEOUT(announced.count(), 1, 10000);
    // Registers 2 and 3 are announced together in one signal.
    QCOMPARE(announced.at(0).at(0).value<QList<int>>(), QList<int>({2, 3}));
}

QTEST_GUILESS_MAIN(TestModbusClients)
#include "tst_modbusclients.moc"
