/*
 * Holds what all pages share: the heading label, a non-blocking question tied to the page's
 * lifetime, and the static ends of the restart and power commands. These take the monitor as an
 * argument because they run after the page is gone.
 */
#include "ui/settings/tabparamwidget.h"

#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "base/panel.h"
#include "base/systemcommands.h"
#include "monitor/mouldmonitor.h"
#include "params/parametermanager.h"
#include "records/operationrecord.h"

#include <QLabel>

TabParamWidget::TabParamWidget(MouldMonitor &monitor, SystemParameters &edit, QWidget *parent)
    : QWidget(parent), m_monitor(monitor), m_edit(edit)
{ }

QLabel *TabParamWidget::groupHeading(const QString &title, QWidget *parent)
{
    auto *heading = new QLabel(QStringLiteral("· ") + title, parent);
    heading->setObjectName(QStringLiteral("groupHeading"));
    return heading;
}

void TabParamWidget::ask(const QString &text, const std::function<void()> &confirmed)
{
    // The page is the question's context, so an answer that arrives after the page is destroyed is
    // dropped.
    m_monitor.questions().ask(text, this, [confirmed](bool ok) {
        if (ok)
            confirmed();
    });
}

void TabParamWidget::saveLiveRecord(MouldMonitor &monitor)
{
    ParameterManager &manager = monitor.parameterManager();
    QString error;
    if (!manager.saveSystemParameters(manager.live(), &error))
        qWarning("The system parameters could not be saved: %s", qUtf8Printable(error));
}

void TabParamWidget::restartProgram(MouldMonitor &monitor, const QString &line)
{
    if (!line.isEmpty())
        monitor.record().InsertRecord(line);
    // The flush comes after the pause and right before the restart, so every line written so far
    // reaches disk.
    pauseBeforeRestart();
    monitor.record().FLushAll();
    SystemCommands::instance().restart();
}

void TabParamWidget::restartOrPowerOff(MouldMonitor &monitor)
{
    saveLiveRecord(monitor);
    monitor.record().InsertRecord(::text(Msg::PowerOffManually));
    pauseBeforeRestart();
    monitor.record().FLushAll();
    // The record is saved and flushed before the question, so it is on disk whichever answer
    // follows. The monitor serves as the context because the page no longer exists.
    monitor.questions().ask(::text(Msg::RestartSystemQuestion), &monitor, [](bool restart) {
        if (restart)
            SystemCommands::instance().restart();
        else
            SystemCommands::instance().powerOff();
    });
}
