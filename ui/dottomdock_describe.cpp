/*
 * Paints the bottom dock's date-and-time and cycle-time readouts side by side in one fixed-size
 * widget. A zero-margin container holds that widget and keeps it vertically centred. The cycle
 * time is stored in tenths and converted to seconds only when painted. Refresh just schedules a
 * repaint, so the clock text is read again on each paint.
 */
#include "ui/dottomdock_describe.h"

#include "base/clock.h"
#include "base/messagecatalogue.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// These are the column widths. Their sum fixes the widget's width, and paintEvent uses kDateWidth
// as the left edge of the cycle column.
constexpr int kDateWidth = 300;
constexpr int kCycleWidth = 200;

} // namespace

DottomDock_Describe_part1::DottomDock_Describe_part1(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kDateWidth + kCycleWidth, kHeight);
}

QString DottomDock_Describe_part1::dateTimeText() const
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Tenths become seconds with one decimal, padded to a field width of 4: a stored cycle of 123
// tenths shows as 12.3, and 0 as 0.0.
QString DottomDock_Describe_part1::cycleText() const
{
    // The catalogue's line numbers its argument %2.
    return ::text(Msg::CycleSeconds).arg(m_cycleTime / 10.0, 4, 'f', 1);
}

// This only schedules a repaint. dateTimeText is read during paintEvent, so a periodic caller
// keeps the clock current.
void DottomDock_Describe_part1::refresh()
{
    update();
}

void DottomDock_Describe_part1::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font(QStringLiteral("SimHei"));
    font.setPointSize(20);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Each text is left-aligned in its own full-height column, so the cycle text always starts 300
    // pixels in, however long the date text is.
    painter.drawText(QRect(0, 0, kDateWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     dateTimeText());
    painter.drawText(QRect(kDateWidth, 0, kCycleWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     cycleText());
}

DottomDock_Describe::DottomDock_Describe(QWidget *parent)
    : QWidget(parent), m_part1(new DottomDock_Describe_part1(this))
{
    // 500 is the two columns together, so the readout is never squeezed by the dock's layout.
    setMinimumWidth(500);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_part1, 0, Qt::AlignVCenter);
}
