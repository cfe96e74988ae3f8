#pragma once

#include <QString>

// A pseudo-terminal whose master side plays the IO board. The slave side is what the monitor
// opens as its serial port. This end keeps the slave open as well, set raw, so nothing is
// echoed before the monitor configures the line and the master keeps working when the monitor
// closes and reopens the port.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    // Closes both sides and removes the published link.
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool open(QString *error);
    // Makes the slave reachable under linkPath as a symbolic link. An existing symbolic link
    // is replaced; any other file there is left alone and reported.
    bool publish(const QString &linkPath, QString *error);

    // Non-blocking.
    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
};
