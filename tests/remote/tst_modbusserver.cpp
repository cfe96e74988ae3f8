#include "modbusclient.h"
#include "remote/modbusserver.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A read of register 0 whose answer shows that everything sent before it was handled.
const QByteArray kProbe = hexBytes("7777 0000 0006 01 03 0000 0001");
const QByteArray kProbeReply = hexBytes("7777 0000 0005 01 03 02 0102");

ModbusServer::Options loopback()
{
    ModbusServer::Options options;
    options.address = QHostAddress::LocalHost;
    options.port = 0;
    options.maxConnections = 4;
    return options;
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

private:
    std::unique_ptr<ModbusServer> m_server;
};

void TestModbusServer::init()
{
    m_server = std::make_unique<ModbusServer>(loopback());
    QVERIFY(m_server->isListening());
    m_server->setReadRegisters(0, {0x0102, 0x0304});
    m_server->setReadRegisters(498, {0xAAAA, 0xBBBB});
}

void TestModbusServer::answersEveryRequestExactly_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("read two registers") << hexBytes("0001 0000 0006 01 03 0000 0002")
                                        << hexBytes("0001 0000 0007 01 03 04 0102 0304");
    QTest::newRow("read the last two registers") << hexBytes("BEEF 0000 0006 01 03 01F2 0002")
                                                 << hexBytes("BEEF 0000 0007 01 03 04 AAAA BBBB");
    QTest::newRow("read crossing register 500")
            << hexBytes("0002 0000 0006 01 03 01F2 0005") << hexBytes("0002 0000 0003 01 83 02");
    QTest::newRow("read from register 500")
            << hexBytes("0003 0000 0006 01 03 01F4 0001") << hexBytes("0003 0000 0003 01 83 02");
    QTest::newRow("read of 0 registers")
            << hexBytes("0004 0000 0006 01 03 0000 0000") << hexBytes("0004 0000 0003 01 83 03");
    QTest::newRow("read of 126 registers")
            << hexBytes("0005 0000 0006 01 03 0000 007E") << hexBytes("0005 0000 0003 01 83 03");
    QTest::newRow("read with trailing byte")
            << hexBytes("0006 0000 0007 01 03 0000 0001 00") << hexBytes("0006 0000 0003 01 83 03");
    QTest::newRow("write single register (06)")
            << hexBytes("0007 0000 0006 01 06 0000 0001") << hexBytes("0007 0000 0003 01 86 01");
    QTest::newRow("write crossing register 500")
            << hexBytes("0008 0000 000D 01 10 01F3 0003 06 0001 0002 0003")
            << hexBytes("0008 0000 0003 01 90 02");
    QTest::newRow("write with wrong byte count")
            << hexBytes("0009 0000 000B 01 10 0005 0002 03 0001 0002")
            << hexBytes("0009 0000 0003 01 90 03");
    QTest::newRow("write of 124 registers")
            << hexBytes("000A 0000 0007 01 10 0000 007C 00") << hexBytes("000A 0000 0003 01 90 03");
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
    QCOMPARE(client.receive(reply.size() + kProbeReply.size()), reply + kProbeReply);
}

void TestModbusServer::writesAreStoredAndAnnounced()
{
    QSignalSpy announced(m_server.get(), &ModbusServer::sigWriteChange);
    RawModbusClient client;
    QVERIFY(client.connectTo(m_server->serverPort()));
    const QByteArray reply = hexBytes("0010 0000 0006 01 10 01F2 0002");
    client.send(hexBytes("0010 0000 000B 01 10 01F2 0002 04 1234 5678"));
    QCOMPARE(client.receive(reply.size()), reply);

    QTRY_COMPARE_WITH_TIMEOUT(announced.count(), 1, 10000);
    QCOMPARE(announced.at(0).at(0).value<QList<int>>(), QList<int>({498, 499}));
    quint16 value = 0;
    m_server->writtenRegister(499, value);
    QCOMPARE(value, quint16(0x5678));
    // The tables share addresses, not contents.
    client.send(hexBytes("0011 0000 0006 01 03 01F3 0001"));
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
    QCOMPARE(client.receive(22),
             hexBytes("0021 0000 0005 01 03 02 0102"
                      "0022 0000 0005 01 03 02 0304"));

    // A request arriving one byte at a time is answered once it is whole.
    for (char byte : second) {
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
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    QTest::newRow("64 KiB of noise") << noise;
    QTest::newRow("protocol identifier 1") << hexBytes("0001 0001 0006 01 03 0000 0001");
    QTest::newRow("length beyond a frame") << hexBytes("0001 0000 0200 01 03 0000 0001");
}

void TestModbusServer::dropsAPeerThatDoesNotSpeakModbus()
{
    QFETCH(QByteArray, junk);

    RawModbusClient bad;
    QVERIFY(bad.connectTo(m_server->serverPort()));
    bad.send(junk);
    QVERIFY(bad.waitForClose());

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
    b.send(readB.left(7));
    a.send(readA.mid(5));
    b.send(readB.mid(7));
    QCOMPARE(a.receive(11), hexBytes("00A1 0000 0005 01 03 02 0102"));
    QCOMPARE(b.receive(11), hexBytes("00B1 0000 0005 01 03 02 0304"));
}

void TestModbusServer::capsConnectionsAndFreesClosedOnes()
{
    std::vector<std::unique_ptr<RawModbusClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<RawModbusClient>());
        QVERIFY(clients.back()->connectTo(m_server->serverPort()));
        clients.back()->send(kProbe);
        QCOMPARE(clients.back()->receive(kProbeReply.size()), kProbeReply);
    }
    RawModbusClient refused;
    QVERIFY(refused.connectTo(m_server->serverPort()));
    QVERIFY(refused.waitForClose());

    QCOMPARE(m_server->connectionCount(), 4);

    // A peer that leaves frees its place.
    clients.front()->socket.disconnectFromHost();
    clients.erase(clients.begin());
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
    QVERIFY(!second.isListening());
    second.setReadRegister(0, 5); // still usable as a table
    RawModbusClient client;
    QVERIFY(client.connectTo(m_server->serverPort()));
    client.send(kProbe);
    QCOMPARE(client.receive(kProbeReply.size()), kProbeReply);
}

QTEST_GUILESS_MAIN(TestModbusServer)
#include "tst_modbusserver.moc"
