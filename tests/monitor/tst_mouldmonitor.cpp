// The whole monitor without a panel: built from a data folder, run beside the simulated machine
// on a pseudo-terminal, and read by a Modbus host over loopback, as a plant's host reads it.

#include "../cycle/boardfixture.h"
#include "base/atomicfile.h"
#include "base/database.h"
#include "base/datafolders.h"
#include "base/freespacewatch.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "cycle/cameracore.h"
#include "cycle/customprocess.h"
#include "cycle/detectioncycle.h"
#include "monitor/mouldmonitor.h"
#include "params/parametergroups.h"
#include "params/parametermanager.h"
#include "params/session.h"
#include "recordingcommands.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"
#include "remote/modbusmap.h"
#include "tests/params/datafolder.h"
#include "tests/records/recordtestsupport.h"
#include "tests/support/demoscene.h"
#include "tools/mouldsim/machinesimulator.h"

#include <QSqlQuery>
#include <QtTest>
#include <cerrno>
#include <future>
#include <memory>
#include <modbus.h>

namespace {

constexpr int kTimeoutMs = 60000;
constexpr qint64 kMegabyte = 1024 * 1024;

// Nothing is asked without a panel; a question would be declined.
class NoOperator : public OperatorQuestion
{
public:
    bool confirm(const QString &text) override
    {
        asked << text;
        return false;
    }
    QStringList asked;
};

struct ModbusContext
{
    void operator()(modbus_t *context) const
    {
        modbus_close(context);
        modbus_free(context);
    }
};

// One holding register as libmodbus reads it; -1 without an answer.
int readRegister(quint16 port, int address)
{
    std::unique_ptr<modbus_t, ModbusContext> context(modbus_new_tcp("127.0.0.1", port));
    modbus_set_slave(context.get(), 1);
    quint16 value = 0;
    if (modbus_connect(context.get()) != 0
        || modbus_read_registers(context.get(), address, 1, &value) != 1)
        return -1;
    return value;
}

// Writes one holding register as libmodbus does, in a thread of its own while this thread's
// event loop carries the write out: 0 when it was answered normally, else the exception code
// (-1 without an answer).
int writeRegister(quint16 port, int address, quint16 value)
{
    std::future<int> host = std::async(std::launch::async, [=] {
        std::unique_ptr<modbus_t, ModbusContext> context(modbus_new_tcp("127.0.0.1", port));
        modbus_set_slave(context.get(), 1);
        modbus_set_response_timeout(context.get(), 30, 0);
        if (modbus_connect(context.get()) != 0)
            return -1;
        if (modbus_write_registers(context.get(), address, 1, &value) == 1)
            return 0;
        return errno > MODBUS_ENOBASE && errno <= MODBUS_ENOBASE + 0xFF ? errno - MODBUS_ENOBASE
                                                                        : -1;
    });
    const bool answered = QTest::qWaitFor(
            [&] { return host.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            kTimeoutMs);
    return answered ? host.get() : -1;
}

QStringList recordLines()
{
    return recordTexts(OperationRecord::recordFile());
}

QString groupDatabase(const QString &group)
{
    return DataFolders::groupFolder(group) + QStringLiteral("/PARAM.db");
}

// A group made from the current set by the panel's backup, which then becomes the current one.
bool backUp(const QString &group)
{
    return ParameterGroups().backupParameterGroup(group, false) == GroupResult::Done;
}

// A copy of the group from under another name, as a host's installer could leave it.
bool copyGroup(const QString &from, const QString &to)
{
    return QDir().mkpath(DataFolders::groupFolder(to))
            && QFile::copy(groupDatabase(from), groupDatabase(to));
}

bool emptyRegions(const QString &group, int camera, int detection)
{
    bool emptied = false;
    {
        QSqlQuery query(Database::open(groupDatabase(group), nullptr, true));
        emptied = Database::exec(query,
                                 QStringLiteral("update %1 set value='0' where name=?")
                                         .arg(DataFolders::regionTable(camera)),
                                 {QStringLiteral("detect%1").arg(detection)})
                && query.numRowsAffected() == 1;
    }
    Database::close(groupDatabase(group));
    return emptied;
}

} // namespace

class TestMouldMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void runsTheMachinesCyclesWithoutAPanel();
    void showsThePortErrorUntilThePortOpens();
    void reportsLowDiskSpaceOnceEachWay();
    void saysWhenAnAlarmCouldNotBeStored();
    void refusesAGroupThatWouldCheckNothing_data();
    void refusesAGroupThatWouldCheckNothing();
    void recordsWhoClearedTheCounters();
    // Last: the switch replaces the working set and asks for a restart.
    void switchesToAGroupWithRegions();

private:
    RecordingCommands m_host;
    QTemporaryDir m_folder;
    BoardFixture m_board;
    std::unique_ptr<MachineSimulator> m_machine;
    NoOperator m_questions;
    std::unique_ptr<MouldMonitor> m_monitor;
    std::unique_ptr<QSignalSpy> m_notices;
};

