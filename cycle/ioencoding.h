#pragma once

#include <QtGlobal>
#include <array>

struct SystemParameters;

// How logical IO values map to the levels on the board's terminals. Outputs are logical in the
// cycle (1 withholds a permit or switches an auxiliary output on, 0 releases it); on the wire
// each output's level is the logical value XOR its initial state, the level of the idle output.
// The spare output 4 can repeat another output, and the spare input 4 can stand in for one of
// the first three inputs.
struct IoEncoding
{
    static constexpr int kInputs = 10;
    static constexpr int kOutputs = 10;
    static constexpr int kSpareOutput = 3;
    static constexpr int kSpareInput = 3;
    static constexpr int kClampOutput = 0;
    static constexpr int kEjectorOutput = 1;
    static constexpr int kAlarmOutput = 2;

    std::array<int, kOutputs> outputInitialState {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // 0: the spare output is independent; k (1..10): it repeats output k (index k - 1).
    int output4UsedAs = 0;
    // 0: the spare input is independent; 1..3: it replaces input index 0..2.
    int input4UsedAs = 0;
    // Standard (0) or custom process (3) machines open the alarm on the safety door; the
    // two-colour (1) and turntable (2) machines use input index 1 for something else.
    int detectionMode = 0;

    static IoEncoding fromParameters(const SystemParameters &parameters);

    // The physical word with output index set to the logical value, and the spare output
    // following it when it repeats that output.
    quint32 withOutput(quint32 word, int index, bool active) const;
    // The input word as the cycle sees it, with the spare input in place of the one it stands
    // in for.
    quint16 substitutedInputs(quint16 word) const;
    // Index of the output the spare output repeats, or -1.
    int mirroredOutput() const;
    bool safetyDoorClearsAlarm() const { return detectionMode != 1 && detectionMode != 2; }

    bool operator==(const IoEncoding &other) const
    {
        return outputInitialState == other.outputInitialState
                && output4UsedAs == other.output4UsedAs && input4UsedAs == other.input4UsedAs
                && detectionMode == other.detectionMode;
    }
    bool operator!=(const IoEncoding &other) const { return !(*this == other); }
};
