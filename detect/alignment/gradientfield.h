#pragma once

#include <opencv2/core/mat.hpp>

// Unit gradient directions of an 8-bit grey image from 3 x 3 Sobel derivatives, over the whole
// image or a part of it: x and y are CV_32F images of area's size holding gx / |g| and gy / |g|,
// (0, 0) where the gradient vanishes. Normalising once lets a shape score be a plain sum of
// products. A part has the values it would have in the whole image's field.
struct GradientField
{
    explicit GradientField(const cv::Mat &image);
    GradientField(const cv::Mat &image, const cv::Rect &area);

    // The part of the image covered, in image coordinates.
    cv::Rect area;
    cv::Size imageSize;
    cv::Mat x;
    cv::Mat y;
};
