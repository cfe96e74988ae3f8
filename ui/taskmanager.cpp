/*
 * A 100 ms timer, idle until start() is called, turns each timeout into sigRefresh. The single
 * instance is created on first use and kept.
 */
#include "ui/taskmanager.h"

namespace {
constexpr int kRefreshIntervalMs = 100;
}

TaskManager &TaskManager::instance()
{
    static TaskManager *manager = new TaskManager; // lives until the process ends
    return *manager;
}

TaskManager::TaskManager()
{
    m_timer.setInterval(kRefreshIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TaskManager::SlotLoopShowTask);
}

void TaskManager::start()
{
    m_timer.start();
}

void TaskManager::SlotLoopShowTask()
{
    emit sigRefresh();
}
