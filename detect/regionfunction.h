#pragma once

struct SystemParameters;

// What judges a region; stored as the region's func.
enum RegionFunction {
    DefectFunction = 0,
    SpotFunction = 1,
    IgnoreAreaFunction = 2,
    PositionFunction = 3,
    BlackAreaFunction = 4,
    WhiteAreaFunction = 5,
    SimilarityFunction = 6,
    WhiteNumberFunction = 7,
    TemperatureFunction = 9,
    AngleCorrectionFunction = 10,
    LastFunction = AngleCorrectionFunction
};

// Camera kinds as the cameras report them.
enum CameraType { SimulatedCamera = 0, VisibleCamera = 1, ThermalCamera = 2 };

// The three parameter words of a region. Their meaning depends on the function: spot regions
// keep two grey levels in the low bytes of minWH, temperature regions two signed 16-bit values
// in each word.
struct RegionParameters
{
    int minWH = 0;
    int sensitivity = 0;
    int area = 0;

    bool operator==(const RegionParameters &other) const
    {
        return minWH == other.minWH && sensitivity == other.sensitivity && area == other.area;
    }
    bool operator!=(const RegionParameters &other) const { return !(*this == other); }
};

#include <QString>

namespace RegionValues {

// The name the screens and the record give a region's function ("缺陷检测", "斑点检测", ...);
// empty for a code no screen offers.
QString functionName(int function);

// The parameters a region gets when it is created with, or switched to, a function; values
// the function leaves alone are taken from current.
RegionParameters defaults(int function, bool creating, const RegionParameters &current,
                          const SystemParameters &parameters);

// Whether the settings offer the function on a camera of the given kind.
bool isEnabled(int function, const SystemParameters &parameters, int cameraType);

// Spot regions: byte 0 and byte 1 of minWH ("Min Gray", "Max Gray").
inline int byteOf(int word, int index)
{
    return (word >> (8 * index)) & 0xFF;
}
int withByte(int word, int index, int value);

// Temperature regions: the signed low and high 16-bit halves of a word.
inline int lowHalf(int word)
{
    return static_cast<short>(word & 0xFFFF);
}
inline int highHalf(int word)
{
    return word >> 16;
}
int withHalf(int word, bool high, int value);

} // namespace RegionValues
