/*
 * Converts one position of a parameter record into a CameraSettings value, and merges chosen
 * fields of one value into another; the camera worker uses both to keep the settings it last
 * applied.
 */
#include "camera/camerasettings.h"

#include "params/parameterchanges.h"

CameraSettings CameraSettings::fromRecord(const SystemParameters &record, int position)
{
    const size_t n = size_t(position);
    CameraSettings settings;
    // Exposure through mirroring come from per-position arrays; wide dynamic range, automatic
    // exposure, trigger mode and frame rate are single fields shared by every position. Any
    // nonzero flag reads as true.
    settings.exposure = record.exposeTime[n];
    settings.gain = record.adjustPlus[n];
    settings.sharpness = record.sharp[n];
    settings.contrast = record.contrast[n];
    settings.gamma = record.gamma[n];
    settings.mirrorHorizontal = record.mirrorHorizontal[n] != 0;
    settings.mirrorVertical = record.mirrorVertical[n] != 0;
    settings.wideDynamicRange = record.autoShading != 0;
    settings.autoExposure = record.autoExposure != 0;
    settings.externalTrigger = record.externalTrigger != 0;
    settings.frameRate = record.grabSpeed;
    return settings;
}

void CameraSettings::take(int flags, const CameraSettings &other)
{
    if (flags & CameraSetting::Exposure)
        exposure = other.exposure;
    if (flags & CameraSetting::Gain)
        gain = other.gain;
    if (flags & CameraSetting::Sharpness)
        sharpness = other.sharpness;
    if (flags & CameraSetting::Contrast)
        contrast = other.contrast;
    if (flags & CameraSetting::Gamma)
        gamma = other.gamma;
    // One flag covers both mirror axes.
    if (flags & CameraSetting::Mirror) {
        mirrorHorizontal = other.mirrorHorizontal;
        mirrorVertical = other.mirrorVertical;
    }
    if (flags & CameraSetting::WideDynamicRange)
        wideDynamicRange = other.wideDynamicRange;
    if (flags & CameraSetting::TriggerMode)
        externalTrigger = other.externalTrigger;
    if (flags & CameraSetting::FrameRate)
        frameRate = other.frameRate;
}
