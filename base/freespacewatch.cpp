/*
 * check() asks m_probe for the bytes available in m_folder: once in start(), then every minute on
 * m_timer. It emits sigLowChanged only when the low state flips. A failed probe leaves the state
 * unchanged and is logged only once, until a probe succeeds again.
 */
#include "base/freespacewatch.h"

#include <QFile>
#include <QtDebug>
#include <sys/statvfs.h>

namespace {

constexpr int kCheckIntervalMs = 60 * 1000;
constexpr qint64 kBytesPerMegabyte = 1024 * 1024;

} // namespace

std::optional<qint64> FreeSpaceWatch::availableBytes(const QString &folder)
{
    struct statvfs stats
    {
    };
    if (::statvfs(QFile::encodeName(folder).constData(), &stats) != 0)
        return std::nullopt;
    // f_bavail counts the blocks free to unprivileged users and f_frsize gives their size; both
    // are widened to 64 bits before multiplying.
    return qint64(stats.f_bavail) * qint64(stats.f_frsize);
}

FreeSpaceWatch::FreeSpaceWatch(const QString &folder, qint64 minimumBytes, QObject *parent)
    : QObject(parent), m_folder(folder), m_minimumBytes(minimumBytes)
{
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &FreeSpaceWatch::check);
}

void FreeSpaceWatch::start()
{
    check();
    m_timer.start();
}

void FreeSpaceWatch::check()
{
    const std::optional<qint64> available = m_probe(m_folder);
    if (!available) {
        // Nothing is known, so nothing changes; said once until the question is answered again.
        if (!m_probeFailed)
            qWarning("The free space of %s cannot be read", qUtf8Printable(m_folder));
        m_probeFailed = true;
        return;
    }
    m_probeFailed = false;
    // Once low, the free space must reach the minimum plus a tenth to clear. With a 500 MB
    // minimum, the state turns low below 500 MB and clears only at 550 MB or more, so a value
    // hovering near the minimum does not flip back and forth.
    const bool low =
            m_low ? *available < m_minimumBytes + m_minimumBytes / 10 : *available < m_minimumBytes;
    if (low == m_low)
        return;
    m_low = low;
    if (low)
        qWarning("%s: %lld MB free, below the minimum of %lld MB", qUtf8Printable(m_folder),
                 *available / kBytesPerMegabyte, m_minimumBytes / kBytesPerMegabyte);
    else
        qInfo("%s: %lld MB free again", qUtf8Printable(m_folder), *available / kBytesPerMegabyte);
    emit sigLowChanged(low, *available);
}
