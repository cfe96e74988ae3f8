// The monitor program started, killed and started again beside the simulated machine: whatever
// moment it comes back at, the machine never gets a permit that a check of this run did not
// earn. Both programs run as they do in a plant, as processes in one data folder, the machine
// on a pseudo-terminal and the registers read by libmodbus over loopback.

#include <QImage>
#include <QTcpServer>
#include <QtTest>
#include <csignal>
#include <memory>
#include <modbus.h>

namespace {

constexpr int kTimeoutMs = 60000;

// The outputs' initial states of the default parameters: clamp and ejector idle at level 0.
const QString kIdleLevels = QStringLiteral("0010000000");

// The serial port locks a device by its name: suites that run at the same time each use their
// own.
QString linkName()
{
    return QStringLiteral("ttyIO-%1").arg(QCoreApplication::applicationPid());
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct ModbusContext
{
    void operator()(modbus_t *context) const
    {
        modbus_close(context);
        modbus_free(context);
    }
};

} // namespace

class TestRestartSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void alarmSurvivesTheMonitorsEnd_data();
    void alarmSurvivesTheMonitorsEnd();
    void mouldOpenAtStartIsCheckedBeforeAnyPermit_data();
    void mouldOpenAtStartIsCheckedBeforeAnyPermit();
    void stopSignalEndsTheMonitorAtAnyMoment_data();
    void stopSignalEndsTheMonitorAtAnyMoment();

private:
    bool startMachine(const QStringList &options);
    bool startMonitor(const QString &folder = QString());
    void endMonitor(bool kill);
    // Whether the monitor's log in folder has a line with text.
    static bool monitorLogged(const QString &folder, const QString &text);
    // The machine's summary after it was told to quit.
    QString endMachine();
    bool machineSaid(const QString &text, int count = 1);
    // Register 1 (alarm stop) as a host reads it; -1 while the monitor does not answer.
    int alarmRegister();
    int machineLinesWith(const QString &text) const;

    QTemporaryDir m_folder;
    quint16 m_modbusPort = 0;
    std::unique_ptr<QProcess> m_machine;
    std::unique_ptr<QProcess> m_monitor;
    QStringList m_machineLog;
};

void TestRestartSafety::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QCOMPARE(QProcess::execute(QStringLiteral(MAKEDATA), {m_folder.path()}), 0);
    QCOMPARE(QProcess::execute(QStringLiteral(MOULDGEN),
                               {QStringLiteral("--regions"), QStringLiteral("--size"),
                                QStringLiteral("640x512"), m_folder.path()}),
             0);
    m_modbusPort = freePort();
    QVERIFY(m_modbusPort != 0);
    QSettings panel(m_folder.filePath(QStringLiteral("panel.ini")), QSettings::IniFormat);
    panel.setValue(QStringLiteral("ioDevice"), QStringLiteral("./") + linkName());
    panel.setValue(QStringLiteral("modbusAddress"), QStringLiteral("127.0.0.1"));
    panel.setValue(QStringLiteral("modbusPort"), m_modbusPort);
}

void TestRestartSafety::init()
{
    QFile::remove(m_folder.filePath(QStringLiteral("alarm.txt")));
    m_machineLog.clear();
}

void TestRestartSafety::cleanup()
{
    if (m_monitor)
        endMonitor(true);
    if (m_machine) {
        m_machine->kill();
        m_machine->waitForFinished();
        m_machine.reset();
    }
}

bool TestRestartSafety::startMachine(const QStringList &options)
{
    m_machine = std::make_unique<QProcess>();
    m_machine->setWorkingDirectory(m_folder.path());
    m_machine->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_machine.get(), &QProcess::readyReadStandardOutput, this, [this] {
        while (m_machine->canReadLine()) {
            const QString line = QString::fromUtf8(m_machine->readLine()).trimmed();
            m_machineLog << line;
            qInfo("machine: %s", qPrintable(line));
        }
    });
    // The operator never comes by himself: the tests send him. The mould opens slowly enough
    // for the replay cameras to show the new scene on a loaded machine.
    m_machine->start(QStringLiteral(MOULDSIM),
                     QStringList {QStringLiteral("--link"), QStringLiteral("./") + linkName(),
                                  QStringLiteral("--scene-file"),
                                  QStringLiteral("./replay/scene.txt"),
                                  QStringLiteral("--idle-levels"), kIdleLevels,
                                  QStringLiteral("--operator-ms"), QStringLiteral("0"),
                                  QStringLiteral("--inject-ms"), QStringLiteral("1000"),
                                  QStringLiteral("--open-ms"), QStringLiteral("2000"),
                                  QStringLiteral("--close-ms"), QStringLiteral("500")}
                             + options);
    return m_machine->waitForStarted() && machineSaid(QStringLiteral("mouldsim: board on"));
}

