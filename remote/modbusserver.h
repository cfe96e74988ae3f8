#pragma once

#include "remote/modbusprotocol.h"
#include "remote/modbustables.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QThread>
#include <QVector>
#include <optional>

class ModbusListener;

// Carried by the write announcements; Qt's network module does not declare it.
Q_DECLARE_METATYPE(QHostAddress)

// Serves the monitor's state, results and counters to the machine controller and the plant's
// host over Modbus TCP (functions 03 and 16, the configured unit identifiers), and announces
// what hosts write. The listening socket and its connections live in a worker thread with its
// own event loop, so a slow or hostile client never stalls the cycle.
class ModbusServer : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QHostAddress address = QHostAddress::Any;
        quint16 port = 502;
        int maxConnections = 16;
        // Requests to other units get no answer at all.
        QVector<quint8> unitIds = ModbusProtocol::defaultUnitIds();
        // A connection that sends nothing for this long is closed, so that hosts which keep
        // connections open without using them cannot hold every slot; 0 keeps them.
        int idleTimeoutSeconds = 60;
        // The clients that may write; nothing lets every client write. Others are refused
        // every write with an illegal function; reads stay open to all.
        std::optional<QList<QHostAddress>> writeClients;
        // How long a write waits for its handler to take it up before it is answered with a
        // server device failure (not a panel setting: the GUI thread is stuck by then).
        int writeHandlingTimeoutMs = 5000;

        // The installation's values from panel.ini ("modbusAddress", "modbusPort",
        // "modbusMaxConnections", "modbusUnitIds" as a list such as "1 0 255" or "1,0,255",
        // "modbusIdleTimeout" in seconds, "modbusWriteClients" as a list of IPv4 and IPv6
        // addresses such as "192.168.1.20 fd00::20", empty for every client). An unusable value
        // is logged and the default kept; an unusable address is logged and left out, so that
        // a mistyped list never opens writes to everybody.
        static Options fromSettings();
    };

    // Returns once the worker listens or has failed to (a taken port leaves the server
    // silent for the run; the rest of the monitor is unaffected).
    explicit ModbusServer(const Options &options = Options::fromSettings(),
                          QObject *parent = nullptr);
    ~ModbusServer() override;

    bool isListening() const { return m_port != 0; }
    // The port really listened on (useful when 0 asked for any free port); 0 when not listening.
    quint16 serverPort() const { return m_port; }
    int connectionCount() const;

    void setReadRegister(int index, quint16 value) { m_tables.setReadRegister(index, value); }
    void setReadRegisters(int start, const QVector<quint16> &values)
    {
        m_tables.setReadRegisters(start, values);
    }
    void setReadValue32(int start, qint32 value) { m_tables.setReadValue32(start, value); }
    // Sets value to the write table's entry when index lies inside the table.
    void writtenRegister(int index, quint16 &value) const
    {
        m_tables.writtenRegister(index, value);
    }

    // From now on a write that stores something is answered only when completeWrite() is
    // called with the ticket it was announced with, so that a host reading after the answer
    // sees the write's effect; the connection's later requests wait behind it. A write the
    // handler has not claimed within Options::writeHandlingTimeoutMs is answered with a server
    // device failure instead and must not be carried out. Without a handler writes are answered
    // at once.
    void attachWriteHandler();
    // True when the handler is to carry the write out: it is still held (and from now on waits
    // for completeWrite() however long that takes) or its ticket is 0 (answered at once). False
    // when it has been answered on the time limit or its connection has closed.
    bool claimWrite(quint64 ticket);
    // Answers the write held under ticket: its normal answer when exceptionCode is 0, else that
    // exception. Returns once the answer has been handed to the connection, so that a handler
    // may end the program right after. A ticket of 0 or one no longer held is ignored.
    void completeWrite(quint64 ticket, quint8 exceptionCode = 0);
    // Neither may be called in the worker thread (by a direct receiver of sigWriteChange): both
    // wait for it.

signals:
    // The write-table indexes one write request has just stored, in order, the ticket its
    // answer waits for (0 when it has been answered already) and the client that wrote;
    // emitted in the worker thread, so receivers in the GUI thread get it queued.
    void sigWriteChange(QList<int> chg_WriteData_index, quint64 ticket, QHostAddress client);

private:
    ModbusTables m_tables;
    QThread m_thread;
    ModbusListener *m_listener = nullptr;
    quint16 m_port = 0;
};
