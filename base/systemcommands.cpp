/*
 * Default host seam: run() starts a program with QProcess and waits for it, control and host files
 * are written and read directly, and restart, power-off and exit either run the host command in
 * panel mode or end the event loop. A test can install() its own subclass, which instance() then
 * returns instead of the fallback. restartRequested() reports whether restart() asked for a
 * re-execution, which reexecute() carries out by replacing the process image.
 */
#include "base/systemcommands.h"

#include "base/panelsettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QProcess>
#include <atomic>
#include <unistd.h>

namespace {

SystemCommands *installed = nullptr;
std::atomic<bool> restartWanted {false};

QString describe(const QString &program, const QStringList &arguments)
{
    return QStringList(QStringList {program} + arguments).join(QLatin1Char(' '));
}

void quitEventLoop()
{
    // Queued, so that a request made during start-up ends the loop as soon as it runs.
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace

SystemCommands::~SystemCommands() = default;

SystemCommands &SystemCommands::instance()
{
    static SystemCommands fallback;
    return installed ? *installed : fallback;
}

void SystemCommands::install(SystemCommands *commands)
{
    installed = commands;
}

bool SystemCommands::panelMode()
{
    return PanelSettings::panelMode();
}

CommandResult SystemCommands::run(const QString &program, const QStringList &arguments,
                                  int timeoutMs)
{
    CommandResult result;
    // Outside panel mode nothing starts, and the default result reads finished false, exit code -1
    // and empty output.
    if (!panelMode()) {
        qInfo("Skipped outside panel mode: %s", qUtf8Printable(describe(program, arguments)));
        return result;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        qWarning("Command did not finish: %s", qUtf8Printable(describe(program, arguments)));
        // A command still running after timeoutMs is killed and given one more second to end, and
        // the caller gets the same unfinished result.
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    // A program that crashed counts as not finished.
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    return result;
}

bool SystemCommands::writeControlFile(const QString &path, const QByteArray &value)
{
    if (!panelMode()) {
        qInfo("Skipped outside panel mode: write %s to %s", value.constData(),
              qUtf8Printable(path));
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(value) == value.size();
}

QByteArray SystemCommands::readHostFile(const QString &path)
{
    // Reads regardless of panel mode; a file that cannot be opened gives an empty array.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SystemCommands::restart()
{
    if (panelMode()) {
        run(QStringLiteral("reboot"), {}, 5000);
        return;
    }
    qInfo("Restarting the program");
    // Set before the quit is queued, so restartRequested() is already true when the event loop
    // returns.
    restartWanted = true;
    quitEventLoop();
}

void SystemCommands::powerOff()
{
    if (panelMode()) {
        run(QStringLiteral("init"), {QStringLiteral("0")}, 5000);
        return;
    }
    qInfo("Quitting the program");
    quitEventLoop();
}

void SystemCommands::exitProgram()
{
    qInfo("Exiting the program");
    quitEventLoop();
}

bool SystemCommands::restartRequested()
{
    return restartWanted;
}

void SystemCommands::reexecute(const QString &programPath)
{
    const QByteArray program = QFile::encodeName(programPath);
    char *const arguments[] = {const_cast<char *>(program.constData()), nullptr};
    ::execv(program.constData(), arguments);
    // execv returns only when it fails, so reaching this line means the old process is still
    // running.
    qCritical("Restart failed: cannot execute %s", program.constData());
}
