/*
 * Builds the display names from one of three fixed catalogue tables chosen by detection mode, then
 * lets the non-empty lines of a name file override the first four inputs and outputs. Only five of
 * the ten names per side get a default.
 */
#include "cycle/ionames.h"

#include "base/messagecatalogue.h"

namespace {

struct DefaultNames
{
    std::array<Msg::Entry, 5> inputs;
    std::array<Msg::Entry, 5> outputs;
};

const DefaultNames &defaultNames(int detectionMode)
{
    using namespace Msg;
    static const DefaultNames standard {
            {InputOpen, InputSafety, InputBack, Reserve, Reserve},
            {OutputClamp, OutputEjector, OutputAlarm, Reserve, Reserve}};
    static const DefaultNames twoColour {
            {InputOpen, InputSafety, LeftMould, RightMould, Reserve},
            {OutputClamp, TransferMould, OutputAlarm, Reserve, Reserve}};
    static const DefaultNames turntable {
            {ShiftLeft, ResetKey, StartKey, ShiftRight, Reserve},
            {TransferMould, OutputEjector, OutputAlarm, Reserve, Reserve}};
    // Modes other than 1 and 2, the custom process mode 3 included, use the standard table.
    switch (detectionMode) {
    case 1:
        return twoColour;
    case 2:
        return turntable;
    default:
        return standard;
    }
}

} // namespace

IoNames IoNames::defaults(int detectionMode)
{
    const DefaultNames &entries = defaultNames(detectionMode);
    IoNames names;
    for (size_t i = 0; i < entries.inputs.size(); ++i) {
        names.inputs[i] = text(entries.inputs[i]);
        names.outputs[i] = text(entries.outputs[i]);
    }
    return names;
}

IoNames IoNames::forMode(int detectionMode, const std::optional<QStringList> &nameFileLines)
{
    IoNames names = defaults(detectionMode);
    if (!nameFileLines)
        return names;
    const QStringList &lines = *nameFileLines;
    for (int i = 0; i < kNamedByFile; ++i) {
        // QStringList::value gives an empty string past the end, so with six lines outputs 3 and 4
        // keep their defaults.
        const QString input = lines.value(i).trimmed();
        const QString output = lines.value(kNamedByFile + i).trimmed();
        if (!input.isEmpty())
            names.inputs[size_t(i)] = input;
        if (!output.isEmpty())
            names.outputs[size_t(i)] = output;
    }
    return names;
}
