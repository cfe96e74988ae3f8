/*
 * A non-blocking pipe bridges signal context and the event loop. The constructor watches the
 * pipe's read end and installs requestStop for SIGTERM and SIGINT. The notifier's slot then sets
 * the flag that requested() reports and quits the application. The destructor restores the default
 * signal actions.
 */
#include "app/stopsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
bool stopRequested = false;

void requestStop(int)
{
    const char byte = 1;
    // write() may be called from a signal handler. If the pipe is full, the byte is dropped, and
    // the bytes already waiting still wake the notifier.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
}

} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Stop signals cannot be caught: no pipe");
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char byte;
        // Drains every queued byte, so a burst of signals ends in a single quit.
        while (::read(pipeEnds[0], &byte, 1) > 0) { }
        qInfo("Stop requested by a signal");
        stopRequested = true;
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Background jobs of scripts start with SIGINT ignored; a stop request is still a stop.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool StopSignals::requested()
{
    return stopRequested;
}

StopSignals::~StopSignals()
{
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
}
