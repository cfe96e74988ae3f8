/*
 * Builds host and board frames as start byte, command, payload, sum and end byte, and reads a
 * signed value back from a board frame's four payload bytes.
 */
#include "cycle/ioframecodec.h"

qint32 IoFrame::boardValue() const
{
    // Little-endian: payload bytes 0x01, 0x00, 0x00, 0x80 give bits 0x80000001, which reads as a
    // negative qint32.
    const quint32 bits = quint32(payload[0]) | quint32(payload[1]) << 8 | quint32(payload[2]) << 16
            | quint32(payload[3]) << 24;
    return qint32(bits);
}

quint8 IoFrameCodec::checksum(const char *data, int size)
{
    // The sum wraps modulo 256, so bytes 0xF0 and 0x20 sum to 0x10.
    quint8 sum = 0;
    for (int i = 0; i < size; ++i)
        sum = quint8(sum + quint8(data[i]));
    return sum;
}

namespace {

QByteArray framed(quint8 command, const quint8 *payload, int payloadSize)
{
    QByteArray frame;
    frame.reserve(payloadSize + 4);
    frame.append(char(IoProtocol::kStartByte));
    frame.append(char(command));
    for (int i = 0; i < payloadSize; ++i)
        frame.append(char(payload[i]));
    // The sum covers the start byte, command and payload appended so far, never the end byte.
    frame.append(char(IoFrameCodec::checksum(frame.constData(), frame.size())));
    frame.append(char(IoProtocol::kEndByte));
    return frame;
}

} // namespace

QByteArray IoFrameCodec::hostFrame(quint8 command, quint16 value)
{
    const quint8 payload[2] = {quint8(value & 0xFF), quint8(value >> 8)};
    return framed(command, payload, 2);
}

QByteArray IoFrameCodec::boardFrame(quint8 command, const std::array<quint8, 4> &payload)
{
    return framed(command, payload.data(), int(payload.size()));
}

QByteArray IoFrameCodec::inputReport(quint16 inputs, quint16 outputs)
{
    // Only the low two bits of each high byte are sent, matching the ten-bit words.
    return boardFrame(IoProtocol::ReportInputs,
                      {quint8(inputs & 0xFF), quint8(inputs >> 8 & 3), quint8(outputs & 0xFF),
                       quint8(outputs >> 8 & 3)});
}

QByteArray IoFrameCodec::boardValueReport(quint8 command, qint32 value)
{
    const auto bits = quint32(value);
    return boardFrame(command,
                      {quint8(bits), quint8(bits >> 8), quint8(bits >> 16), quint8(bits >> 24)});
}
