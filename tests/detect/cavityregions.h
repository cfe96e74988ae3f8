#pragma once

#include "detect/cameraregionset.h"

#include <QList>

// The defect regions that tell mouldgen's 640 x 512 frames of camera 1 apart: one region over
// each of the four cavities, with a margin for flash, at the given sensitivity. Returns the
// indexes of the regions added to detection, in cavity order.
QList<int> addCavityRegions(CameraRegionSet &regions, int detection, int sensitivity = 40);
