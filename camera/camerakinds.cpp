/*
 * Builds the list of kinds the registry searches: the GenICam kind, only when the build includes
 * its adapter and the panel settings enable it, then the replay kind, marked configured.
 */
#include "camera/camerakinds.h"

#include "base/panelsettings.h"
#include "camera/replay/replaycamera.h"

#ifdef MM_WITH_GENICAM
#include "camera/genicam/genicamcamera.h"
#endif

QList<CameraKind> CameraKinds::standard()
{
    QList<CameraKind> kinds;
#ifdef MM_WITH_GENICAM
    if (PanelSettings::genicamCameras())
        kinds.append({CameraKindBit::genicam, [] {
                          return std::make_unique<GenICamCamera>();
                      }});
#endif
    kinds.append({CameraKindBit::replay, [] { return std::make_unique<ReplayCamera>(); }, true});
    return kinds;
}
