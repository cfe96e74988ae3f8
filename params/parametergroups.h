#pragma once

#include <QObject>
#include <QStringList>

class ParameterFiles;

enum class GroupResult {
    Done,
    EmptyName,
    InvalidName,
    NameExists, // backup under an existing name without overwrite
    Protected, // "default" cannot be overwritten or deleted
    NoSuchGroup, // group or factory package not found, or a number outside the list
    SameGroup, // a switch to the current group
    DatabaseError, // a database failed its check; nothing was changed
    CopyFailed, // nothing was changed
    Interrupted, // a restore stopped part-way; the next start finishes it
};

// Named snapshots of everything mould-specific: "PARAM.db" and the camera-detection folders
// "cammer<i><j>" with their templates and ignore masks. A group lives in
// "./paraGroup/<name>"; the current one is a position in the sorted list, kept in "sysadd.txt".
//
// Every change is staged beside its target, flushed, and only then renamed into place, with
// "sysadd.txt" written last. A restore records its progress in a marker file, so the next
// start finishes a restore that got as far as the marker and drops one that did not: the
// working folder holds either the old group or the new one, never a mix. The camera serial
// bindings ("SN.db") never travel with a group.
class ParameterGroups : public QObject
{
    Q_OBJECT

public:
    explicit ParameterGroups(QObject *parent = nullptr);
    ParameterGroups(ParameterFiles &files, QObject *parent = nullptr);

    // The group names sorted by name; a group's number is its position. Creates the root.
    static QStringList groupNames();
    // A name is one visible folder name: not empty, not starting with ".", without path
    // separators, control characters or characters other file systems refuse.
    static bool isValidName(const QString &name);

    // Copies the current "PARAM.db" and camera-detection folders into the group and makes it
    // the current group. An existing group is replaced as a whole, and only with overwrite.
    GroupResult backupParameterGroup(const QString &name, bool overwrite);
    // Makes the group the working set, records position as the current group and restarts.
    GroupResult restoreParameterGroup(const QString &name, int position);
    // Deletes the group; the current group number is left as it is.
    GroupResult deleteParameterGroup(const QString &name);
    // A host's request to change to the group at a list position.
    GroupResult switchParameterGroup(int number);
    // The group switchParameterGroup(number) would restore: empty for the current group and
    // for a number beyond the list, which the switch leaves as they are.
    static QString switchTarget(int number);
    // Hands the factory package of the default group to the software update.
    GroupResult restoreFactorySet();

    // Finishes or drops a change a power cut interrupted. Start-up runs it before the
    // parameter database is opened. False when something could not be put right.
    bool recoverInterruptedOperations();

    // The pause that lets the operation record reach the disk before a restart; tests skip it.
    void setPauseBeforeRestart(bool pause) { m_pauseBeforeRestart = pause; }

signals:
    // Emitted after a restore or switch is in place, right before the restart: the operation
    // record adds its line, flushes and closes.
    void sigRestored(const QString &name);

private:
    GroupResult restore(const QString &name, int position);
    bool stageRestore(const QString &group, QStringList *staged);
    bool finishRestore();
    bool recoverBackups();

    ParameterFiles &m_files;
    bool m_pauseBeforeRestart = true;
};
