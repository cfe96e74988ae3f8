/*
 * Learns one similarity region from template crops and scores frames against them. initialise
 * stores the valid-pixel mask and drops everything learned before, and addTemplate queues crops.
 * finish turns each queued crop into a value vector with its sum and sum of squares, then empties
 * the queue. Only vectors made by finish are scored, so a template added later counts only after
 * the next finish.
 */
#include "detect/similaritymodel.h"

#include <cmath>
#include <limits>

void SimilarityModel::reset()
{
    *this = SimilarityModel();
}

void SimilarityModel::initialise(const cv::Mat &valid)
{
    reset();
    m_valid = valid.clone();
}

void SimilarityModel::addTemplate(const cv::Mat &crop)
{
    m_crops.push_back(crop.clone());
}

std::vector<float> SimilarityModel::valuesAt(const cv::Mat &image, const cv::Mat &valid)
{
    std::vector<float> values;
    for (int y = 0; y < image.rows; ++y) {
        const uchar *pixel = image.ptr(y);
        // Image and mask are both read one byte per pixel, over the image's rows and columns.
        const uchar *mask = valid.ptr(y);
        for (int x = 0; x < image.cols; ++x) {
            if (mask[x])
                values.push_back(float(pixel[x]));
        }
    }
    return values;
}

void SimilarityModel::finish()
{
    for (const cv::Mat &crop : m_crops) {
        Vector vector;
        vector.values = valuesAt(crop, m_valid);
        for (float value : vector.values) {
            vector.sum += value;
            vector.squares += double(value) * value;
        }
        m_vectors.push_back(std::move(vector));
    }
    m_crops.clear();
}

int SimilarityModel::score(const cv::Mat &image, const cv::Mat &valid) const
{
    constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
    const std::vector<float> x = valuesAt(image, valid);
    const double n = double(x.size());
    double sumX = 0, squaresX = 0;
    for (float value : x) {
        sumX += value;
        squaresX += double(value) * value;
    }
    double best = 0;
    for (const Vector &y : m_vectors) {
        if (y.values.size() != x.size() || x.empty())
            continue;
        double products = 0;
        for (size_t i = 0; i < x.size(); ++i)
            products += double(x[i]) * y.values[i];
        // Example: x = {1,2,3} and y = {2,4,6} give spreads 2 and 8, and products 28. So r = (28 -
        // 6*12/3) / sqrt(16) = 1.
        const double spreadX = squaresX - sumX * sumX / n;
        const double spreadY = y.squares - y.sum * y.sum / n;
        const double product = spreadX * spreadY;
        double r;
        // A near-zero product means at least one side is flat. Two flat sides count as a perfect
        // match, one flat side as none.
        if (std::fabs(product) <= kEpsilon)
            r = (spreadX < kEpsilon && spreadY < kEpsilon) ? 1.0 : 0.0;
        else
            r = (products - sumX * y.sum / n) / std::sqrt(product);
        if (r > best)
            best = r;
    }
    return int(100 * best);
}
