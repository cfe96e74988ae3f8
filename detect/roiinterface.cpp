/*
 * Supplies the behaviour shared by all region shapes, and the factory that turns a stored shape
 * code into a concrete shape. Copies go through that factory and through the shapes' own JSON.
 */
#include "detect/roiinterface.h"

#include "detect/circle.h"
#include "detect/clustomrect.h"
#include "detect/repolygon.h"

void ROIInterface::paint(QPainter &painter) const
{
    paintScaled(painter, 1.0, 1.0);
}

bool ROIInterface::sameAs(const ROIInterface &other) const
{
    return other.shapeType() == shapeType() && other.toJson() == toJson();
}

bool ROIInterface::contains(const QPoint &point) const
{
    // A point up to kTolerance (20) pixels outside the bounding rectangle still counts. A
    // rectangle from (10,10) to (50,50) accepts (-10,70) but not (-11,10).
    return m_rect.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(point);
}

QJsonObject ROIInterface::toJson() const
{
    QJsonObject object;
    toJson(object);
    return object;
}

std::unique_ptr<ROIInterface> ROIInterface::create(int shapeType)
{
    switch (shapeType) {
    case PolygonShape:
        return std::make_unique<RePolygon>();
    case RingShape:
        return std::make_unique<Circle>();
    default:
        return std::make_unique<ClustomRect>();
    }
}

std::unique_ptr<ROIInterface> ROIInterface::copyOf(const ROIInterface &shape)
{
    std::unique_ptr<ROIInterface> copy = create(shape.shapeType());
    copy->fromJson(shape.toJson());
    // Recomputes the copy's bounding rectangle from the data that fromJson loaded.
    copy->normalize();
    return copy;
}
