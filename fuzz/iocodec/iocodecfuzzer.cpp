// Fuzz target for the IO board protocol: arbitrary bytes, cut into reads of arbitrary sizes,
// go through the decoders of both ends of the line and through the host's exchange. Whatever
// arrives, every byte stored must end up in a frame, among the skipped bytes or in the partial
// rest, and nothing outside the buffer may be touched (the sanitizers watch that).

#include "cycle/ioexchange.h"
#include "cycle/ioframedecoder.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Read sizes come from the input's first byte, so the fuzzer explores how frames are torn.
class Reads
{
public:
    Reads(const uint8_t *data, size_t size) : m_state(size ? data[0] : 0) { }
    int next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return 1 + int(m_state >> 16) % 40;
    }

private:
    uint32_t m_state;
};

void decodeWith(int frameSize, const uint8_t *data, size_t size)
{
    IoFrameDecoder decoder(frameSize);
    Reads reads(data, size);
    quint64 stored = 0;
    for (size_t offset = 0; offset < size;) {
        const int length = qMin(reads.next(), int(size - offset));
        stored += quint64(decoder.append(reinterpret_cast<const char *>(data + offset), length));
        offset += size_t(length);
        while (const std::optional<IoFrame> frame = decoder.takeFrame()) {
            // A decoded frame encodes back to a well-formed frame.
            const QByteArray again = frameSize == IoProtocol::kBoardFrameSize
                    ? IoFrameCodec::boardFrame(frame->command, frame->payload)
                    : IoFrameCodec::hostFrame(frame->command, frame->value());
            check(again.size() == frameSize);
        }
        check(decoder.bufferedBytes() < frameSize);
    }
    const IoFrameDecoder::Counters &counters = decoder.counters();
    check(stored + counters.overflowBytes == size);
    check(counters.frames * quint64(frameSize) + counters.discardedBytes
                  + quint64(decoder.bufferedBytes())
          == stored);
}

void exchange(const uint8_t *data, size_t size)
{
    IoExchange exchange;
    Reads reads(data, size);
    quint64 frames = 0;
    quint64 reports = 0;
    for (size_t offset = 0; offset < size;) {
        const int length = qMin(reads.next(), int(size - offset));
        frames += quint64(exchange.receive(reinterpret_cast<const char *>(data + offset), length,
                                           [&reports](quint16 word) {
                                               check(word <= IoProtocol::kIoWordMask);
                                               ++reports;
                                           }));
        offset += size_t(length);
        const QByteArray sent = exchange.nextFrames(0xFFFFFFFF);
        check(sent.size() == IoProtocol::kHostFrameSize
              || sent.size() == 2 * IoProtocol::kHostFrameSize);
    }
    const IoExchange::Counters &counters = exchange.counters();
    check(counters.inputReports == reports);
    check(reports + counters.ignoredFrames + counters.droppedBoardValues <= frames);
    check(frames == exchange.decoderCounters().frames);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    decodeWith(IoProtocol::kBoardFrameSize, data, size);
    decodeWith(IoProtocol::kHostFrameSize, data, size);
    exchange(data, size);
    return 0;
}