void TestMouldMonitor::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir::setCurrent(m_folder.path()));
    QString error;
    QVERIFY2(DemoScene::write(m_folder.path(), {}, &error), qPrintable(error));
    QVERIFY2(m_board.open(&error, 500), qPrintable(error));
    QVERIFY2(m_board.installIn(m_folder.path(), &error), qPrintable(error));
    // The board's port appears only after the monitor has started, as a USB serial adapter that
    // comes up late at boot.
    const QString link = QDir(m_folder.path()).filePath(BoardFixture::linkName());
    QVERIFY(QFile::remove(link));
    QSettings(QStringLiteral("panel.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("minFreeSpaceMB"), 500);
    QVERIFY(ParameterManager::instance().initialize() == ParameterStatus::Ready);

    // The groups a host may ask for, in name order after "default", the factory set without
    // regions: "mouldA" is the demo set and the current group.
    QVERIFY(backUp(QStringLiteral("mouldA")));
    QVERIFY(copyGroup(QStringLiteral("mouldA"), QStringLiteral("mouldB")));
    QVERIFY(emptyRegions(QStringLiteral("mouldB"), 0, 1));
    // Three detections by a custom IO process; the demo has regions in the first two.
    QVERIFY(copyGroup(QStringLiteral("mouldA"), QStringLiteral("mouldC")));
    QVERIFY(setRow(QStringLiteral("numFailDetect"), QStringLiteral("3 0 0 0 0 1 1 1"),
                   groupDatabase(QStringLiteral("mouldC"))));
    QVERIFY(setRow(CustomProcess::rowName(), QStringLiteral(R"({"detectCount": 3, "detectInfos": [
            {"detectIndex": 0, "trigSignal": 0, "isInOrder": true, "outputType": 1, "outputs": [1]},
            {"detectIndex": 1, "trigSignal": 2, "isInOrder": true, "outputType": 1, "outputs": [0]},
            {"detectIndex": 2, "trigSignal": 3, "isInOrder": true, "outputType": 1, "outputs": [0]}
            ]})"),
                   groupDatabase(QStringLiteral("mouldC"))));
    QVERIFY(QDir().mkpath(DataFolders::groupFolder(QStringLiteral("mouldD"))));
    QFile damaged(groupDatabase(QStringLiteral("mouldE")));
    QVERIFY(QDir().mkpath(DataFolders::groupFolder(QStringLiteral("mouldE")))
            && damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    QVERIFY(copyGroup(QStringLiteral("mouldA"), QStringLiteral("mouldF")));
    QCOMPARE(ParameterManager::instance().live().parameterGroup,
             ParameterGroups::groupNames().indexOf(QStringLiteral("mouldA")));

    // Nobody opens the door.
    m_machine = m_board.quickMachine();

    m_monitor = std::make_unique<MouldMonitor>(ParameterManager::instance(), m_questions);
    QVERIFY(m_monitor->build());
    m_notices = std::make_unique<QSignalSpy>(m_monitor.get(), &MouldMonitor::sigNotice);
    m_monitor->start();
    QTimer::singleShot(2500, m_monitor.get(), [this, link] {
        QString publishError;
        QVERIFY2(m_board.publish(link, &publishError), qPrintable(publishError));
    });
    QTRY_VERIFY_WITH_TIMEOUT(m_board.board().linkAlive(), kTimeoutMs);
    m_machine->start();
}

void TestMouldMonitor::cleanupTestCase()
{
    m_machine.reset();
    m_monitor.reset();
}

