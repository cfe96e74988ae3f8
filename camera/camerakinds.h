#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class CameraInterface;

// The kind identifiers are the registry's keys and are stored nowhere else.
namespace CameraKindId {
inline const QString networkThermal = QStringLiteral("hikircamera_IID");
inline const QString restThermal = QStringLiteral("fotriccamera_IID");
inline const QString mvs = QStringLiteral("hikcamera_IID");
inline const QString mindVision = QStringLiteral("mindcamera_IID");
inline const QString dvp = QStringLiteral("do3thinkcamera_IID");
inline const QString replay = QStringLiteral("replaycamera_IID");
inline const QString genicam = QStringLiteral("genicamcamera_IID");
inline const QString simulated = QStringLiteral("simulatecamera_IID");
} // namespace CameraKindId

// One bit per kind searched at start-up. The simulated kind has none: it is the fallback.
namespace CameraKindBit {
constexpr int networkThermal = 0x010;
constexpr int restThermal = 0x100;
constexpr int mvs = 0x008;
constexpr int mindVision = 0x004;
constexpr int dvp = 0x200;
constexpr int replay = 0x400;
constexpr int genicam = 0x800;
} // namespace CameraKindBit

// The kinds searched at start-up: the five device families, GenICam cameras and the replay
// folders.
constexpr int cameraKindMask = CameraKindBit::networkThermal | CameraKindBit::restThermal
        | CameraKindBit::mvs | CameraKindBit::mindVision | CameraKindBit::dvp
        | CameraKindBit::genicam | CameraKindBit::replay;

// A kind the registry can search: its mask bit and a maker of its prototype adapter.
struct CameraKind
{
    int maskBit = 0;
    std::function<std::unique_ptr<CameraInterface>()> makePrototype;
    // Its devices are named by the installation (the replay folders) rather than merely found
    // by a search: unbound, they take their screen positions before the searched kinds' ones.
    bool configured = false;
};

namespace CameraKinds {

// The kinds of this build in search order: network thermal, REST thermal, MVS, MindVision,
// DVP, GenICam (when the panel settings search it), replay. A family whose adapter is not built
// is simply not listed.
QList<CameraKind> standard();

} // namespace CameraKinds
