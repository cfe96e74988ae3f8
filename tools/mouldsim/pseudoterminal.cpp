/*
 * Opens a pseudo-terminal pair, sets the slave side raw at 115200 baud and the master side
 * non-blocking, and can publish the slave path as a symbolic link. open has to succeed before
 * publish, because publish links to the slave path that open records. The destructor removes a
 * published link and closes whichever descriptors were opened, including those left open by a
 * failed open.
 */
#include "tools/mouldsim/pseudoterminal.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Builds "what: reason" from errno, so it has to be called straight after the failing call, before
// anything else can change errno.
QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PseudoTerminal::~PseudoTerminal()
{
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::open(QString *error)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    char name[128];
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0
        || ::ptsname_r(m_master, name, sizeof name) != 0) {
        *error = systemError("pseudo-terminal set-up");
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // The slave is held open here as well, which keeps the line alive between the monitor's opens.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    termios mode {};
    if (m_slave < 0 || ::tcgetattr(m_slave, &mode) != 0) {
        *error = systemError("opening the slave side");
        return false;
    }
    ::cfmakeraw(&mode);
    ::cfsetspeed(&mode, B115200);
    // The master is made non-blocking, so a read with nothing pending returns at once instead of
    // stalling the board.
    if (::tcsetattr(m_slave, TCSANOW, &mode) != 0
        || ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK) != 0) {
        *error = systemError("configuring the line");
        return false;
    }
    return true;
}

bool PseudoTerminal::publish(const QString &linkPath, QString *error)
{
    const QFileInfo existing(linkPath);
    if (existing.isSymLink()) {
        QFile::remove(linkPath);
    } else if (existing.exists()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link").arg(linkPath);
        return false;
    }
    if (!QFile::link(m_slavePath, linkPath)) {
        *error = QStringLiteral("cannot create the link %1").arg(linkPath);
        return false;
    }
    m_linkPath = linkPath;
    return true;
}
