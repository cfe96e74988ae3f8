/*
 * Checks ModbusServer byte for byte: each test writes exact Modbus TCP frames through
 * RawModbusClient and compares the exact bytes that come back. init() starts a fresh server before
 * each test on a system-chosen loopback port, capped at four connections, with registers 0–1 and
 * 498–499 filled. Most tests append kProbe, whose known reply proves that everything sent before
 * it was handled, including requests that get no answer. Other tests cover connection limits, idle
 * and keep-alive handling, panel.ini settings, and the ticket handshake that holds a write until
 * claimWrite() and completeWrite() answer it.
 */
#include "modbusclient.h"
#include "remote/modbusserver.h"
#include "workfolder.h"

#include <QSignalSpy>
#include <QtTest>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// A read of register 0 whose answer shows that everything sent before it was handled.
const QByteArray kProbe = hexBytes("7777 0000 0006 01 03 0000 0001");
// Length 5 counts unit, function, byte count and the two data bytes; 0102 is what init() stores in
// register 0.
const QByteArray kProbeReply = hexBytes("7777 0000 0005 01 03 02 0102");

ModbusServer::Options loopback()
{
    ModbusServer::Options options;
    options.address = QHostAddress::LocalHost;
    options.port = 0;
    options.maxConnections = 4;
    return options;
}

QByteArray withUnit(QByteArray frame, quint8 unit)
{
    // Byte 6 is the unit identifier, after transaction, protocol and length of two bytes each; the
    // frame arrives by value, so the caller's copy keeps its unit.
    frame[6] = static_cast<char>(unit);
    return frame;
}

// Every read of register 0 with transaction identifiers first, first + 1, ..., and their
// answers, in one stream each.
QPair<QByteArray, QByteArray> reads(int first, int count)
{
    QPair<QByteArray, QByteArray> stream;
    for (int id = first; id < first + count; ++id) {
        // Identifiers go out high byte first: 0x100 becomes 01 00, and 0x100 + 3999 = 0x109F
        // becomes 10 9F.
        const char transaction[] = {char(id >> 8), char(id & 0xFF)};
        stream.first += QByteArray(transaction, 2) + hexBytes("0000 0006 01 03 0000 0001");
        stream.second += QByteArray(transaction, 2) + hexBytes("0000 0005 01 03 02 0102");
    }
    return stream;
}

// The descriptor of the server's end of the connection between two local ports: the server
// runs in this process, so its accepted socket is one of ours.
int acceptedDescriptor(quint16 serverPort, quint16 peerPort)
{
    // Descriptors that are not connected IPv4 sockets fail getsockname or getpeername and are
    // skipped; the client's own socket has the two ports the other way round, so only the server's
    // end matches. -1 when none does.
    for (int descriptor = 0; descriptor < 4096; ++descriptor) {
        sockaddr_storage local {};
        sockaddr_storage peer {};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        if (::getsockname(descriptor, reinterpret_cast<sockaddr *>(&local), &localLength) != 0
            || ::getpeername(descriptor, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0
            || local.ss_family != AF_INET || peer.ss_family != AF_INET)
            continue;
        if (ntohs(reinterpret_cast<sockaddr_in *>(&local)->sin_port) == serverPort
            && ntohs(reinterpret_cast<sockaddr_in *>(&peer)->sin_port) == peerPort)
            return descriptor;
    }
    return -1;
}

int socketOption(int descriptor, int level, int option)
{
    int value = -1;
    socklen_t length = sizeof value;
    // -1 when getsockopt fails, which fails every check that uses the result.
    return ::getsockopt(descriptor, level, option, &value, &length) == 0 ? value : -1;
}

} // namespace

class TestModbusServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void answersEveryRequestExactly_data();
    void answersEveryRequestExactly();
    void writesAreStoredAndAnnounced();
    void keepsFramesApartOnOneConnection();
    void dropsAPeerThatDoesNotSpeakModbus_data();
    void dropsAPeerThatDoesNotSpeakModbus();
    void clientsNeverSeeEachOthersReplies();
    void capsConnectionsAndFreesClosedOnes();
    void staysSilentWhenThePortIsTaken();
    void answersTheConfiguredUnits_data();
    void answersTheConfiguredUnits();
    void readsItsSettings_data();
    void readsItsSettings();
    void closesIdleConnections();
    void keepsAliveEveryConnection();
    void holdsAWriteUntilItIsHandled_data();
    void holdsAWriteUntilItIsHandled();
    void forgetsAHeldWriteWhenThePeerLeaves();