bool TestRestartSafety::startMonitor(const QString &folder)
{
    m_monitor = std::make_unique<QProcess>();
    m_monitor->setWorkingDirectory(folder.isEmpty() ? m_folder.path() : folder);
    m_monitor->setProcessChannelMode(QProcess::ForwardedChannels);
    m_monitor->start(QStringLiteral(MOULDMONITOR), {});
    return m_monitor->waitForStarted();
}

void TestRestartSafety::endMonitor(bool kill)
{
    if (kill)
        m_monitor->kill();
    else
        m_monitor->terminate();
    m_monitor->waitForFinished(kTimeoutMs);
    m_monitor.reset();
}

bool TestRestartSafety::monitorLogged(const QString &folder, const QString &text)
{
    const QDir logs(QDir(folder).filePath(QStringLiteral("cnt_net/workspace/LOG")));
    for (const QString &name : logs.entryList({QStringLiteral("log*")}, QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text))
            return true;
    }
    return false;
}

QString TestRestartSafety::endMachine()
{
    m_machine->write("quit\n");
    m_machine->waitForFinished(kTimeoutMs);
    m_machine->readAllStandardOutput();
    const auto summary =
            std::find_if(m_machineLog.crbegin(), m_machineLog.crend(),
                         [](const QString &line) { return line.startsWith("summary"); });
    return summary == m_machineLog.crend() ? QString() : *summary;
}

int TestRestartSafety::machineLinesWith(const QString &text) const
{
    int count = 0;
    for (const QString &line : m_machineLog)
        count += line.contains(text) ? 1 : 0;
    return count;
}

bool TestRestartSafety::machineSaid(const QString &text, int count)
{
    return QTest::qWaitFor([&] { return machineLinesWith(text) >= count; }, kTimeoutMs);
}

int TestRestartSafety::alarmRegister()
{
    std::unique_ptr<modbus_t, ModbusContext> context(modbus_new_tcp("127.0.0.1", m_modbusPort));
    modbus_set_slave(context.get(), 1);
    quint16 value = 0;
    if (modbus_connect(context.get()) != 0
        || modbus_read_registers(context.get(), 1, 1, &value) != 1)
        return -1;
    return value;
}

void TestRestartSafety::alarmSurvivesTheMonitorsEnd_data()
{
    QTest::addColumn<bool>("kill");
    QTest::newRow("killed") << true;
    QTest::newRow("stopped by SIGTERM") << false;
}

// The part left in the first cycle holds the alarm; the monitor ends and starts again while the
// machine waits to close. The alarm must be back, and the clamp permit must wait for the
// operator to take the part out and the door's re-check to pass.
void TestRestartSafety::alarmSurvivesTheMonitorsEnd()
{
    QFETCH(bool, kill);
    QVERIFY(startMachine({QStringLiteral("--stuck-part-cycle"), QStringLiteral("1"),
                          QStringLiteral("--wait-for-host")}));
    QVERIFY(startMonitor());
    QVERIFY(machineSaid(QStringLiteral("a part is left in the mould")));
    QVERIFY(machineSaid(QStringLiteral("Alrm level 0, alarm on")));
    QTRY_COMPARE_WITH_TIMEOUT(alarmRegister(), 2, kTimeoutMs);

    endMonitor(kill);
    QVERIFY(machineSaid(QStringLiteral("link: silent")));
    const int linksBefore = machineLinesWith(QStringLiteral("link: the host is polling"));
    QVERIFY(startMonitor());
    QVERIFY(machineSaid(QStringLiteral("link: the host is polling"), linksBefore + 1));
    // The new monitor's first frames withhold both permits, and it shows the alarm again.
    QVERIFY(m_machineLog.filter(QStringLiteral("link: the host is polling"))
                    .last()
                    .endsWith(QStringLiteral("clamp permit withheld, ejector permit withheld")));
    QTRY_COMPARE_WITH_TIMEOUT(alarmRegister(), 2, kTimeoutMs);
    QCOMPARE(machineLinesWith(QStringLiteral("mould closing")), 0);

    // The operator takes the part out; the door's re-check clears the alarm and the machine
    // closes an empty mould.
    m_machine->write("take\n");
    QVERIFY(machineSaid(QStringLiteral("mould closing")));
    QTRY_COMPARE_WITH_TIMEOUT(alarmRegister(), 0, kTimeoutMs);
    QVERIFY(!QFileInfo::exists(m_folder.filePath(QStringLiteral("alarm.txt"))));
    const QString summary = endMachine();
    QVERIFY2(summary.endsWith(QStringLiteral("closed on a part left in the mould 0")),
             qPrintable(summary));
}

