/*
 * Feeds port bytes through a board-size frame decoder, passing input reports to the caller and
 * board values into slots, and builds each loop's frames from a poll counter. receive() sets the
 * answer flag that the next nextFrames() consumes.
 */
#include "cycle/ioexchange.h"

IoExchange::IoExchange() : m_decoder(IoProtocol::kBoardFrameSize) { }

int IoExchange::receive(const char *data, int size, const InputReported &inputReported)
{
    m_decoder.append(data, size);
    int frames = 0;
    while (const std::optional<IoFrame> frame = m_decoder.takeFrame()) {
        ++frames;
        switch (frame->command) {
        case IoProtocol::ReportInputs:
            ++m_counters.inputReports;
            m_answerReport = true;
            inputReported(frame->inputWord());
            break;
        case IoProtocol::ReportFirstValues:
        case IoProtocol::ReportSecondValues:
            // Each value report takes the next slot and advances the index; once it reaches 16,
            // further values are counted as dropped until the next group request resets it.
            if (m_boardValueIndex < kBoardValueSlots)
                m_boardValues[size_t(m_boardValueIndex++)] = frame->boardValue();
            else
                ++m_counters.droppedBoardValues;
            break;
        default:
            ++m_counters.ignoredFrames;
            break;
        }
    }
    return frames;
}

QByteArray IoExchange::nextFrames(quint32 committedOutputs)
{
    QByteArray frames;
    // The report carries ten output bits while the committed word has bits 10..15 set, so the
    // two never match: every report is answered with the outputs.
    if (m_answerReport) {
        m_answerReport = false;
        frames += IoFrameCodec::hostFrame(IoProtocol::SetOutputs, quint16(committedOutputs));
    }
    ++m_pollCounter;
    // The counter runs 1..210: loop 200 asks for the first group, loop 210 for the second and
    // restarts the count, and every other loop polls inputs.
    if (m_pollCounter == kFirstGroupPoll) {
        m_boardValueIndex = 0;
        frames += IoFrameCodec::hostFrame(IoProtocol::ReportFirstValues, 0);
    } else if (m_pollCounter == kSecondGroupPoll) {
        m_boardValueIndex = kSecondGroupSlot;
        m_pollCounter = 0;
        frames += IoFrameCodec::hostFrame(IoProtocol::ReportSecondValues, 0);
    } else {
        frames += IoFrameCodec::hostFrame(IoProtocol::ReportInputs, 0);
    }
    return frames;
}
