// First: it sets how QtTest delivers touches.
#include "app/mapplication.h"
#include "base/atomicfile.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "camera/camerachannel.h"
#include "camera/replay/replayfolder.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "cycle/detectioncycle.h"
#include "cycle/ionames.h"
#include "detect/cameradetector.h"
#include "detect/cameraregionset.h"
#include "monitor/mouldmonitor.h"
#include "monitorwindow.h"
#include "params/parametermanager.h"
#include "params/passwordhash.h"
#include "params/session.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"
#include "remote/modbusmap.h"
#include "tools/mouldsim/machinesimulator.h"
#include "ui/areaeditor/drawroiwidget.h"
#include "ui/camerareportform.h"
#include "ui/camerawgt_datawidget.h"
#include "ui/camerawgt_datawidget_title.h"
#include "ui/camerawgtbox.h"
#include "ui/diveduradi.h"
#include "ui/dottomdockwidget.h"
#include "ui/helpwidget.h"
#include "ui/iostatuswidget.h"
#include "ui/iowidget_item.h"
#include "ui/loginbox.h"
#include "ui/main_menubtnwidget.h"
#include "ui/menubtnwidget.h"
#include "ui/monitorview.h"
#include "ui/taskmanager.h"
#include "ui/toolkit/boxquestion.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/okcancelbuttons.h"
#include "ui/toolkit/questionbox.h"
#include "ui/toolkit/warnbox.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

// The machine runs for real: a few seconds per cycle on a busy machine, so waits are generous.
constexpr int kTimeoutMs = 30000;
const QString kOperatorPassword = QStringLiteral("2468");

QString lampWord(IoStatusWidget *io, bool outputs)
{
    QString digits;
    for (int n = 0; n < IoNames::kCount; ++n)
        digits += (outputs ? io->outputLamp(n) : io->inputLamp(n))->isActive() ? '1' : '0';
    return digits;
}

QString bitWord(quint16 bits)
{
    QString digits;
    for (int n = 0; n < IoNames::kCount; ++n)
        digits += (bits >> n) & 1 ? '1' : '0';
    return digits;
}

QColor resultColour(const QImage &shot, DiVeDuradi *window, CameraWgt_DataWidget *panel)
{
    QLabel *label = panel->normalTitle()->resultLabel();
    return shot.pixelColor(label->mapTo(window, QPoint(4, label->height() / 2)));
}

// Whether the outline of region k on view is drawn in colour: the middle of its top edge, where
// the 3-pixel pen lies whole.
bool outlineIs(CammerWidget *view, int k, QColor colour)
{
    const CameraRegionSet &regions = *view->source().regions;
    const QRect r = regions.region(view->detection(), k).shape->rect();
    const QImage shot = view->grab().toImage();
    const double sx = double(view->width()) / regions.imageWidth();
    const double sy = double(view->height()) / regions.imageHeight();
    const int x = qRound(r.center().x() * sx);
    const int y = qRound(r.top() * sy);
    for (int dy = -1; dy <= 1; ++dy) {
        if (shot.pixelColor(x, y + dy) == colour)
            return true;
    }
    return false;
}

int cyanPixels(CammerWidget *view)
{
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            count += (line[x] & 0xFFFFFF) == 0x00FFFF ? 1 : 0;
    }
    return count;
}

} // namespace

// The whole monitor as it starts on the panel (MonitorWindow); the tests run in order against it.
class TestDiVeDuradi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void monitorJudgesTheMachinesCycles();
    void lampsFollowTheMachine();
    void startAndStopWithTheConfirmationBox_data();
    void startAndStopWithTheConfirmationBox();
    void passwordBeforeStoppingAndAutomaticLogout();
    void noticesGoWithTheirCause();
    void stuckPartShowsTheAlarmViewUntilTheDoorReCheck();

