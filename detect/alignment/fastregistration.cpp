#include "detect/alignment/fastregistration.h"

#include "detect/alignment/alignmentmeasure.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// The coarse level follows any motion of a shaking press from the shift phase correlation
// gives; the work level then only has to polish, in a few steps. Steps stop once they move the
// image by less than these fractions of a pixel.
constexpr int kCoarseIterations = 20;
constexpr double kCoarseTolerance = 0.01;
constexpr int kWorkIterations = 15;
constexpr double kWorkTolerance = 0.002;
// The level below the work level only settles the last fraction of a pixel.
constexpr int kFineIterations = 2;
constexpr double kFineTolerance = 0.01;
// The share of each level's pixels compared: those with the strongest gradients.
constexpr double kCoarseShare = 0.5;
constexpr double kWorkShare = 0.25;
constexpr double kFineShare = 0.08;

// A pyramid level as the searches compare it: floating point, smoothed a little so that the
// steps see the structure rather than the noise.
cv::Mat searchable(const cv::Mat &level)
{
    cv::Mat converted;
    level.convertTo(converted, CV_32F);
    cv::GaussianBlur(converted, converted, cv::Size(5, 5), 0);
    return converted;
}

// The spectrum of an image under the window.
cv::Mat spectrum(const cv::Mat &image, const cv::Mat &window)
{
    cv::Mat windowed;
    cv::multiply(image, window, windowed);
    cv::Mat transformed;
    cv::dft(windowed, transformed, cv::DFT_COMPLEX_OUTPUT);
    return transformed;
}

} // namespace

int FastRegistration::workLevelFor(cv::Size imageSize)
{
    // Halving as long as the work level would keep at least half the work pixels.
    int level = 0;
    double pixels = double(imageSize.area());
    while (pixels > 2 * kWorkPixels) {
        pixels /= 4;
        ++level;
    }
    return level;
}

void FastRegistration::reduce(const cv::Mat &image, cv::Mat &fine, cv::Mat &work,
                              cv::Mat &coarse) const
{
    cv::Mat level = image;
    for (int i = 0; i < m_level; ++i) {
        if (i == m_level - 1)
            fine = level;
        cv::Mat down;
        cv::pyrDown(level, down);
        level = down;
    }
    cv::Mat down;
    cv::pyrDown(level, down);
    work = searchable(level);
    coarse = searchable(down);
}

bool FastRegistration::prepare(const cv::Mat &templateImage)
{
    if (templateImage.empty() || templateImage.type() != CV_8UC1)
        return false;
    m_size = templateImage.size();
    m_level = workLevelFor(m_size);
    cv::Mat fine;
    cv::Mat work;
    reduce(templateImage, fine, work, m_coarseTemplate);
    m_fine = EuclideanSearch();
    if (!fine.empty()) {
        cv::Mat converted;
        fine.convertTo(converted, CV_32F);
        m_fine.prepare(converted, kFineShare);
    }
    m_work.prepare(work, kWorkShare);
    m_coarse.prepare(m_coarseTemplate, kCoarseShare);
    cv::createHanningWindow(m_window, m_coarseTemplate.size(), CV_32F);
    m_templateSpectrum = spectrum(m_coarseTemplate, m_window);
    return true;
}

