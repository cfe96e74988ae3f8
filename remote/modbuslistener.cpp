#include "remote/modbuslistener.h"

#include "remote/modbusprotocol.h"
#include "remote/modbustables.h"

#include <QTcpServer>
#include <QTcpSocket>

ModbusListener::ModbusListener(ModbusTables &tables, int maxConnections)
    : m_tables(tables), m_maxConnections(maxConnections)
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
        if (m_buffers.size() >= m_maxConnections) {
            qWarning("Modbus connection from %s refused: %d connections open",
                     qUtf8Printable(socket->peerAddress().toString()), m_maxConnections);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        qDebug("connect ip: %s, port:%u", qUtf8Printable(socket->peerAddress().toString()),
               socket->peerPort());
        m_buffers.insert(socket, QByteArray());
        m_connectionCount = m_buffers.size();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_connectionCount = m_buffers.size();
            socket->deleteLater();
        });
    }
}

void ModbusListener::receive(QTcpSocket *socket)
{
    auto buffer = m_buffers.find(socket);
    if (buffer == m_buffers.end())
        return;
    buffer->append(socket->readAll());

    int consumed = 0;
    for (;;) {
        int length = 0;
        const QByteArray rest =
                QByteArray::fromRawData(buffer->constData() + consumed, buffer->size() - consumed);
        const ModbusProtocol::Frame frame = ModbusProtocol::nextFrame(rest, &length);
        if (frame == ModbusProtocol::Frame::Incomplete)
            break;
        if (frame == ModbusProtocol::Frame::Invalid) {
            // Without a valid header there is no telling where the next request starts.
            qWarning("Modbus peer %s sent a malformed header; closing the connection",
                     qUtf8Printable(socket->peerAddress().toString()));
            buffer->clear();
            socket->abort();
            return;
        }
        QList<int> written;
        const QByteArray reply =
                ModbusProtocol::handleRequest(rest.left(length), m_tables, &written);
        consumed += length;
        // Announced before it is acknowledged: a host that reads back after the reply finds
        // the write already on its way to the monitor.
        if (!written.isEmpty())
            emit sigWriteChange(written);
        if (!reply.isEmpty())
            socket->write(reply);
    }
    buffer->remove(0, consumed);
    // Send now rather than on the next pass of the event loop: a host waits for every answer.
    socket->flush();
}