void TestRestartSafety::mouldOpenAtStartIsCheckedBeforeAnyPermit_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("alarm");
    QTest::newRow("part left in the mould") << QStringLiteral("stuck-part") << 2;
    QTest::newRow("empty mould") << QStringLiteral("good") << 0;
}

// The monitor starts beside a machine that stands open: no permit before the cavity check of
// the current scene, which finds a part left in it and passes an empty mould.
void TestRestartSafety::mouldOpenAtStartIsCheckedBeforeAnyPermit()
{
    QFETCH(QString, scene);
    QFETCH(int, alarm);
    QVERIFY(startMachine({QStringLiteral("--start-open"), scene}));
    QVERIFY(machineSaid(QStringLiteral("waiting for the clamp permit")));
    QVERIFY(startMonitor());
    QVERIFY(machineSaid(QStringLiteral("link: the host is polling")));
    QVERIFY(m_machineLog.filter(QStringLiteral("link: the host is polling"))
                    .first()
                    .endsWith(QStringLiteral("clamp permit withheld, ejector permit withheld")));
    QTRY_COMPARE_WITH_TIMEOUT(alarmRegister(), alarm, kTimeoutMs);
    if (alarm) {
        QCOMPARE(machineLinesWith(QStringLiteral("mould closing")), 0);
        m_machine->write("take\n");
    }
    QVERIFY(machineSaid(QStringLiteral("mould closing")));
    // And the next cycle runs as usual.
    QVERIFY(machineSaid(QStringLiteral("mould closing"), 2));
    const QString summary = endMachine();
    QVERIFY2(summary.endsWith(QStringLiteral("closed on a part left in the mould 0")),
             qPrintable(summary));
}

void TestRestartSafety::stopSignalEndsTheMonitorAtAnyMoment_data()
{
    QTest::addColumn<QString>("moment");
    QTest::newRow("a question open at start") << QStringLiteral("question");
    QTest::newRow("a cycle running") << QStringLiteral("cycle");
    QTest::newRow("alarm images being written") << QStringLiteral("images");
}

// A service manager stops the monitor with SIGTERM whatever it is doing: it ends in an orderly
// way (exit code 0, its databases sound) and never waits for an answer nobody will give.
void TestRestartSafety::stopSignalEndsTheMonitorAtAnyMoment()
{
    QFETCH(QString, moment);
    // A data folder without a camera asks whether to clear the serial binding.
    QTemporaryDir fresh;
    QString folder = m_folder.path();
    if (moment == QLatin1String("question")) {
        QCOMPARE(QProcess::execute(QStringLiteral(MAKEDATA), {fresh.path()}), 0);
        folder = fresh.path();
        QVERIFY(startMonitor(folder));
        QVERIFY(QTest::qWaitFor(
                [&] { return monitorLogged(folder, QStringLiteral("Asking the operator")); },
                kTimeoutMs));
    } else if (moment == QLatin1String("cycle")) {
        QVERIFY(startMachine({QStringLiteral("--wait-for-host")}));
        QVERIFY(startMonitor());
        QVERIFY(machineSaid(QStringLiteral("mould closing"), 2));
        QVERIFY(machineSaid(QStringLiteral("mould open"), 3));
    } else {
        // The alarm's NG images go to the writer when the re-check clears the alarm.
        QVERIFY(startMachine({QStringLiteral("--stuck-part-cycle"), QStringLiteral("1"),
                              QStringLiteral("--wait-for-host")}));
        QVERIFY(startMonitor());
        QTRY_COMPARE_WITH_TIMEOUT(alarmRegister(), 2, kTimeoutMs);
        m_machine->write("take\n");
        QTRY_COMPARE_WITH_TIMEOUT(alarmRegister(), 0, kTimeoutMs);
    }

    QElapsedTimer stopping;
    stopping.start();
    m_monitor->terminate();
    QVERIFY(m_monitor->waitForFinished(kTimeoutMs));
    qInfo("The monitor ended %lld ms after SIGTERM", stopping.elapsed());
    QCOMPARE(m_monitor->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_monitor->exitCode(), 0);
    m_monitor.reset();
    QVERIFY(monitorLogged(folder, QStringLiteral("Stop requested by a signal")));
    const QDir data(folder);
    QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("PARAM.db-journal"))));
    // Every alarm image on disk is whole.
    QDirIterator images(data.filePath(QStringLiteral("alarmimage")), {QStringLiteral("*.jpg")},
                        QDir::Files, QDirIterator::Subdirectories);
    while (images.hasNext()) {
        const QString image = images.next();
        QVERIFY2(!QImage(image).isNull(), qPrintable(image));
    }
}

QTEST_GUILESS_MAIN(TestRestartSafety)
#include "tst_restartsafety.moc"