private:
    CameraWgt_DataWidget *panel(int camera) const
    {
        return m_window->monitorView()->cameraBox()->panel(camera);
    }
    quint16 modbusPort() const { return m_monitor->modbus().server().serverPort(); }
    DetectionCycle *cycle() const { return &m_monitor->cycle(); }
    Session &session() const { return m_monitor->session(); }
    bool running() const { return cycle()->cycleState() != DetectionCycle::Stopped; }

    MonitorWindow m_fixture;
    std::unique_ptr<MachineSimulator> &m_machine = m_fixture.machine;
    std::unique_ptr<MouldMonitor> &m_monitor = m_fixture.monitor;
    std::unique_ptr<DiVeDuradi> &m_window = m_fixture.window;
    QStringList &m_records = m_fixture.records;
};

void TestDiVeDuradi::initTestCase()
{
    m_fixture.start();
}

void TestDiVeDuradi::cleanupTestCase()
{
    m_machine.reset();
    m_window.reset();
    m_monitor.reset();
}

void TestDiVeDuradi::init()
{
    m_records.clear();
    SystemParameters &p = ParameterManager::instance().live();
    p.isPswUsed = 0;
    p.stopDetectPassword = 0;
    p.autoLogoutSeconds = 0;
    session().logOut();
}

// Cycles counted and judged OK on both cameras: the structure of the window a person sees.
void TestDiVeDuradi::monitorJudgesTheMachinesCycles()
{
    QCOMPARE(cameraCount, 2);
    QVERIFY(!simulationMode);
    QVERIFY(running());
    QCOMPARE(readRegister(modbusPort(), 0), 1);

    const CycleCounters &counters = CycleCounters::instance();
    const int before = counters.cycles[1];
    QTRY_VERIFY_WITH_TIMEOUT(counters.cycles[1] >= before + 2, kTimeoutMs);
    QCOMPARE(counters.ngCycles[0], 0);
    QCOMPARE(counters.ngCycles[1], 0);
    for (int c = 0; c < 2; ++c) {
        QVERIFY(cycle()->cameras().at(c)->resultOk());
        QVERIFY(panel(c)->normalTitle()->runStatusLabel()->text().contains(
                QStringLiteral("%1号相机").arg(c + 1)));
        QVERIFY(panel(c)->reportForm()->model()->rowCount() > 0);
    }

    const QImage shot = m_window->grab().toImage();
    QVERIFY(shot.save(QCoreApplication::applicationDirPath() + "/diveduradi_running.png"));
    MonitorView *monitor = m_window->monitorView();
    QCOMPARE(m_window->size(), QGuiApplication::primaryScreen()->geometry().size());
    QCOMPARE(monitor->cameraBox()->rows(), (QVector<QVector<int>> {{0, 1}}));
    QCOMPARE(monitor->menu()->currentWidget(), static_cast<QWidget *>(monitor->mainMenu()));
    QCOMPARE(monitor->dock()->geometry().bottom(), m_window->height() - 1);
    QCOMPARE(monitor->menu()->geometry().right(), m_window->width() - 1);
    QCOMPARE(panel(0)->width(), panel(1)->width());
    for (int c = 0; c < 2; ++c) {
        QCOMPARE(panel(c)->normalTitle()->resultLabel()->text(), QStringLiteral("OK"));
        QCOMPARE(resultColour(shot, m_window.get(), panel(c)), QColor(0x4C, 0xAF, 0x50));
    }
    QVERIFY(monitor->mainMenu()->isRunning());
    QCOMPARE(monitor->mainMenu()->button(Main_MenuBtnWidget::StartStop)->text(),
             ::text(Msg::StopDetection));
}