// No widget anywhere: the cycles are judged and counted, the permits follow the verdicts and a
// host reads that the monitor runs.
void TestMouldMonitor::runsTheMachinesCyclesWithoutAPanel()
{
    QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
    QVERIFY(m_questions.asked.isEmpty());
    QCOMPARE(cameraCount, 1);
    QVERIFY(!simulationMode);

    const CycleCounters &counters = m_monitor->counters();
    const int before = counters.totalCycles;
    QTRY_VERIFY_WITH_TIMEOUT(counters.totalCycles >= before + 2, kTimeoutMs);
    QCOMPARE(counters.cycles[0], counters.totalCycles);
    QCOMPARE(counters.totalNgCycles, 0);
    QVERIFY(m_monitor->cores().first()->resultOk());
    QVERIFY(m_monitor->cycle().cycleState() != DetectionCycle::Stopped);

    const quint16 port = m_monitor->modbus().server().serverPort();
    QCOMPARE(readRegister(port, ModbusMap::RunningRegister), 1);
    QCOMPARE(readRegister(port, ModbusMap::AlarmStopRegister), 0);
    // The check results of the last cycle: camera 1 and all cameras OK.
    QCOMPARE(readRegister(port, ModbusMap::CheckResultRegister), 1);
    QCOMPARE(readRegister(port, ModbusMap::CameraCheckRegister), 1);
}

// The port appeared after the start: its error named the device and the reason until the port
// opened.
void TestMouldMonitor::showsThePortErrorUntilThePortOpens()
{
    const QString portError = text(Msg::IoInitializationFailed) + QLatin1Char('\n')
            + text(Msg::IoPortCannotOpen)
                      .arg(QStringLiteral("./") + BoardFixture::linkName(),
                           qt_error_string(ENOENT));
    QList<bool> shown;
    for (const QList<QVariant> &notice : qAsConst(*m_notices)) {
        if (notice.at(0).toString() == portError)
            shown << notice.at(1).toBool();
    }
    QCOMPARE(shown, (QList<bool> {true, false}));
}

// One notice while the data folder's disk is low, withdrawn when space is back, and one record
// line each way; a disk that hovers just above the minimum stays low.
void TestMouldMonitor::reportsLowDiskSpaceOnceEachWay()
{
    FreeSpaceWatch &watch = m_monitor->freeSpace();
    QCOMPARE(watch.minimumBytes(), 500 * kMegabyte);
    auto available = std::make_shared<qint64>(4000 * kMegabyte);
    watch.setProbe([available](const QString &) { return std::optional<qint64>(*available); });
    watch.check();
    QVERIFY(!watch.low());

    QSignalSpy notices(m_monitor.get(), &MouldMonitor::sigNotice);
    QStringList lines;
    const QMetaObject::Connection recording =
            connect(&m_monitor->record(), &OperationRecord::sigRecorded, this,
                    [&lines](const QString &, const QString &line) { lines << line; });
    const QString notice = text(Msg::LowDiskSpace).arg(499).arg(500);
    const QString low = text(Msg::LowDiskSpaceRecord).arg(499);
    const QString back = text(Msg::DiskSpaceRecoveredRecord).arg(600);

    for (const qint64 megabytes : {499, 450, 520}) {
        *available = megabytes * kMegabyte + 1;
        watch.check();
    }
    QVERIFY(watch.low());
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0), (QList<QVariant> {notice, true}));
    QCOMPARE(lines.count(low), 1);

    *available = 600 * kMegabyte;
    watch.check();
    watch.check();
    QVERIFY(!watch.low());
    QCOMPARE(notices.count(), 2);
    QCOMPARE(notices.at(1), (QList<QVariant> {notice, false}));
    QCOMPARE(lines.count(low), 1);
    QCOMPARE(lines.count(back), 1);
    disconnect(recording);
}

// The cycle hands over why "alarm.txt" could not be written: the panel says that a restart would
// not bring the alarm back, once, until the alarm is stored or cleared.
void TestMouldMonitor::saysWhenAnAlarmCouldNotBeStored()
{
    QSignalSpy notices(m_monitor.get(), &MouldMonitor::sigNotice);
    QStringList lines;
    const QMetaObject::Connection recording =
            connect(&m_monitor->record(), &OperationRecord::sigRecorded, this,
                    [&lines](const QString &, const QString &line) { lines << line; });
    const QString reason = QStringLiteral("alarm.txt: No space left on device");
    const QString notice = text(Msg::AlarmNotStored).arg(reason);

    m_monitor->setAlarmNotStored(reason);
    m_monitor->setAlarmNotStored(reason);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0), (QList<QVariant> {notice, true}));
    QCOMPARE(lines.count(notice), 1);

    m_monitor->setAlarmNotStored(QString());
    QCOMPARE(notices.count(), 2);
    QCOMPARE(notices.at(1), (QList<QVariant> {notice, false}));
    QCOMPARE(lines.count(notice), 1);
    disconnect(recording);
}

