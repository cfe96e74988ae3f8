#pragma once

#include <QWidget>

class QPropertyAnimation;

// One rolling column of the time picker (hours, minutes or seconds). A finger drags it up or
// down; released beyond an eighth of its height it moves on by one value, otherwise it snaps
// back. A wheel step moves it by one value.
class RollingBoxY : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int deviation READ deviation WRITE setDeviation)

public:
    enum Type { Hours = 0, Minutes = 1, Seconds = 2 };

    // Starts at the clock's current hour, minute or second.
    RollingBoxY(int type, int minimum, int maximum, QWidget *parent = nullptr);

    int readValue() const { return m_value; }
    // Starts the column at value (clamped to the range).
    void setValue(int value);

    int deviation() const { return m_deviation; }
    void setDeviation(int deviation);

signals:
    void currentValueChanged(int value);
    void deviationChange(float deviation);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int rowPitch() const { return (height() - 1) / 4; }
    void settle();
    void paintNumber(QPainter &painter, int number, int offset);

    int m_type;
    int m_minimum;
    int m_maximum;
    int m_value = 0;
    bool m_pressed = false;
    int m_pressY = 0;
    int m_deviation = 0;
    QPropertyAnimation *m_animation = nullptr;
};
