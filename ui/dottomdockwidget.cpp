/*
 * Lays out the bottom status strip from left to right: IO lamps, a stretch, the date and cycle
 * readout, an info label, and then the resample and start/stop buttons, which are created hidden.
 * Clicks on those buttons are forwarded as this widget's own signals. setCycleTime and refresh
 * pass through to the readout and the IO strip, so one periodic refresh updates both.
 */
#include "ui/dottomdockwidget.h"

#include "base/messagecatalogue.h"
#include "ui/dottomdock_describe.h"
#include "ui/iostatuswidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

DottomDockWidget::DottomDockWidget(QWidget *parent)
    : QWidget(parent), m_io(new IoStatusWidget(this)), m_describe(new DottomDock_Describe(this)),
      m_info(new QLabel(this)), m_reTrain(new QPushButton(::text(Msg::Resample), this)),
      m_startStop(new QPushButton(::text(Msg::StartDetection), this))
{
    // The style sheet's id selector matches this object name. WA_StyledBackground lets a plain
    // QWidget paint that background.
    setObjectName(QStringLiteral("pWgtDottomDock"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#pWgtDottomDock { background: #262E34; }"
                                 "QPushButton { background: #2687F2; color: white; border: none;"
                                 " font-family: SimHei; font-size: 22px; }"
                                 "QPushButton:pressed { background: #FFC107; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_io);
    layout->addStretch(1);
    layout->addWidget(m_describe);
    m_info->setFixedWidth(165);
    layout->addWidget(m_info);
    for (QPushButton *button : {m_reTrain, m_startStop}) {
        button->setFixedSize(200, 80);
        // The buttons are hidden at construction, but they still emit their signals if a caller
        // shows them.
        button->hide();
        layout->addWidget(button);
    }
    connect(m_reTrain, &QPushButton::clicked, this, &DottomDockWidget::sigReTrain);
    connect(m_startStop, &QPushButton::clicked, this, &DottomDockWidget::sigStartStop);
}

void DottomDockWidget::setCycleTime(int tenths)
{
    m_describe->part1()->setCycleTime(tenths);
}

void DottomDockWidget::setRunning(bool running)
{
    // Only the caption changes. A click still emits sigStartStop, and the receiver decides whether
    // that means start or stop.
    m_startStop->setText(::text(running ? Msg::StopDetection : Msg::StartDetection));
}

void DottomDockWidget::refresh()
{
    m_describe->part1()->refresh();
    m_io->refresh();
}
