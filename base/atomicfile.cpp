/*
 * write() puts the data in a hidden temporary file in the target's own folder, flushes and fsyncs
 * it, and sets read permissions. It then renames the file over the target and syncs the folder, so
 * the rename itself survives a power cut. Any failure before the rename leaves the target
 * untouched, and QTemporaryFile removes the temporary file. When error is given, it receives the
 * path and the reason.
 */
#include "base/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace AtomicFile {

bool syncFolder(const QString &folderPath)
{
    // A directory opened read-only is enough for fsync. If it cannot be opened, the function
    // simply reports false.
    const int fd = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool write(const QString &path, const QByteArray &data, QString *error)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    auto fail = [error, &path](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    };

    // Hidden and without the target's suffix: no "*.bmp" or "log*" listing ever sees it.
    QTemporaryFile temporary(folder + QStringLiteral("/.") + target.fileName()
                             + QStringLiteral(".XXXXXX.part"));
    if (!temporary.open())
        return fail(temporary.errorString());
    // flush() only hands Qt's buffer to the kernel; the fsync below forces the data onto the disk
    // before the rename can expose it.
    if (temporary.write(data) != data.size() || !temporary.flush())
        return fail(temporary.errorString());
    if (::fsync(temporary.handle()) != 0)
        return fail(QStringLiteral("fsync failed: ") + qt_error_string(errno));
    // Keep the mode a plain file would get; QTemporaryFile creates it owner-only.
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                             | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    temporary.close();

    if (::rename(QFile::encodeName(temporary.fileName()).constData(),
                 QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        return fail(QStringLiteral("rename failed: ") + qt_error_string(errno));
    // After the rename, the temporary name no longer exists, so auto-removal is turned off for it.
    temporary.setAutoRemove(false);
    // The folder sync result is ignored. The data is already in place; only whether the rename
    // survives a power cut is in doubt.
    syncFolder(folder);
    return true;
}

std::optional<QByteArray> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    // Content that is only whitespace, such as a lone newline, counts the same as a missing file.
    if (data.trimmed().isEmpty() || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

} // namespace AtomicFile
