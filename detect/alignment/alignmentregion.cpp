/*
 * Brings a region's rectangle and mask into a form the alignment steps can index: a mask of the
 * rectangle's size, and a rectangle inside the image.
 */
#include "detect/alignment/alignmentregion.h"

namespace AlignmentRegions {

cv::Mat usableMask(const cv::Mat &mask, const cv::Rect &rect)
{
    if (mask.empty())
        return cv::Mat(rect.size(), CV_8UC1, cv::Scalar(255));
    if (mask.type() != CV_8UC1 || mask.size() != rect.size())
        return {};
    return mask;
}

void clipToImage(cv::Rect &rect, cv::Mat &mask, cv::Size imageSize)
{
    const cv::Rect inside = rect & cv::Rect(cv::Point(), imageSize);
    if (inside.empty()) {
        rect = {};
        mask = cv::Mat();
        return;
    }
    if (!mask.empty())
        mask = mask(cv::Rect(inside.tl() - rect.tl(), inside.size()));
    rect = inside;
}

cv::Rect defaultArea(cv::Size imageSize)
{
    const int width = imageSize.width;
    const int height = imageSize.height;
    // For 400 x 300 this gives (100, 75, 300, 225), ending exactly at (400, 300).
    return cv::Rect(width / 4, height / 4, 3 * width / 4, 3 * height / 4)
            & cv::Rect(cv::Point(), imageSize);
}

} // namespace AlignmentRegions
