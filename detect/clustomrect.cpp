/*
 * Reads, writes, draws, edits and masks an axis-aligned rectangular region held in m_rect, whose
 * right and bottom edges are inclusive. Text reading clamps each corner into the image, while JSON
 * reading takes the coordinates as stored. Editing works through handles found by handleAt(),
 * which dragHandle() then moves by the pointer's offset, and through nudge(), which steps one
 * corner and clamps the result. Nothing here reorders corners, since normalize() does nothing for
 * this shape.
 */
#include "detect/clustomrect.h"

#include "base/messagecatalogue.h"
#include "detect/regionclamp.h"

#include <QPainter>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>

void ClustomRect::fromJson(const QJsonObject &object)
{
    m_rect.setCoords(object.value(QLatin1String("x")).toInt(),
                     object.value(QLatin1String("y")).toInt(),
                     object.value(QLatin1String("right")).toInt(),
                     object.value(QLatin1String("bottom")).toInt());
}

// Each corner is clamped on its own and the two are not swapped, so the stored order is kept.
void ClustomRect::fromText(QTextStream &stream, const QJsonObject &context)
{
    const int width = context.value(QLatin1String("width")).toInt();
    const int height = context.value(QLatin1String("height")).toInt();
    int x = 0, y = 0, right = 0, bottom = 0;
    stream >> x >> y >> right >> bottom;
    const QPoint topLeft = RegionClamp::point({x, y}, width, height);
    const QPoint bottomRight = RegionClamp::point({right, bottom}, width, height);
    m_rect.setCoords(topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y());
}

void ClustomRect::toJson(QJsonObject &object) const
{
    object.insert(QLatin1String("x"), m_rect.left());
    object.insert(QLatin1String("y"), m_rect.top());
    object.insert(QLatin1String("right"), m_rect.right());
    object.insert(QLatin1String("bottom"), m_rect.bottom());
}

QString ClustomRect::toText() const
{
    // A rectangle from (50, 50) to (100, 100) is written as "0 50 50 100 100".
    return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(0)
            .arg(m_rect.left())
            .arg(m_rect.top())
            .arg(m_rect.right())
            .arg(m_rect.bottom());
}

void ClustomRect::paintScaled(QPainter &painter, double sx, double sy) const
{
    QPen pen = painter.pen();
    pen.setWidth(3);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // QRect width is right - left + 1, so at scale 1 the drawn box spans the inclusive pixels.
    painter.drawRect(QRectF(m_rect.left() * sx, m_rect.top() * sy, m_rect.width() * sx,
                            m_rect.height() * sy));
}

bool ClustomRect::handleAt(const QPoint &point, int *handle) const
{
    if (!m_selected)
        return false;
    const struct
    {
        Handle handle;
        QPoint corner;
    } corners[] = {{TopLeftHandle, m_rect.topLeft()},
                   {TopRightHandle, m_rect.topRight()},
                   {BottomLeftHandle, m_rect.bottomLeft()},
                   {BottomRightHandle, m_rect.bottomRight()}};
    // Corners are tested first, so a point near a corner grabs the corner rather than either edge.
    for (const auto &corner : corners) {
        if (std::abs(point.x() - corner.corner.x()) < kTolerance
            && std::abs(point.y() - corner.corner.y()) < kTolerance) {
            *handle = corner.handle;
            return true;
        }
    }
    // Edges are grabbed within a quarter of the side, so small rectangles keep room to move.
    const int reachX = std::clamp(m_rect.width() / 4, 3, 50);
    const int reachY = std::clamp(m_rect.height() / 4, 3, 50);
    const bool withinY = point.y() >= m_rect.top() && point.y() <= m_rect.bottom();
    const bool withinX = point.x() >= m_rect.left() && point.x() <= m_rect.right();
    const struct
    {
        Handle handle;
        bool hit;
    } edges[] = {{LeftHandle, withinY && std::abs(point.x() - m_rect.left()) < reachX},
                 {RightHandle, withinY && std::abs(point.x() - m_rect.right()) < reachX},
                 {TopHandle, withinX && std::abs(point.y() - m_rect.top()) < reachY},
                 {BottomHandle, withinX && std::abs(point.y() - m_rect.bottom()) < reachY}};
    // In a narrow rectangle, left and right may both be hit; the first match in the order left,
    // right, top, bottom wins.
    for (const auto &edge : edges) {
        if (edge.hit) {
            *handle = edge.handle;
            return true;
        }
    }
    return false;
}

cv::Mat ClustomRect::mask() const
{
    if (m_rect.width() <= 0 || m_rect.height() <= 0)
        return {};
    // A solid block the size of the inclusive rectangle, all 255.
    return cv::Mat(m_rect.height(), m_rect.width(), CV_8UC1, cv::Scalar(255));
}

void ClustomRect::dragHandle(int handle, const QPoint &from, const QPoint &to)
{
    // Only the coordinates the handle owns move by the pointer's offset; edges are not reordered
    // here.
    const QPoint d = to - from;
    switch (handle) {
    case TopLeftHandle:
        m_rect.setTopLeft(m_rect.topLeft() + d);
        break;
    case TopHandle:
        m_rect.setTop(m_rect.top() + d.y());
        break;
    case TopRightHandle:
        m_rect.setTopRight(m_rect.topRight() + d);
        break;
    case LeftHandle:
        m_rect.setLeft(m_rect.left() + d.x());
        break;
    case RightHandle:
        m_rect.setRight(m_rect.right() + d.x());
        break;
    case BottomLeftHandle:
        m_rect.setBottomLeft(m_rect.bottomLeft() + d);
        break;
    case BottomHandle:
        m_rect.setBottom(m_rect.bottom() + d.y());
        break;
    case BottomRightHandle:
        m_rect.setBottomRight(m_rect.bottomRight() + d);
        break;
    default:
        break;
    }
}

void ClustomRect::nudge(int part, int direction, int width, int height)
{
    // Corner 0 is the top-left one, corner 1 the bottom-right one.
    const QPoint step[] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    // Directions 0 to 3 step the corner up, left, down and right.
    if (direction < 0 || direction > 3)
        return;
    if (part == 0)
        m_rect.setTopLeft(m_rect.topLeft() + step[direction]);
    else if (part == 1)
        m_rect.setBottomRight(m_rect.bottomRight() + step[direction]);
    else
        return;
    m_rect = RegionClamp::rect(m_rect, width, height, false);
}

void ClustomRect::moveBy(int dx, int dy, int, int)
{
    // The image size is ignored; the rectangle is only translated.
    m_rect.translate(dx, dy);
}

QVector<QPoint> ClustomRect::outlinePoints() const
{
    // Clockwise from the top-left corner.
    return {m_rect.topLeft(), m_rect.topRight(), m_rect.bottomRight(), m_rect.bottomLeft()};
}

QString ClustomRect::typeName() const
{
    return text(Msg::RectangularShape);
}
