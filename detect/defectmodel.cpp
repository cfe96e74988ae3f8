/*
 * Learns a per-pixel grey-level tolerance from template crops and judges later images against it.
 * The caller runs initialise() with the valid mask, then addTemplate() for each crop, then
 * finish(), and only then compare(). finish() turns the stored crops into envelopes, one per
 * template in best-template mode or one shared band otherwise, and drops the crops. compare()
 * marks the pixels outside the chosen envelope in work.
 */
#include "detect/defectmodel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

// Drops crops and envelopes and clears the ready flag, so compare() fails until the next finish().
void DefectModel::reset()
{
    *this = DefectModel();
}

void DefectModel::initialise(const cv::Mat &valid)
{
    reset();
    m_valid = valid.clone();
    m_low = cv::Mat::zeros(valid.size(), CV_8UC1);
    m_high = cv::Mat::zeros(valid.size(), CV_8UC1);
}

void DefectModel::addTemplate(const cv::Mat &crop)
{
    m_crops.push_back(crop.clone());
}

DefectModel::Envelope DefectModel::judgingEnvelope(const cv::Mat &low, const cv::Mat &high,
                                                   const cv::Mat &valid)
{
    // Outside the valid mask the band is 0..255, so those pixels can never fall out.
    Envelope envelope {cv::Mat::zeros(low.size(), CV_8UC1),
                       cv::Mat(low.size(), CV_8UC1, cv::Scalar(255))};
    low.copyTo(envelope.low, valid);
    high.copyTo(envelope.high, valid);
    return envelope;
}

void DefectModel::finish(int sensitivity, int amplify)
{
    // With no templates the model stays not ready.
    if (m_crops.empty())
        return;
    if (amplify == kBestTemplateAmplify) {
        m_mode = BestTemplateMode;
        for (const cv::Mat &crop : m_crops) {
            cv::Mat low, high;
            // Saturating arithmetic: crop 250 with sensitivity 10 gives 240..255.
            cv::subtract(crop, cv::Scalar(sensitivity), low);
            cv::add(crop, cv::Scalar(sensitivity), high);
            if (sensitivity < 0) {
                // A negative tolerance leaves no grey level inside: every valid pixel is out.
                low.setTo(255);
                high.setTo(0);
            }
            m_envelopes.push_back(judgingEnvelope(low, high, m_valid));
        }
    } else {
        finishEnvelope(sensitivity, amplify);
        m_envelopes.push_back(judgingEnvelope(m_low, m_high, m_valid));
    }
    m_crops.clear();
    m_ready = true;
}

void DefectModel::finishEnvelope(int s, int a)
{
    const int n = int(m_crops.size());
    const cv::Size size = m_valid.size();
    cv::Mat mean(size, CV_32FC1), deviation(size, CV_32FC1);
    cv::Mat lowest, highest;
    // One template: deviation is 255 on dilated edges and 0 elsewhere, so edges get a band of at
    // least factor * 255 (fully open) and other pixels get plus or minus s.
    if (n == 1) {
        // With one template the spread is unknown; edges, where a small shift changes the grey
        // level most, are opened wide.
        cv::Mat edges;
        cv::Canny(m_crops[0], edges, kCannyLow, kCannyHigh, 3, false);
        // The dilation side is at least 1; amplify 0 gives a 1 x 1 element, which leaves the edges
        // unchanged.
        const int side = std::max(a, 1);
        cv::dilate(edges, edges, cv::getStructuringElement(cv::MORPH_RECT, {side, side}));
        edges.convertTo(deviation, CV_32F);
        m_crops[0].convertTo(mean, CV_32F);
    } else {
        cv::Mat sum = cv::Mat::zeros(size, CV_32FC1);
        for (const cv::Mat &crop : m_crops)
            cv::add(sum, crop, sum, cv::noArray(), CV_32F);
        mean = sum / float(n);
        cv::Mat squares = cv::Mat::zeros(size, CV_32FC1);
        for (const cv::Mat &crop : m_crops) {
            cv::Mat difference;
            cv::subtract(crop, mean, difference, cv::noArray(), CV_32F);
            cv::accumulateSquare(difference, squares);
        }
        // Root of the summed squares over n: crops 100 and 110 give mean 105 and deviation
        // sqrt(50) / 2, about 3.54.
        cv::sqrt(squares, deviation);
        deviation /= float(n);
        lowest = m_crops[0].clone();
        highest = m_crops[0].clone();
        for (const cv::Mat &crop : m_crops) {
            cv::min(lowest, crop, lowest);
            cv::max(highest, crop, highest);
        }
    }

    // With amplify 0 and two or more templates, the band is the observed min and max widened by s:
    // min 100, max 110 and s 5 give 95..115.
    const bool spread = a == 0 && n >= 2;
    const float factor = a == 0 ? 2.0f : float(a);
    for (int y = 0; y < size.height; ++y) {
        const uchar *valid = m_valid.ptr(y);
        const float *m = mean.ptr<float>(y);
        const float *d = deviation.ptr<float>(y);
        uchar *low = m_low.ptr(y);
        uchar *high = m_high.ptr(y);
        for (int x = 0; x < size.width; ++x) {
            // Pixels outside the valid mask keep the zeros from initialise(); judgingEnvelope()
            // opens them anyway.
            if (!valid[x])
                continue;
            if (spread) {
                high[x] = uchar(std::min(highest.at<uchar>(y, x) + s, 255));
                low[x] = uchar(std::max(lowest.at<uchar>(y, x) - s, 0));
            } else {
                // With amplify 3, deviation 3.54 and s 5, u is 10.6, so mean 105 gives 94..115.
                const float u = std::max(factor * d[x], float(s));
                // Stored truncated toward zero.
                high[x] = uchar(int(std::min(m[x] + u, 255.0f)));
                low[x] = uchar(int(std::max(m[x] - u, 0.0f)));
            }
        }
    }
}

bool DefectModel::outside(const cv::Mat &image, const Envelope &envelope, cv::Mat &inside) const
{
    cv::inRange(image, envelope.low, envelope.high, inside);
    // inRange leaves 255 where a pixel lies within the band, so any zero means a pixel is out.
    return cv::countNonZero(inside) < int(inside.total());
}

bool DefectModel::compare(const cv::Mat &image, cv::Mat &work) const
{
    if (!m_ready || image.size() != m_valid.size())
        return false;
    if (m_mode == EnvelopeMode) {
        if (!outside(image, m_envelopes[0], m_scratch))
            return false;
        // work is 255 where the image left the band.
        cv::bitwise_not(m_scratch, work);
        return true;
    }
    // The template with the fewest pixels out of its tolerance decides; the first on a tie.
    int best = -1;
    int fewest = std::numeric_limits<int>::max();
    cv::Mat bestInside;
    for (size_t i = 0; i < m_envelopes.size(); ++i) {
        cv::inRange(image, m_envelopes[i].low, m_envelopes[i].high, m_scratch);
        const int count = int(m_scratch.total()) - cv::countNonZero(m_scratch);
        if (count < fewest) {
            fewest = count;
            best = int(i);
            m_scratch.copyTo(bestInside);
        }
        // One template that fits every pixel clears the image at once.
        if (count == 0)
            return false;
    }
    if (best < 0)
        return false;
    cv::bitwise_not(bestInside, work);
    return true;
}
