#pragma once

#include "remote/modbustables.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QThread>

class ModbusListener;

// Serves the monitor's state, results and counters to the machine controller and the plant's
// host over Modbus TCP (unit 1, functions 03 and 16), and announces what hosts write. The
// listening socket and its connections live in a worker thread with its own event loop, so a
// slow or hostile client never stalls the cycle.
class ModbusServer : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QHostAddress address = QHostAddress::Any;
        quint16 port = 502;
        int maxConnections = 16;

        // The installation's values from panel.ini ("modbusAddress", "modbusPort",
        // "modbusMaxConnections").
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

signals:
    // The write-table indexes one write request has just stored, in order; emitted in the
    // worker thread, so receivers in the GUI thread get it queued.
    void sigWriteChange(QList<int> chg_WriteData_index);

private:
    ModbusTables m_tables;
    QThread m_thread;
    ModbusListener *m_listener = nullptr;
    quint16 m_port = 0;
};
