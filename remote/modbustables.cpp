/*
 * Implements the tables' bounds-checked access to the two register arrays, each under the one
 * mutex. An index outside 0 to kSize-1 (0 to 499) is dropped without notice; only writtenRegister
 * reports it. Values cross as big-endian bytes, high byte first, in both directions.
 */
#include "remote/modbustables.h"

#include <QMutexLocker>

namespace {
bool inTable(int index)
{
    return index >= 0 && index < ModbusTables::kSize;
}
} // namespace

void ModbusTables::setReadRegister(int index, quint16 value)
{
    if (!inTable(index))
        return;
    QMutexLocker lock(&m_mutex);
    m_read[index] = value;
}

void ModbusTables::setReadRegisters(int start, const QVector<quint16> &values)
{
    QMutexLocker lock(&m_mutex);
    // The loop ends at the first index outside the table. A negative start therefore stores
    // nothing, and start 498 with four values stores only two.
    for (int j = 0; j < values.size() && inTable(start + j); ++j) {
        if (start + j >= 0)
            m_read[start + j] = values.at(j);
    }
}

void ModbusTables::setReadValue32(int start, qint32 value)
{
    // Worked example: -2 becomes 0xFFFFFFFE, stored as 0xFFFF at start and 0xFFFE at start + 1.
    const auto bits = static_cast<quint32>(value);
    setReadRegisters(start,
                     {static_cast<quint16>(bits >> 16), static_cast<quint16>(bits & 0xFFFF)});
}

quint16 ModbusTables::readRegister(int index) const
{
    QMutexLocker lock(&m_mutex);
    return inTable(index) ? m_read[index] : 0;
}

// On false, value keeps whatever the caller passed in.
bool ModbusTables::writtenRegister(int index, quint16 &value) const
{
    if (!inTable(index))
        return false;
    QMutexLocker lock(&m_mutex);
    value = m_write[index];
    return true;
}

QByteArray ModbusTables::readBytes(int start, int count) const
{
    QByteArray bytes;
    bytes.reserve(2 * count);
    QMutexLocker lock(&m_mutex);
    // Stops at the table's end, so the result can hold fewer than 2 * count bytes. A negative
    // start gives an empty array.
    for (int r = start; r < start + count && inTable(r); ++r) {
        bytes.append(static_cast<char>(m_read[r] >> 8));
        bytes.append(static_cast<char>(m_read[r] & 0xFF));
    }
    return bytes;
}

QList<int> ModbusTables::storeWritten(int start, const QByteArray &bigEndianValues)
{
    QList<int> stored;
    QMutexLocker lock(&m_mutex);
    // A trailing odd byte is ignored. With start 499 and four bytes, only index 499 is stored and
    // returned.
    for (int j = 0; 2 * j + 1 < bigEndianValues.size() && inTable(start + j); ++j) {
        const auto high = static_cast<quint8>(bigEndianValues.at(2 * j));
        const auto low = static_cast<quint8>(bigEndianValues.at(2 * j + 1));
        m_write[start + j] = static_cast<quint16>(high << 8 | low);
        stored << start + j;
    }
    return stored;
}
