/*
 * Lays out the time picker: three 50 x 200 rolling columns side by side, above a 150 x 60 bar that
 * holds the two buttons. Confirm emits the chosen time and then accepts; Cancel only rejects, so
 * confirmOnClicked is emitted only on confirmation.
 */
#include "ui/toolkit/rollingtime.h"

#include "ui/toolkit/rollingboxy.h"
#include "ui/toolkit/toolkitlook.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

_RollingTime::_RollingTime(const QTime &start, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("rollingbox"));
    setStyleSheet(QStringLiteral("QDialog#rollingbox{background-color: white;}"));

    m_hours = new RollingBoxY(RollingBoxY::Hours, 0, 23, this);
    m_minutes = new RollingBoxY(RollingBoxY::Minutes, 0, 59, this);
    m_seconds = new RollingBoxY(RollingBoxY::Seconds, 0, 59, this);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->setContentsMargins(0, 0, 0, 0);
    for (RollingBoxY *column : {m_hours, m_minutes, m_seconds}) {
        column->setFixedSize(50, 200);
        columns->addWidget(column);
    }
    // An invalid start, such as a default QTime, leaves each column at the clock's current hour,
    // minute or second.
    if (start.isValid()) {
        m_hours->setValue(start.hour());
        m_minutes->setValue(start.minute());
        m_seconds->setValue(start.second());
    }

    auto *bar = new QWidget(this);
    bar->setFixedSize(150, 60);
    m_confirm = new QPushButton(QObject::tr("确定"), bar);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton{color: #2687F2;border: none;"
                                            "background-color: transparent;}"));
    m_cancel = new QPushButton(QObject::tr("取消"), bar);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton{color: black;border: none;"
                                           "background-color: transparent;}"));
    for (QPushButton *button : {m_confirm, m_cancel})
        button->setFont(ToolkitLook::font(12));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 10, 0);
    barLayout->setSpacing(15);
    // The stretch pushes both buttons to the right end of the bar, 10 pixels from its edge.
    barLayout->addStretch();
    barLayout->addWidget(m_confirm);
    barLayout->addWidget(m_cancel);
    connect(m_confirm, &QPushButton::clicked, this, &_RollingTime::addDayTime);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog takes the layout's size, 150 x 260.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(columns);
    layout->addWidget(bar);
}

QTime _RollingTime::time() const
{
    return QTime(m_hours->readValue(), m_minutes->readValue(), m_seconds->readValue());
}

void _RollingTime::addDayTime()
{
    // The signal is emitted before accept, so a directly connected slot runs while the dialog is
    // still shown.
    emit confirmOnClicked(time());
    accept();
}
