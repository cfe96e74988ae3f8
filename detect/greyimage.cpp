/*
 * Turns camera frames into the single-channel images the detectors judge, and cuts a grey-level
 * band out of such an image. grey picks the conversion: colour frames go through colourToLuma's
 * integer tables or colourToHue's per-pixel hue, and any other type passes through untouched.
 * grayBand works on whatever grey gives back.
 */
#include "detect/greyimage.h"

#include <algorithm>
#include <array>
#include <opencv2/core.hpp>

namespace GreyImage {

namespace {

using Table = std::array<int, 256>;

// The products are truncated, so white (255 in bytes 0..2) sums to 78074 + 153277 + 29767 =
// 261118, and 261118 / 1024 gives 254, not 255.
Table lumaTable(double weight)
{
    Table table {};
    for (int i = 0; i < 256; ++i)
        table[i] = int(i * weight * 1024);
    return table;
}

} // namespace

cv::Mat colourToLuma(const cv::Mat &frame)
{
    CV_Assert(frame.type() == CV_8UC4);
    // The tables are built once, on the first call; byte 3 of each pixel never enters the sum.
    static const Table t0 = lumaTable(0.299), t1 = lumaTable(0.587), t2 = lumaTable(0.114);
    cv::Mat result(frame.size(), CV_8UC1);
    for (int y = 0; y < frame.rows; ++y) {
        const uchar *in = frame.ptr(y);
        uchar *out = result.ptr(y);
        for (int x = 0; x < frame.cols; ++x, in += 4)
            out[x] = uchar((t0[in[0]] + t1[in[1]] + t2[in[2]]) / 1024);
    }
    return result;
}

cv::Mat colourToHue(const cv::Mat &frame)
{
    CV_Assert(frame.type() == CV_8UC4);
    cv::Mat result(frame.size(), CV_8UC1);
    for (int y = 0; y < frame.rows; ++y) {
        const uchar *in = frame.ptr(y);
        uchar *out = result.ptr(y);
        for (int x = 0; x < frame.cols; ++x, in += 4) {
            const int c0 = in[0], c1 = in[1], c2 = in[2];
            const int mx = std::max({c0, c1, c2});
            const int mn = std::min({c0, c1, c2});
            if (mx == 0 || mn == mx) {
                out[x] = 0;
                continue;
            }
            const double range = mx - mn;
            double h;
            if (c0 == mx)
                h = (c1 - c2) / range + (c1 < c2 ? 6 : 0);
            else if (c1 == mx)
                h = (c2 - c0) / range + 2;
            else
                h = (c0 - c1) / range + 4;
            // h lies in 0..6, so a pixel whose only nonzero channel is byte 1 gives h = 2 and a
            // stored hue of 85.
            out[x] = uchar(int(h * 42.5));
        }
    }
    return result;
}

cv::Mat grey(const cv::Mat &frame, bool luma)
{
    if (frame.type() != CV_8UC4)
        return frame;
    return luma ? colourToLuma(frame) : colourToHue(frame);
}

void grayBand(const cv::Mat &image, int lo, int hi, cv::Mat &band)
{
    // The bounds are clamped first, so lo = 300 and hi = 400 become 300..255 and give an all-zero
    // band without reaching inRange.
    lo = std::max(lo, 0);
    hi = std::min(hi, 255);
    if (lo > hi) {
        band = cv::Mat::zeros(image.size(), CV_8UC1);
        return;
    }
    cv::inRange(image, cv::Scalar(lo), cv::Scalar(hi), band);
}

} // namespace GreyImage
