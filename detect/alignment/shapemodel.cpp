#include "detect/alignment/shapemodel.h"

#include "detect/alignment/gradientfield.h"
#include "detect/alignment/shapeedges.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// Nearest integer, halves away from zero.
int roundHalfAway(double value)
{
    return value >= 0.0 ? int(value + 0.5) : -int(-value + 0.5);
}

// Nearest integer, halves up. Turned offsets are rounded this way: on a patch of odd size the
// unturned offsets are all halves, and rounding them away from zero would pull the two halves of
// the model one pixel apart, so that the unturned model scores worse than slightly turned ones.
// Rounded up they match the translation-only placement exactly.
int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

// The model points of one level as scored at one angle. Without rotation the offsets keep their
// fractions and each point's pixel is the rounded sum of candidate position and offset; turned
// offsets are rounded once, when they are turned. ix and iy hold the offsets rounded (halves
// up), which give the same pixels wherever every point lands at x, y >= 0.
struct Placement
{
    Placement(const std::vector<ShapePoint> &points, bool rotate, double degrees)
    {
        const size_t count = points.size();
        x.resize(count);
        y.resize(count);
        gx.resize(count);
        gy.resize(count);
        ix.resize(count);
        iy.resize(count);
        const double radians = degrees * CV_PI / 180.0;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        for (size_t i = 0; i < count; ++i) {
            const ShapePoint &p = points[i];
            if (rotate) {
                x[i] = float(roundHalfUp(p.x * c - p.y * s));
                y[i] = float(roundHalfUp(p.x * s + p.y * c));
                gx[i] = float(p.gx * c - p.gy * s);
                gy[i] = float(p.gx * s + p.gy * c);
            } else {
                x[i] = p.x;
                y[i] = p.y;
                gx[i] = p.gx;
                gy[i] = p.gy;
            }
            ix[i] = roundHalfUp(x[i]);
            iy[i] = roundHalfUp(y[i]);
        }
        if (count > 0) {
            const auto [minX, maxX] = std::minmax_element(x.begin(), x.end());
            const auto [minY, maxY] = std::minmax_element(y.begin(), y.end());
            lowest = cv::Point2f(*minX, *minY);
            reach = cv::Rect(cv::Point(roundHalfUp(*minX), roundHalfUp(*minY)),
                             cv::Point(roundHalfUp(*maxX) + 1, roundHalfUp(*maxY) + 1));
        }
    }

    std::vector<float> x;
    std::vector<float> y;
    std::vector<float> gx;
    std::vector<float> gy;
    std::vector<int> ix;
    std::vector<int> iy;
    // The smallest offsets, and the integer offsets' bounding box.
    cv::Point2f lowest;
    cv::Rect reach;
};

// Mean agreement of the placed points at position p; points outside the image count 0. With
// abandon set the candidate gives up (score 0) as soon as even a perfect rest could no longer
// beat best. The field must cover every pixel inside the image that the points reach.
double score(const GradientField &field, const Placement &placement, cv::Point p, bool abandon,
             double best)
{
    const int count = int(placement.x.size());
    if (count == 0)
        return 0.0;
    const cv::Point origin = field.area.tl();
    const size_t stride = field.x.step1();
    const float *fx = field.x.ptr<float>();
    const float *fy = field.y.ptr<float>();
    double sum = 0.0;

    // Every point inside the image, at non-negative coordinates before rounding: the integer
    // offsets give the pixels, and no point needs a bounds test.
    const cv::Rect reached = placement.reach + p;
    if (p.x + placement.lowest.x >= 0.0f && p.y + placement.lowest.y >= 0.0f
        && (reached & cv::Rect(cv::Point(), field.imageSize)) == reached) {
        const long base = long(p.y - origin.y) * long(stride) + (p.x - origin.x);
        for (int j = 0; j < count; ++j) {
            const long at = base + long(placement.iy[j]) * long(stride) + placement.ix[j];
            sum += placement.gx[j] * fx[at] + placement.gy[j] * fy[at];
            if (abandon && count * best > (count - j) + sum)
                return 0.0;
        }
        return sum / count;
    }

    for (int j = 0; j < count; ++j) {
        const int px = roundHalfAway(p.x + placement.x[j]);
        const int py = roundHalfAway(p.y + placement.y[j]);
        if (px < 0 || py < 0 || px >= field.imageSize.width || py >= field.imageSize.height)
            continue;
        const size_t at = size_t(py - origin.y) * stride + size_t(px - origin.x);
        sum += placement.gx[j] * fx[at] + placement.gy[j] * fy[at];
        if (abandon && count * best > (count - j) + sum)
            return 0.0;
    }
    return sum / count;
}

// The k-th angle from first in steps of step; always 0 without rotation.
double angleAt(bool rotate, double first, double step, int k)
{
    return rotate ? first + k * step : 0.0;
}

} // namespace

int ShapeModel::levelCount(cv::Size patch)
{
    const int side = std::min(patch.width, patch.height);
    int levels = 1;
    while (15 * (1 << levels) <= side)
        ++levels;
    return levels;
}

