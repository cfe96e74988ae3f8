#pragma once

#include "remote/modbusserver.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QVector>
#include <atomic>
#include <optional>

class ModbusTables;
class QTcpServer;
class QTcpSocket;
class QTimer;

// The server's worker-thread side: accepts connections up to the cap, keeps one receive buffer
// per connection, answers every whole request in order, holds a write's answer (and what the
// connection sends after it) until its handler is done, closes idle connections and drops a peer
// that does not speak Modbus TCP.
class ModbusListener : public QObject
{
    Q_OBJECT

public:
    ModbusListener(ModbusTables &tables, const ModbusServer::Options &options);

    // Returns the port listened on, 0 on failure.
    Q_INVOKABLE quint16 listen(const QHostAddress &address, quint16 port);

    // Open connections; read from any thread.
    int connectionCount() const { return m_connectionCount; }

    // Set from any thread.
    void attachWriteHandler() { m_holdWrites = true; }
    // In the worker thread: whether the write held under ticket still waits, and if so lets it
    // wait for completeWrite() without a time limit.
    bool claimWrite(quint64 ticket);
    // In the worker thread: answers the write held under ticket, if its connection still waits.
    void completeWrite(quint64 ticket, quint8 exceptionCode);

signals:
    void sigWriteChange(QList<int> indexes, quint64 ticket, QHostAddress client);

private:
    struct Connection
    {
        QHostAddress peer;
        bool mayWrite = true;
        // A refused client is logged once per connection: a host that keeps writing on a
        // schedule would fill the log.
        bool writeRefusalLogged = false;
        QByteArray buffer;
        QTimer *idleTimer = nullptr;
        QTimer *holdTimer = nullptr;
        // The write waiting for its handler (0: none), and the answer it gets once handled.
        quint64 heldTicket = 0;
        QByteArray heldRequest;
        QByteArray heldReply;
    };

    void acceptConnections();
    void accept(QTcpSocket *socket);
    void receive(QTcpSocket *socket);
    QTcpSocket *holder(quint64 ticket) const;
    void hold(Connection &connection, const QByteArray &request, const QByteArray &reply,
              const QList<int> &written);
    bool mayWrite(const QHostAddress &peer) const;
    void answerHeld(QTcpSocket *socket, quint8 exceptionCode);

    ModbusTables &m_tables;
    const int m_maxConnections;
    const QVector<quint8> m_unitIds;
    const int m_idleTimeoutMs;
    const int m_writeHandlingTimeoutMs;
    const std::optional<QList<QHostAddress>> m_writeClients;
    std::atomic<bool> m_holdWrites {false};
    quint64 m_lastTicket = 0;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, Connection> m_connections;
    std::atomic<int> m_connectionCount {0};
};
