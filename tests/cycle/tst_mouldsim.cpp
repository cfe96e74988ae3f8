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

private:
    // Starts mouldsim and a ControlPort on its pseudo-terminal; m_onEdge is called for every
    // rising edge of inputs 0..2, after m_mouldOpenings has counted it.
    bool start(const QStringList &arguments, const IoPortSettings &settings = steadySettings());
    QString summary() const { return m_log.filter(QStringLiteral("summary:")).value(0); }

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<ControlPort> m_port;
    QStringList m_log;
    int m_mouldOpenings = 0;
    std::function<void(int input)> m_onEdge;
};

void TestMouldSim::init()
{
    m_log.clear();
    m_mouldOpenings = 0;
    m_onEdge = nullptr;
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
    // This stand-in for the monitor judges nothing: it gives every permit from the start and
    // drives the clamp by the machine's signals alone.
    m_port->resetOutputs();
    m_port->commitOutputs();
    connect(m_port.get(), &ControlPort::sigInputChange, this, [this] {
        for (int input = 0; input < 3; ++input) {
            if (!m_port->takeInputEdge(input))
                continue;
            if (input == 0)
                ++m_mouldOpenings;
            if (m_onEdge)
                m_onEdge(input);
        }
    });
    m_port->start();
    return true;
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

QTEST_GUILESS_MAIN(TestMouldSim)
#include "tst_mouldsim.moc"
