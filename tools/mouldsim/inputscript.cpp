/*
 * Parses a line-oriented script of input commands and plays it on a BoardSimulator. load splits
 * the text into lines, drops # comments, matches the first word against a syntax table and lets
 * parseArguments fill a Command. Only a text whose every line is valid replaces the stored
 * commands. start connects to the board's output and link signals and calls run, which executes
 * commands until one needs time. That command is parked in m_current and the timer, and timeUp or
 * outputsMayHaveChanged clears it and resumes run.
 */
#include "tools/mouldsim/inputscript.h"

#include "tools/mouldsim/boardsimulator.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>

namespace {

// Accepts 1..10 as scripts write them and stores 0..9; "0", "11" or a non-number fails and leaves
// index untouched.
bool parseIndex(const QString &word, int *index)
{
    bool ok = false;
    const int number = word.toInt(&ok);
    if (!ok || number < 1 || number > 10)
        return false;
    *index = number - 1;
    return true;
}

// ms is written even when the word fails; only the result tells whether it is usable.
bool parseMs(const QString &word, int minimum, int *ms)
{
    bool ok = false;
    *ms = word.toInt(&ok);
    return ok && *ms >= minimum;
}

// Picks one of two words.
bool parseChoice(const QString &word, const char *yes, const char *no, bool *value)
{
    *value = word == QLatin1String(yes);
    // True for either word, with value true only for yes: "off" gives value false and returns
    // true, "maybe" gives false for both.
    return *value || word == QLatin1String(no);
}

} // namespace

InputScript::InputScript(QObject *parent) : QObject(parent), m_timer(this)
{
    m_timer.setSingleShot(true);
    // A pulse shorter than asked for could slip between two polls of the host.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &InputScript::timeUp);
}

bool InputScript::load(const QString &text, const QString &source, QString *error, int firstLine)
{
    struct Syntax
    {
        const char *word;
        Verb verb;
        // Shown with a line that does not follow it.
        const char *usage;
    };
    static const Syntax kSyntax[] = {
            {"input", Verb::Input, "input N on|off (N 1..10)"},
            {"pulse", Verb::Pulse, "pulse N MS (N 1..10, MS 1 or more)"},
            {"wait", Verb::Wait, "wait MS (MS 0 or more)"},
            {"await", Verb::Await,
             "await output N given|withheld [TIMEOUT_MS] (N 1..10, TIMEOUT_MS 0 or more)"},
            {"repeat", Verb::Repeat, "repeat"},
            {"quit", Verb::Quit, "quit"},
    };
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));

    // Built locally, so a failing line leaves the loaded commands and source as they were.
    QVector<Command> commands;
    bool repeats = false;
    bool takesTime = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int line = firstLine + i;
        // Returns false so that every error path reads as a single return fail(...).
        const auto fail = [&](const QString &problem) {
            *error = QStringLiteral("%1:%2: %3").arg(source, QString::number(line), problem);
            return false;
        };
        const QStringList words =
                lines[i].section(QLatin1Char('#'), 0, 0).split(kSpace, Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        // Blank and comment lines have already continued above, so only a real command after
        // repeat reaches this.
        if (repeats)
            return fail(QStringLiteral("nothing but comments may follow repeat"));
        const auto syntax =
                std::find_if(std::begin(kSyntax), std::end(kSyntax),
                             [&](const Syntax &s) { return words[0] == QLatin1String(s.word); });
        if (syntax == std::end(kSyntax))
            return fail(QStringLiteral("unknown command \"%1\"").arg(words[0]));
        Command command;
        command.verb = syntax->verb;
        command.line = line;
        if (!parseArguments(words, &command))
            return fail(QStringLiteral("expected ") + QLatin1String(syntax->usage));
        // Sticky over all the lines before repeat: one timed command anywhere earlier is enough.
        takesTime = takesTime || command.verb == Verb::Pulse || command.verb == Verb::Wait
                || command.verb == Verb::Await;
        if (command.verb == Verb::Repeat) {
            // Example: "input 1 on" followed by "repeat" fails here, since that pass would loop
            // without ever giving the event loop a turn.
            if (!takesTime)
                return fail(QStringLiteral("repeat needs a pulse, wait or await before it, or the "
                                           "script would spin"));
            repeats = true;
        }
        commands << command;
    }
    m_source = source;
    m_commands = commands;
    return true;
}

bool InputScript::loadFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Text mode turns CRLF into LF, so the split on '\n' in load sees clean lines.
    return load(QString::fromUtf8(file.readAll()), path, error);
}

