#include "detect/alignment/shapeedges.h"

#include <opencv2/imgproc.hpp>
#include <vector>

namespace ShapeEdges {

namespace {

enum : uchar { NoEdge = 0, Weak = 1, Strong = 2 };

// The two neighbours compared in non-maximum suppression, as (dx, dy) of the first one; the
// second is the opposite. Angles come from fastAtan2 in degrees 0..360.
cv::Point suppressionStep(float angle)
{
    const float folded = angle >= 180.0f ? angle - 180.0f : angle;
    if (folded <= 22.5f || folded >= 157.5f)
        return {1, 0};
    if (folded < 67.5f)
        return {1, 1};
    if (folded <= 112.5f)
        return {0, 1};
    return {-1, 1};
}

} // namespace

cv::Mat coarseEdges(const cv::Mat &image)
{
    cv::Mat gx;
    cv::Mat gy;
    cv::Sobel(image, gx, CV_32F, 1, 0, 3, 1.0, 0.0, cv::BORDER_REFLECT_101);
    cv::Sobel(image, gy, CV_32F, 0, 1, 3, 1.0, 0.0, cv::BORDER_REFLECT_101);
    cv::Mat magnitude;
    cv::magnitude(gx, gy, magnitude);

    const int rows = image.rows;
    const int columns = image.cols;
    cv::Mat state(image.size(), CV_8UC1, cv::Scalar(NoEdge));
    std::vector<cv::Point> pending;
    for (int y = 1; y < rows - 1; ++y) {
        for (int x = 1; x < columns - 1; ++x) {
            const float m = magnitude.at<float>(y, x);
            if (m < kLowThreshold)
                continue;
            const cv::Point step =
                    suppressionStep(cv::fastAtan2(gy.at<float>(y, x), gx.at<float>(y, x)));
            if (m > magnitude.at<float>(y + step.y, x + step.x)
                && m > magnitude.at<float>(y - step.y, x - step.x)) {
                const bool strong = m >= kHighThreshold;
                state.at<uchar>(y, x) = strong ? Strong : Weak;
                if (strong)
                    pending.emplace_back(x, y);
            }
        }
    }

    // A weak group touching an edge pixel becomes edge; since two weak groups that touch are one
    // group, that is the same as growing the strong pixels through weak ones.
    cv::Mat edges(image.size(), CV_8UC1, cv::Scalar(0));
    for (const cv::Point &p : pending)
        edges.at<uchar>(p) = 255;
    while (!pending.empty()) {
        const cv::Point p = pending.back();
        pending.pop_back();
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const cv::Point q(p.x + dx, p.y + dy);
                if (state.at<uchar>(q) == Weak && edges.at<uchar>(q) == 0) {
                    edges.at<uchar>(q) = 255;
                    pending.push_back(q);
                }
            }
        }
    }
    return edges;
}

cv::Mat adaptiveCanny(const cv::Mat &image, int level, int levels, int processed)
{
    double high = 60 + (140 * processed) / (levels - 1);
    cv::Mat edges;
    cv::Canny(image, edges, 2.0 * high / 3.0, high, 3);
    int count = cv::countNonZero(edges);
    const double wanted = (level * 0.015 / levels + 0.015) * double(image.total());
    if (count < 30 && wanted > count) {
        while (high > 10.0 && count < wanted) {
            high *= 0.8;
            cv::Canny(image, edges, 2.0 * high / 3.0, high, 3);
            count = cv::countNonZero(edges);
        }
    }
    return edges;
}

} // namespace ShapeEdges
