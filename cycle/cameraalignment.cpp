/*
 * Prepares and applies angle correction and target positioning for each detection of one camera.
 * prepare() is called per detection with its first template and the camera's regions. It keeps a
 * model only for the registration method the parameters select, resets the other, and rebuilds
 * positioning. alignFrame() and lastAligned() consult the fast model first and fall back to the
 * feature model, and correctMotion() uses the positioning. The region set whose address prepare()
 * keeps is read again by judgedAreas() for every frame, so it must outlive this object.
 */
#include "cycle/cameraalignment.h"

#include "detect/cameraregionset.h"

#include <vector>

namespace {

// Gathers the bounds, mask and minWH of each region of one detection whose func equals function.
// Regions without a shape are skipped, and the vector is empty when none match.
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
    m_regions = &regions;
    // Only the chosen method keeps a model; the other's is dropped with its memory. The chosen
    // one keeps its previous model when the template cannot be learned.
    const bool fast = m_parameters.angleCorrectionEnabled && usesFastRegistration();
    // With angle correction off, both flags are false, so both models are reset and neither is
    // prepared.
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
    // Positioning is always reset, but it is prepared again only when motionCorrection is 0.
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
    // The fast model is checked first. The feature model is used only when the fast one is not
    // prepared, and an empty Mat means no alignment was done.
    FastRegistration &fast = m_fastRegistration.at(size_t(detection));
    if (fast.isPrepared()) {
        // Matching the template's brightness measures the whole frame, and motion correction
        // searches its target (the default area without a position region) in it; otherwise
        // only the regions are compared, and only they need aligning.
        if (m_parameters.matchTemplateBrightness || m_parameters.motionCorrection == 0)
            return fast.alignFrame(frame);
        return fast.alignFrame(frame, judgedAreas(detection));
    }
    FeatureRegistration &registration = m_registration.at(size_t(detection));
    return registration.isPrepared() ? registration.alignFrame(frame) : cv::Mat();
}

bool CameraAlignment::lastAligned(int detection) const
{
    const FastRegistration &fast = m_fastRegistration.at(size_t(detection));
    // This reads the same model that alignFrame() used, so the answer describes the last frame
    // aligned by that method.
    if (fast.isPrepared())
        return fast.lastResult().aligned;
    return m_registration.at(size_t(detection)).lastResult().aligned;
}

cv::Mat CameraAlignment::correctMotion(int detection, const cv::Mat &frame)
{
    TargetPositioning &positioning = m_positioning.at(size_t(detection));
    return positioning.isReady() ? positioning.correctMotion(frame) : cv::Mat();
}

// Each region's rectangle grows by one pixel on every side, so a 10x10 box at (5,5) becomes 12x12
// at (4,4). Shapes of zero width or height are dropped.
std::vector<cv::Rect> CameraAlignment::judgedAreas(int detection) const
{
    std::vector<cv::Rect> areas;
    if (!m_regions)
        return areas;
    const CameraRegionSet &regions = *m_regions;
    for (int k = 0; k < regions.regionCount(detection); ++k) {
        const Region &region = regions.region(detection, k);
        if (!region.shape)
            continue;
        const QRect bounds = region.shape->rect();
        if (bounds.width() > 0 && bounds.height() > 0)
            areas.emplace_back(bounds.x() - 1, bounds.y() - 1, bounds.width() + 2,
                               bounds.height() + 2);
    }
    // Pairs are merged until a full pass finds no overlap. After each merge the scan restarts,
    // because the grown rectangle may now overlap one already passed. For (0,0,10,10),
    // (20,0,10,10) and (8,0,14,10), the first and third merge into (0,0,22,10), which then
    // overlaps the second, giving (0,0,30,10).
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < areas.size() && !merged; ++a) {
            for (size_t b = a + 1; b < areas.size() && !merged; ++b) {
                if ((areas[a] & areas[b]).empty())
                    continue;
                areas[a] |= areas[b];
                areas.erase(areas.begin() + long(b));
                merged = true;
            }
        }
    }
    return areas;
}
