/*
 * Turns input edges and judging stalls into output holds and lifts them once the cycle has caught
 * up. inputReported makes edge holds from rising edges of the substituted inputs. judgeStalled
 * makes a stall hold that covers every guarded output. committed lifts holds by comparing the
 * cycle's counts with edgeCount and stallCount. withheldIn counts an output as withheld when its
 * bit in a word differs from the encoding's outputInitialState, and outgoing asks the encoding to
 * mark each held output in the committed word.
 */
#include "cycle/permitguard.h"

void PermitGuard::setRules(const Rules &rules)
{
    m_rules = rules;
}

bool PermitGuard::inputReported(quint16 word, quint32 committed)
{
    const quint16 inputs = m_rules.encoding.substitutedInputs(word);
    // The levels the machine has when the link starts are where it stands, not edges.
    const quint16 rising = m_inputsKnown ? quint16(inputs & ~m_previousInputs) : 0;
    m_previousInputs = inputs;
    m_inputsKnown = true;
    quint16 held = 0;
    for (int n = 0; n < kEdgeInputs; ++n) {
        if (rising & 1u << n)
            held |= m_rules.edgeHolds[size_t(n)];
    }
    if (held == 0)
        return false;
    // Judged against the word the board drives with the holds already in force, before this edge's
    // outputs join them.
    const bool stale = gives(outgoing(committed), held);
    m_edgeHeld |= held;
    ++m_edgeCount;
    return stale;
}

bool PermitGuard::judgeStalled(quint32 committed)
{
    if (m_stalled)
        return false;
    // Only guarded outputs that the board would still drive as given count. When all of them are
    // already withheld, no stall is recorded and a later call may record one.
    const quint16 given = m_rules.stallHolds & ~withheldIn(outgoing(committed));
    if (given == 0)
        return false;
    m_stalled = true;
    m_stallHeld |= m_rules.stallHolds;
    ++m_stallCount;
    return true;
}

void PermitGuard::committed(quint32 word, quint64 seenEdges, quint64 handledStalls, bool edgesDone)
{
    const quint16 withheld = withheldIn(word);
    // Holds are lifted only once the cycle has seen every counted edge. Then the outputs its word
    // withholds leave the edge hold, or every output does when edgesDone is true. An edge counted
    // after seenEdges keeps all of them.
    if (seenEdges >= m_edgeCount)
        m_edgeHeld &= edgesDone ? 0 : ~withheld;
    if (handledStalls >= m_stallCount)
        m_stallHeld = 0;
}

quint32 PermitGuard::outgoing(quint32 committed) const
{
    const quint16 held = heldOutputs();
    for (int o = 0; o < IoEncoding::kOutputs; ++o) {
        if (held & 1u << o)
            committed = m_rules.encoding.withOutput(committed, o, true);
    }
    return committed;
}

bool PermitGuard::gives(quint32 word, quint16 outputs) const
{
    return (outputs & ~withheldIn(word)) != 0;
}

quint16 PermitGuard::withheldIn(quint32 word) const
{
    quint16 withheld = 0;
    for (int o = 0; o < IoEncoding::kOutputs; ++o) {
        const bool level = word & 1u << o;
        if (level != (m_rules.encoding.outputInitialState[size_t(o)] != 0))
            withheld |= quint16(1u << o);
    }
    return withheld;
}
