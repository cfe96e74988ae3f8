/*
 * Opens the FIFO named by MM_STALL_PIPE once, at construction, and has a socket notifier call
 * readLines whenever the FIFO holds data. readLines gathers the bytes, splits them at newlines and
 * puts the GUI thread to sleep for each valid count. The destructor closes the descriptor.
 */
#include "app/stallinjector.h"

#include <QSocketNotifier>
#include <QThread>
#include <QtDebug>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kLongestStallMs = 60000;

} // namespace

StallInjector::StallInjector(QObject *parent) : QObject(parent)
{
    const QByteArray path = qgetenv("MM_STALL_PIPE");
    if (path.isEmpty())
        return;
    // Read and write, so that the pipe never reads as ended when a writer closes it.
    m_fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        qWarning("MM_STALL_PIPE %s cannot be opened", path.constData());
        return;
    }
    qWarning("MM_STALL_PIPE %s: the GUI thread stands still on request", path.constData());
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StallInjector::readLines);
}

StallInjector::~StallInjector()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void StallInjector::readLines()
{
    char bytes[64];
    const ssize_t count = ::read(m_fd, bytes, sizeof bytes);
    if (count <= 0)
        return;
    // A line can arrive split over two reads; its unfinished tail waits in m_pending until its
    // newline comes.
    m_pending.append(bytes, int(count));
    int end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        bool ok = false;
        const int ms = m_pending.left(end).trimmed().toInt(&ok);
        m_pending.remove(0, end + 1);
        // Counts that are not numbers, are zero or less, or are over 60000 are dropped silently:
        // "abc" or "90000" causes no stall.
        if (!ok || ms <= 0 || ms > kLongestStallMs)
            continue;
        qWarning("Standing still for %d ms on request", ms);
        QThread::msleep(ulong(ms));
    }
}
