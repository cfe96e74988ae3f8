#include "cycle/controlport.h"

#include <QtTest>
#include <functional>

namespace {

constexpr int kTimeoutMs = 30000;

// Fast machine timings; a test adds its scenario.
const QStringList kFastMachine {"--inject-ms", "150", "--open-ms",  "100", "--eject-delay-ms", "50",
                                "--eject-ms",  "100", "--close-ms", "100"};

// The tests that do not hang the monitor on purpose keep its watchdog out of the way.
IoPortSettings steadySettings()
{
    IoPortSettings settings;
    settings.watchdogTimeoutMs = 120000;
    return settings;
}

} // namespace

// The mouldsim program run against a ControlPort that plays the monitor's part.
class TestMouldSim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void runsCyclesAgainstTheMonitor();
    void partLeftInTheMould_data();
    void partLeftInTheMould();
    void withholdsPermitsWhileTheLinkIsSilent();
    void scriptedInputsReachTheMonitorInOrder();
    void awaitFollowsTheMonitorsOutput_data();
    void awaitFollowsTheMonitorsOutput();
    void standardInputPlaysInputs();
    void badScriptLineStopsBeforeTheRun_data();
    void badScriptLineStopsBeforeTheRun();

private:
    // Starts mouldsim and a ControlPort on its pseudo-terminal, which gives every permit but
    // those in m_withheldAtStart; m_onEdge is called for every rising edge of inputs 0..7, after
    // m_mouldOpenings has counted it.
    bool start(const QStringList &arguments, const IoPortSettings &settings = steadySettings());
    QString summary() const { return m_log.filter(QStringLiteral("summary:")).value(0); }
    // The first log line that contains text, or -1.
    int logIndex(const QString &text) const;
    QStringList loggedInputChanges() const;
    QString scriptFile(const QString &text);

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<ControlPort> m_port;
    QStringList m_log;
    int m_mouldOpenings = 0;
    QList<int> m_withheldAtStart;
    std::function<void(int input)> m_onEdge;
    // Each input word the monitor saw, as the numbers (1..10) of the inputs on: "5 10".
    QStringList m_inputWords;
};

void TestMouldSim::init()
{
    m_log.clear();
    m_mouldOpenings = 0;
    m_withheldAtStart.clear();
    m_onEdge = nullptr;
    m_inputWords.clear();
    m_process = std::make_unique<QProcess>();
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, [this] {
        while (m_process->canReadLine())
            m_log << QString::fromUtf8(m_process->readLine()).trimmed();
    });
}

void TestMouldSim::cleanup()
{
    m_port.reset();
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        m_process->waitForFinished(kTimeoutMs);
    }
    m_process.reset();
}

bool TestMouldSim::start(const QStringList &arguments, const IoPortSettings &settings)
{
    m_process->start(QStringLiteral(MOULDSIM_PATH), arguments);
    if (!QTest::qWaitFor([this] { return !m_log.isEmpty(); }, kTimeoutMs))
        return false;
    const QRegularExpressionMatch board =
            QRegularExpression(QStringLiteral("board on (\\S+)")).match(m_log.first());
    if (!board.hasMatch())
        return false;
    IoPortSettings portSettings = settings;
    portSettings.devicePath = board.captured(1);
    m_port = std::make_unique<ControlPort>(portSettings, IoEncoding());
    // This stand-in for the monitor judges nothing: it gives every permit from the start (but
    // those a test withholds) and drives the outputs by the board's inputs alone.
    m_port->resetOutputs();
    for (int output : qAsConst(m_withheldAtStart))
        m_port->setOutput(output, true);
    m_port->commitOutputs();
    connect(m_port.get(), &ControlPort::sigInputChange, this, [this] {
        for (int input = 0; input < ControlPort::kEdgeInputs; ++input) {
            if (!m_port->takeInputEdge(input))
                continue;
            if (input == 0)
                ++m_mouldOpenings;
            if (m_onEdge)
                m_onEdge(input);
        }
        QStringList active;
        for (int input = 0; input < IoEncoding::kInputs; ++input) {
            if (m_port->isInputActive(input))
                active << QString::number(input + 1);
        }
        const QString word = active.join(QLatin1Char(' '));
        if (m_inputWords.isEmpty() || m_inputWords.last() != word)
            m_inputWords << word;
    });
    m_port->start();
    return true;
}

