// mouldsim: an injection-moulding machine with its IO board on a pseudo-terminal, for the
// monitor to run against without hardware. See README.md for the command line.

#include "tools/mouldsim/boardsimulator.h"
#include "tools/mouldsim/inputscript.h"
#include "tools/mouldsim/machinesimulator.h"
#include "tools/mouldsim/pseudoterminal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket pair: the signal handler writes to end 1, and end 0 is watched by a QSocketNotifier, so
// quitting happens on the event loop instead of inside the handler. Both ends stay -1 until
// socketpair fills them in main.
int signalPipe[2] = {-1, -1};

// Does nothing but write(), which may be called from a signal handler. Only the arrival of a byte
// matters to the reader, so the result is ignored.
void onSignal(int)
{
    const char byte = 0;
    const ssize_t written = ::write(signalPipe[1], &byte, 1);
    Q_UNUSED(written)
}

// One numeric option: its name without dashes, its help text, and the default used when it is not
// given.
struct Option
{
    const char *name;
    const char *description;
    int defaultValue;
};

// Every number the command line takes, in milliseconds unless said otherwise.
const Option kOptions[] = {
        {"cycles", "End after this many cycles (0: run until stopped).", 0},
        {"inject-ms", "Injection and cooling.", 2500},
        {"open-ms", "Mould opening.", 1000},
        {"eject-delay-ms", "From the mould open end to the ejector moving.", 300},
        {"eject-ms", "Ejector forward and back.", 600},
        {"close-ms", "Mould closing.", 1500},
        {"operator-ms",
         "Clamp permit withheld this long with a part left in the mould: the "
         "operator opens the safety door (0: never).",
         3000},
        {"door-ms", "How long the operator keeps the safety door open.", 2000},
        {"stuck-part-cycle", "Leave a part in the mould in this cycle (0: never).", 0},
        {"silent-cycle", "The board stops answering when this cycle begins (0: never).", 0},
        {"silent-ms", "How long the board stays silent.", 3000},
        {"link-timeout-ms",
         "Without a frame from the host for this long the board withholds "
         "all permits.",
         500},
        {"seed", "Seed of the noise and of the parts left in the mould.", 1},
};

// Reads an option as a whole number of at least 0. A non-number or a negative value prints the
// option's name and clears *ok, yet the value is still returned, so main can report every bad
// option before exiting. *ok is never set back to true, so one failure sticks.
int optionValue(const QCommandLineParser &parser, const char *name, bool *ok)
{
    bool valid = false;
    const int value = parser.value(QLatin1String(name)).toInt(&valid);
    if (!valid || value < 0) {
        QTextStream(stderr) << "mouldsim: --" << name << " needs a number of at least 0\n";
        *ok = false;
    }
    return value;
}

// Exactly ten characters, each '0' or '1'; character i becomes the level of output i + 1. For
// example, "0111111111" gives output 1 level 0 and all the others level 1.
bool parseIdleLevels(const QString &digits, std::array<int, 10> *levels)
{
    if (digits.size() != 10)
        return false;
    for (int i = 0; i < 10; ++i) {
        if (digits[i] != QLatin1Char('0') && digits[i] != QLatin1Char('1'))
            return false;
        (*levels)[size_t(i)] = digits[i] == QLatin1Char('1');
    }
    return true;
}

} // namespace

