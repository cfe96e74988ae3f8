#pragma once

#include <algorithm>
#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

// Deterministic grey scenes for the alignment tests and benchmarks, and the moves and turns a
// camera or a mould makes between the template and a frame.
namespace TestScenes {

// Blurred discs and boxes of many sizes and greys on a mid-grey ground: edges in every
// direction and plenty of corners, like steel parts of a mould.
inline cv::Mat scene(cv::Size size, uint64_t seed = 7)
{
    cv::RNG rng(seed);
    cv::Mat image(size, CV_8UC1, cv::Scalar(90));
    const int shapes = int(size.area() / 1500) + 20;
    const int largest = std::max(8, std::min(size.width, size.height) / 8);
    for (int i = 0; i < shapes; ++i) {
        const cv::Point centre(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int radius = rng.uniform(3, largest);
        const cv::Scalar grey(rng.uniform(0, 256));
        if (i % 2)
            cv::circle(image, centre, radius, grey, cv::FILLED, cv::LINE_AA);
        else
            cv::rectangle(image, cv::Rect(centre, cv::Size(radius * 2, radius + 3)), grey,
                          cv::FILLED);
    }
    cv::GaussianBlur(image, image, cv::Size(5, 5), 1.0);
    return image;
}

// image moved by shift (content goes right and down for positive values); uncovered pixels
// take fill.
inline cv::Mat shifted(const cv::Mat &image, cv::Point shift, int fill)
{
    cv::Mat out(image.size(), image.type(), cv::Scalar::all(fill));
    const cv::Rect inside = cv::Rect(shift, image.size()) & cv::Rect(cv::Point(), image.size());
    image(inside - shift).copyTo(out(inside));
    return out;
}

// image turned clockwise on screen by degrees about centre, then moved by shift, with the
// given border mode; a constant border takes fill.
inline cv::Mat turned(const cv::Mat &image, cv::Point2f centre, double degrees, cv::Point2f shift,
                      cv::BorderTypes border, int fill)
{
    cv::Mat transform = cv::getRotationMatrix2D(centre, -degrees, 1.0);
    transform.at<double>(0, 2) += shift.x;
    transform.at<double>(1, 2) += shift.y;
    cv::Mat out;
    cv::warpAffine(image, out, transform, image.size(), cv::INTER_LINEAR, border,
                   cv::Scalar::all(fill));
    return out;
}

// image turned clockwise on screen by degrees about centre, then moved by shift; uncovered
// pixels take fill.
inline cv::Mat turned(const cv::Mat &image, cv::Point2f centre, double degrees, cv::Point2f shift,
                      int fill)
{
    return turned(image, centre, degrees, shift, cv::BORDER_CONSTANT, fill);
}

// image turned clockwise on screen by degrees about its middle, then moved by shift. What comes
// into view from beyond the edges mirrors the image, as the camera would see more of the
// machine.
inline cv::Mat turnedInView(const cv::Mat &image, double degrees, cv::Point2f shift)
{
    const cv::Point2f middle(image.cols / 2.0f, image.rows / 2.0f);
    return turned(image, middle, degrees, shift, cv::BORDER_REFLECT101, 0);
}

// Mean absolute grey difference inside area.
inline double meanDifference(const cv::Mat &a, const cv::Mat &b, const cv::Rect &area)
{
    cv::Mat difference;
    cv::absdiff(a(area), b(area), difference);
    return cv::mean(difference)[0];
}

} // namespace TestScenes
