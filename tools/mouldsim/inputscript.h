#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVector>
#include <array>

class BoardSimulator;

// Plays the inputs of what stands around a press beyond the standard machine (a robot, an
// insert loader) on the simulated board, in step with the outputs the host sets: a list of
// commands run in order, once or over and over. README.md ("Scripts") describes the commands;
// inputs and outputs are numbered 1..10 there and in the log, 0..9 here.
//
// The script changes the board's inputs, and the board announces them (the machine logs them);
// what it waited for, and how long, it reports in logEntry. It lives in the board's thread.
class InputScript : public QObject
{
    Q_OBJECT

public:
    explicit InputScript(QObject *parent = nullptr);

    // Takes the commands of text, whose first line is numbered firstLine; source names the text
    // in errors and in the log. A bad line takes nothing and sets error to
    // "source:line: what is wrong".
    bool load(const QString &text, const QString &source, QString *error, int firstLine = 1);
    // The file's path is its source.
    bool loadFile(const QString &path, QString *error);

    // Plays the loaded commands from the first on board, whose outputs give their permits at
    // idleLevels. Once only.
    void start(BoardSimulator *board, const std::array<int, 10> &idleLevels);

signals:
    // An await met or given up, without the time: the log adds it.
    void logEntry(const QString &text);
    // The script came to `quit`.
    void quitRequested();
    // The script ran past its last command; one that repeats never does.
    void finished();

private:
    enum class Verb { Input, Pulse, Wait, Await, Repeat, Quit };
    struct Command
    {
        Verb verb = Verb::Quit;
        int line = 0;
        // The input or output, 0..9.
        int index = 0;
        // input: on; await: the permit given.
        bool level = false;
        // pulse and wait: their length; await: the timeout, or -1 to wait as long as it takes.
        int ms = -1;
    };

    static bool parseArguments(const QStringList &words, Command *command);
    void run();
    void waitFor(int command, int ms);
    void timeUp();
    void outputsMayHaveChanged();
    bool awaitMet(const Command &command) const;
    QString where(const Command &command) const;
    QString awaited(const Command &command) const;

    QString m_source;
    QVector<Command> m_commands;
    BoardSimulator *m_board = nullptr;
    std::array<int, 10> m_idleLevels {};
    int m_next = 0;
    // The command whose time runs (a pulse, a wait, an await, the turn of a repeat), or -1.
    int m_current = -1;
    QTimer m_timer;
    QElapsedTimer m_awaiting;
};