// Validates every option first and exits with 2 on any error. A pseudo-terminal failure exits with
// 1. It then wires the board, machine, script, standard input and signals, runs the event loop,
// and prints the summary before returning 0.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mouldsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Plays an injection-moulding machine and its IO board on a "
                           "pseudo-terminal."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("link"),
                      QStringLiteral("Publish the pseudo-terminal as a symbolic link at this "
                                     "path (removed at the end)."),
                      QStringLiteral("path")});
    parser.addOption({QStringLiteral("scene-file"),
                      QStringLiteral("Write what the cameras see (\"product good\", \"empty "
                                     "stuck-part\", ...) to this file for replay cameras."),
                      QStringLiteral("path")});
    parser.addOption({QStringLiteral("script"),
                      QStringLiteral("Play the inputs of this script beside the machine (see "
                                     "README.md, \"Scripts\")."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("no-machine"),
                      QStringLiteral("The machine stands still and sets no input: the script and "
                                     "standard input drive them all.")});
    parser.addOption({QStringLiteral("wait-for-host"),
                      QStringLiteral("Start the machine and the script once the host has spoken "
                                     "on the link.")});
    parser.addOption({QStringLiteral("compressed"),
                      QStringLiteral("The fastest machine timings a monitor can follow; "
                                     "times given as options still apply.")});
    parser.addOption({QStringLiteral("noise"),
                      QStringLiteral("Probability (0..1) that an answer is damaged."),
                      QStringLiteral("p"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("stuck-parts"),
                      QStringLiteral("Probability (0..1) that a part stays in the mould in a "
                                     "cycle, drawn from the seed."),
                      QStringLiteral("p"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("start-open"),
                      QStringLiteral("Start with the mould open after an ejection, waiting for "
                                     "the clamp permit: \"good\" (empty) or \"stuck-part\"."),
                      QStringLiteral("variant")});
    parser.addOption({QStringLiteral("idle-levels"),
                      QStringLiteral("Idle level of outputs 1..10 (the monitor's initial "
                                     "states) as ten digits."),
                      QStringLiteral("bits"), QStringLiteral("1111111111")});
    for (const Option &option : kOptions) {
        parser.addOption({QLatin1String(option.name), QLatin1String(option.description),
                          QStringLiteral("n"), QString::number(option.defaultValue)});
    }
    // Handles --help and unknown options by ending the program itself.
    parser.process(app);

    bool ok = true;
    // Only options actually given override the preset, so with --compressed every time not given
    // keeps its compressed value rather than the default shown in the help.
    MachineTimings timings = parser.isSet(QStringLiteral("compressed"))
            ? MachineTimings::compressed()
            : MachineTimings();
    // A time given on the command line wins over the preset.
    const auto timing = [&](const char *name, int *field) {
        if (parser.isSet(QLatin1String(name)))
            *field = optionValue(parser, name, &ok);
    };
    timing("inject-ms", &timings.injectMs);
    timing("open-ms", &timings.openMs);
    timing("eject-delay-ms", &timings.ejectDelayMs);
    timing("eject-ms", &timings.ejectMs);
    timing("close-ms", &timings.closeMs);
    timing("operator-ms", &timings.operatorMs);
    timing("door-ms", &timings.doorMs);
    MachineScenario scenario;
    // These are read whether given or not, so their defaults from kOptions apply.
    scenario.cycles = optionValue(parser, "cycles", &ok);
    scenario.stuckPartCycle = optionValue(parser, "stuck-part-cycle", &ok);
    scenario.silentCycle = optionValue(parser, "silent-cycle", &ok);
    scenario.silentMs = optionValue(parser, "silent-ms", &ok);
    const int linkTimeoutMs = optionValue(parser, "link-timeout-ms", &ok);
    // One seed drives both the answer noise and the parts left in the mould.
    const int seed = optionValue(parser, "seed", &ok);
    // Accepts 0 and 1 inclusive; for example "0.5" passes and "1.2" is an error.
    const auto probability = [&](const char *name) {
        bool valid = false;
        const double value = parser.value(QLatin1String(name)).toDouble(&valid);
        if (!valid || value < 0 || value > 1) {
            QTextStream(stderr) << "mouldsim: --" << name << " needs a probability from 0 to 1\n";
            ok = false;
        }
        return value;
    };
    const double noise = probability("noise");
    scenario.stuckPartProbability = probability("stuck-parts");
    scenario.seed = quint32(seed);
    // Without --start-open the scenario keeps its closed start.
    if (parser.isSet(QStringLiteral("start-open"))) {
        const QString variant = parser.value(QStringLiteral("start-open"));
        if (variant == QLatin1String("good")) {
            scenario.start = MachineScenario::Start::OpenEmpty;
        } else if (variant == QLatin1String("stuck-part")) {
            scenario.start = MachineScenario::Start::OpenWithPart;
        } else {
            QTextStream(stderr) << "mouldsim: --start-open takes good or stuck-part\n";
            ok = false;
        }
    }
    if (!parseIdleLevels(parser.value(QStringLiteral("idle-levels")), &scenario.idleLevels)) {
        QTextStream(stderr) << "mouldsim: --idle-levels needs ten digits 0 or 1\n";
        ok = false;
    }
    // Only a running machine emits finished, which is what ends a run after its cycles.
    const bool machineRuns = !parser.isSet(QStringLiteral("no-machine"));
    if (!machineRuns && scenario.cycles > 0) {
        QTextStream(stderr) << "mouldsim: --cycles needs the machine, it would never end\n";
        ok = false;
    }
    // A bad script stops mouldsim before the monitor can see anything of it.
    InputScript script;
    // The script is loaded before the pseudo-terminal exists, so a bad script leaves nothing
    // behind.
    const bool scripted = parser.isSet(QStringLiteral("script"));
    QString scriptError;
    if (scripted && !script.loadFile(parser.value(QStringLiteral("script")), &scriptError)) {
        QTextStream(stderr) << "mouldsim: " << scriptError << '\n';
        ok = false;
    }
    if (!ok)
        return 2;

    // Declared before the board, so it is destroyed after it. Its destructor removes the published
    // link when main returns.
    PseudoTerminal terminal;
    QString error;
    if (!terminal.open(&error)
        || (parser.isSet(QStringLiteral("link"))
            && !terminal.publish(parser.value(QStringLiteral("link")), &error))) {
        QTextStream(stderr) << "mouldsim: " << error << '\n';
        return 1;
    }

    QTextStream out(stdout);
    // The slave path is what the monitor opens as its serial port.
    out << "mouldsim: board on " << terminal.slavePath();
    if (parser.isSet(QStringLiteral("link")))
        out << " linked as " << parser.value(QStringLiteral("link"));
    out << Qt::endl;

    // The board talks on the master side; the link timeout is passed on unchanged.
    BoardSimulator board(terminal.masterFd(), linkTimeoutMs);
    board.setNoise(noise, quint32(seed));
    MachineSimulator machine(&board, timings, scenario);
    QObject::connect(&machine, &MachineSimulator::logLine,
                     [&out](const QString &line) { out << line << Qt::endl; });
    QObject::connect(&machine, &MachineSimulator::finished, &app, &QCoreApplication::quit);
    // Started after the machine, so that the machine logs an output before a script reacts to it.
    const auto playScript = [&](InputScript *played) {
        QObject::connect(played, &InputScript::logEntry, &machine, &MachineSimulator::log);
        QObject::connect(played, &InputScript::quitRequested, &app, &QCoreApplication::quit);
        played->start(&board, scenario.idleLevels);
    };
    if (parser.isSet(QStringLiteral("scene-file"))) {
        const QString sceneFile = parser.value(QStringLiteral("scene-file"));
        QObject::connect(
                &machine, &MachineSimulator::sceneChanged,
                [sceneFile](const QString &scene, const QString &variant) {
                    // Replaced whole, so a camera never reads half a line.
                    QSaveFile file(sceneFile);
                    // If the file cannot be opened the scene is skipped. Each commit writes one
                    // line "scene variant", for example "empty stuck-part".
                    if (file.open(QIODevice::WriteOnly)) {
                        file.write(
                                (scene + QLatin1Char(' ') + variant + QLatin1Char('\n')).toUtf8());
                        file.commit();
                    }
                });
    }

    // Ctrl+C and SIGTERM end the run with its summary.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    // Any byte on the read end quits the application, so exec returns and the summary is still
    // printed.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // Each line is parsed as a one-line script named "standard input" with its line number, for
    // error messages. On an error nothing is played. The script is owned by the unique_ptr until
    // it loads, then parented to app and deleted after it finishes.
    const auto playLine = [&](const QString &line, int number) {
        auto lineScript = std::make_unique<InputScript>(&app);
        QString error;
        if (!lineScript->load(line, QStringLiteral("standard input"), &error, number)) {
            QTextStream(stderr) << "mouldsim: " << error
                                << "\nmouldsim: commands are door [ms], take, stuck, silent [ms], "
                                   "quit and those of a script\n";
            return;
        }
        InputScript *played = lineScript.release();
        QObject::connect(played, &InputScript::finished, played, &QObject::deleteLater);
        playScript(played);
    };
    // Operator commands on standard input, one a line; any other line is a script of its own,
    // played at once beside the lines before it.
    int stdinLine = 0;
    // The second word is read with toInt, which gives 0 when it is missing or not a number. So
    // "door" or "door x" uses doorMs, while "silent 500" silences the board for 500 ms. Empty
    // lines are skipped but still counted in stdinLine.
    const auto runCommand = [&](const QString &line) {
        ++stdinLine;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        const int ms = words.value(1).toInt();
        if (command == QLatin1String("door"))
            machine.openSafetyDoor(ms > 0 ? ms : timings.doorMs);
        else if (command == QLatin1String("take"))
            machine.operatorTakesPart();
        else if (command == QLatin1String("stuck"))
            machine.leavePartInMould();
        else if (command == QLatin1String("silent"))
            machine.silenceBoard(ms > 0 ? ms : scenario.silentMs);
        else if (command == QLatin1String("quit"))
            app.quit();
        else if (!command.isEmpty())
            playLine(line, stdinLine);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char bytes[256];
        // End of input or a read error disables the notifier so that it stops firing; the run goes
        // on without standard input.
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0) {
            input.setEnabled(false);
            return;
        }
        // pending keeps an unfinished line between reads. For example, "door 500\nta" runs "door
        // 500" and keeps "ta" until the rest arrives. trimmed also drops a carriage return.
        pending.append(bytes, int(count));
        for (int end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            runCommand(QString::fromLocal8Bit(pending.left(end)).trimmed());
    });

    // The board answers the host from now on, even while the run waits for the host.
    board.start();
    const auto startRun = [&] {
        if (machineRuns)
            machine.start();
        if (scripted)
            playScript(&script);
    };
    // However long the host takes to come up, the machine's first cycle and the script's first
    // input are then ones it sees.
    bool started = !parser.isSet(QStringLiteral("wait-for-host"));
    if (started)
        startRun();
    // Only the first time the link comes alive starts the run. Later drops and returns find
    // started already true.
    QObject::connect(&board, &BoardSimulator::linkAliveChanged, &machine, [&](bool alive) {
        if (alive && !started) {
            started = true;
            startRun();
        }
    });
    // Returns after quit from finished, a script, a quit line on standard input, or a signal.
    app.exec();
    out << machine.summaryLine() << Qt::endl;
    return 0;
}
