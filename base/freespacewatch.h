#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

// Watches the free space of the filesystem that holds the data folder. A full disk stops much
// in silence: the alarm images, the operation record and "alarm.txt", which brings an active
// alarm back after a restart. Space below the minimum is reported once when it falls below and
// once when it is back; it counts as back only with a tenth of the minimum to spare, so that a
// disk that settles at the minimum does not report every check.
class FreeSpaceWatch : public QObject
{
    Q_OBJECT

public:
    // Bytes the program may still write on the filesystem holding folder; nothing when that
    // cannot be asked.
    using Probe = std::function<std::optional<qint64>(const QString &folder)>;

    // What statvfs says is available to an unprivileged writer.
    static std::optional<qint64> availableBytes(const QString &folder);

    FreeSpaceWatch(const QString &folder, qint64 minimumBytes, QObject *parent = nullptr);

    // Tests replace statvfs.
    void setProbe(Probe probe) { m_probe = std::move(probe); }
    // Checks now and then once a minute.
    void start();
    void check();

    bool low() const { return m_low; }
    qint64 minimumBytes() const { return m_minimumBytes; }

signals:
    // The space fell below the minimum (low) or is back; available is what the check found.
    void sigLowChanged(bool low, qint64 availableBytes);

private:
    const QString m_folder;
    const qint64 m_minimumBytes;
    Probe m_probe = &FreeSpaceWatch::availableBytes;
    QTimer m_timer;
    bool m_low = false;
    bool m_probeFailed = false;
};
