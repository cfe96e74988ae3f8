#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/core/matx.hpp>
#include <vector>

// The shift and turn that bring an image onto a template of the same size, found by
// Gauss-Newton steps on the grey values in the inverse compositional form: the template's
// gradients and their normal matrix are computed once. Only the template's informative pixels,
// the share with the strongest gradients, are compared, so a step costs one pass over them.
// Light is matched in each step to the template's mean and spread, so that the search follows
// the structure, as a correlation coefficient does.
class EuclideanSearch
{
public:
    // templateImage: 32-bit floating point. keptShare: the share of the pixels compared (0..1].
    void prepare(const cv::Mat &templateImage, double keptShare);
    bool isPrepared() const { return !m_points.empty(); }

    // Refines warp (template points onto image points) on image (8-bit or 32-bit floating
    // point grey of the template's size) with at most iterations steps, stopping once a step
    // moves the image by less than tolerance pixels. Returns the correlation coefficient of the
    // image under the warp with the template, or -1 when the search left the image or the image
    // is flat there.
    double refine(const cv::Mat &image, cv::Matx23d &warp, int iterations, double tolerance) const;

private:
    // What one pass over the compared pixels sums up.
    struct Sums;
    template<typename Pixel>
    Sums sumsUnder(const cv::Mat &image, const cv::Matx23d &warp) const;
    Sums sums(const cv::Mat &image, const cv::Matx23d &warp) const;

    cv::Size m_size;
    cv::Point2d m_centre;
    // Per compared pixel: its position, the template's value and the steepest descent values
    // of the turn (about the centre) and of the two shifts.
    std::vector<cv::Point2f> m_points;
    std::vector<float> m_values;
    std::vector<cv::Vec3f> m_steepest;
    double m_valueSum = 0;
    double m_valueSquares = 0;
    cv::Vec3d m_steepestSum;
    cv::Vec3d m_steepestValueSum;
    cv::Matx33d m_inverseHessian;
};
