#pragma once

#include <QString>

class DetectionCycle;

// The coloured run-status line of a camera panel: the camera, the detection, what the cycle is
// doing and the delay left, as rich text.
QString cycleStatusText(const DetectionCycle &cycle, int camera);
