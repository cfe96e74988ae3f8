/*
 * Parses Modbus TCP frames and builds replies without keeping state. nextFrame finds where a
 * request ends in a receive buffer; handleRequest checks the unit, dispatches on the function code
 * and either reads the tables or stores into them, reporting stored indexes. Every reply copies
 * the request's transaction and protocol identifiers and unit, so a request must hold at least the
 * seven header bytes before a reply is built.
 */
#include "remote/modbusprotocol.h"

#include "remote/modbustables.h"

namespace ModbusProtocol {

namespace {

// Any other function code is answered with an illegal function exception.
enum Function : quint8 { ReadHoldingRegisters = 0x03, WriteMultipleRegisters = 0x10 };

// Both keep a frame within 260 bytes: a read reply is 7 + 2 + 250 = 259, a write request 7 + 6 +
// 246 = 259.
constexpr int kMaxReadQuantity = 125;
constexpr int kMaxWriteQuantity = 123;

// Big-endian: bytes 0x01 0x2C give 300.
quint16 word(const QByteArray &bytes, int at)
{
    return static_cast<quint16>(static_cast<quint8>(bytes.at(at)) << 8
                                | static_cast<quint8>(bytes.at(at + 1)));
}

void appendWord(QByteArray &bytes, quint16 value)
{
    bytes.append(static_cast<char>(value >> 8));
    bytes.append(static_cast<char>(value & 0xFF));
}

// The request's transaction and protocol identifiers, the new length, the unit, then the PDU.
QByteArray reply(const QByteArray &request, const QByteArray &pdu)
{
    // The length counts the unit byte plus the PDU, so a two-byte exception PDU gives length 3.
    QByteArray bytes = request.left(4);
    appendWord(bytes, static_cast<quint16>(pdu.size() + 1));
    bytes.append(request.at(6));
    bytes.append(pdu);
    return bytes;
}

QByteArray exception(const QByteArray &request, quint8 function, Exception code)
{
    QByteArray pdu;
    pdu.append(static_cast<char>(function | 0x80));
    pdu.append(static_cast<char>(code));
    return reply(request, pdu);
}

bool rangeInTable(int start, int quantity)
{
    // Both operands are at most 65535 and 125 as int, so the sum cannot wrap.
    return start + quantity <= ModbusTables::kSize;
}

QByteArray readRegisters(const QByteArray &request, const QByteArray &pdu, ModbusTables &tables)
{
    // Exactly function, start and quantity: 1 + 2 + 2 bytes.
    if (pdu.size() != 5)
        return exception(request, ReadHoldingRegisters, IllegalDataValue);
    const int start = word(pdu, 1);
    const int quantity = word(pdu, 3);
    if (quantity < 1 || quantity > kMaxReadQuantity)
        return exception(request, ReadHoldingRegisters, IllegalDataValue);
    if (!rangeInTable(start, quantity))
        return exception(request, ReadHoldingRegisters, IllegalDataAddress);
    QByteArray answer;
    answer.append(static_cast<char>(ReadHoldingRegisters));
    answer.append(static_cast<char>(2 * quantity));
    answer.append(tables.readBytes(start, quantity));
    return reply(request, answer);
}

QByteArray writeRegisters(const QByteArray &request, const QByteArray &pdu, ModbusTables &tables,
                          QList<int> *written)
{
    if (pdu.size() < 6)
        return exception(request, WriteMultipleRegisters, IllegalDataValue);
    const int start = word(pdu, 1);
    const int quantity = word(pdu, 3);
    const int byteCount = static_cast<quint8>(pdu.at(5));
    // Quantity 2 needs byte count 4 and a PDU of 6 + 4 = 10 bytes.
    if (quantity < 1 || quantity > kMaxWriteQuantity || byteCount != 2 * quantity
        || pdu.size() != 6 + byteCount)
        return exception(request, WriteMultipleRegisters, IllegalDataValue);
    if (!rangeInTable(start, quantity))
        return exception(request, WriteMultipleRegisters, IllegalDataAddress);
    const QList<int> stored = tables.storeWritten(start, pdu.mid(6));
    if (written)
        *written = stored;
    // A write is answered by echoing function, start and quantity.
    return reply(request, pdu.left(5));
}

} // namespace

QVector<quint8> defaultUnitIds()
{
    return {1, 0, 255};
}

Frame nextFrame(const QByteArray &buffer, int *length)
{
    // The length field ends at byte 6.
    if (buffer.size() < 6)
        return Frame::Incomplete;
    // Protocol identifier 0 is Modbus; the length counts the unit and the PDU, at least a
    // function code, at most what fits into the largest frame.
    const int declared = word(buffer, 4);
    // A declared length must cover unit and function, and above 254 the frame exceeds 260. Header
    // 00 01 00 00 00 06 01 gives a 12-byte frame.
    if (word(buffer, 2) != 0 || declared < 2 || 6 + declared > kMaxFrameSize)
        return Frame::Invalid;
    if (buffer.size() < 6 + declared)
        return Frame::Incomplete;
    *length = 6 + declared;
    return Frame::Complete;
}

QByteArray handleRequest(const QByteArray &frame, ModbusTables &tables, QList<int> *written,
                         const QVector<quint8> &unitIds, bool writesAllowed)
{
    if (written)
        written->clear();
    // A unit not listed gets no answer at all.
    if (frame.size() < kHeaderSize + 1 || !unitIds.contains(static_cast<quint8>(frame.at(6))))
        return {};
    const QByteArray pdu = frame.mid(kHeaderSize);
    const auto function = static_cast<quint8>(pdu.at(0));
    switch (function) {
    case ReadHoldingRegisters:
        return readRegisters(frame, pdu, tables);
    case WriteMultipleRegisters:
        // Refused before parsing, so nothing is stored and written stays empty.
        if (!writesAllowed)
            return exception(frame, function, IllegalFunction);
        return writeRegisters(frame, pdu, tables, written);
    default:
        return exception(frame, function, IllegalFunction);
    }
}

bool isWriteRequest(const QByteArray &frame)
{
    return frame.size() > kHeaderSize
            && static_cast<quint8>(frame.at(kHeaderSize)) == WriteMultipleRegisters;
}

QByteArray exceptionReply(const QByteArray &frame, Exception code)
{
    return exception(frame, static_cast<quint8>(frame.at(kHeaderSize)), code);
}

} // namespace ModbusProtocol
