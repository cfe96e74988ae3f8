/*
 * Declares the polygon region shape, which implements the region interface over one vertex list.
 * That list is both the drawn outline and the set of movable parts. outlinePoints returns it as
 * stored, and partCount is its length, so a part number given to nudge names a vertex index.
 */
#pragma once

#include "detect/roiinterface.h"

// A polygon region of up to kMaxVertices vertices; its bounding rectangle is kept by
// normalize().
class RePolygon : public ROIInterface
{
public:
    static constexpr int kMaxVertices = 8096;

    RePolygon() = default;
    // Takes at most kMaxVertices vertices.
    explicit RePolygon(const QVector<QPoint> &vertices);

    void fromJson(const QJsonObject &object) override;
    void fromText(QTextStream &stream, const QJsonObject &context) override;
    using ROIInterface::toJson;
    void toJson(QJsonObject &object) const override;
    QString toText() const override;
    void paintScaled(QPainter &painter, double sx, double sy) const override;
    bool handleAt(const QPoint &point, int *handle) const override;
    void normalize() override;
    bool contains(const QPoint &point) const override;
    cv::Mat mask() const override;
    void dragHandle(int handle, const QPoint &from, const QPoint &to) override;
    void nudge(int part, int direction, int width, int height) override;
    void moveBy(int dx, int dy, int width, int height) override;
    QPoint anchorPoint() const override;
    QVector<QPoint> outlinePoints() const override { return m_vertices; }
    int shapeType() const override { return PolygonShape; }
    QString typeName() const override;
    int partCount() const override { return m_vertices.size(); }

    const QVector<QPoint> &vertices() const { return m_vertices; }

private:
    QVector<QPoint> m_vertices;
};
