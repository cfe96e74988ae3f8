/*
 * Implements the parameter file operations with Qt file classes and POSIX calls, and after each
 * change syncs the folders it touched through AtomicFile::syncFolder, so a true result means the
 * change is on disk. copyTree builds on makeFolder and copyFile and recurses into subfolders, and
 * standard() hands out one shared instance.
 */
#include "params/parameterfiles.h"

#include "base/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <unistd.h>

ParameterFiles::~ParameterFiles() = default;

ParameterFiles &ParameterFiles::standard()
{
    // Function-local static: it is created on the first call and shared by every caller after
    // that.
    static ParameterFiles files;
    return files;
}

bool ParameterFiles::copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        qWarning("Cannot read %s: %s", qUtf8Printable(from), qUtf8Printable(source.errorString()));
        return false;
    }
    // QSaveFile writes beside the target and renames on commit; fsync makes the content durable
    // before the rename can be.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        qWarning("Cannot write %s: %s", qUtf8Printable(to), qUtf8Printable(target.errorString()));
        return false;
    }
    // Copies in pieces of 1 MiB (1 << 20 bytes), so a large file is never read whole into memory.
    constexpr qint64 kChunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        // An empty read without an error ends through atEnd; with an error the loop stops and the
        // check below reports it.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            break;
        if (target.write(chunk) != chunk.size())
            break;
    }
    // Any read error, short write, flush or fsync failure discards the temporary file and leaves
    // the old target as it was.
    if (source.error() != QFileDevice::NoError || !target.flush()
        || ::fsync(target.handle()) != 0) {
        qWarning("Copy of %s to %s failed", qUtf8Printable(from), qUtf8Printable(to));
        target.cancelWriting();
        return false;
    }
    if (!target.commit()) {
        qWarning("Cannot replace %s: %s", qUtf8Printable(to), qUtf8Printable(target.errorString()));
        return false;
    }
    // Syncing the folder makes the rename done by commit durable as well.
    AtomicFile::syncFolder(QFileInfo(to).absolutePath());
    return true;
}

bool ParameterFiles::rename(const QString &from, const QString &to)
{
    // POSIX rename replaces an existing file target in one step and fails across file systems.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        qWarning("Cannot rename %s to %s", qUtf8Printable(from), qUtf8Printable(to));
        return false;
    }
    // Both folders change, the one losing the entry and the one gaining it, and they may be the
    // same folder.
    AtomicFile::syncFolder(QFileInfo(from).absolutePath());
    AtomicFile::syncFolder(QFileInfo(to).absolutePath());
    return true;
}

bool ParameterFiles::removeTree(const QString &path)
{
    const QFileInfo info(path);
    // A dangling symlink reports that it does not exist, yet it still has to be removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    // A symlink to a folder is removed as a link and never followed into its target.
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively()
                                                           : QFile::remove(path);
    if (!removed)
        qWarning("Cannot remove %s", qUtf8Printable(path));
    // Synced even on failure, because a partial removeRecursively may already have deleted
    // entries.
    AtomicFile::syncFolder(info.absolutePath());
    return removed;
}

bool ParameterFiles::makeFolder(const QString &path)
{
    if (!QDir().mkpath(path)) {
        qWarning("Cannot create folder %s", qUtf8Printable(path));
        return false;
    }
    AtomicFile::syncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool ParameterFiles::writeFile(const QString &path, const QByteArray &data)
{
    QString error;
    if (!AtomicFile::write(path, data, &error)) {
        qWarning("%s", qUtf8Printable(error));
        return false;
    }
    return true;
}

bool ParameterFiles::copyTree(const QString &from, const QString &to)
{
    // mkpath also succeeds when the folder exists, so entries are merged into it and same-named
    // files are replaced.
    if (!makeFolder(to))
        return false;
    const QFileInfoList entries =
            QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        // Stops at the first failure and leaves what was already copied in place.
        const bool copied = entry.isDir() ? copyTree(entry.filePath(), target)
                                          : copyFile(entry.filePath(), target);
        if (!copied)
            return false;
    }
    AtomicFile::syncFolder(to);
    return true;
}
