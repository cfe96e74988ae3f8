#pragma once

#include "camera/replay/replayscene.h"

#include <QStringList>

// The replay devices on disk. Each folder directly under the replay root that holds frames
// (BMP or PNG, at any depth) is one device whose serial is the folder name:
//
//   <root>/<serial>/<scene>/<variant>/<frame>.png     frames of one scene and variant
//   <root>/<serial>/<frame>.png                         or recorded frames without scenes
//   <root>/<serial>/unplugged                           while it exists the device is absent
//
// The root, the scene file and the frame rate are installation settings ("replayFolder",
// "replaySceneFile", "replayFramesPerSecond" in panel.ini).
namespace ReplayFolder {

QString root();
QString sceneFile();
// Frames per second of free run at frame-rate index 0.
double framesPerSecond();

// Serials of the devices present, in name order.
QStringList devices();
QString deviceFolder(const QString &serial);
// The folder exists and carries no "unplugged" marker.
bool isPlugged(const QString &folder);
// Every frame of a device folder in name order of the path below it.
QStringList allFrames(const QString &folder);
// The frames to show for a scene, in name order: those of <scene>/<variant>, else of
// <scene>/good, else every frame of the device.
QStringList frames(const QString &folder, const QString &scene, const QString &variant);

// The scene the machine shows now: a missing or empty file is "product good"; nothing when the
// file does not hold a scene.
std::optional<ReplayScene> readScene(const QString &sceneFile);

} // namespace ReplayFolder
