#pragma once

#include "cycle/framealigner.h"
#include "detect/alignment/featureregistration.h"
#include "detect/alignment/targetpositioning.h"
#include "params/systemparameters.h"

#include <array>

// Feature registration and target positioning for each detection of one camera.
class CameraAlignment : public FrameAligner
{
public:
    explicit CameraAlignment(const SystemParameters &parameters) : m_parameters(parameters) { }

    void prepare(int detection, const cv::Mat &template0, const CameraRegionSet &regions) override;
    cv::Mat alignFrame(int detection, const cv::Mat &frame) override;
    cv::Mat correctMotion(int detection, const cv::Mat &frame) override;

    const FeatureRegistration &registration(int detection) const
    {
        return m_registration.at(size_t(detection));
    }
    const TargetPositioning &positioning(int detection) const
    {
        return m_positioning.at(size_t(detection));
    }

private:
    const SystemParameters &m_parameters;
    std::array<FeatureRegistration, kDetections> m_registration;
    std::array<TargetPositioning, kDetections> m_positioning;
};
