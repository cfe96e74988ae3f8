#pragma once

#include <QString>
#include <QStringList>

class CameraRegionSet;

// What the operation record says about saved region edits.
namespace RegionChangeLog {

// One line, starting with prefix (the camera and detection it is about), for each region
// number of the detection whose region was added, removed or changed between before and after;
// unchanged regions give none. Regions are compared number by number, as the operator sees
// them numbered: deleting one renumbers the later ones, and each of those reads as changed.
// Lines are in the current language.
QStringList lines(const CameraRegionSet &before, const CameraRegionSet &after, int detection,
                  const QString &prefix);

} // namespace RegionChangeLog
