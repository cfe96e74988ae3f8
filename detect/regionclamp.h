#pragma once

#include <QPoint>
#include <QRect>

// Regions stay a few pixels inside the camera image so that handles remain reachable and every
// crop lies inside the frame. W and H are the camera image's width and height.
namespace RegionClamp {

constexpr int kMargin = 3;

// The same rectangle with left <= right and top <= bottom.
QRect ordered(const QRect &rect);

// A coordinate below 3 becomes 3, one above W - 3 (H - 3) becomes W - 3 (H - 3).
QPoint point(QPoint point, int width, int height);

// Orders the corners (left <= right, top <= bottom), then either clamps every edge into the
// margins or, with keepSize, shifts the whole rectangle back inside without shrinking it.
QRect rect(const QRect &rect, int width, int height, bool keepSize);

} // namespace RegionClamp
