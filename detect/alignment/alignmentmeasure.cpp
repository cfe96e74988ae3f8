#include "detect/alignment/alignmentmeasure.h"

#include "detect/alignment/fastregistration.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// The 8-bit grey image reduced to the fast registration's work scale; empty for other types.
cv::Mat reducedGrey(const cv::Mat &image)
{
    cv::Mat grey;
    if (image.type() == CV_8UC1)
        grey = image;
    else if (image.type() == CV_8UC3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else if (image.type() == CV_8UC4)
        cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
    else
        return {};
    const double scale = FastRegistration::workScaleFor(grey.size());
    if (scale >= 1.0)
        return grey;
    cv::Mat small;
    cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    return small;
}

} // namespace

FrameMotion AlignmentMeasure::motionOf(const cv::Mat &templateToFrame, cv::Size size)
{
    cv::Mat warp;
    templateToFrame.convertTo(warp, CV_64F);
    const cv::Point2d centre(size.width / 2.0, size.height / 2.0);
    const auto mapped = [&warp](cv::Point2d p) {
        const double x =
                warp.at<double>(0, 0) * p.x + warp.at<double>(0, 1) * p.y + warp.at<double>(0, 2);
        const double y =
                warp.at<double>(1, 0) * p.x + warp.at<double>(1, 1) * p.y + warp.at<double>(1, 2);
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
    motion.dx = moved.x - centre.x;
    motion.dy = moved.y - centre.y;
    // Screen y points down, so a counter-clockwise turn has a negative step in y.
    motion.angle = -std::atan2(step.y, step.x) * 180.0 / CV_PI;
    return motion;
}

double AlignmentMeasure::residual(const cv::Mat &templateImage, const cv::Mat &frame)
{
    if (templateImage.size() != frame.size())
        return -1;
    const cv::Mat reducedTemplate = reducedGrey(templateImage);
    const cv::Mat reducedFrame = reducedGrey(frame);
    if (reducedTemplate.empty() || reducedFrame.empty())
        return -1;
    cv::Mat correlation;
    cv::matchTemplate(reducedFrame, reducedTemplate, correlation, cv::TM_CCOEFF_NORMED);
    const double coefficient = double(correlation.at<float>(0, 0));
    // A flat image correlates with nothing.
    return std::isfinite(coefficient) ? 1.0 - coefficient : 1.0;
}
