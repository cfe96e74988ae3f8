#pragma once

#include "params/systemparameters.h"

#include <QMetaType>

// The settings a channel gives its camera, taken from one camera position of a record. The
// camera's thread keeps the last ones it applied, so that a camera that comes back after a loss
// gets them again without reading the record the GUI thread writes.
struct CameraSettings
{
    int exposure = 0;
    int gain = 0;
    int sharpness = 0;
    int contrast = 0;
    int gamma = 0;
    bool mirrorHorizontal = false;
    bool mirrorVertical = false;
    bool wideDynamicRange = false;
    bool autoExposure = false;
    bool externalTrigger = false;
    int frameRate = 0;

    static CameraSettings fromRecord(const SystemParameters &record, int position);
    // Copies the settings named by flags (CameraSetting) from other. Automatic exposure, which no
    // flag names, changes only with the whole set.
    void take(int flags, const CameraSettings &other);
};

Q_DECLARE_METATYPE(CameraSettings)
