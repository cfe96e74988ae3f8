#pragma once

#include <QByteArray>
#include <QList>

class ModbusTables;

// Modbus TCP framing and request handling as pure functions: bytes in, bytes out, the tables
// passed in. The server feeds them one connection's receive buffer at a time.
namespace ModbusProtocol {

constexpr int kHeaderSize = 7; // MBAP header: transaction, protocol, length, unit
constexpr int kMaxFrameSize = 260;
constexpr quint8 kUnitId = 1;

enum class Frame {
    Incomplete, // wait for more bytes
    Complete, // the first length bytes are one request
    Invalid, // not Modbus TCP: the connection cannot be resynchronised
};

// Tells whether buffer begins with a whole request, and its length.
Frame nextFrame(const QByteArray &buffer, int *length);

// Answers one whole request. An empty reply means no answer is sent (another unit's request).
// written receives the write-table indexes a write request stored, in order.
QByteArray handleRequest(const QByteArray &frame, ModbusTables &tables, QList<int> *written);

} // namespace ModbusProtocol