FastRegistrationResult FastRegistration::estimate(const cv::Mat &frame)
{
    m_lastResult = {};
    m_warp.release();
    if (!isPrepared() || frame.size() != m_size || frame.type() != CV_8UC1)
        return m_lastResult;
    cv::Mat fine;
    cv::Mat work;
    cv::Mat coarse;
    reduce(frame, fine, work, coarse);

    // The shift first, whatever the light: phase correlation looks at structure only. The
    // turn and the fraction of a pixel follow from the grey values, coarse to fine.
    const cv::Point2d shift = phaseShift(coarse);
    cv::Matx23d warp(1, 0, shift.x, 0, 1, shift.y);
    if (m_coarse.refine(coarse, warp, kCoarseIterations, kCoarseTolerance) < 0)
        return m_lastResult;
    // A pyramid level's pixel x lies on pixel 2x of the level below it.
    warp(0, 2) *= 2;
    warp(1, 2) *= 2;
    m_lastResult.correlation = m_work.refine(work, warp, kWorkIterations, kWorkTolerance);
    if (!(m_lastResult.correlation >= kMinimumCorrelation))
        return m_lastResult;
    int level = m_level;
    if (m_fine.isPrepared()) {
        cv::Matx23d finer = warp;
        finer(0, 2) *= 2;
        finer(1, 2) *= 2;
        const double correlation = m_fine.refine(fine, finer, kFineIterations, kFineTolerance);
        if (correlation >= kMinimumCorrelation) {
            m_lastResult.correlation = correlation;
            warp = finer;
            --level;
        }
    }

    const double scale = double(1 << level);
    warp(0, 2) *= scale;
    warp(1, 2) *= scale;
    m_warp = cv::Mat(warp, true);
    const FrameMotion motion = AlignmentMeasure::motionOf(m_warp, m_size);
    m_lastResult.dx = motion.dx;
    m_lastResult.dy = motion.dy;
    m_lastResult.angle = motion.angle;
    m_lastResult.aligned = true;
    return m_lastResult;
}

cv::Point2d FastRegistration::phaseShift(const cv::Mat &coarse) const
{
    // The normalised cross-power spectrum of frame and template peaks at the frame's shift.
    cv::Mat power;
    cv::mulSpectrums(spectrum(coarse, m_window), m_templateSpectrum, power, 0, true);
    for (int row = 0; row < power.rows; ++row) {
        auto *pair = power.ptr<cv::Vec2f>(row);
        for (int col = 0; col < power.cols; ++col) {
            const float magnitude = std::hypot(pair[col][0], pair[col][1]) + 1e-9f;
            pair[col] /= magnitude;
        }
    }
    cv::Mat response;
    cv::idft(power, response, cv::DFT_REAL_OUTPUT | cv::DFT_SCALE);
    cv::Point peak;
    cv::minMaxLoc(response, nullptr, nullptr, nullptr, &peak);
    // The centroid of the peak's neighbourhood, the response wrapping round at the edges.
    double weight = 0;
    cv::Point2d centroid;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int row = (peak.y + dy + response.rows) % response.rows;
            const int col = (peak.x + dx + response.cols) % response.cols;
            const double value = std::max(0.0f, response.at<float>(row, col));
            weight += value;
            centroid += value * cv::Point2d(peak.x + dx, peak.y + dy);
        }
    }
    if (weight > 0)
        centroid /= weight;
    // Beyond half the size a shift is one the other way round.
    if (centroid.x > response.cols / 2.0)
        centroid.x -= response.cols;
    if (centroid.y > response.rows / 2.0)
        centroid.y -= response.rows;
    return centroid;
}

cv::Mat FastRegistration::alignFrame(const cv::Mat &frame, const std::vector<cv::Rect> &areas)
{
    if (!estimate(frame).aligned)
        return frame.clone();
    const int flags = cv::INTER_LINEAR | cv::WARP_INVERSE_MAP;
    cv::Mat aligned;
    if (areas.empty()) {
        cv::warpAffine(frame, aligned, m_warp, m_size, flags, cv::BORDER_REPLICATE);
        return aligned;
    }
    aligned = frame.clone();
    const cv::Matx23d warp(m_warp);
    for (const cv::Rect &area : areas) {
        const cv::Rect inside = area & cv::Rect(cv::Point(), m_size);
        if (inside.empty())
            continue;
        // The area's pixel (u, v) is the template's (u + x, v + y); warped straight into place.
        cv::Matx23d map = warp;
        map(0, 2) += warp(0, 0) * inside.x + warp(0, 1) * inside.y;
        map(1, 2) += warp(1, 0) * inside.x + warp(1, 1) * inside.y;
        cv::Mat target = aligned(inside);
        cv::warpAffine(frame, target, cv::Mat(map), inside.size(), flags, cv::BORDER_REPLICATE);
    }
    return aligned;
}
