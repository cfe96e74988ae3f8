#pragma once

#include <QList>
#include <QString>
#include <optional>

// The alarm that holds the machine, kept on disk for as long as it lasts: a part left in the
// mould is still there when the program comes back after a crash, a restart or a power cut, and
// so must be the alarm. "alarm.txt" holds the detection, the side of the running pair and the
// NG cameras as decimal words; it exists only while an alarm is active.
struct StoredAlarm
{
    int detection = 1;
    int sideSelector = 1;
    QList<int> ngCameras;

    static QString fileName() { return QStringLiteral("alarm.txt"); }

    // The alarm an earlier run left active; nothing when none was. A file that is there but
    // cannot be read or understood still says that an alarm was on: it is taken as an alarm of
    // the mould-cavity detection.
    static std::optional<StoredAlarm> load();
    // Replaces the file as a whole. False when it could not be written (a full disk, a folder
    // that takes no files): the file keeps what it held before, error says why, and it is
    // logged. A restart would then not bring this alarm back.
    bool save(QString *error = nullptr) const;
    // The alarm is over; false when the file could not be removed (logged).
    static bool remove();
};
