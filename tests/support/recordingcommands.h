#pragma once

#include "base/systemcommands.h"

#include <QHash>
#include <QStringList>

// Stands in for the host while installed: records every command instead of running it and
// answers with scripted output, so no test can touch the machine it runs on.
class RecordingCommands : public SystemCommands
{
public:
    RecordingCommands() { SystemCommands::install(this); }
    ~RecordingCommands() override { SystemCommands::install(nullptr); }

    CommandResult run(const QString &program, const QStringList &arguments, int timeoutMs) override;
    bool writeControlFile(const QString &path, const QByteArray &value) override;
    QByteArray readHostFile(const QString &path) override;
    void restart() override { calls << QStringLiteral("restart"); }
    void powerOff() override { calls << QStringLiteral("powerOff"); }
    void exitProgram() override { calls << QStringLiteral("exit"); }

    // One entry per command: "program arg1 arg2", "write <path> <value>", "restart", "powerOff",
    // "exit".
    QStringList calls;
    // Standard output a program answers with.
    QHash<QString, QByteArray> outputs;
    // Contents of host files; a command of the form "program args" may append to one, to play
    // a mount that takes effect: hostFileEffects["mount /dev/sdb1 /mnt"] = {"/proc/mounts", line}.
    QHash<QString, QByteArray> hostFiles;
    QHash<QString, QPair<QString, QByteArray>> hostFileEffects;
};
