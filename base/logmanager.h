#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Routes the program's qInfo/qWarning/qCritical/qFatal output into rotating log files under
// "./cnt_net/workspace/LOG/" and has crashes written there too. Created once at start-up,
// before anything else logs through it, and kept until the process ends. The panel runs for
// months on a small disk, so the folder is held under the size limit of panel.ini while the
// program runs, not only pruned at start-up.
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
    // Deletes the least recently modified files until the folder holds at most limitBytes. The
    // files glog is writing to for the process processId (its newest info, error and fatal
    // file) are never deleted, even when they alone exceed the limit.
    static void limitFolderSize(const QString &folder, qint64 limitBytes, qint64 processId);

    // Holds the log folder under its limit now; a timer calls it once a minute.
    void checkFolderSize();

private:
    LogManager();

    qint64 m_folderLimitBytes = 0;
    QTimer m_folderCheck;
};