cv::Mat ShapeModel::halve(const cv::Mat &image)
{
    cv::Mat half(image.rows / 2, image.cols / 2, CV_8UC1);
    for (int y = 0; y < half.rows; ++y) {
        const uchar *upper = image.ptr<uchar>(2 * y);
        const uchar *lower = image.ptr<uchar>(2 * y + 1);
        uchar *out = half.ptr<uchar>(y);
        for (int x = 0; x < half.cols; ++x)
            out[x] = uchar((upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1]) / 4);
    }
    return half;
}

std::vector<cv::Mat> ShapeModel::pyramid(const cv::Mat &level0, int levels)
{
    std::vector<cv::Mat> images {level0};
    for (int level = 1; level < levels; ++level)
        images.push_back(halve(images.back()));
    return images;
}

void ShapeModel::train(const cv::Mat &patch, const cv::Mat &mask)
{
    m_levels.clear();
    if (patch.empty() || patch.type() != CV_8UC1)
        return;
    if (!mask.empty() && (mask.type() != CV_8UC1 || mask.size() != patch.size()))
        return;
    const int levels = levelCount(patch.size());
    cv::Mat blurred;
    cv::medianBlur(patch, blurred, 3);
    const std::vector<cv::Mat> images = pyramid(blurred, levels);
    const std::vector<cv::Mat> masks =
            mask.empty() ? std::vector<cv::Mat>() : pyramid(mask, levels);

    m_levels.resize(levels);
    for (int level = levels - 1, processed = 0; level >= 0; --level, ++processed) {
        const cv::Mat &image = images[level];
        const GradientField field(image);
        const cv::Mat edges = processed == 0
                ? ShapeEdges::coarseEdges(image)
                : ShapeEdges::adaptiveCanny(image, level, levels, processed);
        Level &out = m_levels[level];
        out.size = image.size();
        const float centreX = 0.5f * image.cols;
        const float centreY = 0.5f * image.rows;
        for (int y = 0; y < image.rows; ++y) {
            for (int x = 0; x < image.cols; ++x) {
                if (edges.at<uchar>(y, x) == 0)
                    continue;
                if (!masks.empty() && masks[level].at<uchar>(y, x) == 0)
                    continue;
                out.points.push_back({x - centreX, y - centreY, field.x.at<float>(y, x),
                                      field.y.at<float>(y, x)});
            }
        }
    }
}

ShapeMatch ShapeModel::find(const cv::Mat &image, double angleLimit) const
{
    if (m_levels.empty() || image.empty() || image.type() != CV_8UC1)
        return {};
    const int top = levels() - 1;
    const std::vector<cv::Mat> images = pyramid(image, levels());
    const bool rotate = angleLimit > 0.0;
    // The integer parts of angle-range quotients that are whole numbers in exact arithmetic.
    constexpr double kQuotientSlack = 1e-9;

    // Coarsest level: every position where the model fits, every angle of the range. The
    // running best starts at 0, so only a positive score is ever taken; ties keep the first.
    ShapeMatch best;
    {
        const Level &level = m_levels[top];
        const GradientField field(images[top]);
        const double step = kAngleStep * (1 << top);
        const int angles = rotate ? int(2.0 * angleLimit / step + kQuotientSlack) + 1 : 1;
        const int halfWidth = level.size.width / 2;
        const int halfHeight = level.size.height / 2;
        const cv::Size size = images[top].size();
        // Candidates are abandoned against the best of the angles already finished.
        double finishedBest = 0.0;
        for (int k = 0; k < angles; ++k) {
            const double angle = angleAt(rotate, -angleLimit, step, k);
            const Placement placement(level.points, rotate, angle);
            for (int y = halfHeight; y <= size.height - halfHeight; ++y) {
                for (int x = halfWidth; x <= size.width - halfWidth; ++x) {
                    const double s = score(field, placement, {x, y}, rotate, finishedBest);
                    if (s > best.score)
                        best = {{x, y}, angle, s};
                }
            }
            finishedBest = best.score;
        }
    }
    if (best.score <= 0.0)
        return {};

    // Finer levels: +-2 pixels around the doubled position, +-2 coarser steps around the angle.
    // Only the part of the level the candidates reach needs gradients.
    for (int l = top - 1; l >= 0; --l) {
        const Level &level = m_levels[l];
        const double step = kAngleStep * (1 << l);
        const double coarserStep = 2.0 * step;
        const int angles = rotate ? int(4.0 * coarserStep / step + kQuotientSlack) + 1 : 1;
        const double firstAngle = best.angle - 2.0 * coarserStep;
        const cv::Point centre = best.position * 2;
        std::vector<Placement> placements;
        cv::Rect reach;
        for (int k = 0; k < angles; ++k) {
            placements.emplace_back(level.points, rotate, angleAt(rotate, firstAngle, step, k));
            reach |= placements.back().reach;
        }
        const cv::Rect window(centre + reach.tl() - cv::Point(2, 2), reach.size() + cv::Size(4, 4));
        const GradientField field(images[l], window);
        ShapeMatch refined;
        for (int k = 0; k < angles; ++k) {
            for (int y = centre.y - 2; y <= centre.y + 2; ++y) {
                for (int x = centre.x - 2; x <= centre.x + 2; ++x) {
                    const double s = score(field, placements[k], {x, y}, false, 0.0);
                    if (s > refined.score)
                        refined = {{x, y}, angleAt(rotate, firstAngle, step, k), s};
                }
            }
        }
        if (refined.score <= 0.0)
            return {};
        best = refined;
    }
    return best;
}
