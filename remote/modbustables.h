#pragma once

#include <QList>
#include <QMutex>
#include <QVector>
#include <array>

// The two register tables the Modbus server serves: the read table the monitor fills and hosts
// read, and the write table hosts fill. They share addresses but not contents. One mutex covers
// both, so a 32-bit value (two registers) is never seen half written.
class ModbusTables
{
public:
    static constexpr int kSize = 500;

    void setReadRegister(int index, quint16 value);
    // Stores values from start on, stopping at the end of the values or of the table.
    void setReadRegisters(int start, const QVector<quint16> &values);
    // A signed 32-bit value in two registers, the high word first.
    void setReadValue32(int start, qint32 value);
    quint16 readRegister(int index) const;
    // The write table's entry, or nothing when index lies outside the table.
    bool writtenRegister(int index, quint16 &value) const;

    // Under one lock: count registers of the read table from start, big-endian.
    QByteArray readBytes(int start, int count) const;
    // Under one lock: stores big-endian values into the write table from start.
    QList<int> storeWritten(int start, const QByteArray &bigEndianValues);

private:
    mutable QMutex m_mutex;
    std::array<quint16, kSize> m_read {};
    std::array<quint16, kSize> m_write {};
};
