/*
 * Warps a frame by a homography by covering the output with rectangles on which the inverse
 * mapping is close to an affine one, then running one affine warp per rectangle. tiles inverts the
 * homography and has cover split the output recursively, using tangentAt's error bound to decide
 * when a rectangle is small and flat enough. warp falls back to one exact warpPerspective when no
 * tiling results.
 */
#include "detect/alignment/perspectivewarp.h"

#include <cmath>
#include <limits>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

cv::Point2d mapped(const cv::Matx33d &m, double x, double y)
{
    const double w = m(2, 0) * x + m(2, 1) * y + m(2, 2);
    return {(m(0, 0) * x + m(0, 1) * y + m(0, 2)) / w, (m(1, 0) * x + m(1, 1) * y + m(1, 2)) / w};
}

// Halves rect until each part is small enough and its affine stand-in close enough; false once that
// would take more than kMostTiles tiles, or a single pixel still is not close enough (no finite
// mapping).
bool cover(const cv::Matx33d &inverse, const cv::Rect &rect,
           std::vector<PerspectiveWarp::Tile> &out)
{
    // The count is checked before each tile is added, so a failing cover stops early instead of
    // building every tile first.
    if (out.size() >= size_t(PerspectiveWarp::kMostTiles))
        return false;
    double bound = 0.0;
    cv::Matx23d affine = PerspectiveWarp::tangentAt(inverse, rect, &bound);
    // With an affine inverse the third row is constant, so delta and the bound are 0 and only
    // kLargestTile splits: 1920 x 1080 halves to 960 x 1080, 960 x 540, then 480 x 540 = 259200 ≤
    // 262144, giving 8 tiles.
    if (bound <= PerspectiveWarp::kTolerance && rect.area() <= PerspectiveWarp::kLargestTile) {
        // warpAffine counts output positions from the tile's corner.
        affine(0, 2) += affine(0, 0) * rect.x + affine(0, 1) * rect.y;
        affine(1, 2) += affine(1, 0) * rect.x + affine(1, 1) * rect.y;
        out.push_back({rect, affine});
        return true;
    }
    // A single pixel cannot be split further, so its failure ends the whole cover.
    if (rect.width == 1 && rect.height == 1)
        return false;
    cv::Rect first = rect;
    cv::Rect second = rect;
    // Splitting the longer side keeps tiles near square; an odd side gives the extra pixel to the
    // second part, e.g. width 5 becomes 2 and 3.
    if (rect.width >= rect.height) {
        first.width = rect.width / 2;
        second.x += first.width;
        second.width -= first.width;
    } else {
        first.height = rect.height / 2;
        second.y += first.height;
        second.height -= first.height;
    }
    return cover(inverse, first, out) && cover(inverse, second, out);
}

} // namespace

cv::Matx23d PerspectiveWarp::tangentAt(const cv::Matx33d &inverse, const cv::Rect &rect,
                                       double *errorBound)
{
    const cv::Matx33d &m = inverse;
    // Positions are pixel centres, so for x = 0 and width 4 the centre is 1.5 and the far corner
    // is 3.
    const double halfWidth = (rect.width - 1) / 2.0;
    const double halfHeight = (rect.height - 1) / 2.0;
    const double cx = rect.x + halfWidth;
    const double cy = rect.y + halfHeight;
    const double w = m(2, 0) * cx + m(2, 1) * cy + m(2, 2);
    const double delta = std::abs(m(2, 0)) * halfWidth + std::abs(m(2, 1)) * halfHeight;
    if (!(delta < std::abs(w))) {
        *errorBound = std::numeric_limits<double>::infinity();
        return {};
    }
    const cv::Point2d centre = mapped(m, cx, cy);
    double reach = 0.0;
    for (const double x : {double(rect.x), rect.x + 2.0 * halfWidth}) {
        for (const double y : {double(rect.y), rect.y + 2.0 * halfHeight})
            reach = std::max(reach, cv::norm(mapped(m, x, y) - centre));
    }
    *errorBound = delta / std::abs(w) * reach;

    const double p[2] = {centre.x, centre.y};
    cv::Matx23d affine;
    for (int i = 0; i < 2; ++i) {
        // These are the first derivatives of the projective map at the centre, so the affine map
        // touches it there.
        affine(i, 0) = (m(i, 0) - p[i] * m(2, 0)) / w;
        affine(i, 1) = (m(i, 1) - p[i] * m(2, 1)) / w;
        // The translation makes the affine map send the centre exactly to its mapped point.
        affine(i, 2) = p[i] - affine(i, 0) * cx - affine(i, 1) * cy;
    }
    return affine;
}

std::vector<PerspectiveWarp::Tile> PerspectiveWarp::tiles(const cv::Mat &homography, cv::Size size)
{
    std::vector<Tile> out;
    cv::Mat inverse;
    // The same inversion warpPerspective makes of a forward mapping.
    if (size.empty() || cv::invert(homography, inverse, cv::DECOMP_LU) == 0.0)
        return out;
    // A partial cover is dropped so that warp uses the exact fallback for the whole image.
    if (!cover(cv::Matx33d(inverse), cv::Rect(cv::Point(), size), out))
        out.clear();
    return out;
}

cv::Mat PerspectiveWarp::warp(const cv::Mat &frame, const cv::Mat &homography)
{
    cv::Mat out;
    const std::vector<Tile> affineTiles = tiles(homography, frame.size());
    if (affineTiles.empty()) {
        cv::warpPerspective(frame, out, homography, frame.size(), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar::all(0));
        return out;
    }
    out.create(frame.size(), frame.type());
    // Each tile is warped on one thread.
    cv::parallel_for_(cv::Range(0, int(affineTiles.size())), [&](const cv::Range &range) {
        for (int i = range.start; i < range.end; ++i) {
            const Tile &tile = affineTiles[size_t(i)];
            // The tiles are disjoint and cover the output, so each pixel is written by exactly one
            // task.
            cv::Mat target = out(tile.rect);
            cv::warpAffine(frame, target, cv::Mat(tile.affine), tile.rect.size(),
                           cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                           cv::Scalar::all(0));
        }
    });
    return out;
}
