#pragma once

#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <memory>
#include <opencv2/core/mat.hpp>

class QPainter;
class QTextStream;

// Codes stored as a region's shapeType.
enum ShapeType { RectangleShape = 1, PolygonShape = 2, RingShape = 4 };

// Handle numbers answered by handleAt() for rectangles and rings (a polygon answers the vertex
// index).
enum Handle {
    TopLeftHandle,
    TopHandle,
    TopRightHandle,
    LeftHandle,
    RightHandle,
    BottomLeftHandle,
    BottomHandle,
    BottomRightHandle
};

// A region's shape in image pixel coordinates. The bounding rectangle is what crops, masks and
// the region list work with; each shape keeps it up to date through normalize().
class ROIInterface
{
public:
    virtual ~ROIInterface() = default;

    virtual void fromJson(const QJsonObject &object) = 0;
    // Reads the shape part of a stored region row. context holds the image "width" and
    // "height" every coordinate is clamped to, and for polygons the "pointCount".
    virtual void fromText(QTextStream &stream, const QJsonObject &context) = 0;
    virtual void toJson(QJsonObject &object) const = 0;
    virtual QString toText() const = 0;
    virtual void paint(QPainter &painter) const;
    virtual void paintScaled(QPainter &painter, double sx, double sy) const = 0;
    virtual bool sameAs(const ROIInterface &other) const;
    // Only a selected shape answers; tolerance 20 pixels.
    virtual bool handleAt(const QPoint &point, int *handle) const = 0;
    virtual void setSelected(bool selected) { m_selected = selected; }
    virtual bool isSelected() const { return m_selected; }
    virtual void normalize() = 0;
    virtual bool contains(const QPoint &point) const;
    // 8-bit image of the bounding rectangle's size: 255 inside the shape, 0 outside.
    virtual cv::Mat mask() const = 0;
    virtual void dragHandle(int handle, const QPoint &from, const QPoint &to) = 0;
    // Moves one part of the shape by one step; directions 0..3 are up, left, down, right (rings
    // use them as +10, +1, -1, -10 on their radii).
    virtual void nudge(int part, int direction, int width, int height) = 0;
    virtual void moveBy(int dx, int dy, int width, int height) = 0;
    virtual QPoint anchorPoint() const = 0;
    virtual QVector<QPoint> outlinePoints() const = 0;
    virtual int shapeType() const = 0;
    virtual QString typeName() const = 0;
    virtual int partCount() const = 0;

    QRect rect() const { return m_rect; }
    QJsonObject toJson() const;

    // A new, empty shape for a stored shapeType: 2 polygon, 4 ring, anything else rectangle.
    static std::unique_ptr<ROIInterface> create(int shapeType);
    // A separate copy made the way region sets copy shapes: through JSON, then normalized.
    static std::unique_ptr<ROIInterface> copyOf(const ROIInterface &shape);

protected:
    static constexpr int kTolerance = 20;

    QRect m_rect;
    bool m_selected = false;
};
