// Feeds arbitrary bytes to the Modbus framing and request handling as one connection's stream
// would: every whole frame is answered, an invalid header ends the stream.
#include "remote/modbusprotocol.h"
#include "remote/modbustables.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ModbusTables tables;
    QByteArray stream(reinterpret_cast<const char *>(data), static_cast<int>(size));
    for (;;) {
        int length = 0;
        const ModbusProtocol::Frame frame = ModbusProtocol::nextFrame(stream, &length);
        if (frame != ModbusProtocol::Frame::Complete)
            break;
        if (length < 8 || length > ModbusProtocol::kMaxFrameSize || length > stream.size())
            std::abort();
        QList<int> written;
        const QByteArray reply =
                ModbusProtocol::handleRequest(stream.left(length), tables, &written);
        // A reply echoes the transaction identifier, carries a consistent length and never
        // exceeds the largest frame.
        if (!reply.isEmpty()
            && (reply.size() > ModbusProtocol::kMaxFrameSize || reply.left(4) != stream.left(4)
                || ((quint8(reply.at(4)) << 8 | quint8(reply.at(5))) != reply.size() - 6)))
            std::abort();
        for (int index : written) {
            if (index < 0 || index >= ModbusTables::kSize)
                std::abort();
        }
        stream.remove(0, length);
    }
    return 0;
}
