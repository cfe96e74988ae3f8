#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

class ModbusTables;

// Modbus TCP framing and request handling as pure functions: bytes in, bytes out, the tables
// passed in. The server feeds them one connection's receive buffer at a time.
namespace ModbusProtocol {

constexpr int kHeaderSize = 7; // MBAP header: transaction, protocol, length, unit
constexpr int kMaxFrameSize = 260;

enum Exception : quint8 {
    IllegalFunction = 0x01,
    IllegalDataAddress = 0x02,
    IllegalDataValue = 0x03,
    ServerDeviceFailure = 0x04,
    ServerDeviceBusy = 0x06,
};

enum class Frame {
    Incomplete, // wait for more bytes
    Complete, // the first length bytes are one request
    Invalid, // not Modbus TCP: the connection cannot be resynchronised
};

// The monitor's own unit 1, and 0 and 255, which clients addressing a device by its IP address
// use.
QVector<quint8> defaultUnitIds();

// Tells whether buffer begins with a whole request, and its length.
Frame nextFrame(const QByteArray &buffer, int *length);

// Answers one whole request. An empty reply means no answer is sent (a unit not in unitIds).
// written receives the write-table indexes a write request stored, in order. Without
// writesAllowed every write is refused with an illegal function and stores nothing: the
// function is not one this client may use, which a host is not to retry as it would a
// device failure.
QByteArray handleRequest(const QByteArray &frame, ModbusTables &tables, QList<int> *written,
                         const QVector<quint8> &unitIds = defaultUnitIds(),
                         bool writesAllowed = true);

// Whether a whole request asks to write registers.
bool isWriteRequest(const QByteArray &frame);

// The exception response to a whole request (its function code with the high bit set).
QByteArray exceptionReply(const QByteArray &frame, Exception code);

} // namespace ModbusProtocol
