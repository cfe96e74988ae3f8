/*
 * Implements EuclideanSearch in two phases. prepare keeps the template pixels with the strongest
 * gradients inside a margin, stores each one's position, value and steepest-descent row for (turn,
 * shift x, shift y), and inverts their 3 x 3 normal matrix once. refine then loops: it samples the
 * image under the current warp at those points, builds a light-matched Gauss-Newton step from the
 * sums, and composes the warp with that step's inverse. A prepare that keeps no pixels leaves
 * isPrepared false, and refine then returns -1.
 */
#include "detect/alignment/euclideansearch.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// Frames that moved show the template's border nowhere; it is left out of the comparison.
constexpr double kMarginShare = 0.04;

// The row (0, 0, 1) lets affine warps compose by plain 3 x 3 products.
cv::Matx33d homogeneous(const cv::Matx23d &warp)
{
    return {warp(0, 0), warp(0, 1), warp(0, 2), warp(1, 0), warp(1, 1), warp(1, 2), 0, 0, 1};
}

// Turning by angle (radians, from the x axis towards the y axis) about centre, then shifting.
cv::Matx33d turnAndShift(double angle, double dx, double dy, cv::Point2d centre)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The translation column keeps centre fixed under the turn and then adds (dx, dy). At angle 0
    // this is the pure shift (dx, dy).
    return {c, -s, centre.x + dx - c * centre.x + s * centre.y,
            s, c,  centre.y + dy - s * centre.x - c * centre.y,
            0, 0,  1};
}

} // namespace

// Sums over the compared pixels. refine turns them into means, spreads, the correlation and the
// error gradient.
struct EuclideanSearch::Sums
{
    double count = 0;
    double value = 0;
    double squares = 0;
    double product = 0; // with the template's values
    cv::Vec3d steepest; // steepest descent values times the image's
};

void EuclideanSearch::prepare(const cv::Mat &templateImage, double keptShare)
{
    CV_Assert(templateImage.type() == CV_32FC1);
    m_size = templateImage.size();
    m_centre = cv::Point2d(m_size.width / 2.0, m_size.height / 2.0);
    m_points.clear();
    m_values.clear();
    m_steepest.clear();

    // Example: a 640 x 480 template gets ceil(0.04 * 480) = 20 pixels of margin, so the interior
    // is 600 x 440 at (20, 20). The margin is never below 2.
    const int margin =
            std::max(2, int(std::ceil(kMarginShare * std::min(m_size.width, m_size.height))));
    const cv::Rect interior(margin, margin, m_size.width - 2 * margin, m_size.height - 2 * margin);
    if (interior.width < 2 || interior.height < 2)
        return;
    cv::Mat gx;
    cv::Mat gy;
    // The scale 1/8 turns the 3 x 3 Sobel into a per-pixel derivative, since a ramp of slope 1
    // gives 8.
    cv::Sobel(templateImage, gx, CV_32F, 1, 0, 3, 1.0 / 8);
    cv::Sobel(templateImage, gy, CV_32F, 0, 1, 3, 1.0 / 8);
    cv::Mat magnitude;
    cv::magnitude(gx(interior), gy(interior), magnitude);

    // The strongest gradients carry the position; flat pixels add nothing but time.
    std::vector<float> strengths(magnitude.begin<float>(), magnitude.end<float>());
    // At least one pixel and at most all of them are kept. Example: 10000 interior pixels with
    // keptShare 0.25 keep 2500.
    const size_t kept =
            std::clamp(size_t(double(strengths.size()) * keptShare), size_t(1), strengths.size());
    // nth_element places the kept-th largest strength at this index, and that value becomes the
    // threshold. Pixels equal to it pass too, so more than kept pixels may be compared.
    std::nth_element(strengths.begin(), strengths.begin() + long(strengths.size() - kept),
                     strengths.end());
    const float threshold = strengths[strengths.size() - kept];
    // A threshold that is not positive means fewer than kept pixels have any gradient, and the
    // template is refused when keptShare is below 1. With keptShare 1, flat pixels are taken as
    // well.
    if (!(threshold > 0) && keptShare < 1)
        return;

    cv::Matx33d hessian = cv::Matx33d::zeros();
    m_valueSum = m_valueSquares = 0;
    m_steepestSum = m_steepestValueSum = cv::Vec3d();
    for (int row = interior.y; row < interior.br().y; ++row) {
        const float *gxRow = gx.ptr<float>(row);
        const float *gyRow = gy.ptr<float>(row);
        const float *valueRow = templateImage.ptr<float>(row);
        const float *strengthRow = magnitude.ptr<float>(row - interior.y);
        for (int col = interior.x; col < interior.br().x; ++col) {
            if (strengthRow[col - interior.x] < threshold)
                continue;
            // d(W)/d(angle) at no motion is (-(y - cy), x - cx).
            const float x = float(col - m_centre.x);
            const float y = float(row - m_centre.y);
            // The components are ordered turn, shift x, shift y, the same order as change and
            // turnAndShift in refine.
            const cv::Vec3f steepest(-gxRow[col] * y + gyRow[col] * x, gxRow[col], gyRow[col]);
            const float value = valueRow[col];
            m_points.emplace_back(float(col), float(row));
            m_values.push_back(value);
            m_steepest.push_back(steepest);
            m_valueSum += value;
            m_valueSquares += double(value) * value;
            for (int i = 0; i < 3; ++i) {
                m_steepestSum[i] += steepest[i];
                // These sums let refine form the light-matched error gradient from per-step sums
                // alone.
                m_steepestValueSum[i] += double(steepest[i]) * value;
                for (int j = 0; j < 3; ++j)
                    hessian(i, j) += double(steepest[i]) * steepest[j];
            }
        }
    }
    // SVD gives a pseudo-inverse, so a singular normal matrix, such as gradients that all point
    // one way, still yields a finite step.
    m_inverseHessian = hessian.inv(cv::DECOMP_SVD);
}

