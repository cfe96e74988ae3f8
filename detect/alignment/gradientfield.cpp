#include "detect/alignment/gradientfield.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

GradientField::GradientField(const cv::Mat &image)
    : GradientField(image, cv::Rect(cv::Point(), image.size()))
{ }

GradientField::GradientField(const cv::Mat &image, const cv::Rect &part)
    : area(part & cv::Rect(cv::Point(), image.size())), imageSize(image.size())
{
    if (area.empty()) {
        x = cv::Mat(0, 0, CV_32F);
        y = cv::Mat(0, 0, CV_32F);
        return;
    }
    // Filtering a view reads the pixels around it, so the edges of a part see the same
    // neighbours as in the whole image.
    cv::Sobel(image(area), x, CV_32F, 1, 0, 3);
    cv::Sobel(image(area), y, CV_32F, 0, 1, 3);
    for (int row = 0; row < x.rows; ++row) {
        float *gx = x.ptr<float>(row);
        float *gy = y.ptr<float>(row);
        for (int column = 0; column < x.cols; ++column) {
            const float magnitude = std::sqrt(gx[column] * gx[column] + gy[column] * gy[column]);
            if (magnitude > 0.0f) {
                gx[column] /= magnitude;
                gy[column] /= magnitude;
            }
        }
    }
}
