#include "remote/modbuslistener.h"

#include "remote/modbusprotocol.h"
#include "remote/modbustables.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// A host that vanished without closing (cable pulled, host powered off) is found after about
// idle + interval * count = 60 s and its slot freed, even with the idle timeout turned off.
constexpr int kKeepAliveIdleSeconds = 30;
constexpr int kKeepAliveIntervalSeconds = 10;
constexpr int kKeepAliveProbes = 3;

// What Qt reads ahead of us from one connection. While a write is held nothing is taken from
// the connection, so a host that keeps sending is slowed down by TCP instead of filling memory.
constexpr qint64 kReadAheadBytes = 64 * ModbusProtocol::kMaxFrameSize;

void enableKeepAlive(QTcpSocket *socket)
{
    const int descriptor = static_cast<int>(socket->socketDescriptor());
    const struct
    {
        int level;
        int option;
        int value;
    } options[] = {
            {SOL_SOCKET, SO_KEEPALIVE, 1},
            {IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleSeconds},
            {IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalSeconds},
            {IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes},
    };
    for (const auto &option : options) {
        if (::setsockopt(descriptor, option.level, option.option, &option.value,
                         sizeof option.value)
            != 0)
            qWarning("Modbus connection from %s: TCP keepalive not set (option %d): %s",
                     qUtf8Printable(socket->peerAddress().toString()), option.option,
                     strerror(errno));
    }
}

} // namespace

ModbusListener::ModbusListener(ModbusTables &tables, const ModbusServer::Options &options)
    : m_tables(tables), m_maxConnections(options.maxConnections), m_unitIds(options.unitIds),
      m_idleTimeoutMs(options.idleTimeoutSeconds * 1000),
      m_writeHandlingTimeoutMs(options.writeHandlingTimeoutMs), m_writeClients(options.writeClients)
{ }

quint16 ModbusListener::listen(const QHostAddress &address, quint16 port)
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &ModbusListener::acceptConnections);
    if (!m_server->listen(address, port)) {
        qWarning("Modbus server cannot listen on port %u: %s", port,
                 qUtf8Printable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return 0;
    }
    return m_server->serverPort();
}

void ModbusListener::acceptConnections()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_connections.size() >= m_maxConnections) {
            qWarning("Modbus connection from %s refused: %d connections open",
                     qUtf8Printable(socket->peerAddress().toString()), m_maxConnections);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        accept(socket);
    }
}

void ModbusListener::accept(QTcpSocket *socket)
{
    qDebug("connect ip: %s, port:%u", qUtf8Printable(socket->peerAddress().toString()),
           socket->peerPort());
    enableKeepAlive(socket);
    socket->setReadBufferSize(kReadAheadBytes);

    Connection connection;
    connection.peer = socket->peerAddress();
    connection.mayWrite = mayWrite(connection.peer);
    connection.idleTimer = new QTimer(socket);
    connection.idleTimer->setSingleShot(true);
    connection.idleTimer->setInterval(m_idleTimeoutMs);
    connect(connection.idleTimer, &QTimer::timeout, socket, [this, socket] {
        qInfo("Modbus connection from %s closed: nothing received for %d s",
              qUtf8Printable(socket->peerAddress().toString()), m_idleTimeoutMs / 1000);
        socket->abort();
    });
    connection.holdTimer = new QTimer(socket);
    connection.holdTimer->setSingleShot(true);
    connection.holdTimer->setInterval(m_writeHandlingTimeoutMs);
    connect(connection.holdTimer, &QTimer::timeout, socket, [this, socket] {
        qWarning("Modbus write from %s not taken up within %d ms; answered with a server "
                 "device failure",
                 qUtf8Printable(socket->peerAddress().toString()), m_writeHandlingTimeoutMs);
        answerHeld(socket, ModbusProtocol::ServerDeviceFailure);
    });
    if (m_idleTimeoutMs > 0)
        connection.idleTimer->start();

    m_connections.insert(socket, connection);
    m_connectionCount = m_connections.size();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // A write still held is forgotten with its connection: its ticket no longer matches.
        m_connections.remove(socket);
        m_connectionCount = m_connections.size();
        socket->deleteLater();
    });
}

