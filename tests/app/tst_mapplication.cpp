/*
 * Tests how touches and idle timers behave on one real window over a built monitor. initTestCase
 * builds the window once in a temporary data folder, with Modbus on loopback at port 0. init then
 * resets the recorded host commands, the captured log lines and the global screenOff flag before
 * each test, because the window and timers carry over between tests.
 */
#include "app/mapplication.h"
#include "base/globals.h"
#include "base/operatorquestion.h"
#include "monitor/mouldmonitor.h"
#include "params/parametermanager.h"
#include "params/session.h"
#include "recordingcommands.h"
#include "ui/diveduradi.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// This is global because the message handler is a plain function with no object to write to.
QStringList touchLines;

// Start-up questions of the window's construction are declined.
class Decline : public OperatorQuestion
{
public:
    bool confirm(const QString &) override { return false; }
};

// Keeps only lines containing "touch once!". Every other message is swallowed, not printed.
void collectTouchLines(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("touch once!")))
        touchLines << message;
}

} // namespace

class TestMApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void touchRestartsTheIdleTimersAndLogsOncePerSecond();
    void firstTouchOnADarkScreenOnlyWakesIt();
    void idleTimersDarkenTheScreenAndLogOut();

private:
    QTemporaryDir m_dataFolder;
    std::unique_ptr<RecordingCommands> m_host;
    Decline m_questions;
    std::unique_ptr<MouldMonitor> m_monitor;
    std::unique_ptr<DiVeDuradi> m_window;
    QPushButton *m_button = nullptr;
};

void TestMApplication::initTestCase()
{
    // Done first, so that panel.ini and every file the monitor creates land in the temporary
    // folder.
    QVERIFY(QDir::setCurrent(m_dataFolder.path()));
    QSettings panel(QStringLiteral("panel.ini"), QSettings::IniFormat);
    panel.setValue(QStringLiteral("modbusAddress"), QStringLiteral("127.0.0.1"));
    panel.setValue(QStringLiteral("modbusPort"), 0);
    panel.sync();
    m_host = std::make_unique<RecordingCommands>();
    m_monitor = std::make_unique<MouldMonitor>(ParameterManager::instance(), m_questions);
    QVERIFY(m_monitor->build());
    m_window = std::make_unique<DiVeDuradi>(*m_monitor);
    // A child of the window, so clicks on it reach the window's and the application's event
    // handling.
    m_button = new QPushButton(QStringLiteral("start"), m_window.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Installed last, after the window is shown. init clears whatever is collected before each
    // test anyway.
    qInstallMessageHandler(collectTouchLines);
}

void TestMApplication::init()
{
    m_host->calls.clear();
    touchLines.clear();
    screenOff = false;
}

void TestMApplication::touchRestartsTheIdleTimersAndLogsOncePerSecond()
{
    SystemParameters &live = ParameterManager::instance().live();
    live.autoLogoutSeconds = 60;
    live.screenOffSeconds = 600;
    auto *logout = m_monitor->findChild<QTimer *>(QStringLiteral("logoutTimer"));
    auto *screenOffTimer = m_window->findChild<QTimer *>(QStringLiteral("screenOffTimer"));
    QVERIFY(logout && screenOffTimer);
    // Both timers are stopped here, so isActive below shows that the click started them again. The
    // intervals are seconds times 1000: 60 gives 60000 and 600 gives 600000.
    logout->stop();
    screenOffTimer->stop();

    QSignalSpy clicked(m_button, &QPushButton::clicked);
    QTest::mouseClick(m_button, Qt::LeftButton);
    QTest::mouseClick(m_button, Qt::LeftButton);

    QCOMPARE(clicked.count(), 2);
    // Two clicks in quick succession give two clicked signals but only one log line.
    QCOMPARE(touchLines.size(), 1);
    QVERIFY(logout->isActive());
    QCOMPARE(logout->interval(), 60000);
    QVERIFY(screenOffTimer->isActive());
    QCOMPARE(screenOffTimer->interval(), 600000);
    QVERIFY(m_host->calls.isEmpty());
}

void TestMApplication::firstTouchOnADarkScreenOnlyWakesIt()
{
    screenOff = true;
    QSignalSpy clicked(m_button, &QPushButton::clicked);

    // On a dark screen the first click is consumed: the button gets no clicked signal, and the
    // backlight is switched back on.
    QTest::mouseClick(m_button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!screenOff);
    QCOMPARE(m_host->calls,
             QStringList {QStringLiteral("write /sys/class/backlight/intel_backlight/bl_power 0")});

    QTest::mouseClick(m_button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

void TestMApplication::idleTimersDarkenTheScreenAndLogOut()
{
    SystemParameters &live = ParameterManager::instance().live();
    // With both limits at one second, the screen darkens and level 2 drops to 0 well within the 10
    // s waits.
    live.autoLogoutSeconds = 1;
    live.screenOffSeconds = 1;
    m_monitor->session().setLevel(2);
    m_window->restartIdleTimers();

    QTRY_VERIFY_WITH_TIMEOUT(screenOff, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_monitor->session().level(), 0, 10000);
    QCOMPARE(m_host->calls,
             QStringList {QStringLiteral("write /sys/class/backlight/intel_backlight/bl_power 1")});
}

int main(int argc, char *argv[])
{
    // MApplication is the application object, so every event of these tests passes through it.
    MApplication application(argc, argv);
    TestMApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mapplication.moc"
