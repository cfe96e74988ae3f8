/*
 * Host-side panel helpers: the backlight switch, a fixed pause before restarts, and mounting a USB
 * stick found in the blkid output. Commands and the control file go through SystemCommands, so
 * outside panel mode blkid yields no output, no device is found and mountUsbStick returns an empty
 * string.
 */
#include "base/panel.h"

#include "base/globals.h"
#include "base/panelsettings.h"
#include "base/systemcommands.h"

#include <QRegularExpression>
#include <QThread>
#include <algorithm>

namespace {

constexpr int kCommandTimeoutMs = 1000;
const QString kMountPoint = QStringLiteral("/mnt");
const QString kMountTable = QStringLiteral("/proc/mounts");

QString deviceOf(const QString &blkidLine)
{
    return blkidLine.section(QLatin1Char(':'), 0, 0).trimmed();
}

// The device that should be mounted: the first FAT, NTFS or exFAT partition that does not lie
// on the disk holding the ext4 system partition. Without a recognised system disk nothing
// qualifies, so a partition of the system disk is never taken for a stick.
QString findStickPartition(const QString &blkidOutput)
{
    const QStringList lines = blkidOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString systemDisk;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("TYPE=\"ext4\"")))
            systemDisk = deviceOf(line).remove(QRegularExpression(QStringLiteral("\\d+$")));
    }
    for (const QString &line : lines) {
        const bool dataPartition = line.contains(QLatin1String("TYPE=\"vfat\""))
                || line.contains(QLatin1String("TYPE=\"ntfs\""))
                || line.contains(QLatin1String("TYPE=\"exfat\""));
        if (!dataPartition)
            continue;
        const QString device = deviceOf(line);
        // A partition whose device name contains the system disk name is skipped, so /dev/sda1 is
        // passed over and /dev/sdb1 is returned.
        if (!systemDisk.isEmpty() && !device.contains(systemDisk))
            return device;
    }
    return {};
}

} // namespace

void setBacklight(bool on)
{
    // The control file takes "0" to light the panel and "1" to darken it; screenOff follows the
    // request even when the write is skipped or fails.
    SystemCommands::instance().writeControlFile(PanelSettings::backlightControlFile(),
                                                on ? "0" : "1");
    screenOff = !on;
}

void pauseBeforeRestart()
{
    QThread::msleep(1000);
}

QString mountUsbStick()
{
    SystemCommands &commands = SystemCommands::instance();
    const QString device = findStickPartition(QString::fromLocal8Bit(
            commands.run(QStringLiteral("blkid"), {}, kCommandTimeoutMs).output));
    if (device.isEmpty())
        return {};

    const QStringList mounts = QString::fromLocal8Bit(commands.readHostFile(kMountTable))
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each mount-table line naming /mnt is counted as one mount, and one umount is run per line so
    // that the new mount does not sit on top of an old one.
    const auto stacked = std::count_if(mounts.cbegin(), mounts.cend(), [](const QString &line) {
        return line.contains(kMountPoint);
    });
    for (qsizetype i = 0; i < stacked; ++i)
        commands.run(QStringLiteral("umount"), {kMountPoint}, kCommandTimeoutMs);

    commands.run(QStringLiteral("mount"), {device, kMountPoint}, kCommandTimeoutMs);
    const QString mounted = QString::fromLocal8Bit(commands.readHostFile(kMountTable));
    // Success is read back from the mount table, because the result of the mount command itself is
    // not checked.
    return mounted.contains(device + QLatin1Char(' ') + kMountPoint) ? kMountPoint : QString();
}
