#pragma once

// First: it sets how QtTest delivers touches.
#include "../cycle/boardfixture.h"
#include "finger.h"
#include "ui/toolkit/boxquestion.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

class DiVeDuradi;
class MouldMonitor;

// The whole monitor as it starts on the panel: the real main window in a data folder made by
// mm-makedata and mouldgen (two replay cameras of 640 x 512 with regions, eight help pages),
// its IO link on a pseudo-terminal where the machine simulator plays the moulding machine, and
// the register map on a loopback port. One window per process, as on the panel.
class MonitorWindow
{
public:
    ~MonitorWindow();

    // Builds the folder, makes it current and starts the monitor and the machine; fails the
    // calling test function on the way (check QTest::currentTestFailed()).
    void start();

    // The messages of the warning boxes on the screen, wherever they stand.
    QStringList warnings() const;
    // Closes them, as an operator would.
    void closeWarnings();

    QTemporaryDir folder;
    BoardFixture board;
    std::unique_ptr<MachineSimulator> machine;
    BoxQuestion questions;
    std::unique_ptr<MouldMonitor> monitor;
    std::unique_ptr<DiVeDuradi> window;
    // Every line written to the operation record since start().
    QStringList records;
};

// The operator at the panel: answers the boxes the window opens, one answer per box, in order.
// Each answer gets the box that is up and presses what a finger would.
class Operator : public QObject
{
public:
    using Answer = std::function<void(QWidget *)>;

    Operator();

    void willAnswer(const QList<Answer> &answers) { m_answers = answers; }
    bool allAnswered() const { return m_answers.isEmpty(); }

    static Answer confirm(bool yes);
    static Answer password(const QString &entered);

    QStringList boxesSeen;
    QStringList questions;

private:
    QTimer m_timer;
    QList<Answer> m_answers;
    QWidget *m_lastBox = nullptr;
};

// One read register through a Modbus TCP client on loopback; -1 when there is no answer.
int readRegister(quint16 port, int address);
