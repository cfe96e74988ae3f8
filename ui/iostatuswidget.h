#pragma once

#include "cycle/ionames.h"

#include <QPointer>
#include <QWidget>
#include <array>

class ControlPort;
class IOWidget_Item;

// The IO strip of the bottom dock: ten input lamps and ten output lamps that follow the IO
// link's input word and the output word it builds.
class IoStatusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit IoStatusWidget(QWidget *parent = nullptr);

    // The link the lamps follow; without one every lamp is off.
    void setPort(ControlPort *port);
    // Unnamed signals show their number from 1.
    void setNames(const IoNames &names);

    IOWidget_Item *inputLamp(int n) const { return m_inputs.at(size_t(n)); }
    IOWidget_Item *outputLamp(int n) const { return m_outputs.at(size_t(n)); }

public slots:
    void refresh();

private:
    QPointer<ControlPort> m_port;
    std::array<IOWidget_Item *, IoNames::kCount> m_inputs {};
    std::array<IOWidget_Item *, IoNames::kCount> m_outputs {};
};
