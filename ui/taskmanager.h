#pragma once

#include <QObject>
#include <QTimer>

// Periodic screen refresher: every 100 ms the visible screens repaint their clock, cycle time,
// counters and results from the cycle's state, so the cycle never waits on painting.
class TaskManager : public QObject
{
    Q_OBJECT

public:
    static TaskManager &instance();

    void start();

signals:
    void sigRefresh();

private slots:
    void SlotLoopShowTask();

private:
    TaskManager();

    QTimer m_timer;
};
