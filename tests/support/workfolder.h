#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh temporary working folder, made the current folder for the life of the object, since
// every path of the monitor is relative to the current folder.
class WorkFolder
{
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_valid = false;
};