bool InputScript::parseArguments(const QStringList &words, Command *command)
{
    // Number of words after the verb.
    const int count = words.size() - 1;
    switch (command->verb) {
    case Verb::Input:
        return count == 2 && parseIndex(words[1], &command->index)
                && parseChoice(words[2], "on", "off", &command->level);
    case Verb::Pulse:
        return count == 2 && parseIndex(words[1], &command->index)
                && parseMs(words[2], 1, &command->ms);
    case Verb::Wait:
        return count == 1 && parseMs(words[1], 0, &command->ms);
    case Verb::Await:
        // Example: "await output 4 given 500" gives count 4, index 3, level true and ms 500;
        // without the timeout ms keeps the Command default of -1.
        return (count == 3 || count == 4) && words[1] == QLatin1String("output")
                && parseIndex(words[2], &command->index)
                && parseChoice(words[3], "given", "withheld", &command->level)
                && (count == 3 || parseMs(words[4], 0, &command->ms));
    case Verb::Repeat:
    case Verb::Quit:
        return count == 0;
    }
    return false;
}

void InputScript::start(BoardSimulator *board, const std::array<int, 10> &idleLevels)
{
    m_board = board;
    m_idleLevels = idleLevels;
    // Both signals can change permitGiven: outputs move the levels, and the link state gates every
    // permit.
    connect(board, &BoardSimulator::outputsChanged, this, &InputScript::outputsMayHaveChanged);
    connect(board, &BoardSimulator::linkAliveChanged, this, &InputScript::outputsMayHaveChanged);
    run();
}

void InputScript::run()
{
    // Input commands run back to back; the timed commands return with m_current set, and run
    // resumes from m_next later.
    while (m_next < m_commands.size()) {
        // m_next moves past the command before it runs, so when its time is up run resumes with
        // the one after it.
        const int index = m_next++;
        const Command &command = m_commands.at(index);
        switch (command.verb) {
        case Verb::Input:
            m_board->setInput(command.index, command.level);
            break;
        case Verb::Pulse:
            // The input goes on now and off in timeUp after ms.
            m_board->setInput(command.index, true);
            waitFor(index, command.ms);
            return;
        case Verb::Wait:
            waitFor(index, command.ms);
            return;
        case Verb::Await:
            if (awaitMet(command)) {
                emit logEntry(awaited(command) + QStringLiteral(" at once"));
                break;
            }
            // Starts the clock whose reading is logged when the await is met later.
            m_awaiting.start();
            // With ms -1 waitFor starts no timer, so only an output or link change can resume the
            // script.
            waitFor(index, command.ms);
            return;
        case Verb::Repeat:
            // Through the event loop: a pass whose awaits are all met at once must not keep the
            // board from answering the host.
            m_next = 0;
            // A zero timer returns to the event loop before the pass starts again at the first
            // command.
            waitFor(index, 0);
            return;
        case Verb::Quit:
            // m_next is already past quit, and finished is not emitted.
            emit quitRequested();
            return;
        }
    }
    emit finished();
}

void InputScript::waitFor(int command, int ms)
{
    m_current = command;
    // A negative ms leaves the timer stopped but still marks the command as pending.
    if (ms >= 0)
        m_timer.start(ms);
}

void InputScript::timeUp()
{
    const Command &command = m_commands.at(m_current);
    // Cleared before run, so outputsMayHaveChanged no longer acts on the command that just ended.
    m_current = -1;
    if (command.verb == Verb::Pulse) {
        m_board->setInput(command.index, false);
    } else if (command.verb == Verb::Await) {
        // On a timeout the output is still at the opposite of what was awaited: awaiting given
        // means it is still withheld.
        const QString still = command.level ? QStringLiteral("withheld") : QStringLiteral("given");
        emit logEntry(QStringLiteral("%1: timed out: output %2 still %3 after %4 ms, going on")
                              .arg(where(command), QString::number(command.index + 1), still,
                                   QString::number(command.ms)));
    }
    run();
}

void InputScript::outputsMayHaveChanged()
{
    // Output changes while nothing is pending, or while a pulse or wait runs, are ignored.
    if (m_current < 0)
        return;
    const Command &command = m_commands.at(m_current);
    if (command.verb != Verb::Await || !awaitMet(command))
        return;
    // Stopped so that timeUp cannot also fire for this await.
    m_timer.stop();
    m_current = -1;
    emit logEntry(awaited(command) + QStringLiteral(" after %1 ms").arg(m_awaiting.elapsed()));
    run();
}

bool InputScript::awaitMet(const Command &command) const
{
    const bool idleLevel = m_idleLevels[size_t(command.index)] != 0;
    // Example: awaiting given on index 3 with idle level 0 is met once the link is alive and
    // output bit 3 is 0.
    return m_board->permitGiven(command.index, idleLevel) == command.level;
}

// "robot.txt:3", the line of a command.
QString InputScript::where(const Command &command) const
{
    return QStringLiteral("%1:%2").arg(m_source, QString::number(command.line));
}

// "robot.txt:3: output 4 given": what the await on that line waits for.
QString InputScript::awaited(const Command &command) const
{
    return QStringLiteral("%1: output %2 %3")
            .arg(where(command), QString::number(command.index + 1),
                 command.level ? QStringLiteral("given") : QStringLiteral("withheld"));
}
