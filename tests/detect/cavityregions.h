#pragma once

#include "detect/cameraregionset.h"
#include "params/systemparameters.h"

#include <QList>

// The defect regions that tell mouldgen's 640 x 512 frames of camera 1 apart: one region over
// each of the four cavities, with a margin for flash, at the given sensitivity. Returns the
// indexes of the regions added to detection, in cavity order.
QList<int> addCavityRegions(CameraRegionSet &regions, int detection, int sensitivity = 40);

// The judging settings the demo frames' regions are tuned for: the defect comparison with filter
// 5 and area 30 against two templates, exposure 30, gain 32, and no motion correction.
SystemParameters cavityJudgingParameters();
