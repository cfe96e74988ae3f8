#pragma once

#include "ui/settings/tabparamwidget.h"

class QListWidget;
class QStackedWidget;

// The page of the network services: a list of the services beside the settings of the one
// chosen. This version publishes to no IoT service, so its settings are shown as they will be
// laid out, disabled, under a line that says so; the page reads and writes nothing.
class NetworkParamWidget : public TabParamWidget
{
    Q_OBJECT

public:
    NetworkParamWidget(MouldMonitor &monitor, SystemParameters &edit, QWidget *parent = nullptr);

    void loadFromRecord() override;
    void storeToRecord() override;

    QListWidget *serviceList() const { return m_services; }
    QStackedWidget *serviceStack() const { return m_stack; }

private:
    QWidget *createIotPage();

    QListWidget *m_services = nullptr;
    QStackedWidget *m_stack = nullptr;
};
