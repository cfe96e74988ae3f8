/*
 * Holds the per-function answers the screens consult: the display name, the starting parameter
 * words and whether the settings offer a function. It also holds the bit helpers that write one
 * byte or one 16-bit half of a parameter word. Every function here only switches on its arguments
 * and touches no region state.
 */
#include "detect/regionfunction.h"

#include "base/messagecatalogue.h"
#include "params/systemparameters.h"

namespace RegionValues {

QString functionName(int function)
{
    switch (function) {
    case DefectFunction:
        return text(Msg::Defect);
    case SpotFunction:
        return text(Msg::SpotDet);
    case IgnoreAreaFunction:
        return text(Msg::IgnoreArea);
    case PositionFunction:
        return text(Msg::Position);
    case BlackAreaFunction:
        return text(Msg::BlackArea);
    case WhiteAreaFunction:
        return text(Msg::WhiteArea);
    case SimilarityFunction:
        return text(Msg::Similarity);
    case WhiteNumberFunction:
        return text(Msg::WhiteNumber);
    case TemperatureFunction:
        return text(Msg::Temperature);
    case AngleCorrectionFunction:
        return text(Msg::AngleCorrection);
    default:
        return QString();
    }
}

RegionParameters defaults(int function, bool creating, const RegionParameters &current,
                          const SystemParameters &parameters)
{
    switch (function) {
    case SpotFunction:
        // 50 lands in byte 1, so a new spot region starts with min grey 0 and max grey 50 as
        // byteOf reads them.
        return {50 << 8, 80, 500};
    case PositionFunction:
        return {10, 10, 10};
    case BlackAreaFunction:
        // Black-area, white-area and similarity regions keep the current minWH (similarity keeps
        // its area too) and reset the rest.
        return {current.minWH, 50, 100};
    case WhiteAreaFunction:
        return {current.minWH, 200, 100};
    case SimilarityFunction:
        return {current.minWH, 80, current.area};
    case WhiteNumberFunction:
        return creating ? RegionParameters {5, 128, 1} : RegionParameters {1, 128, 100};
    case TemperatureFunction:
        // The halves are packed: lowHalf(80 + (1 << 16)) is 80 and highHalf of it is 1, and the
        // area word holds 120 low and 20 high.
        return {90, 80 + (1 << 16), 120 + (20 << 16)};
    case AngleCorrectionFunction:
        return {1, 1, 1};
    default:
        // Defect regions and every other code, ignore areas included, start from the system's
        // filter size and alarm area.
        return {parameters.filterSize, 25, parameters.alarmArea};
    }
}

bool isEnabled(int function, const SystemParameters &p, int cameraType)
{
    switch (function) {
    case DefectFunction:
        return p.defectAlgorithmEnabled;
    case SpotFunction:
        return p.spotAlgorithmEnabled;
    case IgnoreAreaFunction:
        return p.ignoreAreaEnabled;
    case PositionFunction:
        return p.positionAreaEnabled;
    case BlackAreaFunction:
        return p.blackAreaEnabled;
    case WhiteAreaFunction:
        return p.whiteAreaEnabled;
    case SimilarityFunction:
        return p.similarityEnabled;
    case WhiteNumberFunction:
        return p.whiteNumberEnabled;
    case TemperatureFunction:
        // A temperature region is offered only on thermal or simulated cameras, whatever the
        // setting says.
        return p.temperatureAlarmEnabled
                && (cameraType == ThermalCamera || cameraType == SimulatedCamera);
    case AngleCorrectionFunction:
        return p.angleCorrectionEnabled;
    default:
        return false;
    }
}

int withByte(int word, int index, int value)
{
    const int shift = 8 * index;
    // withByte(0x3200, 0, 10) clears byte 0 and gives 0x320A; value is cut to its low 8 bits
    // first.
    return (word & ~(0xFF << shift)) | ((value & 0xFF) << shift);
}

int withHalf(int word, bool high, int value)
{
    // The masks and the shift work on unsigned values, so no sign bits take part. -5 is stored as
    // 0xFFFB, and lowHalf reads it back as -5.
    const unsigned bits = unsigned(word);
    const unsigned half = unsigned(value) & 0xFFFFu;
    return int(high ? (bits & 0xFFFFu) | (half << 16) : (bits & 0xFFFF0000u) | half);
}

} // namespace RegionValues
