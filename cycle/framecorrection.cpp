/*
 * Runs a frame through the aligner's angle step, then its motion step, each switched by the
 * parameters, and keeps the latest non-empty result.
 */
#include "cycle/framecorrection.h"

#include "cycle/framealigner.h"
#include "params/systemparameters.h"

cv::Mat correctedFrame(FrameAligner &aligner, const SystemParameters &parameters, int detection,
                       const cv::Mat &frame, bool *notAligned)
{
    cv::Mat judged = frame;
    if (notAligned)
        *notAligned = false;
    if (parameters.angleCorrectionEnabled) {
        const cv::Mat aligned = aligner.alignFrame(detection, judged);
        if (!aligned.empty()) {
            judged = aligned;
            // notAligned is set only when an aligned frame came back; an empty result leaves it
            // false.
            if (notAligned)
                *notAligned = !aligner.lastAligned(detection);
        }
    }
    // Motion correction is stored as 0 for on.
    if (parameters.motionCorrection == 0) {
        const cv::Mat corrected = aligner.correctMotion(detection, judged);
        if (!corrected.empty())
            judged = corrected;
    }
    return judged;
}
