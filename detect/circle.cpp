/*
 * Reads, writes, draws, edits and masks a ring-shaped region, keeping centre, outer radius r,
 * inner radius rn and a bounding rectangle in step. Every path that changes the radii ends in
 * settle(), which keeps rn within 0..r and rebuilds the square rectangle around the circle. The
 * rectangle also carries the operator's dragged or clamped box, which normalize() turns back into
 * a circle. The text form packs both radii into one number, which fromText() fits inside the image
 * while reading.
 */
#include "detect/circle.h"

#include "base/messagecatalogue.h"
#include "detect/regionclamp.h"

#include <QPainter>
#include <QTextStream>
#include <QtMath>
#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace {

// The stored shape packs both radii into one number: r in the low 16 bits, rn above.
constexpr int kRadiusShift = 65536;

// Shrinks a radius so that the circle stays inside the image (a side that would cross 0 keeps
// the 3-pixel margin).
int fittedRadius(int radius, int xc, int yc, int width, int height)
{
    // Checks run in order and each may shrink the radius again. With width 640, xc 600 and radius
    // 50, 650 > 640 gives 39; with xc 20 and radius 30, the left check gives 17.
    if (xc + radius > width)
        radius = width - xc - 1;
    if (xc - radius < 0)
        radius = xc - 3;
    if (yc + radius > height)
        radius = height - yc - 1;
    if (yc - radius < 0)
        radius = yc - 3;
    return radius;
}

} // namespace

// A 100 x 60 drag at (10, 20) gives r 30 and centre (40, 50).
Circle::Circle(const QRect &dragged)
{
    m_rect = RegionClamp::ordered(dragged);
    normalize();
}

void Circle::settle()
{
    m_rn = std::max(0, std::min(m_rn, m_r));
    m_rect = QRect(m_xc - m_r, m_yc - m_r, 2 * m_r, 2 * m_r);
}

void Circle::fromJson(const QJsonObject &object)
{
    m_xc = object.value(QLatin1String("xc")).toInt();
    m_yc = object.value(QLatin1String("yc")).toInt();
    m_r = object.value(QLatin1String("r")).toInt();
    m_rn = object.value(QLatin1String("rn")).toInt();
    settle();
}

// Reading starts at xc, so the leading field that toText() writes is not read here. Both radii are
// fitted against the already clamped centre.
void Circle::fromText(QTextStream &stream, const QJsonObject &context)
{
    const int width = context.value(QLatin1String("width")).toInt();
    const int height = context.value(QLatin1String("height")).toInt();
    int xc = 0, yc = 0, packed = 0;
    stream >> xc >> yc >> packed;
    const QPoint centre = RegionClamp::point({xc, yc}, width, height);
    m_xc = centre.x();
    m_yc = centre.y();
    // A packed value of 1310770 splits into r 50 and rn 20.
    m_r = fittedRadius(packed & 0xFFFF, m_xc, m_yc, width, height);
    m_rn = fittedRadius(packed / kRadiusShift, m_xc, m_yc, width, height);
    settle();
}

void Circle::toJson(QJsonObject &object) const
{
    object.insert(QLatin1String("xc"), m_xc);
    object.insert(QLatin1String("yc"), m_yc);
    object.insert(QLatin1String("r"), m_r);
    object.insert(QLatin1String("rn"), m_rn);
}

QString Circle::toText() const
{
    // Packs rn above r: rn 20 and r 50 give 1310770, after a leading 0 field.
    return QStringLiteral("%1 %2 %3 %4").arg(0).arg(m_xc).arg(m_yc).arg(m_rn * kRadiusShift + m_r);
}

void Circle::paintScaled(QPainter &painter, double sx, double sy) const
{
    QPen pen = painter.pen();
    pen.setWidth(3);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(m_xc * sx, m_yc * sy);
    painter.drawEllipse(centre, m_r * sx, m_r * sy);
    // The outer circle keeps the caller's pen colour and the inner one is drawn in a fixed second
    // colour.
    pen.setColor(QColor(0xFF, 0xC1, 0x07));
    painter.setPen(pen);
    painter.drawEllipse(centre, m_rn * sx, m_rn * sy);
}

