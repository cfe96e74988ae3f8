#include "boardfixture.h"

bool BoardFixture::open(QString *error, int linkTimeoutMs)
{
    m_terminal = std::make_unique<PseudoTerminal>();
    if (!m_terminal->open(error))
        return false;
    m_board = std::make_unique<BoardSimulator>(m_terminal->masterFd(), linkTimeoutMs);
    m_board->start();
    return true;
}

bool BoardFixture::publish(const QString &linkPath, QString *error)
{
    return m_terminal->publish(linkPath, error);
}

void BoardFixture::close()
{
    m_board.reset();
    m_terminal.reset();
}

IoPortSettings BoardFixture::portSettings() const
{
    IoPortSettings settings;
    settings.devicePath = devicePath();
    settings.silenceTimeoutMs = 300;
    // Only the watchdog test lets the GUI thread look hung.
    settings.watchdogTimeoutMs = 120000;
    settings.reopenIntervalMs = 50;
    settings.watchdogRetryMs = 100;
    return settings;
}
