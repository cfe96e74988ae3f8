#pragma once

#include "detect/roiinterface.h"

// A ring: the pixels between the inner radius rn and the outer radius r around (xc, yc). Its
// bounding rectangle is (xc - r, yc - r, 2r, 2r); rn = 0 makes it a disc.
class Circle : public ROIInterface
{
public:
    Circle() = default;
    // The ring an operator drags out: a disc in the rectangle's top-left square.
    explicit Circle(const QRect &dragged);

    void fromJson(const QJsonObject &object) override;
    void fromText(QTextStream &stream, const QJsonObject &context) override;
    using ROIInterface::toJson;
    void toJson(QJsonObject &object) const override;
    QString toText() const override;
    void paintScaled(QPainter &painter, double sx, double sy) const override;
    bool handleAt(const QPoint &point, int *handle) const override;
    void normalize() override;
    cv::Mat mask() const override;
    void dragHandle(int handle, const QPoint &from, const QPoint &to) override;
    void nudge(int part, int direction, int width, int height) override;
    void moveBy(int dx, int dy, int width, int height) override;
    QPoint anchorPoint() const override { return m_rect.topLeft(); }
    QVector<QPoint> outlinePoints() const override;
    int shapeType() const override { return RingShape; }
    QString typeName() const override;
    int partCount() const override { return 3; }

    QPoint centre() const { return {m_xc, m_yc}; }
    int radius() const { return m_r; }
    int innerRadius() const { return m_rn; }

private:
    // Keeps rn within 0..r and the bounding rectangle on the circle.
    void settle();

    int m_xc = 0;
    int m_yc = 0;
    int m_r = 0;
    int m_rn = 0;
};