template<typename Pixel>
EuclideanSearch::Sums EuclideanSearch::sumsUnder(const cv::Mat &image,
                                                 const cv::Matx23d &warp) const
{
    Sums sums;
    // Clamped a thousandth short of the last pixel, so x0 + 1 and y0 + 1 stay inside the image.
    const float maxX = float(image.cols - 1) - 1e-3f;
    const float maxY = float(image.rows - 1) - 1e-3f;
    const float a = float(warp(0, 0)), b = float(warp(0, 1)), c = float(warp(0, 2));
    const float d = float(warp(1, 0)), e = float(warp(1, 1)), f = float(warp(1, 2));
    const size_t step = image.step1();
    const Pixel *data = image.ptr<Pixel>();
    for (size_t i = 0; i < m_points.size(); ++i) {
        const cv::Point2f &p = m_points[i];
        // Bilinear, with positions outside taken at the nearest edge.
        const float x = std::clamp(a * p.x + b * p.y + c, 0.0f, maxX);
        const float y = std::clamp(d * p.x + e * p.y + f, 0.0f, maxY);
        const int x0 = int(x);
        const int y0 = int(y);
        const float fx = x - float(x0);
        const float fy = y - float(y0);
        // step1 is the row stride in elements, so padded rows are indexed correctly.
        const Pixel *top = data + size_t(y0) * step + x0;
        const Pixel *bottom = top + step;
        const float upper = float(top[0]) + fx * (float(top[1]) - float(top[0]));
        const float lower = float(bottom[0]) + fx * (float(bottom[1]) - float(bottom[0]));
        const double value = upper + fy * (lower - upper);
        sums.value += value;
        sums.squares += value * value;
        sums.product += value * m_values[i];
        const cv::Vec3f &steepest = m_steepest[i];
        sums.steepest[0] += steepest[0] * value;
        sums.steepest[1] += steepest[1] * value;
        sums.steepest[2] += steepest[2] * value;
    }
    sums.count = double(m_points.size());
    return sums;
}

EuclideanSearch::Sums EuclideanSearch::sums(const cv::Mat &image, const cv::Matx23d &warp) const
{
    // refine has already restricted the depth to 8-bit or float, so the float branch only ever
    // sees CV_32F.
    return image.depth() == CV_8U ? sumsUnder<uchar>(image, warp) : sumsUnder<float>(image, warp);
}

double EuclideanSearch::refine(const cv::Mat &image, cv::Matx23d &warp, int iterations,
                               double tolerance) const
{
    if (!isPrepared() || image.size() != m_size || image.channels() != 1
        || (image.depth() != CV_8U && image.depth() != CV_32F))
        return -1;
    const double n = double(m_points.size());
    const double templateMean = m_valueSum / n;
    const double templateSpread =
            std::sqrt(std::max(0.0, m_valueSquares / n - templateMean * templateMean));
    // reach bounds the warp's shift and, halved, serves as the lever arm when a turn is converted
    // into pixels moved.
    const double reach = std::max(m_size.width, m_size.height);
    for (int step = 0;; ++step) {
        const Sums s = sums(image, warp);
        const double mean = s.value / n;
        const double spread = std::sqrt(std::max(0.0, s.squares / n - mean * mean));
        // The negated tests also return -1 when a spread is NaN.
        if (!(spread > 1e-6) || !(templateSpread > 1e-6))
            return -1;
        // The last pass only measures: it returns the correlation coefficient of the sampled
        // values with the template's and takes no step.
        if (step == iterations)
            return (s.product / n - mean * templateMean) / (spread * templateSpread);
        // The image's light matched to the template's: gain * value + offset.
        const double gain = templateSpread / spread;
        const double offset = templateMean - gain * mean;
        // The derivative of sum(steepest * (gain * I(W) + offset - T)), expanded into the stored
        // sums.
        const cv::Vec3d gradient = gain * s.steepest + offset * m_steepestSum - m_steepestValueSum;
        const cv::Vec3d change = m_inverseHessian * gradient;
        // warp := warp o (step)^-1
        const cv::Matx33d updated =
                homogeneous(warp) * turnAndShift(change[0], change[1], change[2], m_centre).inv();
        // The product of two affine matrices keeps (0, 0, 1) as its last row, so the top two rows
        // hold the whole warp.
        warp = cv::Matx23d(updated(0, 0), updated(0, 1), updated(0, 2), updated(1, 0),
                           updated(1, 1), updated(1, 2));
        // A non-finite shift, or one longer than the image's longer side, means the search has
        // left the image. Example: a 640 x 480 image allows up to 640 pixels.
        if (!std::isfinite(warp(0, 2)) || !std::isfinite(warp(1, 2)) || std::abs(warp(0, 2)) > reach
            || std::abs(warp(1, 2)) > reach)
            return -1;
        // The largest move the step made anywhere in the image.
        const double moved = std::hypot(change[1], change[2]) + std::abs(change[0]) * reach / 2;
        // Setting iterations to step + 1 makes the next pass the final measuring one.
        if (moved < tolerance)
            iterations = step + 1;
    }
}
