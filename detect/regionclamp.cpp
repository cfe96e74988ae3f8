/*
 * Keeps points and rectangles kMargin pixels inside a W by H image. It either clamps each
 * coordinate on its own or slides a whole rectangle back inside.
 */
#include "detect/regionclamp.h"

#include <algorithm>

namespace RegionClamp {

namespace {

int limited(int value, int high)
{
    // With W = 100, 1 becomes 3 and 99 becomes 97. When W is below 6 the outer max wins, and every
    // value becomes 3.
    return std::max(kMargin, std::min(value, high - kMargin));
}

} // namespace

QPoint point(QPoint point, int width, int height)
{
    return {limited(point.x(), width), limited(point.y(), height)};
}

QRect ordered(const QRect &rect)
{
    QRect result;
    result.setCoords(std::min(rect.left(), rect.right()), std::min(rect.top(), rect.bottom()),
                     std::max(rect.left(), rect.right()), std::max(rect.top(), rect.bottom()));
    return result;
}

QRect rect(const QRect &rect, int width, int height, bool keepSize)
{
    QRect result = ordered(rect);
    if (!keepSize) {
        result.setCoords(limited(result.left(), width), limited(result.top(), height),
                         limited(result.right(), width), limited(result.bottom(), height));
        return result;
    }
    if (result.left() < kMargin)
        result.moveLeft(kMargin);
    if (result.top() < kMargin)
        result.moveTop(kMargin);
    // The right and bottom shifts come last. A rectangle wider than the space therefore ends with
    // its right edge at W - 3 and its left edge below the margin.
    if (result.right() > width - kMargin)
        result.moveRight(width - kMargin);
    if (result.bottom() > height - kMargin)
        result.moveBottom(height - kMargin);
    return result;
}

} // namespace RegionClamp
