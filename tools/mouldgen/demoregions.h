#pragma once

#include "demoset.h"

#include <QString>

namespace DemoRegions {

// Gives the data folder's "PARAM.db" one defect region over each cavity, in the product and
// the mould-cavity detection of every camera of the set, with the filter size, alarm area and
// sensitivity that tell mouldgen's good frames from its faults. Replaces the regions those two
// detections had. False with a message when the database cannot be written.
bool write(const DemoSetOptions &options, QString *error);

} // namespace DemoRegions
