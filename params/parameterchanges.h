#pragma once

#include "params/systemparameters.h"

#include <QString>
#include <QStringList>
#include <array>

// The camera settings a camera takes from the record, as flags, so that what changed for a
// camera can be named and applied again.
namespace CameraSetting {
enum Flag {
    Exposure = 0x01,
    Gain = 0x02,
    Sharpness = 0x04,
    Contrast = 0x08,
    Gamma = 0x10,
    Mirror = 0x20,
    WideDynamicRange = 0x40,
    TriggerMode = 0x80,
    FrameRate = 0x100,
};
}

// What the settings dialog's confirm step finds between the live record and the edit copy:
// whether anything changed, the operation-record line that says what, and which changes the
// running system must apply or announce. Built on the GUI thread from two records; the texts
// come from the message catalogue in the current language.
struct ParameterChanges
{
    static ParameterChanges between(const SystemParameters &live, const SystemParameters &edit);

    // The warning that refuses an edit copy before anything is compared, empty when it may be
    // saved: no detection algorithm enabled, no camera below cameraCount enabled, or (standard
    // machine with product detection) a product delay longer than the mould delay.
    static QString refusal(const SystemParameters &edit, int cameraCount);

    // Any stored field differs, the password included.
    bool any = false;
    // "修改了系统参数" followed by one fragment per change, in the order the plant's documents
    // list them. Never holds a password.
    QString changeText;

    // Per camera position: the CameraSetting flags whose values differ (wide dynamic range,
    // trigger mode and frame rate are shared by all cameras and set for each).
    std::array<int, kCameraPositions> cameraSettings {};
    bool cameraEnabledChanged = false;
    bool colorCameraChanged = false;
    // Motion correction, rotation angle, detection sub-mode, maximum offset, angle correction or
    // its registration method: the positioning and registration models are prepared again.
    bool alignmentChanged = false;
    // Product detection, mould-follows-product or sub-mode: the mould regions may be copied
    // from the product's and the detections prepared again.
    bool detectionSharingChanged = false;
    bool amplifyChanged = false;
    // Product or second detection switched: the custom process is saved again.
    bool detectionSwitchesChanged = false;

    // The notices of changes that take effect only after a restart, in the order shown.
    QStringList restartNotices;
};
