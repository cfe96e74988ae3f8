#pragma once

#include "cycle/ioencoding.h"

#include <QtGlobal>
#include <array>

// What the IO thread withholds on its own, whatever word the cycle last committed. The cycle
// judges on the GUI thread, and a GUI thread that stands still (a blocking call, a long save)
// must not leave the board driving a permit that the machine's next move has made stale:
//
// - An edge hold: the rising edge of an input that starts a cycle withholds the permits that
//   the cycle's start would withhold, at once, in the IO thread. It ends when the cycle has
//   taken the input word with that edge and commits a word that withholds the permit itself
//   (it has taken over), or when the cycle says the edge asks for nothing (detection stopped,
//   an edge that did not survive its confirmation).
// - A stall hold: when the judging side has not stepped for longer than its limit while a
//   guarded permit is given, every guarded permit is withheld. It ends when the cycle has
//   stepped again, taken note of the stall and committed its word: a word of this run's
//   verdicts, made by a thread that now sees the inputs again, and every edge it missed is still
//   held by an edge hold until it has taken it.
//
// The holds are kept per output, as logical outputs; the encoding turns them into levels.
// Not thread-safe: the IO thread keeps it under ioStateMutex.
class PermitGuard
{
public:
    static constexpr int kEdgeInputs = 8;

    struct Rules
    {
        IoEncoding encoding;
        // Bit o of edgeHolds[n]: output o is withheld from a rising edge of input n.
        std::array<quint16, kEdgeInputs> edgeHolds {};
        // Outputs whose release the judging side must keep earning while it is given.
        quint16 stallHolds = 0;

        bool operator==(const Rules &other) const
        {
            return encoding == other.encoding && edgeHolds == other.edgeHolds
                    && stallHolds == other.stallHolds;
        }
        bool operator!=(const Rules &other) const { return !(*this == other); }
    };

    // New rules apply to edges from now on; holds in force stay until they end.
    void setRules(const Rules &rules);
    const Rules &rules() const { return m_rules; }

    // The board reported a word (as it came, before substitution). True when an edge withheld
    // a permit the committed word gives.
    bool inputReported(quint16 word, quint32 committed);
    // The judging side has not stepped for longer than its limit. True when this withheld a
    // permit the committed word gives (once for each stall).
    bool judgeStalled(quint32 committed);
    // The judging side steps again: a later stall is a new one.
    void judgeStepped() { m_stalled = false; }

    // The cycle committed word. seenEdges is edgeCount() as it was when the cycle took the input
    // word it last acted on, handledStalls the stallCount() it has taken note of;
    // edgesDone: the cycle has decided that the edges it has seen ask for nothing.
    void committed(quint32 word, quint64 seenEdges, quint64 handledStalls, bool edgesDone);

    // The word the board is to drive.
    quint32 outgoing(quint32 committed) const;
    // Outputs withheld by a hold now.
    quint16 heldOutputs() const { return m_edgeHeld | m_stallHeld; }

    // Edges that set a hold, and stalls, since construction.
    quint64 edgeCount() const { return m_edgeCount; }
    quint64 stallCount() const { return m_stallCount; }

private:
    bool gives(quint32 word, quint16 outputs) const;
    quint16 withheldIn(quint32 word) const;

    Rules m_rules;
    quint16 m_previousInputs = 0;
    bool m_inputsKnown = false;
    quint16 m_edgeHeld = 0;
    quint16 m_stallHeld = 0;
    quint64 m_edgeCount = 0;
    quint64 m_stallCount = 0;
    // A stall stays one stall until the judging side steps again.
    bool m_stalled = false;
};