private:
    std::unique_ptr<ModbusServer> m_server;
};

void TestModbusServer::init()
{
    m_server = std::make_unique<ModbusServer>(loopback());
    QVERIFY(m_server->isListening());
    // Registers 0 and 1 hold 0102 and 0304, which the probe and most reads expect.
    m_server->setReadRegisters(0, {0x0102, 0x0304});
    // 498 and 499 are the last two registers of the map; reads crossing 500 are refused below.
    m_server->setReadRegisters(498, {0xAAAA, 0xBBBB});
}

void TestModbusServer::answersEveryRequestExactly_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("read two registers") << hexBytes("0001 0000 0006 01 03 0000 0002")
                                        << hexBytes("0001 0000 0007 01 03 04 0102 0304");
    // 01F2 is 498: the last two registers still read.
    QTest::newRow("read the last two registers") << hexBytes("BEEF 0000 0006 01 03 01F2 0002")
                                                 << hexBytes("BEEF 0000 0007 01 03 04 AAAA BBBB");
    // 498 + 5 passes register 499: exception 02, illegal data address, under function 0x83.
    QTest::newRow("read crossing register 500")
            << hexBytes("0002 0000 0006 01 03 01F2 0005") << hexBytes("0002 0000 0003 01 83 02");
    QTest::newRow("read from register 500")
            << hexBytes("0003 0000 0006 01 03 01F4 0001") << hexBytes("0003 0000 0003 01 83 02");
    // A count outside 1 to 125 is exception 03, illegal data value, whether 0 or 126.
    QTest::newRow("read of 0 registers")
            << hexBytes("0004 0000 0006 01 03 0000 0000") << hexBytes("0004 0000 0003 01 83 03");
    QTest::newRow("read of 126 registers")
            << hexBytes("0005 0000 0006 01 03 0000 007E") << hexBytes("0005 0000 0003 01 83 03");
    // Length 7 accounts for the extra byte, so the frame is whole but one byte too long for a
    // read: exception 03, and the probe behind it is still answered.
    QTest::newRow("read with trailing byte")
            << hexBytes("0006 0000 0007 01 03 0000 0001 00") << hexBytes("0006 0000 0003 01 83 03");
    // Function 06 is not served: exception 01 under 0x86.
    QTest::newRow("write single register (06)")
            << hexBytes("0007 0000 0006 01 06 0000 0001") << hexBytes("0007 0000 0003 01 86 01");
    // 01F3 is 499, so three registers run past the end: exception 02.
    QTest::newRow("write crossing register 500")
            << hexBytes("0008 0000 000D 01 10 01F3 0003 06 0001 0002 0003")
            << hexBytes("0008 0000 0003 01 90 02");
    // A byte count of 3 for two registers, which need 4: exception 03.
    QTest::newRow("write with wrong byte count")
            << hexBytes("0009 0000 000B 01 10 0005 0002 03 0001 0002")
            << hexBytes("0009 0000 0003 01 90 03");
    // A count of 124 with a zero byte count and no data is refused with exception 03.
    QTest::newRow("write of 124 registers")
            << hexBytes("000A 0000 0007 01 10 0000 007C 00") << hexBytes("000A 0000 0003 01 90 03");
    // Unit 2 is not in the default list: no reply at all, so only the probe's answer comes back.
    QTest::newRow("unit identifier 2")
            << hexBytes("000B 0000 0006 02 03 0000 0001") << QByteArray();
}

void TestModbusServer::answersEveryRequestExactly()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);

    RawModbusClient client;
    QVERIFY(client.connectTo(m_server->serverPort()));
    client.send(request + kProbe);
    // Both answers are taken as one block, so a missing, extra or reordered byte shows as a
    // mismatch.
    QCOMPARE(client.receive(reply.size() + kProbeReply.size()), reply + kProbeReply);
}

