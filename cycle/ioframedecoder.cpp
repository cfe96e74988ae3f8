/*
 * Keeps port bytes in a fixed buffer between m_begin and m_end and scans from m_begin for a valid
 * frame of the configured size, sliding one byte past anything that fails the checks. append()
 * compacts before copying; takeFrame() advances m_begin past each frame it returns.
 */
#include "cycle/ioframedecoder.h"

#include <cstring>

IoFrameDecoder::IoFrameDecoder(int frameSize) : m_frameSize(frameSize)
{
    Q_ASSERT(frameSize == IoProtocol::kHostFrameSize || frameSize == IoProtocol::kBoardFrameSize);
}

int IoFrameDecoder::append(const char *data, int size)
{
    if (size <= 0)
        return 0;
    // The unparsed rest moves to the front so the whole buffer is free for new bytes.
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, size_t(m_end - m_begin));
        m_end -= m_begin;
        m_begin = 0;
    }
    // Bytes beyond the free space are lost: with 1020 bytes unparsed after the move and 10
    // arriving, 4 are stored and 6 counted as overflow.
    const int stored = qMin(size, kBufferSize - m_end);
    std::memcpy(m_buffer.data() + m_end, data, size_t(stored));
    m_end += stored;
    m_counters.overflowBytes += quint64(size - stored);
    return stored;
}

bool IoFrameDecoder::isFrameAt(int offset) const
{
    const char *frame = m_buffer.data() + offset;
    return quint8(frame[0]) == IoProtocol::kStartByte
            && quint8(frame[m_frameSize - 1]) == IoProtocol::kEndByte
            && quint8(frame[m_frameSize - 2]) == IoFrameCodec::checksum(frame, m_frameSize - 2);
}

std::optional<IoFrame> IoFrameDecoder::takeFrame()
{
    while (m_end - m_begin >= m_frameSize) {
        if (!isFrameAt(m_begin)) {
            ++m_begin;
            ++m_counters.discardedBytes;
            continue;
        }
        IoFrame frame;
        frame.command = quint8(m_buffer[size_t(m_begin) + 1]);
        // A board frame fills all four payload bytes, a host frame two, leaving the other two
        // zero.
        for (int i = 0; i < m_frameSize - 4; ++i)
            frame.payload[size_t(i)] = quint8(m_buffer[size_t(m_begin + 2 + i)]);
        m_begin += m_frameSize;
        ++m_counters.frames;
        return frame;
    }
    return std::nullopt;
}
