#pragma once

#include <QByteArray>
#include <QString>

// The file operations behind parameter groups and the default databases. Each one has reached
// the disk when it returns true, so a step that follows can rely on it after a power cut.
// Tests derive from it to make an operation fail part-way.
class ParameterFiles
{
public:
    virtual ~ParameterFiles();

    static ParameterFiles &standard();

    // Copies a file, replacing the target; the target appears only once complete.
    virtual bool copyFile(const QString &from, const QString &to);
    // Renames a file or folder within one file system.
    virtual bool rename(const QString &from, const QString &to);
    virtual bool removeTree(const QString &path);
    virtual bool makeFolder(const QString &path);
    // Replaces a small text file in one step.
    virtual bool writeFile(const QString &path, const QByteArray &data);

    // Copies a folder with everything inside it into a new folder at to.
    bool copyTree(const QString &from, const QString &to);
};
