/*
 * Draws one numeric column that rolls under a finger or the wheel from two fields: m_value is the
 * centred number and m_deviation its vertical offset in pixels. Mouse moves shift the offset and
 * carry whole rows into the value. Release and wheel go through settle, which picks the final
 * value and animates the offset back to zero through the deviation property. paintEvent draws up
 * to five numbers around the centre.
 */
#include "ui/toolkit/rollingboxy.h"

#include "base/clock.h"
#include "ui/toolkit/toolkitlook.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWheelEvent>

RollingBoxY::RollingBoxY(int type, int minimum, int maximum, QWidget *parent)
    : QWidget(parent), m_type(type), m_minimum(minimum), m_maximum(maximum)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color: white;"));
    const QTime now = Clock::now().time();
    setValue(type == Hours ? now.hour() : type == Minutes ? now.minute() : now.second());

    m_animation = new QPropertyAnimation(this, "deviation", this);
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
}

void RollingBoxY::setValue(int value)
{
    m_value = qBound(m_minimum, value, m_maximum);
    update();
}

void RollingBoxY::setDeviation(int deviation)
{
    m_deviation = deviation;
    update();
}

void RollingBoxY::mousePressEvent(QMouseEvent *event)
{
    m_animation->stop();
    m_pressed = true;
    m_pressY = event->pos().y();
}

void RollingBoxY::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const int moved = event->pos().y() - m_pressY;
    // Nothing lies before the first value or after the last one.
    if ((m_value == m_minimum && moved > 0) || (m_value == m_maximum && moved < 0))
        return;
    const int pitch = rowPitch();
    // The offset is held within one row pitch either way: at height 200 the pitch is 49, so a drag
    // of 60 pixels down is held at 49.
    m_deviation = qBound(-pitch, moved, pitch);
    emit deviationChange(float(m_deviation) / ((height() - 1) / 5));

    // A whole row dragged past: the next value takes the middle and the drag goes on from there.
    if (m_deviation >= pitch && m_value > m_minimum) {
        --m_value;
        // Moving the press point by a pitch makes later moves count from the new centre value, so
        // the drag goes on without a jump.
        m_pressY += pitch;
        m_deviation -= pitch;
    } else if (m_deviation <= -pitch && m_value < m_maximum) {
        ++m_value;
        m_pressY -= pitch;
        m_deviation += pitch;
    }
    update();
}

void RollingBoxY::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    settle();
}

void RollingBoxY::wheelEvent(QWheelEvent *event)
{
    const int turn = event->angleDelta().y();
    if (turn == 0)
        return;
    m_animation->stop();
    // A wheel turn up counts as a full row dragged down, so settle steps to the previous value; a
    // turn down steps to the next one.
    m_deviation = turn > 0 ? rowPitch() : -rowPitch();
    settle();
    event->accept();
}

void RollingBoxY::settle()
{
    const int h = height();
    int from = m_deviation;
    // Past an eighth of the height (25 at height 200) the value steps, and from is the offset
    // relative to the new centre: after a 30-pixel drag down, from = 24 - 30 = -6.
    if (m_deviation > h / 8) {
        --m_value;
        from = (h - 1) / 8 - m_deviation;
    } else if (m_deviation <= -h / 8) {
        ++m_value;
        from = (h - 1) / -8 - m_deviation;
    }
    // A step that would leave the range is pulled back to the end value, which is drawn centred
    // without emitting currentValueChanged.
    if (m_value < m_minimum || m_value > m_maximum) {
        m_value = qBound(m_minimum, m_value, m_maximum);
        // Stays on the first or last value, drawn in its place.
        setDeviation(0);
        return;
    }
    emit currentValueChanged(m_value);
    m_animation->setStartValue(from);
    m_animation->setEndValue(0);
    m_animation->start();
}

void RollingBoxY::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(ToolkitLook::font(12));

    const int span = height() - 1;
    const int pitch = span / 4;
    paintNumber(painter, m_value, m_deviation);
    if (m_value > m_minimum)
        paintNumber(painter, m_value - 1, m_deviation - pitch);
    if (m_value < m_maximum)
        paintNumber(painter, m_value + 1, m_deviation + pitch);
    // The second neighbour is drawn on the side the offset uncovers: a downward offset shows value
    // - 2 above, an upward one shows value + 2 below, and at zero both are drawn.
    if (m_deviation >= 0 && m_value - 2 >= m_minimum)
        paintNumber(painter, m_value - 2, m_deviation - span / 2);
    if (m_deviation < 1 && m_value + 2 <= m_maximum)
        paintNumber(painter, m_value + 2, span / 2 + m_deviation);

    painter.setPen(QPen(QColor(70, 144, 249), 2));
    const int eighth = span / 8;
    painter.drawLine(0, 3 * eighth, width(), 3 * eighth);
    painter.drawLine(0, 5 * eighth, width(), 5 * eighth);
}

void RollingBoxY::paintNumber(QPainter &painter, int number, int offset)
{
    const int span = height() - 1;
    const int distance = qAbs(offset);
    // The alpha fades with distance from the centre: at height 200, an offset of 49 gives 255 -
    // 125 = 130, and an offset of 99 gives 2.
    const int alpha = qMax(0, 255 - distance * 510 / span);
    const int band = span / 2 - distance * 3 / 5;
    static const char *const kUnits[] = {QT_TRANSLATE_NOOP("QObject", "时"),
                                         QT_TRANSLATE_NOOP("QObject", "分"),
                                         QT_TRANSLATE_NOOP("QObject", "秒")};
    const QString unit = QObject::tr(kUnits[qBound(0, m_type, 2)]);
    painter.setPen(QColor(0, 0, 0, alpha));
    painter.drawText(QRect(0, height() / 2 + offset - band / 2, width(), band), Qt::AlignCenter,
                     QString::number(number) + unit);
}
