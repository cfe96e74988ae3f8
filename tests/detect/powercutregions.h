#pragma once

#include "params/systemparameters.h"

class CameraRegionSet;

// Two large region sets of camera 0, tagged 1 and 2, that differ in every stored row and in
// their region counts, so that a set stored half-way reads back as neither.
namespace PowerCutRegions {

// Defect regions only, as the sets are built.
SystemParameters parameters();
// Fills every detection of an empty set, on a 1280 x 1024 image, with the set tagged tag.
void fill(CameraRegionSet &set, int tag);

} // namespace PowerCutRegions
