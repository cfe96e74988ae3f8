#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

// A raw Modbus TCP client for exact-byte checks: it sends what it is given and collects what
// comes back, without interpreting anything.
class RawModbusClient
{
public:
    // From source when it is given (a second loopback address plays a second client).
    bool connectTo(quint16 port, const QHostAddress &source = QHostAddress());
    void send(const QByteArray &bytes);
    // Waits until at least size bytes have arrived (generously) and takes them.
    QByteArray receive(int size);
    // True once the server has closed the connection.
    bool waitForClose();

    QTcpSocket socket;

private:
    QByteArray m_received;
};

// A request's bytes from a hex string such as "0001 0000 0006 01 03 0000 0002".
QByteArray hexBytes(const char *hex);
