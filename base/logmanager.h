#pragma once

#include <QObject>
#include <QString>

// Routes the program's qInfo/qWarning/qCritical/qFatal output into rotating log files under
// "./cnt_net/workspace/LOG/" and has crashes written there too. Created once at start-up,
// before anything else logs through it, and kept until the process ends.
class LogManager : public QObject
{
    Q_OBJECT

public:
    static LogManager &instance();

    static QString logFolder();
    static QString stdoutFolder();

    // Renames the info files of earlier runs to "glog_<time>.txt"; when that name is already
    // taken within the same second, the older file is deleted instead.
    static void archiveRunLogs(const QString &folder);
    // Deletes the least recently modified files until at most keep remain.
    static void pruneFolder(const QString &folder, int keep);

private:
    LogManager();
};
