/*
 * Builds a single grid row: an input caption, the input lamps, an output caption and the output
 * lamps. Lamp states are pulled from the ControlPort on refresh. setPort connects refresh to the
 * port's IO and input change signals. Names come from IoNames, with a numbered default for any
 * empty name.
 */
#include "ui/iostatuswidget.h"

#include "cycle/controlport.h"
#include "ui/iowidget_item.h"

#include <QGridLayout>
#include <QLabel>

IoStatusWidget::IoStatusWidget(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    auto caption = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setStyleSheet(QStringLiteral("color: white; font-family: SimHei; font-size: 16px;"));
        return label;
    };
    grid->addWidget(caption(QObject::tr("输入")), 0, 0);
    // Column plan: 0 holds the input caption, 1 to kCount the inputs, kCount+1 the output caption,
    // and kCount+2 onward the outputs. The caption column gets a minimum width of 40 to separate
    // the groups.
    grid->addWidget(caption(QObject::tr("输出")), 0, IoNames::kCount + 1);
    for (int n = 0; n < IoNames::kCount; ++n) {
        m_inputs[size_t(n)] = new IOWidget_Item(this);
        m_outputs[size_t(n)] = new IOWidget_Item(this);
        grid->addWidget(m_inputs[size_t(n)], 0, 1 + n);
        grid->addWidget(m_outputs[size_t(n)], 0, IoNames::kCount + 2 + n);
    }
    grid->setColumnMinimumWidth(IoNames::kCount + 1, 40);
    // Default names are empty, so every lamp starts labelled with its number.
    setNames(IoNames {});
}

void IoStatusWidget::setPort(ControlPort *port)
{
    // All of the old port's connections to this widget are dropped first, so only the new port
    // triggers refreshes.
    if (m_port)
        disconnect(m_port, nullptr, this, nullptr);
    m_port = port;
    if (port) {
        connect(port, &ControlPort::sigIOChange, this, &IoStatusWidget::refresh);
        connect(port, &ControlPort::sigInputChange, this, &IoStatusWidget::refresh);
    }
    // The lamps update at once for the new port. With a null port they all go off.
    refresh();
}

void IoStatusWidget::setNames(const IoNames &names)
{
    for (int n = 0; n < IoNames::kCount; ++n) {
        const QString number = QString::number(n + 1);
        const QString &in = names.inputs.at(size_t(n));
        const QString &out = names.outputs.at(size_t(n));
        // Index n is shown as n+1, so an unnamed first input reads as the input caption followed
        // by 1.
        m_inputs[size_t(n)]->setName(in.isEmpty() ? QObject::tr("输入%1").arg(number) : in);
        m_outputs[size_t(n)]->setName(out.isEmpty() ? QObject::tr("输出%1").arg(number) : out);
    }
}

void IoStatusWidget::refresh()
{
    for (int n = 0; n < IoNames::kCount; ++n) {
        // The QPointer reads as null once the port is destroyed, so the lamps then show off.
        m_inputs[size_t(n)]->setActive(m_port && m_port->isInputActive(n));
        m_outputs[size_t(n)]->setActive(m_port && m_port->outputLevel(n));
    }
}
