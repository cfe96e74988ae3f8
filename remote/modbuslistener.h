#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <atomic>

class ModbusTables;
class QTcpServer;
class QTcpSocket;

// The server's worker-thread side: accepts connections up to the cap, keeps one receive buffer
// per connection, answers every whole request in order and drops a peer that does not speak
// Modbus TCP.
class ModbusListener : public QObject
{
    Q_OBJECT

public:
    ModbusListener(ModbusTables &tables, int maxConnections);

    // Returns the port listened on, 0 on failure.
    Q_INVOKABLE quint16 listen(const QHostAddress &address, quint16 port);

    // Open connections; read from any thread.
    int connectionCount() const { return m_connectionCount; }

signals:
    void sigWriteChange(QList<int> indexes);

private:
    void acceptConnections();
    void receive(QTcpSocket *socket);

    ModbusTables &m_tables;
    const int m_maxConnections;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    std::atomic<int> m_connectionCount {0};
};
