#pragma once

#include <opencv2/core/mat.hpp>

// What one fast alignment found: the frame is template 0 moved by (dx, dy) pixels and turned by
// angle degrees (counter-clockwise on the screen) about the image centre. correlation is the
// enhanced correlation coefficient of the aligned frame with the template (1 is a perfect
// match), the residual an engineer compares methods by.
struct FastRegistrationResult
{
    bool aligned = false;
    double dx = 0;
    double dy = 0;
    double angle = 0;
    double correlation = 0;
};

// Aligns frames to template 0 by their shift and turn, on a copy reduced to about a twelfth of a
// megapixel: phase correlation finds the shift, then enhanced correlation maximisation refines
// shift and turn to a fraction of a pixel. It follows what a press that shakes does to a fixed
// camera's view at a small part of the cost of matching features; a tilted view needs the
// feature registration.
class FastRegistration
{
public:
    static constexpr int kWorkPixels = 80000;
    // Below this correlation the frame does not show the template's scene.
    static constexpr double kMinimumCorrelation = 0.6;

    static double workScaleFor(cv::Size imageSize);

    // Learns template 0 (8-bit grey). False for an empty or colour template.
    bool prepare(const cv::Mat &templateImage);
    bool isPrepared() const { return !m_template.empty(); }

    // Estimates the frame's motion; lastResult() keeps it.
    FastRegistrationResult estimate(const cv::Mat &frame);
    // The frame moved back onto the template; a copy when it could not be aligned.
    cv::Mat alignFrame(const cv::Mat &frame);

    const FastRegistrationResult &lastResult() const { return m_lastResult; }

private:
    cv::Mat reduced(const cv::Mat &image) const;

    double m_scale = 1.0;
    cv::Size m_size;
    cv::Mat m_template;
    cv::Mat m_window;
    // Full-size warp of the last estimate: template coordinates to frame coordinates.
    cv::Mat m_warp;
    FastRegistrationResult m_lastResult;
};
