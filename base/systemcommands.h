#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct CommandResult
{
    bool finished = false; // started and ended within the time allowed
    int exitCode = -1;
    QByteArray output; // standard output
};

// Every command that reaches outside the program (reboot, power-off, mount, umount, blkid,
// date, hwclock, tar, sync, the backlight file, helper processes) goes through this seam, always
// as program plus argument list. Only panel mode runs them on the host; elsewhere a restart
// re-executes this program in the same working folder, power-off quits, and the rest are logged
// and skipped. Tests install a recorder and assert on what would have run.
class SystemCommands
{
public:
    virtual ~SystemCommands();

    static SystemCommands &instance();
    // Replaces the process-wide seam; the caller keeps ownership. Null restores the default.
    static void install(SystemCommands *commands);

    virtual CommandResult run(const QString &program, const QStringList &arguments, int timeoutMs);
    // Writes a value into a control file of the panel, such as the backlight switch.
    virtual bool writeControlFile(const QString &path, const QByteArray &value);
    // Reads a file the host keeps, such as the mount table.
    virtual QByteArray readHostFile(const QString &path);
    // "reboot": the panel restarts; outside panel mode this program restarts in its folder.
    virtual void restart();
    // The panel shuts down; outside panel mode the program quits.
    virtual void powerOff();
    // The operator leaves the monitor: the program ends with exit code 0, the panel stays on.
    virtual void exitProgram();

    // Set once restart() has asked the event loop to end for a re-execution.
    static bool restartRequested();
    // Replaces this process by a fresh run of the program in the current folder.
    static void reexecute(const QString &programPath);

protected:
    static bool panelMode();
};
