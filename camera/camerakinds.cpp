#include "camera/camerakinds.h"

#include "camera/replay/replaycamera.h"

QList<CameraKind> CameraKinds::standard()
{
    return {
            {CameraKindBit::replay,
             [] {
                 return std::make_unique<ReplayCamera>();
             }},
    };
}
