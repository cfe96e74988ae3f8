/*
 * Checks which lamp writes StatusLamps makes as a DetectionCycle is started and stopped, judges OK
 * and NG, reaches the end of a result's showing time, and resamples. The GPIO library comes from
 * FAKE_LAMPS, and its fakeLampWrites function gives what was written since its last call, so each
 * call to writes also empties the log. Each row builds a fresh cycle with one camera core and
 * drains the log. It then builds the lamps, runs an optional before step and drains again. Last it
 * runs the action and compares only the writes that action caused.
 */
#include "base/globals.h"
#include "base/gpiolibrary.h"
#include "base/operatorquestion.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "cycle/detectioncycle.h"
#include "ui/statuslamps.h"
#include "viewfixture.h"

#include <QLibrary>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper bound for the waits on the cycle's state after a start, stop or resample.
constexpr int kTimeoutMs = 10000;

class YesQuestion : public OperatorQuestion
{
public:
    // Every question is answered yes, so steps that ask the operator go ahead.
    bool confirm(const QString &) override { return true; }
};

} // namespace

// The lamps as the cycle goes, read where the panel's GPIO library would drive them: a
// stand-in library that keeps every write. The cycle runs on a camera that is never judged (OK
// until marked NG) and an IO link that is never started; its verdicts come from CheckNG and the
// operator's commands from its slots, with every question confirmed.
class TestStatusLamps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lampsFollowTheCycle_data();
    void lampsFollowTheCycle();

private:
    // The writes since the last call, as "led:state" words.
    QString writes() const { return QString::fromLatin1(m_writes()); }

    QTemporaryDir m_folder;
    // Resolved from the loaded library in initTestCase, and null until then.
    const char *(*m_writes)() = nullptr;
};

void TestStatusLamps::initTestCase()
{
    // An alarm leaves its file in the working folder.
    QVERIFY(m_folder.isValid());
    // The working folder moves into the temporary one, which QTemporaryDir removes when the test
    // object is destroyed.
    QVERIFY(QDir::setCurrent(m_folder.path()));
    GpioLibrary::load(QStringLiteral(FAKE_LAMPS));
    // Loading must set the global gpioAvailable; the test stops here if it did not.
    QVERIFY(gpioAvailable);
    // fakeLampWrites is looked up by name in the same library and cast to a function that returns
    // a C string.
    m_writes = reinterpret_cast<const char *(*)()>(
            QLibrary::resolve(QStringLiteral(FAKE_LAMPS), "fakeLampWrites"));
    QVERIFY(m_writes);
}

void TestStatusLamps::lampsFollowTheCycle_data()
{
    QTest::addColumn<bool>("pulses");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("lamps");

    // Lamps: 0 red, 1 green, 2 stopped, 3 running.
    QTest::newRow("the operator's start lights the running lamp") << false << ""
                                                                  << "start"
                                                                  << "3:1 2:0";
    QTest::newRow("the operator's stop lights the stopped lamp") << false << "start"
                                                                 << "stop"
                                                                 << "3:0 2:1";
    QTest::newRow("a result shown is green") << false << ""
                                             << "ok"
                                             << "1:1 0:0";
    QTest::newRow("an NG raises the alarm: red") << false << ""
                                                 << "ng"
                                                 << "1:0 0:1";
    QTest::newRow("an NG with the OK and NG pulses is shown red") << true << ""
                                                                  << "ng"
                                                                  << "1:0 0:1";
    QTest::newRow("an OK with the OK and NG pulses is shown green") << true << ""
                                                                    << "ok"
                                                                    << "1:1 0:0";
    QTest::newRow("when the result's time is over both are lit") << false << "ok"
                                                                 << "over"
                                                                 << "1:1 0:1";
    QTest::newRow("the result's time over in an alarm leaves the red lamp") << false << "ng"
                                                                            << "over"
                                                                            << "";
    QTest::newRow("a resample that starts the detection lights the running lamp") << false << ""
                                                                                  << "resample"
                                                                                  << "3:1 2:0";
    QTest::newRow("a resample while running leaves the lamps") << false << "start"
                                                               << "resample"
                                                               << "";
}

void TestStatusLamps::lampsFollowTheCycle()
{
    QFETCH(bool, pulses);
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(QString, lamps);

    SystemParameters p;
    p.okNgOutputPulses = pulses ? 1 : 0;
    ControlPort port(IoPortSettings {}, IoEncoding {});
    // A single-channel 8-bit image of 48 rows and 64 columns, every pixel 90.
    CameraChannel channel(0, std::make_unique<ImageCamera>(cv::Mat(48, 64, CV_8UC1, 90)), p);
    CameraCore core(0, &channel, p);
    DetectionCycle cycle(port, p, {&core});
    YesQuestion question;
    cycle.setQuestion(&question);
    // Drains anything written while the cycle was built, so the next check sees only what the
    // lamps write.
    writes();

    StatusLamps statusLamps(cycle, p);
    // Building the lamps writes all four, from 3 down to 0, each with state 1.
    QCOMPARE(writes(), QStringLiteral("3:1 2:1 1:1 0:1"));

    // start and stop both call SlotStartStop, a single slot, and then wait for the wanted state;
    // ok and ng call CheckNG, with ng first marking the core NG; over calls TimerShow; resample
    // waits for Sampling; an empty step does nothing.
    const auto run = [&](const QString &step) {
        if (step == "start" || step == "stop") {
            cycle.SlotStartStop();
            const int state = step == "start" ? DetectionCycle::Running : DetectionCycle::Stopped;
            QTRY_COMPARE_WITH_TIMEOUT(cycle.cycleState(), state, kTimeoutMs);
        } else if (step == "ok" || step == "ng") {
            if (step == "ng")
                core.markNg();
            cycle.CheckNG(false);
        } else if (step == "over") {
            cycle.TimerShow();
        } else if (step == "resample") {
            cycle.SlotReTrain();
            QTRY_COMPARE_WITH_TIMEOUT(cycle.cycleState(), int(DetectionCycle::Sampling),
                                      kTimeoutMs);
        } else if (!step.isEmpty()) {
            QFAIL(qPrintable("unknown step " + step));
        }
    };
    run(before);
    // QFAIL and the QTRY macros return only from the lambda, so a failure inside run is checked
    // here to end the row.
    if (QTest::currentTestFailed())
        return;
    // The before step's writes are drained, so the comparison holds only the action's.
    writes();
    run(action);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(writes(), lamps);
}

QTEST_MAIN(TestStatusLamps)
#include "tst_statuslamps.moc"