void TestModbusServer::writesAreStoredAndAnnounced()
{
    QSignalSpy announced(m_server.get(), &ModbusServer::sigWriteChange);
    RawModbusClient client;
    QVERIFY(client.connectTo(m_server->serverPort()));
    // The reply to function 16 echoes the start and the count written.
    const QByteArray reply = hexBytes("0010 0000 0006 01 10 01F2 0002");
    client.send(hexBytes("0010 0000 000B 01 10 01F2 0002 04 1234 5678"));
    QCOMPARE(client.receive(reply.size()), reply);

    QTRY_COMPARE_WITH_TIMEOUT(announced.count(), 1, 10000);
    // The signal carries the written addresses, a ticket and the writing client's address, in that
    // order.
    QCOMPARE(announced.at(0).at(0).value<QList<int>>(), QList<int>({498, 499}));
    // Without a handler nothing waits for a ticket.
    QCOMPARE(announced.at(0).at(1).value<quint64>(), quint64(0));
    QCOMPARE(announced.at(0).at(2).value<QHostAddress>(), QHostAddress(QHostAddress::LocalHost));
    quint16 value = 0;
    m_server->writtenRegister(499, value);
    QCOMPARE(value, quint16(0x5678));
    // The tables share addresses, not contents.
    client.send(hexBytes("0011 0000 0006 01 03 01F3 0001"));
    // Register 499 still reads BBBB as set in init(), not the 5678 just written.
    QCOMPARE(client.receive(11), hexBytes("0011 0000 0005 01 03 02 BBBB"));
}

void TestModbusServer::keepsFramesApartOnOneConnection()
{
    RawModbusClient client;
    QVERIFY(client.connectTo(m_server->serverPort()));
    const QByteArray first = hexBytes("0021 0000 0006 01 03 0000 0001");
    const QByteArray second = hexBytes("0022 0000 0006 01 03 0001 0001");

    // Two requests in one segment: both answered, in order.
    client.send(first + second);
    // 22 bytes are two 11-byte replies, each with its own transaction identifier.
    QCOMPARE(client.receive(22),
             hexBytes("0021 0000 0005 01 03 02 0102"
                      "0022 0000 0005 01 03 02 0304"));

    // A request arriving one byte at a time is answered once it is whole.
    for (char byte : second) {
        // Each single byte is written before the check, and nothing may have come back while the
        // frame is incomplete.
        client.send(QByteArray(1, byte));
        QCOMPARE(client.socket.bytesAvailable(), 0);
    }
    QCOMPARE(client.receive(11), hexBytes("0022 0000 0005 01 03 02 0304"));
}

void TestModbusServer::dropsAPeerThatDoesNotSpeakModbus_data()
{
    QTest::addColumn<QByteArray>("junk");

    QByteArray noise(64 * 1024, '\0');
    quint32 state = 12345;
    for (char &byte : noise) {
        // A fixed-seed linear congruential generator, so the noise is the same on every run; each
        // byte is the top eight bits of the state.
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    QTest::newRow("64 KiB of noise") << noise;
    // Modbus TCP frames carry protocol identifier 0; any other value is not Modbus.
    QTest::newRow("protocol identifier 1") << hexBytes("0001 0001 0006 01 03 0000 0001");
    // A length field of 0x0200, 512, is more than any Modbus TCP frame holds.
    QTest::newRow("length beyond a frame") << hexBytes("0001 0000 0200 01 03 0000 0001");
}

void TestModbusServer::dropsAPeerThatDoesNotSpeakModbus()
{
    QFETCH(QByteArray, junk);

    RawModbusClient bad;
    QVERIFY(bad.connectTo(m_server->serverPort()));
    bad.send(junk);
    // The server closes the connection instead of answering.
    QVERIFY(bad.waitForClose());

    // A new connection right after is still served, so only the bad peer was dropped.
    RawModbusClient good;
    QVERIFY(good.connectTo(m_server->serverPort()));
    good.send(kProbe);
    QCOMPARE(good.receive(kProbeReply.size()), kProbeReply);
}

void TestModbusServer::clientsNeverSeeEachOthersReplies()
{
    RawModbusClient a;
    RawModbusClient b;
    QVERIFY(a.connectTo(m_server->serverPort()));
    QVERIFY(b.connectTo(m_server->serverPort()));
    const QByteArray readA = hexBytes("00A1 0000 0006 01 03 0000 0001");
    const QByteArray readB = hexBytes("00B1 0000 0006 01 03 0001 0001");
    // Each client's request is split so that the halves interleave at the server.
    a.send(readA.left(5));
    // Five of a's twelve bytes went first; b now sends seven, then each sends the rest, so both
    // requests are partial at the same time.
    b.send(readB.left(7));
    a.send(readA.mid(5));
    b.send(readB.mid(7));
    QCOMPARE(a.receive(11), hexBytes("00A1 0000 0005 01 03 02 0102"));
    QCOMPARE(b.receive(11), hexBytes("00B1 0000 0005 01 03 02 0304"));
}

void TestModbusServer::capsConnectionsAndFreesClosedOnes()
{
    std::vector<std::unique_ptr<RawModbusClient>> clients;
    // An answered probe shows each connection was taken up by the server, not just queued by the
    // system.
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<RawModbusClient>());
        QVERIFY(clients.back()->connectTo(m_server->serverPort()));
        clients.back()->send(kProbe);
        QCOMPARE(clients.back()->receive(kProbeReply.size()), kProbeReply);
    }
    RawModbusClient refused;
    // The fifth client's TCP connect still succeeds; the server then closes it.
    QVERIFY(refused.connectTo(m_server->serverPort()));
    QVERIFY(refused.waitForClose());

    QCOMPARE(m_server->connectionCount(), 4);

    // A peer that leaves frees its place.
    clients.front()->socket.disconnectFromHost();
    clients.erase(clients.begin());
    // The count falls only once the server has seen the close, hence the polling wait.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->connectionCount(), 3, 10000);
    RawModbusClient late;
    QVERIFY(late.connectTo(m_server->serverPort()));
    late.send(kProbe);
    QCOMPARE(late.receive(kProbeReply.size()), kProbeReply);
}

