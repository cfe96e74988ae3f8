/*
 * Measures alignment without keeping any state. motionOf reads a warp's shift and turn at the
 * image centre. residual compares two images as one minus their correlation coefficient, pooled
 * over a set of rectangles, after greyOf has reduced both images to 8-bit grey.
 */
#include "detect/alignment/alignmentmeasure.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// Any type other than 8-bit with one, three or four channels leaves grey empty, which residual
// reports as -1. One-channel input is shared rather than converted.
cv::Mat greyOf(const cv::Mat &image)
{
    cv::Mat grey;
    if (image.type() == CV_8UC1)
        grey = image;
    else if (image.type() == CV_8UC3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else if (image.type() == CV_8UC4)
        cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
    return grey;
}

} // namespace

FrameMotion AlignmentMeasure::motionOf(const cv::Mat &templateToFrame, cv::Size size)
{
    cv::Mat warp;
    // Converting to double lets at<double> read the warp whether it came as float or double.
    templateToFrame.convertTo(warp, CV_64F);
    const cv::Point2d centre(size.width / 2.0, size.height / 2.0);
    const auto mapped = [&warp](cv::Point2d p) {
        const double x =
                warp.at<double>(0, 0) * p.x + warp.at<double>(0, 1) * p.y + warp.at<double>(0, 2);
        const double y =
                warp.at<double>(1, 0) * p.x + warp.at<double>(1, 1) * p.y + warp.at<double>(1, 2);
        // A 2 x 3 warp has no third row, so w stays 1. A 3 x 3 warp divides by its projective
        // term.
        const double w = warp.rows == 3
                ? warp.at<double>(2, 0) * p.x + warp.at<double>(2, 1) * p.y + warp.at<double>(2, 2)
                : 1.0;
        return cv::Point2d(x / w, y / w);
    };
    const cv::Point2d moved = mapped(centre);
    // The turn of a short step to the right of the centre, so a perspective warp is taken
    // where the frame is judged rather than at its origin.
    const cv::Point2d step = mapped(centre + cv::Point2d(1, 0)) - moved;
    FrameMotion motion;
    // Example: the affine warp [1 0 5; 0 1 -3] gives dx 5, dy -3 and a step of (1, 0), hence angle
    // 0.
    motion.dx = moved.x - centre.x;
    motion.dy = moved.y - centre.y;
    // Screen y points down, so a counter-clockwise turn has a negative step in y.
    motion.angle = -std::atan2(step.y, step.x) * 180.0 / CV_PI;
    return motion;
}

double AlignmentMeasure::residual(const cv::Mat &templateImage, const cv::Mat &frame,
                                  const std::vector<cv::Rect> &areas)
{
    if (templateImage.size() != frame.size())
        return -1;
    const cv::Mat templateGrey = greyOf(templateImage);
    const cv::Mat frameGrey = greyOf(frame);
    if (templateGrey.empty() || frameGrey.empty())
        return -1;
    const std::vector<cv::Rect> compared =
            areas.empty() ? std::vector<cv::Rect> {cv::Rect(cv::Point(), frame.size())} : areas;
    // The sums are pooled over all areas, so pixels where areas overlap are counted once per area.
    double n = 0, t = 0, f = 0, tt = 0, ff = 0, tf = 0;
    for (const cv::Rect &area : compared) {
        const cv::Rect inside = area & cv::Rect(cv::Point(), frame.size());
        if (inside.empty())
            continue;
        cv::Mat a;
        cv::Mat b;
        templateGrey(inside).convertTo(a, CV_64F);
        frameGrey(inside).convertTo(b, CV_64F);
        n += double(inside.area());
        t += cv::sum(a)[0];
        f += cv::sum(b)[0];
        tt += a.dot(a);
        ff += b.dot(b);
        tf += a.dot(b);
    }
    if (n == 0)
        return -1;
    // Population covariance and the product of the standard deviations. max(0, ...) keeps rounding
    // from making a variance negative before sqrt. Example: identical images give a residual of 0,
    // and a negated image gives correlation -1 and a residual of 2.
    const double covariance = tf / n - (t / n) * (f / n);
    const double spread = std::sqrt(std::max(0.0, tt / n - (t / n) * (t / n))
                                    * std::max(0.0, ff / n - (f / n) * (f / n)));
    // A flat image correlates with nothing.
    return spread > 1e-9 ? 1.0 - covariance / spread : 1.0;
}
