/*
 * Drives the socket in blocking steps of at most ten seconds each, so raw-byte tests can script a
 * conversation. Bytes arriving beyond what receive() asked for stay in m_received and open the
 * next call's result, which keeps replies that shared one segment in order.
 */
#include "modbusclient.h"

#include <QDeadlineTimer>
#include <QHostAddress>

namespace {
constexpr int kPatienceMs = 10000;
}

bool RawModbusClient::connectTo(quint16 port, const QHostAddress &source)
{
    if (!source.isNull() && !socket.bind(source))
        return false;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(kPatienceMs);
}

void RawModbusClient::send(const QByteArray &bytes)
{
    socket.write(bytes);
    socket.waitForBytesWritten(kPatienceMs);
}

QByteArray RawModbusClient::receive(int size)
{
    QDeadlineTimer deadline(kPatienceMs);
    // Ends early on the deadline or on a closed socket, so the result may be shorter than size and
    // the caller's comparison then fails.
    while (m_received.size() < size && !deadline.hasExpired()) {
        if (socket.bytesAvailable() || socket.waitForReadyRead(int(deadline.remainingTime())))
            m_received.append(socket.readAll());
        else if (socket.state() != QAbstractSocket::ConnectedState)
            break; // closed by the server: nothing more will come
    }
    const QByteArray taken = m_received.left(size);
    m_received.remove(0, taken.size());
    return taken;
}

bool RawModbusClient::waitForClose()
{
    QDeadlineTimer deadline(kPatienceMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(deadline.remainingTime()));
        socket.readAll();
    }
    return socket.state() != QAbstractSocket::ConnectedState;
}

QByteArray hexBytes(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}
