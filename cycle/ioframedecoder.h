#pragma once

#include "cycle/ioframecodec.h"

#include <array>
#include <optional>

// Cuts frames of one fixed size out of a byte stream that may be noisy: a frame must begin
// with the start byte, end with the end byte and carry a matching sum. Anything else costs one
// byte and the search goes on at the next, so a good frame after garbage, a torn frame or a
// start byte inside a payload is found again. Bytes of a frame that is still arriving stay in
// the buffer until the rest comes. The buffer has a fixed size; what does not fit is dropped
// and counted.
class IoFrameDecoder
{
public:
    static constexpr int kBufferSize = 1024;

    struct Counters
    {
        quint64 frames = 0;
        // Skipped while searching for the next frame.
        quint64 discardedBytes = 0;
        // Arrived while the buffer was full.
        quint64 overflowBytes = 0;
    };

    // frameSize is IoProtocol::kBoardFrameSize on the host, kHostFrameSize on the board.
    explicit IoFrameDecoder(int frameSize);

    // Stores what fits of the bytes; returns how many were stored.
    int append(const char *data, int size);
    // The next complete frame, or nothing until more bytes arrive.
    std::optional<IoFrame> takeFrame();

    int bufferedBytes() const { return m_end - m_begin; }
    const Counters &counters() const { return m_counters; }

private:
    bool isFrameAt(int offset) const;

    const int m_frameSize;
    std::array<char, kBufferSize> m_buffer {};
    int m_begin = 0;
    int m_end = 0;
    Counters m_counters;
};
