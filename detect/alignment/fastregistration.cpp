#include "detect/alignment/fastregistration.h"

#include "detect/alignment/alignmentmeasure.h"

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace {

constexpr int kEccIterations = 30;
constexpr double kEccEpsilon = 1e-5;
constexpr int kEccSmoothing = 5;

} // namespace

double FastRegistration::workScaleFor(cv::Size imageSize)
{
    const double pixels = double(imageSize.area());
    return pixels > kWorkPixels ? std::sqrt(kWorkPixels / pixels) : 1.0;
}

cv::Mat FastRegistration::reduced(const cv::Mat &image) const
{
    cv::Mat small;
    if (m_scale < 1.0)
        cv::resize(image, small, cv::Size(), m_scale, m_scale, cv::INTER_AREA);
    else
        small = image;
    cv::Mat floating;
    small.convertTo(floating, CV_32F);
    return floating;
}

bool FastRegistration::prepare(const cv::Mat &templateImage)
{
    if (templateImage.empty() || templateImage.type() != CV_8UC1)
        return false;
    m_size = templateImage.size();
    m_scale = workScaleFor(m_size);
    m_template = reduced(templateImage);
    cv::createHanningWindow(m_window, m_template.size(), CV_32F);
    return true;
}

FastRegistrationResult FastRegistration::estimate(const cv::Mat &frame)
{
    m_lastResult = {};
    m_warp.release();
    if (!isPrepared() || frame.size() != m_size || frame.type() != CV_8UC1)
        return m_lastResult;
    const cv::Mat small = reduced(frame);

    // The shift first, whatever the light: phase correlation looks at structure only.
    const cv::Point2d shift = cv::phaseCorrelate(m_template, small, m_window);
    cv::Mat warp = (cv::Mat_<float>(2, 3) << 1, 0, float(shift.x), 0, 1, float(shift.y));
    try {
        m_lastResult.correlation = cv::findTransformECC(
                m_template, small, warp, cv::MOTION_EUCLIDEAN,
                cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, kEccIterations,
                                 kEccEpsilon),
                cv::noArray(), kEccSmoothing);
    } catch (const cv::Exception &) {
        // No convergence: a flat or foreign picture.
        return m_lastResult;
    }
    if (!(m_lastResult.correlation >= kMinimumCorrelation))
        return m_lastResult;

    // The reduced copy's rotation is the full frame's. Its pixel x covers full pixel
    // (x + 0.5) / scale - 0.5, so a reduced point is scale * x + offset of the full one.
    cv::Mat full;
    warp.convertTo(full, CV_64F);
    const double offset = 0.5 * m_scale - 0.5;
    const cv::Matx22d rotation(full.at<double>(0, 0), full.at<double>(0, 1), full.at<double>(1, 0),
                               full.at<double>(1, 1));
    const cv::Vec2d turnedOffset = rotation * cv::Vec2d(offset, offset);
    full.at<double>(0, 2) = (full.at<double>(0, 2) + turnedOffset[0] - offset) / m_scale;
    full.at<double>(1, 2) = (full.at<double>(1, 2) + turnedOffset[1] - offset) / m_scale;
    m_warp = full;
    const FrameMotion motion = AlignmentMeasure::motionOf(full, m_size);
    m_lastResult.dx = motion.dx;
    m_lastResult.dy = motion.dy;
    m_lastResult.angle = motion.angle;
    m_lastResult.aligned = true;
    return m_lastResult;
}

cv::Mat FastRegistration::alignFrame(const cv::Mat &frame)
{
    if (!estimate(frame).aligned)
        return frame.clone();
    cv::Mat aligned;
    cv::warpAffine(frame, aligned, m_warp, m_size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    return aligned;
}