void TestMouldMonitor::refusesAGroupThatWouldCheckNothing_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("reason");

    QTest::newRow("factory set") << QStringLiteral("default")
                                 << QStringLiteral("1号相机第1次检测没有区域");
    QTest::newRow("a detection without regions")
            << QStringLiteral("mouldB") << QStringLiteral("1号相机第2次检测没有区域");
    QTest::newRow("custom process with a third detection")
            << QStringLiteral("mouldC") << QStringLiteral("1号相机第3次检测没有区域");
    QTest::newRow("no parameter file") << QStringLiteral("mouldD") << QStringLiteral("无法读取");
    QTest::newRow("damaged parameter file")
            << QStringLiteral("mouldE") << QStringLiteral("无法读取");
}

// After the restart such a group would have the clamp wait on detections that judge nothing:
// a host cannot take the monitor there, and the record says who tried.
void TestMouldMonitor::refusesAGroupThatWouldCheckNothing()
{
    QFETCH(QString, group);
    QFETCH(QString, reason);

    const int current = m_monitor->parameters().parameterGroup;
    const QByteArray groupFile = AtomicFile::read(ParameterManager::groupNumberFile()).value();
    QSqlDatabase live = m_monitor->parameterManager().parameterDatabase();
    const int cycles = m_monitor->counters().totalCycles;
    const int seen = recordLines().size();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    if (reason == QStringLiteral("无法读取"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));

    const quint16 port = m_monitor->modbus().server().serverPort();
    const int number = ParameterGroups::groupNames().indexOf(group);
    QVERIFY(number >= 0 && number != current);
    QCOMPARE(writeRegister(port, ModbusMap::SwitchGroupCommand, quint16(number)), 4);

    QVERIFY(m_host.calls.isEmpty());
    QCOMPARE(m_monitor->parameters().parameterGroup, current);
    QCOMPARE(AtomicFile::read(ParameterManager::groupNumberFile()).value(), groupFile);
    const QStringList lines = recordLines().mid(seen).filter(QStringLiteral("127.0.0.1"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("“%1”").arg(group))
                     && lines.first().contains(reason),
             qPrintable(lines.first()));
    // The live parameter database kept its connection and the monitor goes on judging.
    QVERIFY(live.isOpen());
    QSqlQuery query(live);
    QVERIFY(query.exec(QStringLiteral("select count(*) from sysparam")) && query.next());
    QTRY_VERIFY_WITH_TIMEOUT(m_monitor->counters().totalCycles > cycles, kTimeoutMs);
    QCOMPARE(readRegister(port, ModbusMap::RunningRegister), 1);
}

void TestMouldMonitor::recordsWhoClearedTheCounters()
{
    const int seen = recordLines().size();
    const quint16 port = m_monitor->modbus().server().serverPort();
    QCOMPARE(writeRegister(port, ModbusMap::ClearCountersCommand, 1), 0);
    const QStringList lines = recordLines().mid(seen).filter(QStringLiteral("127.0.0.1"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(text(Msg::CountCleared)), qPrintable(lines.first()));
}

void TestMouldMonitor::switchesToAGroupWithRegions()
{
    const int seen = recordLines().size();
    const int number = ParameterGroups::groupNames().indexOf(QStringLiteral("mouldF"));
    QCOMPARE(writeRegister(m_monitor->modbus().server().serverPort(), ModbusMap::SwitchGroupCommand,
                           quint16(number)),
             0);
    QCOMPARE(m_host.calls, QStringList {QStringLiteral("restart")});
    QCOMPARE(m_monitor->parameters().parameterGroup, number);
    const QStringList lines = recordLines().mid(seen).filter(QStringLiteral("127.0.0.1"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(text(Msg::GroupRestoredTo).arg(QStringLiteral("mouldF"))),
             qPrintable(lines.first()));
}

QTEST_GUILESS_MAIN(TestMouldMonitor)
#include "tst_mouldmonitor.moc"
