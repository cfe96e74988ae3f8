#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/core/matx.hpp>
#include <vector>

// cv::warpPerspective with bilinear interpolation and a constant black border, computed faster.
// A perspective warp divides by the third row for every pixel; over a small enough part of the
// output the mapping is an affine one to well within the warp's own 1/32-pixel resolution, and
// an affine warp steps its source positions by additions. The output is cut into tiles whose
// affine stand-in stays within kTolerance pixels of the exact mapping everywhere in the tile,
// and no larger than kLargestTile pixels, so that the tiles share out evenly over the threads.
// A mapping that would need more than kMostTiles tiles (a strongly tilted view) is warped
// exactly in one piece.
namespace PerspectiveWarp {

// Largest distance in pixels between a tile's affine source position and the exact one.
constexpr double kTolerance = 1.0 / 256.0;
constexpr int kMostTiles = 1024;
constexpr int kLargestTile = 1 << 18;

struct Tile
{
    cv::Rect rect;
    // The source position of each output pixel of rect, from its position relative to rect's
    // top-left corner.
    cv::Matx23d affine;
};

// The affine mapping that touches the output-to-source mapping inverse at the centre of rect
// (absolute pixel positions), and an upper bound of the distance between the two over every
// pixel of rect; the bound is infinite when the mapping meets its horizon there. With d = p - c,
// w the third row at c and δ its change along d, the two differ by exactly |δ / w| times
// |inverse(p) - inverse(c)|. Both factors are largest at a corner of rect, the second because a
// projective map takes rect onto the convex hull of its mapped corners.
cv::Matx23d tangentAt(const cv::Matx33d &inverse, const cv::Rect &rect, double *errorBound);

// The output of the given size, warped from a frame by homography (frame to output), cut into
// affine tiles; empty when that takes more than kMostTiles or homography cannot be inverted.
std::vector<Tile> tiles(const cv::Mat &homography, cv::Size size);

// frame warped by homography into an image of frame's size, as
// cv::warpPerspective(frame, out, homography, frame.size(), INTER_LINEAR, BORDER_CONSTANT, 0)
// up to the rounding of the source positions to 1/32 pixel.
cv::Mat warp(const cv::Mat &frame, const cv::Mat &homography);

} // namespace PerspectiveWarp
