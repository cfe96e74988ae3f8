/*
 * Provides a simulated IO board for tests. open() creates a pseudo-terminal and starts a
 * BoardSimulator on its master side, while the slave path is the port the code under test opens.
 * open() must succeed first, because publish, devicePath, quickMachine and portSettings use the
 * terminal or board it creates. installIn links the board into a data folder and writes that
 * folder's panel.ini. close() destroys the board before the terminal it reads from.
 */
#include "boardfixture.h"

#include "base/atomicfile.h"
#include "camera/replay/replayfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

bool BoardFixture::open(QString *error, int linkTimeoutMs)
{
    m_terminal = std::make_unique<PseudoTerminal>();
    if (!m_terminal->open(error))
        return false;
    // The board serves the master fd, with the given link timeout.
    m_board = std::make_unique<BoardSimulator>(m_terminal->masterFd(), linkTimeoutMs);
    m_board->start();
    return true;
}

bool BoardFixture::publish(const QString &linkPath, QString *error)
{
    return m_terminal->publish(linkPath, error);
}

QString BoardFixture::linkName()
{
    // The process id keeps the names of test processes running at the same time distinct.
    return QStringLiteral("ttyIO-%1").arg(QCoreApplication::applicationPid());
}

bool BoardFixture::installIn(const QString &dataFolder, QString *error)
{
    const QDir folder(dataFolder);
    const QString link = linkName();
    if (!publish(folder.filePath(link), error))
        return false;
    QSettings panel(folder.filePath(QStringLiteral("panel.ini")), QSettings::IniFormat);
    // The path is relative to the data folder, which is where a monitor started there resolves it.
    panel.setValue(QStringLiteral("ioDevice"), QStringLiteral("./") + link);
    panel.setValue(QStringLiteral("modbusAddress"), QStringLiteral("127.0.0.1"));
    // Port 0 leaves the choice of a free port to the system.
    panel.setValue(QStringLiteral("modbusPort"), 0);
    panel.sync();
    // sync writes the file now; status reports any failure to write it.
    return panel.status() == QSettings::NoError;
}

std::unique_ptr<MachineSimulator> BoardFixture::quickMachine()
{
    MachineTimings timings;
    timings.injectMs = 1000;
    timings.closeMs = 600;
    timings.operatorMs = 0;
    MachineScenario scenario;
    // The outputs' initial states of the default parameters.
    scenario.idleLevels = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    auto machine = std::make_unique<MachineSimulator>(m_board.get(), timings, scenario);
    MachineSimulator *simulator = machine.get();
    // simulator is the context object, so the connection ends when the machine is destroyed.
    QObject::connect(simulator, &MachineSimulator::sceneChanged, simulator,
                     [](const QString &scene, const QString &variant) {
                         // Writes "scene variant" without a camera word, so every replay camera
                         // follows the new scene.
                         AtomicFile::write(ReplayFolder::sceneFile(),
                                           (scene + ' ' + variant).toUtf8());
                     });
    QObject::connect(simulator, &MachineSimulator::logLine, simulator,
                     [](const QString &line) { qInfo("machine: %s", qPrintable(line)); });
    return machine;
}

void BoardFixture::close()
{
    // The board is reset first because it works on the terminal's master fd.
    m_board.reset();
    m_terminal.reset();
}

IoPortSettings BoardFixture::portSettings() const
{
    IoPortSettings settings;
    settings.devicePath = devicePath();
    // 300 ms of silence, with reopening every 50 ms, keeps both effects within a test's waits.
    settings.silenceTimeoutMs = 300;
    // Only the watchdog test lets the GUI thread look hung.
    settings.watchdogTimeoutMs = 120000;
    settings.reopenIntervalMs = 50;
    settings.watchdogRetryMs = 100;
    return settings;
}
