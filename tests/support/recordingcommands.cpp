/*
 * Records each host call as one line in calls instead of running it. run joins the program and its
 * arguments with single spaces and appends any host-file effect keyed by that exact line. It
 * always reports a finished run with exit code 0 and the program's scripted output.
 */
#include "recordingcommands.h"

CommandResult RecordingCommands::run(const QString &program, const QStringList &arguments, int)
{
    const QString call = QStringList(QStringList {program} + arguments).join(QLatin1Char(' '));
    calls << call;
    if (hostFileEffects.contains(call)) {
        const auto &effect = hostFileEffects.value(call);
        hostFiles[effect.first] += effect.second;
    }
    CommandResult result;
    result.finished = true;
    result.exitCode = 0;
    // The output is looked up by program name alone, whatever the arguments; a program with none
    // scripted answers with empty bytes.
    result.output = outputs.value(program);
    return result;
}

bool RecordingCommands::writeControlFile(const QString &path, const QByteArray &value)
{
    calls << QStringLiteral("write %1 %2").arg(path, QString::fromLatin1(value));
    return true;
}

QByteArray RecordingCommands::readHostFile(const QString &path)
{
    return hostFiles.value(path);
}
