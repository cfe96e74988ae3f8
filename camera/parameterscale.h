#pragma once

#include <algorithm>

// The settings' scales (gain 0..64, sharpness 0..100, contrast 0..200, gamma 0..250) on a
// device's range, linearly. A range without width maps every value onto its minimum and reads
// back as 0, never dividing by its width.
namespace ParameterScale {

inline double toDevice(int value, int scale, double minimum, double maximum)
{
    if (!(maximum > minimum) || scale <= 0)
        return minimum;
    return minimum + double(std::clamp(value, 0, scale)) * (maximum - minimum) / scale;
}

inline int fromDevice(double current, int scale, double minimum, double maximum)
{
    if (!(maximum > minimum) || scale <= 0)
        return 0;
    const double share = (std::clamp(current, minimum, maximum) - minimum) / (maximum - minimum);
    return int(share * scale + 1e-9);
}

} // namespace ParameterScale
