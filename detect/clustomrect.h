/*
 * A rectangular region whose corners are stored as given, with inclusive right and bottom edges
 * and two nudgeable corners.
 */
#pragma once

#include "detect/roiinterface.h"

// A rectangular region. Right and bottom are inclusive, so a stored rectangle from (50, 50) to
// (100, 100) covers 51 x 51 pixels.
class ClustomRect : public ROIInterface
{
public:
    ClustomRect() = default;
    explicit ClustomRect(const QRect &rect) { m_rect = rect; }

    void setRect(const QRect &rect) { m_rect = rect; }

    void fromJson(const QJsonObject &object) override;
    void fromText(QTextStream &stream, const QJsonObject &context) override;
    using ROIInterface::toJson;
    void toJson(QJsonObject &object) const override;
    QString toText() const override;
    void paintScaled(QPainter &painter, double sx, double sy) const override;
    bool handleAt(const QPoint &point, int *handle) const override;
    // Nothing to refit: the rectangle is its own shape, so any corner order it holds is kept.
    void normalize() override { }
    cv::Mat mask() const override;
    void dragHandle(int handle, const QPoint &from, const QPoint &to) override;
    void nudge(int part, int direction, int width, int height) override;
    void moveBy(int dx, int dy, int width, int height) override;
    QPoint anchorPoint() const override { return m_rect.topLeft(); }
    QVector<QPoint> outlinePoints() const override;
    int shapeType() const override { return RectangleShape; }
    QString typeName() const override;
    // Part 0 is the top-left corner and part 1 the bottom-right one, as nudge() uses them.
    int partCount() const override { return 2; }
};
