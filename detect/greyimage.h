#pragma once

#include <opencv2/core/mat.hpp>

// Grey images of camera frames and the grey-level band the spot and area detectors count.
// Colour frames are 32-bit words with byte 0 the lowest byte (B, G, R, x in memory).
namespace GreyImage {

// grey = (T0[byte 0] + T1[byte 1] + T2[byte 2]) / 1024 with the integer tables
// T0[i] = i * 0.299 * 1024, T1[i] = i * 0.587 * 1024, T2[i] = i * 0.114 * 1024.
cv::Mat colourToLuma(const cv::Mat &frame);
// The hue of each pixel scaled to 0..255 (42.5 per sixth of the colour circle); grey pixels
// and black give 0.
cv::Mat colourToHue(const cv::Mat &frame);
// The grey image judged for a frame: 8-bit frames as they are, colour frames converted with
// colourToLuma (luma set) or colourToHue.
cv::Mat grey(const cv::Mat &frame, bool luma);

// 255 where lo <= pixel <= hi, else 0. Bounds outside 0..255 are taken as they are, so a band
// that lies outside the grey range is empty.
void grayBand(const cv::Mat &image, int lo, int hi, cv::Mat &band);

} // namespace GreyImage