// The dock's lamps show what the board reports and what the monitor drives, as the machine
// moves: the mould-open input and the clamp permit each seen on and off.
void TestDiVeDuradi::lampsFollowTheMachine()
{
    IoStatusWidget *io = m_window->monitorView()->dock()->ioStatus();
    BoardSimulator &board = m_fixture.board.board();
    const auto matches = [&](int input, bool inputOn, int output, bool outputOn) {
        const QString inputs = lampWord(io, false);
        const QString outputs = lampWord(io, true);
        return inputs == bitWord(board.inputs()) && outputs == bitWord(board.outputs())
                && (input < 0 || (inputs.at(input) == '1') == inputOn)
                && (output < 0 || (outputs.at(output) == '1') == outputOn);
    };
    for (bool on : {true, false}) {
        QTRY_VERIFY_WITH_TIMEOUT(matches(MachineSimulator::MouldOpenEnd, on, -1, false),
                                 kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(matches(-1, false, MachineSimulator::Clamp, on), kTimeoutMs);
    }
}

void TestDiVeDuradi::startAndStopWithTheConfirmationBox_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("registerAfterStop");
    QTest::newRow("cancelled: detection goes on") << false << 1;
    QTest::newRow("confirmed: detection stops") << true << 0;
}

void TestDiVeDuradi::startAndStopWithTheConfirmationBox()
{
    QFETCH(bool, confirmed);
    QFETCH(int, registerAfterStop);
    QVERIFY(running());
    QPushButton *startStop =
            m_window->monitorView()->mainMenu()->button(Main_MenuBtnWidget::StartStop);

    // Without password protection the command runs at once as an advanced user.
    Operator hand;
    hand.willAnswer({Operator::confirm(confirmed)});
    Finger::tap(startStop);
    QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
    QCOMPARE(hand.boxesSeen, QStringList {QStringLiteral("QuestionBox")});
    QCOMPARE(hand.questions, QStringList {text(Msg::ConfirmStopDetection)});
    QCOMPARE(session().level(), 2);
    QCOMPARE(running(), !confirmed);
    QCOMPARE(readRegister(modbusPort(), 0), registerAfterStop);
    QCOMPARE(startStop->property("is_running").toBool(), !confirmed);
    if (!confirmed) {
        QVERIFY(m_records.isEmpty());
        return;
    }
    QCOMPARE(m_records, QStringList {text(Msg::DetectionStoppedManually)});
    QCOMPARE(startStop->text(), ::text(Msg::StartDetection));

    // Starting asks nothing.
    m_records.clear();
    Finger::tap(startStop);
    QVERIFY(running());
    QCOMPARE(readRegister(modbusPort(), 0), 1);
    QCOMPARE(m_records, QStringList {text(Msg::DetectionStartedManually)});
    QCOMPARE(startStop->text(), ::text(Msg::StopDetection));
}

