#pragma once

#include <opencv2/core/mat.hpp>

// One operator-drawn region as the alignment steps read it: its bounding rectangle in image
// pixels, its mask (8-bit, the rectangle's size, nonzero inside the shape; empty means the whole
// rectangle) and its first parameter, minWH (the least match of a Position region).
struct AlignmentRegion
{
    cv::Rect rect;
    cv::Mat mask;
    int minWH = 0;
};

namespace AlignmentRegions {

// The mask of a region whose rectangle is rect: an empty mask stands for an all-255 one, an
// 8-bit mask of rect's size is taken as it is, anything else gives an empty Mat.
cv::Mat usableMask(const cv::Mat &mask, const cv::Rect &rect);

// The part of rect that lies inside an image of the given size, with mask (of rect's size) cut
// the same way. The result's rectangle is empty when nothing lies inside.
void clipToImage(cv::Rect &rect, cv::Mat &mask, cv::Size imageSize);

// The area used when a detection has no region of the wanted function: from (W/4, H/4) to the
// bottom-right corner.
cv::Rect defaultArea(cv::Size imageSize);

} // namespace AlignmentRegions
