#pragma once

#include <opencv2/core/mat.hpp>

// Edge images from which a shape model takes its points (8-bit, 255 on edges).
namespace ShapeEdges {

constexpr float kLowThreshold = 25.0f;
constexpr float kHighThreshold = 50.0f;

// The detector of the coarsest level, where OpenCV's Canny finds too little on patches of a few
// tens of pixels: float Sobel gradients, non-maximum suppression along the gradient direction
// quantised to 0, 45, 90 or 135 degrees (a pixel must be strictly stronger than both neighbours
// and reach the low threshold), hysteresis over 8-connected groups of weak pixels. The outermost
// rows and columns are never edges.
cv::Mat coarseEdges(const cv::Mat &image);

// OpenCV Canny (aperture 3) on a finer level, with a high threshold F that falls from 200 at
// level 0 towards 60 at the coarser levels (processed = the number of levels already done), and
// is lowered by a fifth at a time while a sparse level has fewer edge pixels than it wants.
cv::Mat adaptiveCanny(const cv::Mat &image, int level, int levels, int processed);

} // namespace ShapeEdges
