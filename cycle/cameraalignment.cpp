#include "cycle/cameraalignment.h"

#include "detect/cameraregionset.h"

#include <vector>

namespace {

std::vector<AlignmentRegion> regionsOf(const CameraRegionSet &regions, int detection, int function)
{
    std::vector<AlignmentRegion> found;
    for (int k = 0; k < regions.regionCount(detection); ++k) {
        const Region &region = regions.region(detection, k);
        if (region.func != function || !region.shape)
            continue;
        const QRect bounds = region.shape->rect();
        found.push_back({cv::Rect(bounds.x(), bounds.y(), bounds.width(), bounds.height()),
                         region.mask, region.minWH});
    }
    return found;
}

} // namespace

void CameraAlignment::prepare(int detection, const cv::Mat &template0,
                              const CameraRegionSet &regions)
{
    const size_t j = size_t(detection);
    if (m_parameters.angleCorrectionEnabled)
        m_registration[j].prepareRegistration(
                template0, regionsOf(regions, detection, AngleCorrectionFunction));
    m_positioning[j].reset();
    if (m_parameters.motionCorrection == 0)
        m_positioning[j].preparePositioning(template0,
                                            regionsOf(regions, detection, PositionFunction),
                                            m_parameters.rotationAngle, m_parameters.maxOffset);
}

cv::Mat CameraAlignment::alignFrame(int detection, const cv::Mat &frame)
{
    FeatureRegistration &registration = m_registration.at(size_t(detection));
    return registration.isPrepared() ? registration.alignFrame(frame) : cv::Mat();
}

cv::Mat CameraAlignment::correctMotion(int detection, const cv::Mat &frame)
{
    TargetPositioning &positioning = m_positioning.at(size_t(detection));
    return positioning.isReady() ? positioning.correctMotion(frame) : cv::Mat();
}