// With password protection, stopping asks who is there first, and Cancel ends the command. The
// level lasts until the panel has not been touched for the automatic-logout time.
void TestDiVeDuradi::passwordBeforeStoppingAndAutomaticLogout()
{
    SystemParameters &p = ParameterManager::instance().live();
    QPushButton *startStop =
            m_window->monitorView()->mainMenu()->button(Main_MenuBtnWidget::StartStop);
    // Stopping can be protected on its own: then the password box comes whoever is logged in.
    p.stopDetectPassword = 1;
    session().setLevel(2);
    {
        Operator hand;
        hand.willAnswer({Operator::password(QString())});
        Finger::tap(startStop);
        QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
        QCOMPARE(hand.boxesSeen, QStringList {QStringLiteral("LoginBox")});
        QVERIFY(running());
    }
    p.stopDetectPassword = 0;
    session().logOut();

    p.isPswUsed = 1;
    p.password = PasswordHash::protect(kOperatorPassword);
    p.autoLogoutSeconds = 2;

    {
        Operator hand;
        hand.willAnswer({Operator::password(QString())});
        Finger::tap(startStop);
        QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
        QCOMPARE(hand.boxesSeen, QStringList {QStringLiteral("LoginBox")});
        QCOMPARE(session().level(), 0);
        QVERIFY(running());
    }
    {
        Operator hand;
        hand.willAnswer({Operator::password(kOperatorPassword), Operator::confirm(false)});
        Finger::tap(startStop);
        QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
        QCOMPARE(hand.boxesSeen, (QStringList {"LoginBox", "QuestionBox"}));
        QCOMPARE(session().level(), 1);
        QVERIFY(running());
        QCOMPARE(readRegister(modbusPort(), 0), 1);
    }
    // Logged in: the next stop only asks for the confirmation.
    {
        Operator hand;
        hand.willAnswer({Operator::confirm(false)});
        Finger::tap(startStop);
        QTRY_VERIFY_WITH_TIMEOUT(hand.allAnswered(), kTimeoutMs);
        QCOMPARE(hand.boxesSeen, QStringList {QStringLiteral("QuestionBox")});
    }
    auto *logout = m_monitor->findChild<QTimer *>(QStringLiteral("logoutTimer"));
    QVERIFY(logout);
    QVERIFY(logout->isActive());
    QCOMPARE(logout->interval(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(session().level(), 0, kTimeoutMs);
    QVERIFY(!logout->isActive());
}

// Each notice of the cycle stays until its own cause is gone or the operator closes it.
void TestDiVeDuradi::noticesGoWithTheirCause()
{
    const auto shown = [this] {
        QStringList texts;
        for (Warnbox *box : m_window->findChildren<Warnbox *>()) {
            if (box->isVisible())
                texts << box->message();
        }
        return texts;
    };
    // A snapshot of a detection that is off is refused. The test screen is smaller than the
    // panel, so the lowest menu buttons lie below its edge: the button is clicked, not touched.
    SystemParameters &p = ParameterManager::instance().live();
    const int productEnabled = p.detectionEnabled[0];
    p.detectionEnabled[0] = 0;
    m_window->monitorView()->mainMenu()->button(Main_MenuBtnWidget::ProductManual)->click();
    p.detectionEnabled[0] = productEnabled;
    QCOMPARE(shown().size(), 1);
    const QString refused = shown().first();

    emit cycle()->sigNotice(text(Msg::CameraUnavailable), true);
    QCOMPARE(shown().size(), 2);
    QVERIFY(m_window->notice(text(Msg::CameraUnavailable)));
    // The camera is back: its notice goes, the refusal stays for the operator to read.
    emit cycle()->sigNotice(text(Msg::CameraUnavailable), false);
    QCOMPARE(shown(), QStringList {refused});
    Finger::tap(m_window->notice(refused)->closeButton());
    QVERIFY(shown().isEmpty());
}

// A part left in the mould: the cavity check is NG, the window switches to the alarm review of
// every camera with the NG camera blinking and its alarm rectangles drawn; the register map
// reports the alarm. Opening the safety door re-checks the emptied mould and leaves the view.
void TestDiVeDuradi::stuckPartShowsTheAlarmViewUntilTheDoorReCheck()
{
    MonitorView *monitor = m_window->monitorView();
    monitor->cameraBox()->slotChangeCameraLayout(1);
    QCOMPARE(monitor->cameraBox()->selectedCamera(), 1);
    m_window->SlotHelp();
    QVERIFY(m_window->helpWidget()->isVisible());
    QCOMPARE(m_window->helpWidget()->currentPage(), HelpWidget::kAlarmPage);

    m_machine->leavePartInMould();
    QTRY_COMPARE_WITH_TIMEOUT(monitor->displayMode(), int(DetectionCycle::Alarm), kTimeoutMs);
    QVERIFY(!running());
    QCOMPARE(monitor->cameraBox()->selectedCamera(), 2);
    QVERIFY(!m_window->helpWidget()->isVisible());
    QCOMPARE(monitor->menu()->currentIndex(), 1);
    // The area editor decides the alarm, on the live picture.
    DrawROIWidget *editor = m_window->areaEditor();
    QCOMPARE(monitor->menu()->currentWidget(), static_cast<QWidget *>(editor));
    QCOMPARE(editor->source(), int(DrawROIWidget::LiveSource));
    QVERIFY(readRegister(modbusPort(), 1) > 0);
    QVERIFY(m_records.last().endsWith(text(Msg::AlarmSuffix)));

    QList<int> ng;
    for (int c = 0; c < 2; ++c) {
        QCOMPARE(panel(c)->titlePage(), 1);
        if (!cycle()->cameras().at(c)->resultOk())
            ng << c;
    }
    QVERIFY(!ng.isEmpty());
    CammerWidget *view = panel(ng.first())->view();
    QVERIFY(view->isAlarmBlinking());
    // The pixels that differ from the templates flash in cyan.
    QTRY_VERIFY_WITH_TIMEOUT(view->blinkPhase(), kTimeoutMs);
    QVERIFY(cyanPixels(view) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!view->blinkPhase(), kTimeoutMs);
    QCOMPARE(cyanPixels(view), 0);
    QVERIFY(m_window->grab().save(QCoreApplication::applicationDirPath()
                                  + "/diveduradi_alarm.png"));
    // The NG camera's regions are drawn with their verdicts: the region holding the part in
    // red, the others in green.
    const int detection = view->detection();
    CameraCore *core = cycle()->cameras().at(ng.first());
    const int regionCount = view->source().regions->regionCount(detection);
    QVERIFY(regionCount > 1);
    int red = 0;
    for (int k = 0; k < regionCount; ++k) {
        const bool ok = core->detector().regionOk(detection, k);
        red += ok ? 0 : 1;
        QVERIFY2(outlineIs(view, k, ok ? QColor(Qt::green) : QColor(Qt::red)),
                 qPrintable(QStringLiteral("region %1").arg(k + 1)));
    }
    QVERIFY(red > 0);

    // The help's alarm page is one tap away in the alarm review.
    Finger::tap(editor->findChild<QPushButton *>(QStringLiteral("pCButtonHelp")));
    QVERIFY(m_window->helpWidget()->isVisible());
    QCOMPARE(m_window->helpWidget()->currentPage(), HelpWidget::kAlarmPage);
    m_window->helpWidget()->SlotReturn();

    // Re-detecting with the part still there keeps the alarm; an operator looking at one camera
    // is taken to the next one in alarm.
    monitor->cameraBox()->slotChangeCameraLayout(ng.first());
    QSignalSpy rechecks(cycle(), &DetectionCycle::sigRecheckDone);
    Finger::tap(editor->findChild<QPushButton *>(QStringLiteral("pCButtonReCheck")));
    QCOMPARE(rechecks.count(), 1);
    QCOMPARE(rechecks.first().at(1).toBool(), true);
    QCOMPARE(monitor->displayMode(), int(DetectionCycle::Alarm));
    QCOMPARE(monitor->cameraBox()->selectedCamera(), ng.value(1, ng.first()));
    monitor->cameraBox()->slotChangeCameraLayout(-1);

    // The operator takes the part out: once the cameras show the empty mould, the door closing
    // again is the re-check.
    QList<quint64> frames;
    for (CameraCore *camera : cycle()->cameras())
        frames << camera->channel()->frameCounter();
    QVERIFY(AtomicFile::write(ReplayFolder::sceneFile(), "empty good\n"));
    for (int c = 0; c < frames.size(); ++c) {
        CameraChannel *channel = cycle()->cameras().at(c)->channel();
        // Two frames: the first may have been read before the scene changed.
        QTRY_VERIFY_WITH_TIMEOUT(channel->frameCounter() > frames.at(c) + 1, kTimeoutMs);
    }
    m_machine->openSafetyDoor(500);
    QTRY_COMPARE_WITH_TIMEOUT(monitor->displayMode() == DetectionCycle::Alarm, false, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(running(), kTimeoutMs);
    QVERIFY(!view->isAlarmBlinking());
    QCOMPARE(readRegister(modbusPort(), 1), 0);
    QCOMPARE(monitor->menu()->currentIndex(), 0);
    // Production goes on: the next cavity check passes.
    const int before = CycleCounters::instance().cycles[1];
    QTRY_VERIFY_WITH_TIMEOUT(CycleCounters::instance().cycles[1] > before, kTimeoutMs);
    QVERIFY(cycle()->cameras().at(ng.first())->resultOk());
}

int main(int argc, char *argv[])
{
    MApplication application(argc, argv);
    TestDiVeDuradi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_diveduradi.moc"
