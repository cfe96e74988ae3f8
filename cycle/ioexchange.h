#pragma once

#include "cycle/ioframedecoder.h"

#include <QByteArray>
#include <array>
#include <functional>

// The host's half of the conversation with the IO board, without the port: it parses what the
// board sent and says what to send in each loop of the IO thread. Kept apart from the thread so
// that the protocol can be checked byte for byte.
//
// Each loop sends one request: an input poll, or every 200th and 210th loop a request for the
// first or second group of board values. A loop that follows an input report first sends the
// committed outputs, so a board that lost a frame or restarted drives the right outputs again
// within one loop; so does the very first loop.
class IoExchange
{
public:
    static constexpr int kBoardValueSlots = 16;
    static constexpr int kFirstGroupPoll = 200;
    static constexpr int kSecondGroupPoll = 210;
    // Where the second group's values are written.
    static constexpr int kSecondGroupSlot = 8;

    struct Counters
    {
        quint64 inputReports = 0;
        // Valid frames with a command the host does not use.
        quint64 ignoredFrames = 0;
        // Board values that arrived when all slots after the write index were taken.
        quint64 droppedBoardValues = 0;
    };

    using InputReported = std::function<void(quint16 inputWord)>;

    IoExchange();

    // Parses the bytes read from the port and hands every input report to inputReported, in
    // the order they arrived. Returns the number of valid frames, of any command.
    int receive(const char *data, int size, const InputReported &inputReported);
    // The frames to send in this loop.
    QByteArray nextFrames(quint32 committedOutputs);

    const std::array<qint32, kBoardValueSlots> &boardValues() const { return m_boardValues; }
    const IoFrameDecoder::Counters &decoderCounters() const { return m_decoder.counters(); }
    const Counters &counters() const { return m_counters; }

private:
    IoFrameDecoder m_decoder;
    int m_pollCounter = 0;
    int m_boardValueIndex = 0;
    // The first loop sends the outputs before anything else, so the board drives the host's
    // word, not whatever it held, from the moment the link starts.
    bool m_answerReport = true;
    std::array<qint32, kBoardValueSlots> m_boardValues {};
    Counters m_counters;
};
