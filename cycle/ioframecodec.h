#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>

// The serial protocol of the IO board. Every frame is framed by a start and an end byte and
// carries an 8-bit sum of everything before the sum; multi-byte values are little-endian.
// The host sends 6-byte frames (command and a 16-bit value), the board answers with 8-byte
// frames (command and four payload bytes).
namespace IoProtocol {

constexpr quint8 kStartByte = 0x5F;
constexpr quint8 kEndByte = 0xF5;
constexpr int kHostFrameSize = 6;
constexpr int kBoardFrameSize = 8;

enum Command : quint8 {
    SetOutputs = 1,
    ReportInputs = 2,
    ReportFirstValues = 3,
    ReportSecondValues = 4,
};

// The input and output words have ten bits each.
constexpr quint16 kIoWordMask = 0x3FF;

} // namespace IoProtocol

// One frame that passed the start, sum and end checks. A host frame uses the first two payload
// bytes, a board frame all four.
struct IoFrame
{
    quint8 command = 0;
    std::array<quint8, 4> payload {};

    // Value of a host frame.
    quint16 value() const { return quint16(payload[0] | payload[1] << 8); }
    // Signed value of a board-value report.
    qint32 boardValue() const;
    // Input and output words of an input report.
    quint16 inputWord() const { return quint16(payload[0] | (payload[1] & 3) << 8); }
    quint16 outputWord() const { return quint16(payload[2] | (payload[3] & 3) << 8); }
};

class IoFrameCodec
{
public:
    static quint8 checksum(const char *data, int size);

    // Host side.
    static QByteArray hostFrame(quint8 command, quint16 value);
    // Board side.
    static QByteArray boardFrame(quint8 command, const std::array<quint8, 4> &payload);
    static QByteArray inputReport(quint16 inputs, quint16 outputs);
    static QByteArray boardValueReport(quint8 command, qint32 value);
};
