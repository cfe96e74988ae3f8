#pragma once

#include <opencv2/core/mat.hpp>

class CameraRegionSet;

// Brings a camera's frame onto its templates before judging: turning it by registration when
// angle correction is on, shifting it onto the target when motion correction is on. Each returns
// the frame to judge; an empty result means there was nothing to correct it with, and the frame
// is judged as grabbed.
class FrameAligner
{
public:
    virtual ~FrameAligner() = default;

    // Learns a detection from its template 0 and its angle-correction and position regions.
    virtual void prepare(int detection, const cv::Mat &template0,
                         const CameraRegionSet &regions) = 0;
    virtual cv::Mat alignFrame(int detection, const cv::Mat &frame) = 0;
    virtual cv::Mat correctMotion(int detection, const cv::Mat &frame) = 0;
    // Whether the last alignFrame() of the detection that returned a frame brought it onto the
    // template; when it did not, the frame it returned is the one it was given.
    virtual bool lastAligned(int detection) const = 0;
};
