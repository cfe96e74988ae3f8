#pragma once

#include "cycle/ioportsettings.h"
#include "tools/mouldsim/boardsimulator.h"
#include "tools/mouldsim/machinesimulator.h"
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
    // The serial port locks a device by its name: tests that run at the same time each use
    // their own.
    static QString linkName();
    // Publishes the board as linkName() in the data folder and writes the folder's "panel.ini" for
    // a monitor started there: that port, and Modbus on a free loopback port.
    bool installIn(const QString &dataFolder, QString *error);
    // The default machine on this board with short injection and closing and no operator of
    // its own: its scenes show on the replay cameras of the current folder, its story goes with
    // the test's output. Not started yet.
    std::unique_ptr<MachineSimulator> quickMachine();
    // The board goes away as if unplugged.
    void close();

    // Short times so that silence and reopening show within a test.
    IoPortSettings portSettings() const;

private:
    std::unique_ptr<PseudoTerminal> m_terminal;
    std::unique_ptr<BoardSimulator> m_board;
};
