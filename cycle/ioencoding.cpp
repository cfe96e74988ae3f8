/*
 * Copies the IO mapping parameters into an IoEncoding and turns logical outputs and raw input
 * words into their wire and cycle forms by setting single bits through withBit.
 */
#include "cycle/ioencoding.h"

#include "params/systemparameters.h"

IoEncoding IoEncoding::fromParameters(const SystemParameters &parameters)
{
    IoEncoding encoding;
    for (int i = 0; i < kOutputs; ++i)
        encoding.outputInitialState[size_t(i)] = parameters.outputInitialState[size_t(i)];
    encoding.output4UsedAs = parameters.output4UsedAs;
    encoding.input4UsedAs = parameters.input4UsedAs;
    encoding.detectionMode = parameters.detectionMode;
    return encoding;
}

namespace {

quint32 withBit(quint32 word, int bit, bool set)
{
    return set ? word | 1u << bit : word & ~(1u << bit);
}

} // namespace

int IoEncoding::mirroredOutput() const
{
    return output4UsedAs >= 1 && output4UsedAs <= kOutputs ? output4UsedAs - 1 : -1;
}

quint32 IoEncoding::withOutput(quint32 word, int index, bool active) const
{
    if (index < 0 || index >= kOutputs)
        return word;
    // XOR with the idle level: with initial state 1, active true gives level 0 and active false
    // gives level 1.
    const bool level = active != (outputInitialState[size_t(index)] != 0);
    word = withBit(word, index, level);
    if (index == mirroredOutput())
        word = withBit(word, kSpareOutput, level);
    return word;
}

quint16 IoEncoding::substitutedInputs(quint16 word) const
{
    // Any other value, 0 included, leaves the word as it came.
    if (input4UsedAs < 1 || input4UsedAs > 3)
        return word;
    const bool spare = word & 1u << kSpareInput;
    return quint16(withBit(word, input4UsedAs - 1, spare));
}
