#pragma once

#include <opencv2/core/mat.hpp>

class FrameAligner;
struct SystemParameters;

// The frame a detection is judged on: turned onto template 0 when angle correction is on, then
// shifted (and turned) onto the target when motion correction is on. A step that finds nothing
// leaves the frame as it came. The monitor and the offline judge both go through here, so a
// saved image is judged as the cycle judged it. notAligned tells whether angle correction tried
// and failed: a flat or foreign picture, judged as it came.
cv::Mat correctedFrame(FrameAligner &aligner, const SystemParameters &parameters, int detection,
                       const cv::Mat &frame, bool *notAligned = nullptr);
