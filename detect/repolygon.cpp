/*
 * A free polygon region shape. Its vertices are its state, and m_rect, their bounding rectangle
 * recomputed by normalize, is what contains, mask and moveBy work from. Vertices come in through
 * the constructor, JSON or the stored text row and go out the same two ways. The editing calls
 * move one vertex or all of them, and painting scales the outline to the view.
 */
#include "detect/repolygon.h"

#include "base/messagecatalogue.h"
#include "detect/regionclamp.h"

#include <QJsonArray>
#include <QPainter>
#include <QPolygon>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>
#include <opencv2/imgproc.hpp>

RePolygon::RePolygon(const QVector<QPoint> &vertices) : m_vertices(vertices.mid(0, kMaxVertices))
{
    normalize();
}

void RePolygon::fromJson(const QJsonObject &object)
{
    m_vertices.clear();
    const QJsonArray points = object.value(QLatin1String("points")).toArray();
    for (int i = 0; i < points.size() && i < kMaxVertices; ++i) {
        const QJsonObject point = points.at(i).toObject();
        // A point that lacks x or y reads it as 0; unlike fromText, these coordinates are not
        // clamped into the image.
        m_vertices.append(QPoint(point.value(QLatin1String("x")).toInt(),
                                 point.value(QLatin1String("y")).toInt()));
    }
    normalize();
}

void RePolygon::fromText(QTextStream &stream, const QJsonObject &context)
{
    const int width = context.value(QLatin1String("width")).toInt();
    const int height = context.value(QLatin1String("height")).toInt();
    // The count comes from the stored row; a damaged one must not overrun the vertex limit.
    const int count =
            std::clamp(context.value(QLatin1String("pointCount")).toInt(), 0, kMaxVertices);
    m_vertices.clear();
    m_vertices.reserve(count);
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        // x and y start at 0, so a row that runs short yields (0, 0), which the clamp turns into
        // (3, 3).
        stream >> x >> y;
        m_vertices.append(RegionClamp::point({x, y}, width, height));
    }
}

void RePolygon::toJson(QJsonObject &object) const
{
    QJsonArray points;
    for (const QPoint &vertex : m_vertices)
        points.append(
                QJsonObject {{QLatin1String("x"), vertex.x()}, {QLatin1String("y"), vertex.y()}});
    object.insert(QLatin1String("points"), points);
}

QString RePolygon::toText() const
{
    // The count comes first, then each x y pair, every number followed by a space; fromText reads
    // only the pairs and takes the count from its context.
    QString text = QStringLiteral("%1 ").arg(m_vertices.size());
    for (const QPoint &vertex : m_vertices)
        text += QStringLiteral("%1 %2 ").arg(vertex.x()).arg(vertex.y());
    return text;
}

void RePolygon::paintScaled(QPainter &painter, double sx, double sy) const
{
    // The painter keeps this 3-pixel pen and empty brush after the call; with no brush, only the
    // outline is drawn.
    QPen pen = painter.pen();
    pen.setWidth(3);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPolygonF polygon;
    polygon.reserve(m_vertices.size());
    for (const QPoint &vertex : m_vertices)
        polygon.append(QPointF(vertex.x() * sx, vertex.y() * sy));
    painter.drawPolygon(polygon);
}

bool RePolygon::handleAt(const QPoint &point, int *handle) const
{
    if (!m_selected)
        return false;
    // The first vertex within kTolerance on both axes wins, so when two handles overlap the lower
    // index is picked.
    for (int i = 0; i < m_vertices.size(); ++i) {
        if (std::abs(point.x() - m_vertices.at(i).x()) < kTolerance
            && std::abs(point.y() - m_vertices.at(i).y()) < kTolerance) {
            *handle = i;
            return true;
        }
    }
    return false;
}

void RePolygon::normalize()
{
    m_rect = m_vertices.isEmpty() ? QRect() : QPolygon(m_vertices).boundingRect();
}

bool RePolygon::contains(const QPoint &point) const
{
    // Grown on the left and top only. Small polygons are picked by that rectangle; larger ones
    // only from inside, so that neighbouring regions stay selectable.
    const QRect grown(m_rect.x() - kTolerance, m_rect.y() - kTolerance, m_rect.width() + kTolerance,
                      m_rect.height() + kTolerance);
    // A grown size under 80 in either dimension is enough to use the rectangle test.
    if (grown.width() < 80 || grown.height() < 80)
        return grown.contains(point);
    std::vector<cv::Point2f> contour;
    contour.reserve(m_vertices.size());
    for (const QPoint &vertex : m_vertices)
        contour.emplace_back(float(vertex.x()), float(vertex.y()));
    // pointPolygonTest returns 0 on the edge, so a point exactly on the outline does not count as
    // inside.
    return cv::pointPolygonTest(contour, cv::Point2f(float(point.x()), float(point.y())), false)
            > 0;
}

cv::Mat RePolygon::mask() const
{
    if (m_rect.width() <= 0 || m_rect.height() <= 0)
        return {};
    std::vector<cv::Point> shifted;
    shifted.reserve(m_vertices.size());
    for (const QPoint &vertex : m_vertices)
        shifted.emplace_back(vertex.x() - m_rect.left(), vertex.y() - m_rect.top());
    // The mask covers only m_rect, with the vertices shifted to its origin; a polygon with no
    // vertices gives an empty Mat.
    cv::Mat mask(m_rect.height(), m_rect.width(), CV_8UC1, cv::Scalar(0));
    const cv::Point *points = shifted.data();
    const int count = int(shifted.size());
    cv::fillPoly(mask, &points, &count, 1, cv::Scalar(255), cv::LINE_8, 0);
    return mask;
}

void RePolygon::dragHandle(int handle, const QPoint &from, const QPoint &to)
{
    // A handle index out of range is ignored, and the moved vertex is not clamped here.
    if (handle >= 0 && handle < m_vertices.size())
        m_vertices[handle] += to - from;
}

void RePolygon::nudge(int part, int direction, int width, int height)
{
    // Directions 0..3 step up, left, down and right, and the moved vertex is clamped into the
    // margins.
    static const QPoint step[] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    if (part < 0 || part >= m_vertices.size() || direction < 0 || direction > 3)
        return;
    m_vertices[part] = RegionClamp::point(m_vertices.at(part) + step[direction], width, height);
}

void RePolygon::moveBy(int dx, int dy, int width, int height)
{
    // dx and dy are cut so the bounding rectangle stays within 0..W-1 and 0..H-1; with left at 2,
    // a dx of -5 moves by -2. The margin is not applied here.
    if (m_rect.left() + dx < 0)
        dx = -m_rect.left();
    if (m_rect.top() + dy < 0)
        dy = -m_rect.top();
    if (m_rect.right() + dx >= width)
        dx = width - m_rect.right() - 1;
    if (m_rect.bottom() + dy >= height)
        dy = height - m_rect.bottom() - 1;
    for (QPoint &vertex : m_vertices)
        vertex += QPoint(dx, dy);
    normalize();
}

QPoint RePolygon::anchorPoint() const
{
    // A polygon with no vertices answers a null QPoint, (0, 0).
    return m_vertices.isEmpty() ? QPoint() : m_vertices.first();
}

QString RePolygon::typeName() const
{
    return text(Msg::PolygonShape);
}
