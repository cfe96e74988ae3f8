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
    // Only the chosen method keeps a model; the other's is dropped with its memory. The chosen
    // one keeps its previous model when the template cannot be learned.
    const bool fast = m_parameters.angleCorrectionEnabled && usesFastRegistration();
    const bool features = m_parameters.angleCorrectionEnabled && !usesFastRegistration();
    if (!fast)
        m_fastRegistration[j] = FastRegistration();
    if (!features)
        m_registration[j] = FeatureRegistration();
    if (fast)
        m_fastRegistration[j].prepare(template0);
    if (features)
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
    // Colour frames are judged as grabbed: neither method turns them.
    if (frame.type() != CV_8UC1)
        return cv::Mat();
    FastRegistration &fast = m_fastRegistration.at(size_t(detection));
    if (fast.isPrepared())
        return fast.alignFrame(frame);
    FeatureRegistration &registration = m_registration.at(size_t(detection));
    return registration.isPrepared() ? registration.alignFrame(frame) : cv::Mat();
}

bool CameraAlignment::lastAligned(int detection) const
{
    const FastRegistration &fast = m_fastRegistration.at(size_t(detection));
    if (fast.isPrepared())
        return fast.lastResult().aligned;
    return m_registration.at(size_t(detection)).lastResult().aligned;
}

cv::Mat CameraAlignment::correctMotion(int detection, const cv::Mat &frame)
{
    TargetPositioning &positioning = m_positioning.at(size_t(detection));
    return positioning.isReady() ? positioning.correctMotion(frame) : cv::Mat();
}