bool Circle::handleAt(const QPoint &point, int *handle) const
{
    if (!m_selected)
        return false;
    // Squared distances are compared in 64 bits so large coordinates cannot overflow.
    const qint64 dx = point.x() - m_xc;
    const qint64 dy = point.y() - m_yc;
    const qint64 distance = dx * dx + dy * dy;
    const qint64 inner = qint64(m_r - kTolerance) * (m_r - kTolerance);
    const qint64 outer = qint64(m_r + kTolerance) * (m_r + kTolerance);
    if (distance < inner || distance > outer)
        return false;
    // The compass position only picks the cursor; any handle drags the outer radius.
    static const Handle compass[] = {RightHandle, BottomRightHandle, BottomHandle, BottomLeftHandle,
                                     LeftHandle,  TopLeftHandle,     TopHandle,    TopRightHandle};
    const double angle = qAtan2(double(dy), double(dx)); // y grows downwards
    // qAtan2 spans -pi..pi, so the rounded eighth lies in -4..4 and adding 8 maps it to 0..7; a
    // point straight below the centre gives 2, the bottom handle.
    const int octant = (qRound(angle / (M_PI / 4)) + 8) % 8;
    *handle = compass[octant];
    return true;
}

void Circle::normalize()
{
    m_r = std::min(m_rect.width() / 2, m_rect.height() / 2);
    m_xc = m_rect.left() + m_r;
    m_yc = m_rect.top() + m_r;
    settle();
}

cv::Mat Circle::mask() const
{
    // The mask is in the bounding rectangle's own coordinates, with the centre at (r, r).
    if (m_r <= 0)
        return {};
    const cv::Point centre(m_r, m_r);
    cv::Mat disc(2 * m_r, 2 * m_r, CV_8UC1, cv::Scalar(0));
    cv::circle(disc, centre, m_r, cv::Scalar(255), cv::FILLED);
    cv::Mat hole(disc.size(), CV_8UC1, cv::Scalar(0));
    cv::circle(hole, centre, m_rn, cv::Scalar(255), cv::FILLED);
    cv::Mat ring;
    cv::bitwise_and(disc, ~hole, ring);
    return ring;
}

void Circle::dragHandle(int, const QPoint &, const QPoint &to)
{
    const double dx = to.x() - m_xc;
    const double dy = to.y() - m_yc;
    // The handle is ignored: the outer radius becomes the truncated distance to the pointer, and
    // settle() pulls rn down if it now exceeds r.
    m_r = int(std::sqrt(dx * dx + dy * dy));
    settle();
}

void Circle::nudge(int part, int direction, int width, int height)
{
    if (direction < 0 || direction > 3)
        return;
    // Parts are 0 inner radius, 1 outer radius, 2 centre; directions 0 to 3 add 10, 1, -1 and -10
    // to a radius, or step the centre up, left, down or right.
    static const int radiusStep[] = {10, 1, -1, -10};
    static const QPoint centreStep[] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    switch (part) {
    case 0:
        m_rn += radiusStep[direction];
        break;
    case 1:
        m_r += radiusStep[direction];
        break;
    case 2:
        m_xc += centreStep[direction].x();
        m_yc += centreStep[direction].y();
        break;
    default:
        return;
    }
    settle();
    // The circle itself is refitted into the clamped rectangle by the next normalize().
    m_rect = RegionClamp::rect(m_rect, width, height, false);
}

void Circle::moveBy(int dx, int dy, int, int)
{
    // The image size is ignored here; nothing is clamped or settled.
    m_xc += dx;
    m_yc += dy;
    m_rect.translate(dx, dy);
}

QVector<QPoint> Circle::outlinePoints() const
{
    // A square of side 2 * (r / 2) around the centre, lying inside the outer circle.
    const int h = m_r / 2;
    return {{m_xc - h, m_yc - h}, {m_xc + h, m_yc - h}, {m_xc + h, m_yc + h}, {m_xc - h, m_yc + h}};
}

QString Circle::typeName() const
{
    return text(Msg::CircleShape);
}
