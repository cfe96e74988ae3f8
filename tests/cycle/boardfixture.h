#pragma once

#include "cycle/ioportsettings.h"
#include "tools/mouldsim/boardsimulator.h"
#include "tools/mouldsim/pseudoterminal.h"

#include <memory>

// A simulated IO board on a fresh pseudo-terminal, served by the test's own event loop.
class BoardFixture
{
public:
    bool open(QString *error, int linkTimeoutMs = 200);

    BoardSimulator &board() { return *m_board; }
    QString devicePath() const { return m_terminal->slavePath(); }
    // Publishes the board under a fixed path, as an installation would name its port.
    bool publish(const QString &linkPath, QString *error);
    // The board goes away as if unplugged.
    void close();

    // Short times so that silence and reopening show within a test.
    IoPortSettings portSettings() const;

private:
    std::unique_ptr<PseudoTerminal> m_terminal;
    std::unique_ptr<BoardSimulator> m_board;
};
