#pragma once

#include "cycle/framealigner.h"
#include "detect/alignment/fastregistration.h"
#include "detect/alignment/featureregistration.h"
#include "detect/alignment/targetpositioning.h"
#include "params/systemparameters.h"

#include <array>
#include <vector>

// Angle correction and target positioning for each detection of one camera. Angle correction
// registers the frame by the method the parameters choose: matched features, which also follow
// a tilted view, or the fast registration of shift and turn.
class CameraAlignment : public FrameAligner
{
public:
    explicit CameraAlignment(const SystemParameters &parameters) : m_parameters(parameters) { }

    void prepare(int detection, const cv::Mat &template0, const CameraRegionSet &regions) override;
    cv::Mat alignFrame(int detection, const cv::Mat &frame) override;
    cv::Mat correctMotion(int detection, const cv::Mat &frame) override;
    bool lastAligned(int detection) const override;

    // The rectangles the detector compares on the detection's frames, each grown by a pixel,
    // overlapping ones merged: what the fast registration aligns unless the template's
    // brightness is matched or motion correction follows, which both look at the whole frame.
    // Empty without regions.
    std::vector<cv::Rect> judgedAreas(int detection) const;
    // The method prepare() chose for angle correction.
    bool usesFastRegistration() const { return m_parameters.registrationMethod == 1; }
    const FeatureRegistration &registration(int detection) const
    {
        return m_registration.at(size_t(detection));
    }
    const FastRegistration &fastRegistration(int detection) const
    {
        return m_fastRegistration.at(size_t(detection));
    }
    const TargetPositioning &positioning(int detection) const
    {
        return m_positioning.at(size_t(detection));
    }

private:
    const SystemParameters &m_parameters;
    // The regions the detections were prepared with, read again for every frame so that the
    // fast registration aligns what is judged now.
    const CameraRegionSet *m_regions = nullptr;
    std::array<FeatureRegistration, kDetections> m_registration;
    std::array<FastRegistration, kDetections> m_fastRegistration;
    std::array<TargetPositioning, kDetections> m_positioning;
};