void TestModbusServer::staysSilentWhenThePortIsTaken()
{
    ModbusServer::Options taken = loopback();
    taken.port = m_server->serverPort();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot listen")));
    ModbusServer second(taken);
    // Construction still succeeds; only isListening() reports the failure.
    QVERIFY(!second.isListening());
    second.setReadRegister(0, 5); // still usable as a table
    RawModbusClient client;
    QVERIFY(client.connectTo(m_server->serverPort()));
    client.send(kProbe);
    // The first server keeps its port and answers as before.
    QCOMPARE(client.receive(kProbeReply.size()), kProbeReply);
}

void TestModbusServer::answersTheConfiguredUnits_data()
{
    QTest::addColumn<QVector<quint8>>("units");
    QTest::addColumn<quint8>("unit");
    QTest::addColumn<bool>("answered");

    // The defaults answer units 1, 0 and 255 and nothing else, as the rows below expect.
    const QVector<quint8> byDefault = ModbusServer::Options().unitIds;
    QTest::newRow("unit 1") << byDefault << quint8(1) << true;
    QTest::newRow("unit 0") << byDefault << quint8(0) << true;
    QTest::newRow("unit 255") << byDefault << quint8(255) << true;
    QTest::newRow("unit 7") << byDefault << quint8(7) << false;
    QTest::newRow("unit 7 configured") << QVector<quint8> {7} << quint8(7) << true;
    QTest::newRow("unit 1 not configured") << QVector<quint8> {7} << quint8(1) << false;
}

void TestModbusServer::answersTheConfiguredUnits()
{
    QFETCH(QVector<quint8>, units);
    QFETCH(quint8, unit);
    QFETCH(bool, answered);

    ModbusServer::Options options = loopback();
    options.unitIds = units;
    ModbusServer server(options);
    server.setReadRegisters(0, {0x0102});
    RawModbusClient client;
    QVERIFY(client.connectTo(server.serverPort()));
    // The probe behind the request shows that the request was handled, answered or not, and
    // that the connection stayed open.
    const QByteArray probe = withUnit(kProbe, units.first());
    const QByteArray probeReply = withUnit(kProbeReply, units.first());
    // An unanswered request leaves only the probe's reply to wait for.
    const QByteArray reply =
            answered ? withUnit(hexBytes("0001 0000 0005 01 03 02 0102"), unit) : QByteArray();
    client.send(withUnit(hexBytes("0001 0000 0006 01 03 0000 0001"), unit) + probe);
    QCOMPARE(client.receive(reply.size() + probeReply.size()), reply + probeReply);
}

