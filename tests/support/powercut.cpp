/*
 * Starts a child process, reads its output until "ready" appears, sleeps a random time within a
 * window at least as long as the startup took, then kills it.
 */
#include "powercut.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace {

constexpr qint64 kShortestKillWindowMicroseconds = 40000;
constexpr int kChildTimeoutMs = 20000;

} // namespace

bool PowerCut::killAtRandomMoment(const QString &program, const QStringList &arguments,
                                  QRandomGenerator &random)
{
    QElapsedTimer started;
    started.start();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    QByteArray output;
    // Output accumulates because "ready" may arrive split over several reads.
    while (!output.contains("ready")) {
        if (!child.waitForReadyRead(kChildTimeoutMs))
            return false;
        output += child.readAllStandardOutput();
    }
    // E.g. a startup of 120 ms gives a sleep of 0 to 119999 microseconds, and one of 10 ms the 40
    // ms floor.
    const qint64 window =
            qMax<qint64>(kShortestKillWindowMicroseconds, started.nsecsElapsed() / 1000);
    QThread::usleep(random.bounded(static_cast<quint32>(window)));
    child.kill();
    // CrashExit shows the kill ended the program rather than its own exit.
    return child.waitForFinished(kChildTimeoutMs) && child.exitStatus() == QProcess::CrashExit;
}
