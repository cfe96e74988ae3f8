#pragma once

#include "detect/alignment/euclideansearch.h"

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>
#include <vector>

// What one fast alignment found: the frame is template 0 moved by (dx, dy) pixels and turned by
// angle degrees (counter-clockwise on the screen) about the image centre. correlation is the
// correlation coefficient of the aligned frame with the template on the work level (1 is a
// perfect match).
struct FastRegistrationResult
{
    bool aligned = false;
    double dx = 0;
    double dy = 0;
    double angle = 0;
    double correlation = 0;
};

// Aligns frames to template 0 by their shift and turn, on an image pyramid whose work level has
// about a twelfth of a megapixel (40 000 to 160 000 pixels): phase correlation finds the shift
// one level above it, then a Euclidean search of the grey values refines shift and turn there
// and on the work level to a fraction of a pixel. It follows what a press that shakes does to a
// fixed camera's view at a small part of the cost of matching features; a tilted view needs the
// feature registration.
class FastRegistration
{
public:
    static constexpr int kWorkPixels = 80000;
    // Below this correlation the frame does not show the template's scene.
    static constexpr double kMinimumCorrelation = 0.6;

    // Halvings from the image to the work level.
    static int workLevelFor(cv::Size imageSize);

    // Learns template 0 (8-bit grey). False for an empty or colour template.
    bool prepare(const cv::Mat &templateImage);
    bool isPrepared() const { return m_work.isPrepared(); }

    // Estimates the frame's motion; lastResult() keeps it.
    FastRegistrationResult estimate(const cv::Mat &frame);
    // The frame moved back onto the template; a copy when it could not be aligned. With areas,
    // only they are moved back and the rest of the frame is copied as it came: what is judged
    // is aligned at a fraction of the cost.
    cv::Mat alignFrame(const cv::Mat &frame, const std::vector<cv::Rect> &areas = {});

    const FastRegistrationResult &lastResult() const { return m_lastResult; }

private:
    // The work level of an image and the level above it as the searches compare them, and
    // the 8-bit level below it (none for a full-size work level).
    void reduce(const cv::Mat &image, cv::Mat &fine, cv::Mat &work, cv::Mat &coarse) const;
    // The shift of the coarse level against the template's by phase correlation, computed here
    // rather than by the library's, whose result varies from call to call.
    cv::Point2d phaseShift(const cv::Mat &coarse) const;

    int m_level = 0;
    cv::Size m_size;
    EuclideanSearch m_fine;
    EuclideanSearch m_work;
    EuclideanSearch m_coarse;
    cv::Mat m_coarseTemplate;
    cv::Mat m_window;
    cv::Mat m_templateSpectrum;
    // Full-size warp of the last estimate: template coordinates to frame coordinates.
    cv::Mat m_warp;
    FastRegistrationResult m_lastResult;
};