void TestModbusServer::readsItsSettings_data()
{
    QTest::addColumn<QByteArray>("panelIni");
    QTest::addColumn<QVector<quint8>>("units");
    QTest::addColumn<int>("idleSeconds");
    // "*" when every client may write.
    QTest::addColumn<QStringList>("writers");
    QTest::addColumn<QString>("warning");

    const QVector<quint8> byDefault {1, 0, 255};
    const QStringList anyone {QStringLiteral("*")};
    // Without panel.ini: units 1, 0 and 255, a 60 s idle timeout and writes from any client.
    QTest::newRow("no file") << QByteArray() << byDefault << 60 << anyone << QString();
    QTest::newRow("spaces, idle timeout off")
            << QByteArray("modbusUnitIds=1 7  9\nmodbusIdleTimeout=0\n")
            << QVector<quint8> {1, 7, 9} << 0 << anyone << QString();
    QTest::newRow("commas") << QByteArray("modbusUnitIds=255, 3,4\nmodbusIdleTimeout=5\n")
                            << QVector<quint8> {255, 3, 4} << 5 << anyone << QString();
    // One id above 255 rejects the whole list: the defaults stay and a warning names the key.
    QTest::newRow("unit above 255") << QByteArray("modbusUnitIds=1 256\n") << byDefault << 60
                                    << anyone << QStringLiteral("modbusUnitIds");
    QTest::newRow("empty unit list") << QByteArray("modbusUnitIds=\n") << byDefault << 60 << anyone
                                     << QStringLiteral("modbusUnitIds");
    QTest::newRow("negative idle timeout") << QByteArray("modbusIdleTimeout=-1\n") << byDefault
                                           << 60 << anyone << QStringLiteral("modbusIdleTimeout");
    // An empty list leaves writes open to any client, without a warning.
    QTest::newRow("empty write clients")
            << QByteArray("modbusWriteClients=\n") << byDefault << 60 << anyone << QString();
    QTest::newRow("IPv4 and IPv6 write clients")
            << QByteArray("modbusWriteClients=192.168.1.20  fd00::20\n") << byDefault << 60
            << QStringList {QStringLiteral("192.168.1.20"), QStringLiteral("fd00::20")}
            << QString();
    QTest::newRow("write clients with commas")
            << QByteArray("modbusWriteClients=10.0.0.1,10.0.0.2\n") << byDefault << 60
            << QStringList {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")} << QString();
    // A typing error must not open writes to everybody.
    QTest::newRow("mistyped write client")
            << QByteArray("modbusWriteClients=10.0.0.1 10.0.0.300\n") << byDefault << 60
            << QStringList {QStringLiteral("10.0.0.1")} << QStringLiteral("10.0.0.300");
    // When no address parses, the list is empty, so no client may write, and the warning names the
    // entry.
    QTest::newRow("no usable write client") << QByteArray("modbusWriteClients=plc\n") << byDefault
                                            << 60 << QStringList() << QStringLiteral("plc");
}

void TestModbusServer::readsItsSettings()
{
    QFETCH(QByteArray, panelIni);
    QFETCH(QVector<quint8>, units);
    QFETCH(int, idleSeconds);
    QFETCH(QStringList, writers);
    QFETCH(QString, warning);

    WorkFolder folder;
    QVERIFY(folder.isValid());
    // The row with no content gets no file at all, so the defaults are read.
    if (!panelIni.isEmpty()) {
        QFile file(QStringLiteral("panel.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + panelIni);
    }
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    const ModbusServer::Options options = ModbusServer::Options::fromSettings();
    QCOMPARE(options.unitIds, units);
    QCOMPARE(options.idleTimeoutSeconds, idleSeconds);
    // writeClients left without a value means any client may write.
    if (writers == QStringList {QStringLiteral("*")}) {
        QVERIFY(!options.writeClients);
    } else {
        QVERIFY(options.writeClients);
        QStringList read;
        for (const QHostAddress &client : qAsConst(*options.writeClients))
            read << client.toString();
        QCOMPARE(read, writers);
    }
}

void TestModbusServer::closesIdleConnections()
{
    ModbusServer::Options options = loopback();
    // The default cap, so idle closing is shown to free places even when the server is full.
    options.maxConnections = ModbusServer::Options().maxConnections;
    options.idleTimeoutSeconds = 2;
    ModbusServer server(options);
    server.setReadRegisters(0, {0x0102});

    // One host keeps talking, the others connect, ask once and fall silent.
    std::vector<std::unique_ptr<RawModbusClient>> clients;
    for (int i = 0; i < options.maxConnections; ++i) {
        clients.push_back(std::make_unique<RawModbusClient>());
        QVERIFY(clients.back()->connectTo(server.serverPort()));
        clients.back()->send(kProbe);
        QCOMPARE(clients.back()->receive(kProbeReply.size()), kProbeReply);
    }
    RawModbusClient &talking = *clients.front();
    QCOMPARE(server.connectionCount(), options.maxConnections);
    RawModbusClient refused;
    QVERIFY(refused.connectTo(server.serverPort()));
    // The server is full: one more connection is closed.
    QVERIFY(refused.waitForClose());

    // A probe about every 100 ms keeps the first client well inside the 2 s limit while the rest
    // go idle; 30 s at most.
    QDeadlineTimer deadline(30000);
    while (server.connectionCount() > 1 && !deadline.hasExpired()) {
        talking.send(kProbe);
        QCOMPARE(talking.receive(kProbeReply.size()), kProbeReply);
        QTest::qWait(100);
    }
    // Only the talking client remains, and each silent one sees its connection closed.
    QCOMPARE(server.connectionCount(), 1);
    for (size_t i = 1; i < clients.size(); ++i)
        QVERIFY(clients.at(i)->waitForClose());
    QCOMPARE(talking.socket.state(), QAbstractSocket::ConnectedState);

    RawModbusClient late;
    // A place freed by idle closing takes a new client.
    QVERIFY(late.connectTo(server.serverPort()));
    late.send(kProbe);
    QCOMPARE(late.receive(kProbeReply.size()), kProbeReply);
}

void TestModbusServer::keepsAliveEveryConnection()
{
    RawModbusClient client;
    QVERIFY(client.connectTo(m_server->serverPort()));
    client.send(kProbe);
    QCOMPARE(client.receive(kProbeReply.size()), kProbeReply);

    // The client's local port picks out this connection among the server's sockets.
    const int accepted = acceptedDescriptor(m_server->serverPort(), client.socket.localPort());
    QVERIFY(accepted >= 0);
    QCOMPARE(socketOption(accepted, SOL_SOCKET, SO_KEEPALIVE), 1);
    // A vanished host is given up within a minute and a half, long before the system default
    // of more than two hours.
    const int idle = socketOption(accepted, IPPROTO_TCP, TCP_KEEPIDLE);
    const int interval = socketOption(accepted, IPPROTO_TCP, TCP_KEEPINTVL);
    const int probes = socketOption(accepted, IPPROTO_TCP, TCP_KEEPCNT);
    // Idle time plus every unanswered probe, e.g. 30 s + 6 x 10 s = 90 s, is the most allowed
    // before the host is given up.
    QVERIFY2(idle > 0 && interval > 0 && probes > 0 && idle + interval * probes <= 90,
             qPrintable(QStringLiteral("%1 s + %2 x %3 s").arg(idle).arg(probes).arg(interval)));
}

void TestModbusServer::holdsAWriteUntilItIsHandled_data()
{
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("handlingMs");
    QTest::addColumn<quint8>("exceptionCode");
    QTest::addColumn<QByteArray>("reply");

    // Echo of a write of one register at 0, the answer once the write has been carried out.
    const QByteArray echo = hexBytes("0010 0000 0006 01 10 0000 0001");
    QTest::newRow("carried out") << 60000 << true << 0 << quint8(0) << echo;
    // The handler answers exception 6, server busy, which goes out as 90 06.
    QTest::newRow("refused as busy")
            << 60000 << true << 0 << quint8(6) << hexBytes("0010 0000 0003 01 90 06");
    // Claimed within the 200 ms bound but completed after a second: the claim holds the answer
    // back until completion.
    QTest::newRow("handled for longer than the bound") << 200 << true << 1000 << quint8(0) << echo;
    // Never claimed within 500 ms: the server itself answers exception 04, server device failure,
    // and warns.
    QTest::newRow("never taken up")
            << 500 << false << 0 << quint8(0) << hexBytes("0010 0000 0003 01 90 04");
}

void TestModbusServer::holdsAWriteUntilItIsHandled()
{
    QFETCH(int, boundMs);
    QFETCH(bool, handled);
    QFETCH(int, handlingMs);
    QFETCH(quint8, exceptionCode);
    QFETCH(QByteArray, reply);

    ModbusServer::Options options = loopback();
    options.writeHandlingTimeoutMs = boundMs;
    ModbusServer server(options);
    server.setReadRegisters(0, {0x0102});
    // With a handler attached each write is announced with a non-zero ticket and held; without one
    // the ticket is 0.
    server.attachWriteHandler();
    QSignalSpy announced(&server, &ModbusServer::sigWriteChange);

    // Enough requests behind the write that they cannot all be read ahead while it is held.
    const QPair<QByteArray, QByteArray> behind = reads(0x100, 4000);
    RawModbusClient writer;
    QVERIFY(writer.connectTo(server.serverPort()));
    // The write goes out with 4000 reads of 12 bytes, 48000 bytes, behind it, whose replies must
    // come only after the write's answer.
    writer.send(hexBytes("0010 0000 0009 01 10 0000 0001 02 0007") + behind.first);
    QTRY_COMPARE_WITH_TIMEOUT(announced.count(), 1, 10000);
    // The second signal argument is the ticket the handler uses to claim and complete the write.
    const quint64 ticket = announced.at(0).at(1).value<quint64>();
    QVERIFY(ticket != 0);

    // Other connections are served meanwhile; had the writer been answered, its answer would
    // have been sent before this one.
    RawModbusClient other;
    QVERIFY(other.connectTo(server.serverPort()));
    other.send(kProbe);
    QCOMPARE(other.receive(kProbeReply.size()), kProbeReply);
    // Nothing for the writer within 100 ms: its answer is still held.
    QVERIFY(!writer.socket.waitForReadyRead(100));

    if (handled) {
        // True while the write still waits; once claimed it is not answered with 04 when the bound
        // passes.
        QVERIFY(server.claimWrite(ticket));
        if (handlingMs > 0) {
            // A slow handler that has taken the write up is waited for.
            QTest::qWait(handlingMs);
            QVERIFY(!writer.socket.waitForReadyRead(0));
        }
        // Code 0 sends the echo; any other goes out as that exception.
        server.completeWrite(ticket, exceptionCode);
    } else {
        // Left unclaimed, the write is answered with exception 04 when the bound passes, with this
        // warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not taken up")));
    }
    // The write's answer comes first, then all 4000 read replies in order.
    QCOMPARE(writer.receive(reply.size() + behind.second.size()), reply + behind.second);
    // Once answered, the write is no longer the handler's to carry out, and a late answer
    // changes nothing.
    QVERIFY(!server.claimWrite(ticket));
    server.completeWrite(ticket);
    writer.send(kProbe);
    QCOMPARE(writer.receive(kProbeReply.size()), kProbeReply);
}

void TestModbusServer::forgetsAHeldWriteWhenThePeerLeaves()
{
    // Writes to the server from init() now wait for a ticket.
    m_server->attachWriteHandler();
    QSignalSpy announced(m_server.get(), &ModbusServer::sigWriteChange);
    const QByteArray write = hexBytes("0010 0000 0009 01 10 0000 0001 02 0007");
    {
        // Declared in a block so that leaving it destroys the client and closes its connection
        // with the write still held.
        RawModbusClient leaving;
        QVERIFY(leaving.connectTo(m_server->serverPort()));
        leaving.send(write);
        QTRY_COMPARE_WITH_TIMEOUT(announced.count(), 1, 10000);
    }
    // The server has seen the close once its count reaches 0.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->connectionCount(), 0, 10000);
    // The ticket went with its connection, so it can no longer be claimed; completing it anyway
    // must not disturb the write that follows.
    QVERIFY(!m_server->claimWrite(announced.at(0).at(1).value<quint64>()));
    m_server->completeWrite(announced.at(0).at(1).value<quint64>());

    RawModbusClient next;
    QVERIFY(next.connectTo(m_server->serverPort()));
    next.send(write);
    QTRY_COMPARE_WITH_TIMEOUT(announced.count(), 2, 10000);
    // The same write from a new peer gets a fresh ticket that can still be claimed.
    QVERIFY(m_server->claimWrite(announced.at(1).at(1).value<quint64>()));
    m_server->completeWrite(announced.at(1).at(1).value<quint64>());
    // 12 bytes: the echo of a write of one register at 0.
    QCOMPARE(next.receive(12), hexBytes("0010 0000 0006 01 10 0000 0001"));
}

QTEST_GUILESS_MAIN(TestModbusServer)
#include "tst_modbusserver.moc"