int TestMouldSim::logIndex(const QString &text) const
{
    for (int i = 0; i < m_log.size(); ++i) {
        if (m_log[i].contains(text))
            return i;
    }
    return -1;
}

QStringList TestMouldSim::loggedInputChanges() const
{
    static const QRegularExpression change(QStringLiteral(" (input \\d+ o(n|ff))$"));
    QStringList changes;
    for (const QString &line : m_log) {
        const QRegularExpressionMatch match = change.match(line);
        if (match.hasMatch())
            changes << match.captured(1);
    }
    return changes;
}

QString TestMouldSim::scriptFile(const QString &text)
{
    QFile file(m_folder.filePath(QStringLiteral("script.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        return QString();
    return file.fileName();
}

void TestMouldSim::runsCyclesAgainstTheMonitor()
{
    // As the cycle does: the clamp is withheld when the mould opens and released once the
    // ejector is back.
    m_onEdge = [this](int input) {
        if (input != 0 && input != 2)
            return;
        m_port->setOutput(0, input == 0);
        m_port->commitOutputs();
    };
    QVERIFY(start(kFastMachine + QStringList {"--cycles", "3"}));
    QTRY_COMPARE_WITH_TIMEOUT(m_process->state(), QProcess::NotRunning, kTimeoutMs);
    QCOMPARE(m_process->exitCode(), 0);

    QCOMPARE(m_mouldOpenings, 3);
    QCOMPARE(m_log.filter(QStringLiteral(" input 1 Open on")).size(), 3);
    QCOMPARE(m_log.filter(QStringLiteral(" input 3 Back off")).size(), 3);
    QCOMPARE(m_log.filter(QStringLiteral(" output 1 Clmp level 0, permit withheld")).size(), 3);
    QVERIFY(summary().startsWith(QStringLiteral("summary: cycles run 3, mould closed 3, "
                                                "clamp permit withheld 3, longest wait ")));
    QVERIFY(summary().endsWith(QStringLiteral("closed on a part left in the mould 0")));
}

void TestMouldSim::partLeftInTheMould_data()
{
    QTest::addColumn<bool>("monitorSeesThePart");
    QTest::addColumn<QString>("closedOnPart");

    QTest::newRow("monitor withholds the clamp") << true << "0";
    QTest::newRow("monitor releases the clamp") << false << "1";
}

void TestMouldSim::partLeftInTheMould()
{
    QFETCH(bool, monitorSeesThePart);

    // In cycle 2 a part stays in the mould. A monitor that sees it keeps the clamp withheld
    // until the operator has opened the safety door to take it out.
    m_onEdge = [&](int input) {
        const bool stuckCycle = m_mouldOpenings == 2 && monitorSeesThePart;
        if (input == 0) {
            m_port->setOutput(0, true);
        } else if (input == 1 && stuckCycle && m_port->doorOpened()) {
            m_port->setOutput(0, false);
        } else if (input == 2 && !stuckCycle) {
            m_port->setOutput(0, false);
        } else {
            return;
        }
        m_port->commitOutputs();
    };
    QVERIFY(start(kFastMachine
                  + QStringList {"--cycles", "3", "--stuck-part-cycle", "2", "--operator-ms", "300",
                                 "--door-ms", "300"}));
    QTRY_COMPARE_WITH_TIMEOUT(m_process->state(), QProcess::NotRunning, kTimeoutMs);

    QFETCH(QString, closedOnPart);
    QVERIFY2(summary().endsWith(QStringLiteral("closed on a part left in the mould ")
                                + closedOnPart),
             qPrintable(summary()));
    QCOMPARE(m_log.filter(QStringLiteral("a part is left in the mould")).size(), 1);
    if (monitorSeesThePart) {
        QCOMPARE(m_log.filter(QStringLiteral("operator took the part out")).size(), 1);
        const QRegularExpressionMatch wait =
                QRegularExpression(QStringLiteral("longest wait (\\d+) ms")).match(summary());
        QVERIFY(wait.captured(1).toInt() >= 600);
    }
}

void TestMouldSim::withholdsPermitsWhileTheLinkIsSilent()
{
    // The monitor hangs when the mould opens; the ejector comes back long after its watchdog
    // has stopped the exchange, so the board has withheld the clamp permit by then.
    IoPortSettings settings;
    settings.watchdogTimeoutMs = 500;
    QTimer steps;
    m_onEdge = [&](int input) {
        if (input == 0)
            steps.stop();
    };
    QVERIFY(start(QStringList {"--cycles", "1", "--inject-ms", "300", "--open-ms", "100",
                               "--eject-delay-ms", "50", "--eject-ms", "3000", "--close-ms", "100",
                               "--link-timeout-ms", "200"},
                  settings));
    connect(&steps, &QTimer::timeout, m_port.get(), &ControlPort::refreshWatchdog);
    steps.start(50);

    QTRY_VERIFY_WITH_TIMEOUT(
            !m_log.filter(QStringLiteral("waiting for the clamp permit")).isEmpty(), kTimeoutMs);
    QVERIFY(!m_log.filter(QStringLiteral("link: silent, all permits withheld")).isEmpty());
    QVERIFY(m_log.filter(QStringLiteral("mould closing")).isEmpty());

    // The monitor steps again: the board hears it and the machine closes.
    steps.start(50);
    QTRY_COMPARE_WITH_TIMEOUT(m_process->state(), QProcess::NotRunning, kTimeoutMs);
    QVERIFY2(summary().startsWith(QStringLiteral("summary: cycles run 1, mould closed 1, "
                                                 "clamp permit withheld 1")),
             qPrintable(summary()));
}

void TestMouldSim::scriptedInputsReachTheMonitorInOrder()
{
    // Every level lasts long enough for the monitor's 5 ms polls on a busy machine; input 10 is
    // the last bit of the word.
    const QString script = scriptFile(QStringLiteral("# an insert loader\n"
                                                     "\n"
                                                     "input 10 on   # ready\n"
                                                     "wait 400\n"
                                                     "pulse 5 400\n"
                                                     "wait 400\n"
                                                     "input 10 off\n"
                                                     "wait 400\n"
                                                     "quit\n"));
    QVERIFY(start({"--no-machine", "--wait-for-host", "--script", script}));
    QTRY_COMPARE_WITH_TIMEOUT(m_process->state(), QProcess::NotRunning, kTimeoutMs);
    QCOMPARE(m_process->exitCode(), 0);

    QCOMPARE(m_inputWords, QStringList({"10", "5 10", "10", ""}));
    QCOMPARE(loggedInputChanges(),
             QStringList({"input 10 on", "input 5 on", "input 5 off", "input 10 off"}));
}

void TestMouldSim::awaitFollowsTheMonitorsOutput_data()
{
    QTest::addColumn<bool>("monitorGives");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("firstAwait");

    QTest::newRow("monitor gives output 4")
            << true << 20000 << "script.txt:1: output 4 given after";
    QTest::newRow("monitor keeps it withheld")
            << false << 500
            << "script.txt:1: timed out: output 4 still withheld after 500 ms, going on";
}

void TestMouldSim::awaitFollowsTheMonitorsOutput()
{
    QFETCH(bool, monitorGives);
    QFETCH(int, timeoutMs);

    // A robot that places an insert once output 4 lets it in, and the monitor that takes the
    // insert's report on input 5 by withholding output 4 again.
    m_withheldAtStart = {3};
    m_onEdge = [this](int input) {
        if (input != 4)
            return;
        m_port->setOutput(3, true);
        m_port->commitOutputs();
    };
    const QString script = scriptFile(QStringLiteral("await output 4 given %1\n"
                                                     "pulse 5 400\n"
                                                     "await output 4 withheld\n"
                                                     "wait 400\n"
                                                     "input 6 on\n"
                                                     "wait 400\n"
                                                     "quit\n")
                                              .arg(timeoutMs));
    QVERIFY(start({"--no-machine", "--wait-for-host", "--script", script}));
    // The script runs from the link's first frame; a script that ignored its await would have
    // pulsed long before the monitor gives output 4.
    QVERIFY(QTest::qWaitFor(
            [this] { return logIndex(QStringLiteral("link: the host is polling")) >= 0; },
            kTimeoutMs));
    if (monitorGives) {
        QTimer::singleShot(300, m_port.get(), [this] {
            m_port->setOutput(3, false);
            m_port->commitOutputs();
        });
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_process->state(), QProcess::NotRunning, kTimeoutMs);
    QCOMPARE(m_process->exitCode(), 0);

    QCOMPARE(m_inputWords, QStringList({"5", "", "6"}));
    const QByteArray log = m_log.join(QLatin1Char('\n')).toUtf8();
    const int pulse = logIndex(QStringLiteral(" input 5 on"));
    QFETCH(QString, firstAwait);
    QVERIFY2(logIndex(firstAwait) >= 0 && logIndex(firstAwait) < pulse, log.constData());
    const int given = logIndex(QStringLiteral(" output 4 level 1"));
    QCOMPARE(given >= 0 && given < pulse, monitorGives);
    // The monitor withheld output 4 again on the pulse's edge; the second await saw it.
    const int withheld = logIndex(QStringLiteral("script.txt:3: output 4 withheld"));
    QVERIFY2(withheld > pulse && withheld < logIndex(QStringLiteral(" input 6 on")),
             log.constData());
}

void TestMouldSim::standardInputPlaysInputs()
{
    QVERIFY(start({"--no-machine"}));
    m_process->write("input 11 on\ninput 7 on\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_inputWords, QStringList({"7"}), kTimeoutMs);
    // A pulse holds up nothing: the line after it runs at once.
    m_process->write("pulse 8 400\ninput 9 on\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_inputWords.value(m_inputWords.size() - 1), QStringLiteral("7 9"),
                              kTimeoutMs);
    m_process->write("quit\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_process->state(), QProcess::NotRunning, kTimeoutMs);
    QCOMPARE(m_process->exitCode(), 0);

    QVERIFY2(m_inputWords.contains(QStringLiteral("7 8 9")),
             qPrintable(m_inputWords.join(QStringLiteral(" | "))));
    QCOMPARE(loggedInputChanges(),
             QStringList({"input 7 on", "input 8 on", "input 9 on", "input 8 off"}));
    const QString errors = QString::fromUtf8(m_process->readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("standard input:1: expected input N on|off (N 1..10)")),
             qPrintable(errors));
}

void TestMouldSim::badScriptLineStopsBeforeTheRun_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown command") << "input 4 on\nwait 100\njump 1\n"
                                     << ":3: unknown command \"jump\"";
    // Comments and blank lines count.
    QTest::newRow("pulse without its length") << "# robot\n\npulse 5\n"
                                              << ":3: expected pulse N MS (N 1..10, MS 1 or more)";
    QTest::newRow("input beyond 10") << "input 11 on\n"
                                     << ":1: expected input N on|off";
    QTest::newRow("await of an input") << "await input 4 given\n"
                                       << ":1: expected await output N";
    QTest::newRow("await with a negative timeout") << "wait 10\nawait output 4 given -1\n"
                                                   << ":2: expected await output N";
    QTest::newRow("repeat that would spin") << "input 5 on\ninput 5 off\nrepeat\n"
                                            << ":3: repeat needs a pulse, wait or await";
    QTest::newRow("command after repeat") << "wait 100\nrepeat\n# fine\ninput 5 on\n"
                                          << ":4: nothing but comments may follow repeat";
}

void TestMouldSim::badScriptLineStopsBeforeTheRun()
{
    QFETCH(QString, script);
    QFETCH(QString, message);

    const QString path = scriptFile(script);
    m_process->start(QStringLiteral(MOULDSIM_PATH), {"--script", path});
    QVERIFY(m_process->waitForFinished(kTimeoutMs));
    QCOMPARE(m_process->exitCode(), 2);
    const QString errors = QString::fromUtf8(m_process->readAllStandardError());
    QVERIFY2(errors.startsWith(QStringLiteral("mouldsim: ") + path + message), qPrintable(errors));
    // Nothing ran: the board was never offered.
    QVERIFY(m_log.isEmpty() && m_process->readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TestMouldSim)
#include "tst_mouldsim.moc"
