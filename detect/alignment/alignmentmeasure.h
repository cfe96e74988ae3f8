#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>
#include <vector>

// A frame's motion against its template: the template moved by (dx, dy) pixels and turned by
// angle degrees (counter-clockwise on the screen) about the image centre.
struct FrameMotion
{
    double dx = 0;
    double dy = 0;
    double angle = 0;
};

// What an engineer compares alignment methods by.
namespace AlignmentMeasure {

// The motion of a warp that maps template points onto frame points, a 2 x 3 affine or a 3 x 3
// perspective matrix (taken at the centre), for images of the given size.
FrameMotion motionOf(const cv::Mat &templateToFrame, cv::Size size);

// 1 minus the correlation coefficient of the two images over the areas (the whole image when
// none is given): 0 when the frame shows the template exactly, whatever its light; near 1 when
// it shows something else. -1 when the images differ in size or are not 8-bit grey or colour.
double residual(const cv::Mat &templateImage, const cv::Mat &frame,
                const std::vector<cv::Rect> &areas = {});

} // namespace AlignmentMeasure
