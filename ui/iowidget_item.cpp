/*
 * Draws one IO lamp with its name below it, at a fixed size taken from sizeHint. It repaints only
 * when the name or the on/off state actually changes. A name wider than the widget is drawn in a
 * smaller font, down to a floor.
 */
#include "ui/iowidget_item.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kNameHeight = 18;
constexpr int kNamePointSize = 10;
constexpr qreal kSmallestPointSize = 6;

} // namespace

IOWidget_Item::IOWidget_Item(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
}

QSize IOWidget_Item::sizeHint() const
{
    // With a 36-pixel lamp this gives 50 by 56: 7 pixels either side of the lamp, a 2-pixel gap
    // and an 18-pixel name row.
    return {kLampSize + 14, kLampSize + kNameHeight + 2};
}

void IOWidget_Item::setName(const QString &name)
{
    // Skipping equal values avoids repaints when a periodic refresh sets the same state on every
    // lamp.
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void IOWidget_Item::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

void IOWidget_Item::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_active ? QColor(0x4C, 0xAF, 0x50) : QColor(0xF4, 0x43, 0x36));
    painter.drawEllipse(QRect((width() - kLampSize) / 2, 0, kLampSize, kLampSize));
    QFont font(QStringLiteral("SimHei"));
    font.setPointSize(kNamePointSize);
    // A long name ("允许合模", "Output 10") is set smaller rather than run into its neighbours.
    const int advance = QFontMetrics(font).horizontalAdvance(m_name);
    if (advance > width())
        font.setPointSizeF(qMax(kSmallestPointSize, kNamePointSize * width() / qreal(advance)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, kLampSize + 2, width(), kNameHeight),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, m_name);
}
