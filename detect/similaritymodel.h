#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

// The learned model of one similarity region: per template the grey values at the region's
// valid pixels, in row-major order. A frame is scored by its best correlation with them.
class SimilarityModel
{
public:
    void reset();
    void initialise(const cv::Mat &valid);
    void addTemplate(const cv::Mat &crop);
    // Turns the template crops into value vectors.
    void finish();

    const cv::Mat &valid() const { return m_valid; }
    int templateCount() const { return int(m_vectors.size()); }

    // 100 x the largest Pearson correlation between the image's values at the nonzero pixels of
    // valid and a template vector of the same length, truncated; 0 when none is positive.
    int score(const cv::Mat &image, const cv::Mat &valid) const;

    // Values of image at the nonzero pixels of valid, row by row.
    static std::vector<float> valuesAt(const cv::Mat &image, const cv::Mat &valid);

private:
    struct Vector
    {
        std::vector<float> values;
        double sum = 0;
        double squares = 0;
    };

    cv::Mat m_valid;
    std::vector<cv::Mat> m_crops;
    std::vector<Vector> m_vectors;
};
