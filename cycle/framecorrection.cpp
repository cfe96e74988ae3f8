#include "cycle/framecorrection.h"

#include "cycle/framealigner.h"
#include "params/systemparameters.h"

cv::Mat correctedFrame(FrameAligner &aligner, const SystemParameters &parameters, int detection,
                       const cv::Mat &frame)
{
    cv::Mat judged = frame;
    if (parameters.angleCorrectionEnabled) {
        const cv::Mat aligned = aligner.alignFrame(detection, judged);
        if (!aligned.empty())
            judged = aligned;
    }
    // Motion correction is stored as 0 for on.
    if (parameters.motionCorrection == 0) {
        const cv::Mat corrected = aligner.correctMotion(detection, judged);
        if (!corrected.empty())
            judged = corrected;
    }
    return judged;
}
