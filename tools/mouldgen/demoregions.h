#pragma once

#include "demoset.h"

#include <QString>

namespace DemoRegions {

// Gives the data folder's "PARAM.db" one defect region over each cavity, in the product
// detection, the mould-cavity detection and the further empty-mould detections of every camera
// of the set, with the filter size, alarm area and sensitivity that tell mouldgen's good frames
// from its faults. Replaces the regions those detections had. False with a message when the
// database cannot be written.
bool write(const DemoSetOptions &options, QString *error);

} // namespace DemoRegions
