/*
 * Checks mountUsbStick() against a RecordingCommands host, one data row at a time. Each row
 * scripts the text that "blkid" prints, the /proc/mounts contents before the call, and whether a
 * mount of a stick's partition shows up in /proc/mounts. The test then compares the mount point
 * returned with the exact ordered list of commands the host recorded.
 */
#include "base/panel.h"
#include "recordingcommands.h"

#include <QtTest>

class TestMountUsbStick : public QObject
{
    Q_OBJECT

private slots:
    void mountsOnlyARemovableDataPartition_data();
    void mountsOnlyARemovableDataPartition();
};

void TestMountUsbStick::mountsOnlyARemovableDataPartition_data()
{
    QTest::addColumn<QByteArray>("blkid");
    QTest::addColumn<QByteArray>("mountsBefore");
    QTest::addColumn<bool>("mountTakes");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<QString>("expectedResult");

    // Every row starts from this ext4 root and swap on sda and appends its own partitions. The row
    // with a vfat sda3 expects only "blkid", so a data partition on the same disk as the ext4
    // system is left alone.
    const QByteArray systemDisk = "/dev/sda1: UUID=\"0b7e\" TYPE=\"ext4\" PARTUUID=\"1a\"\n"
                                  "/dev/sda2: UUID=\"77c1\" TYPE=\"swap\"\n";
    const QStringList lookOnly {QStringLiteral("blkid")};

    QTest::newRow("only the ext4 system disk")
            << systemDisk << QByteArray() << true << lookOnly << QString();
    QTest::newRow("vfat stick") << systemDisk
                    + "/dev/sdb1: LABEL=\"STICK\" UUID=\"12AB-34CD\" TYPE=\"vfat\"\n"
                                << QByteArray() << true
                                << QStringList {QStringLiteral("blkid"),
                                                QStringLiteral("mount /dev/sdb1 /mnt")}
                                << QStringLiteral("/mnt");
    QTest::newRow("mount does not take")
            << systemDisk + "/dev/sdb1: LABEL=\"STICK\" UUID=\"12AB-34CD\" TYPE=\"vfat\"\n"
            << QByteArray() << false
            << QStringList {QStringLiteral("blkid"), QStringLiteral("mount /dev/sdb1 /mnt")}
            << QString();
    QTest::newRow("vfat partition on the system disk")
            << systemDisk + "/dev/sda3: UUID=\"9F00-1111\" TYPE=\"vfat\"\n"
            << QByteArray() << true << lookOnly << QString();
    // Two identical /mnt lines in /proc/mounts expect two "umount /mnt" calls before sdc1 is
    // mounted, one per line.
    QTest::newRow("exfat stick with /mnt mounted twice")
            << systemDisk + "/dev/sdc1: UUID=\"5E2F\" TYPE=\"exfat\"\n"
            << QByteArray("/dev/sdb1 /mnt vfat rw 0 0\n/dev/sdb1 /mnt vfat rw 0 0\n") << true
            << QStringList {QStringLiteral("blkid"), QStringLiteral("umount /mnt"),
                            QStringLiteral("umount /mnt"), QStringLiteral("mount /dev/sdc1 /mnt")}
            << QStringLiteral("/mnt");
    // Without an ext4 line nothing is mounted and the result is empty, so the only call expected
    // is "blkid".
    QTest::newRow("no system disk recognised")
            << QByteArray("/dev/sdb1: UUID=\"12AB\" TYPE=\"ntfs\"\n") << QByteArray() << true
            << lookOnly << QString();
}

void TestMountUsbStick::mountsOnlyARemovableDataPartition()
{
    QFETCH(QByteArray, blkid);
    QFETCH(QByteArray, mountsBefore);
    QFETCH(bool, mountTakes);
    QFETCH(QStringList, expectedCalls);
    QFETCH(QString, expectedResult);

    RecordingCommands host;
    host.outputs[QStringLiteral("blkid")] = blkid;
    host.hostFiles[QStringLiteral("/proc/mounts")] = mountsBefore;
    // Each device a row might mount is paired with /proc/mounts and a line showing it on /mnt.
    // When mountTakes is false no pair is set, so the mount runs but /proc/mounts stays as it was,
    // and the row expects an empty result.
    for (const char *device : {"/dev/sdb1", "/dev/sdc1", "/dev/sda3"}) {
        if (!mountTakes)
            break;
        const QString name = QString::fromLatin1(device);
        host.hostFileEffects[QStringLiteral("mount %1 /mnt").arg(name)] = {
                QStringLiteral("/proc/mounts"), name.toLatin1() + " /mnt vfat rw 0 0\n"};
    }

    QCOMPARE(mountUsbStick(), expectedResult);
    // Comparing the whole list checks both the order of commands and that no command beyond the
    // expected ones ran.
    QCOMPARE(host.calls, expectedCalls);
}

QTEST_GUILESS_MAIN(TestMountUsbStick)
#include "tst_mountusbstick.moc"