void ModbusListener::receive(QTcpSocket *socket)
{
    const auto connection = m_connections.find(socket);
    // What arrives behind a held write is read once the write has been answered.
    if (connection == m_connections.end() || connection->heldTicket != 0)
        return;
    if (m_idleTimeoutMs > 0)
        connection->idleTimer->start();
    QByteArray &buffer = connection->buffer;
    buffer.append(socket->readAll());

    int consumed = 0;
    while (connection->heldTicket == 0) {
        int length = 0;
        const QByteArray rest =
                QByteArray::fromRawData(buffer.constData() + consumed, buffer.size() - consumed);
        const ModbusProtocol::Frame frame = ModbusProtocol::nextFrame(rest, &length);
        if (frame == ModbusProtocol::Frame::Incomplete)
            break;
        if (frame == ModbusProtocol::Frame::Invalid) {
            // Without a valid header there is no telling where the next request starts.
            qWarning("Modbus peer %s sent a malformed header; closing the connection",
                     qUtf8Printable(socket->peerAddress().toString()));
            buffer.clear();
            socket->abort();
            return;
        }
        // A copy of its own: a held request outlives the buffer's bytes.
        const QByteArray request = buffer.mid(consumed, length);
        consumed += length;
        QList<int> written;
        const QByteArray reply = ModbusProtocol::handleRequest(request, m_tables, &written,
                                                               m_unitIds, connection->mayWrite);
        if (!connection->mayWrite && !connection->writeRefusalLogged && !reply.isEmpty()
            && ModbusProtocol::isWriteRequest(request)) {
            qWarning("Modbus client %s is not in modbusWriteClients; its writes on this "
                     "connection are refused",
                     qUtf8Printable(connection->peer.toString()));
            connection->writeRefusalLogged = true;
        }
        if (!written.isEmpty() && m_holdWrites) {
            hold(*connection, request, reply, written);
        } else {
            if (!written.isEmpty())
                emit sigWriteChange(written, 0, connection->peer);
            if (!reply.isEmpty())
                socket->write(reply);
        }
    }
    buffer.remove(0, consumed);
    // Send now rather than on the next pass of the event loop: a host waits for every answer.
    socket->flush();
}

void ModbusListener::hold(Connection &connection, const QByteArray &request,
                          const QByteArray &reply, const QList<int> &written)
{
    connection.heldTicket = ++m_lastTicket;
    connection.heldRequest = request;
    connection.heldReply = reply;
    connection.holdTimer->start();
    // A host waiting for an answer is not idle.
    connection.idleTimer->stop();
    emit sigWriteChange(written, connection.heldTicket, connection.peer);
}

bool ModbusListener::mayWrite(const QHostAddress &peer) const
{
    if (!m_writeClients)
        return true;
    // On a dual-stack socket an IPv4 client arrives as ::ffff:a.b.c.d.
    return std::any_of(m_writeClients->cbegin(), m_writeClients->cend(),
                       [&peer](const QHostAddress &client) {
                           return client.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4);
                       });
}

QTcpSocket *ModbusListener::holder(quint64 ticket) const
{
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        if (it->heldTicket == ticket)
            return it.key();
    }
    return nullptr;
}

bool ModbusListener::claimWrite(quint64 ticket)
{
    QTcpSocket *socket = holder(ticket);
    if (!socket)
        return false;
    m_connections[socket].holdTimer->stop();
    return true;
}

void ModbusListener::completeWrite(quint64 ticket, quint8 exceptionCode)
{
    if (QTcpSocket *socket = holder(ticket))
        answerHeld(socket, exceptionCode);
}

void ModbusListener::answerHeld(QTcpSocket *socket, quint8 exceptionCode)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return; // closed while its write was held
    Connection &connection = *found;
    connection.holdTimer->stop();
    const QByteArray reply = exceptionCode == 0
            ? connection.heldReply
            : ModbusProtocol::exceptionReply(connection.heldRequest,
                                             ModbusProtocol::Exception(exceptionCode));
    connection.heldTicket = 0;
    connection.heldRequest.clear();
    connection.heldReply.clear();
    socket->write(reply);
    // Answers what queued up behind the write, in order, and sends it all.
    receive(socket);
}
