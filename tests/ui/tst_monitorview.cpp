/*
 * Drives the monitor screen's widgets through their public calls and simulated clicks, then checks
 * what they show. A board fixture and a control port feed real IO words to the dock's lamps. A
 * detection cycle built on an image camera is followed by the monitor, so each emitted cycle
 * signal can be traced to the state of a panel. Display modes, zoom and help paging are checked on
 * shown windows. A full monitor fed with generated mould images is grabbed to a PNG and checked
 * for its layout and label colours. Every test starts from language 0 and a reset clock, inside a
 * temporary working folder.
 */
#include "../cycle/boardfixture.h"
#include "base/clock.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "cycle/detectioncycle.h"
#include "detect/clustomrect.h"
#include "detect/detectionreport.h"
#include "finger.h"
#include "mouldimagegenerator.h"
#include "records/cyclecounters.h"
#include "ui/camerareportform.h"
#include "ui/camerawgt_datawidget.h"
#include "ui/camerawgt_datawidget_title.h"
#include "ui/camerawgtbox.h"
#include "ui/cyclestatustext.h"
#include "ui/dottomdock_describe.h"
#include "ui/dottomdockwidget.h"
#include "ui/helpwidget.h"
#include "ui/iostatuswidget.h"
#include "ui/iowidget_item.h"
#include "ui/main_menubtnwidget.h"
#include "ui/menubtnwidget.h"
#include "ui/monitorview.h"
#include "ui/toolkit/floatslider.h"
#include "viewfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper bound for each wait on the board link and on the input word reaching the lamps.
constexpr int kTimeoutMs = 10000;

// Lamps lit, inputs then outputs, as two strings of ten digits.
QString lamps(IoStatusWidget *io, bool outputs)
{
    // One character per lamp, from lamp 0 on the left, so character n of the result is lamp n.
    QString digits;
    for (int n = 0; n < IoNames::kCount; ++n)
        digits += (outputs ? io->outputLamp(n) : io->inputLamp(n))->isActive() ? '1' : '0';
    return digits;
}

bool writePng(const QString &path, QColor colour)
{
    // A small solid image is enough to count as a help page; the file format follows the path's
    // extension.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    // Returns false when the folder is missing, which the callers turn into a failed check.
    return image.save(path);
}

} // namespace

class TestMonitorView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dockLampsFollowTheIoWords();
    void dockShowsDateAndCycleTime();
    void menuReportsCommands();
    void followsTheCycle();
    void displayModesSwitchTitlesAndMenu();
    void zoomSliderOnlyForASingleCamera();
    void helpPagesWrap();
    void screenshotOfTheMonitor_data();
    void screenshotOfTheMonitor();

private:
    // Scratch working folder; help pages and other relative paths written by the tests land here
    // and vanish with the object.
    QTemporaryDir m_folder;
};

void TestMonitorView::initTestCase()
{
    Finger::useCjkFont();
    // Tests write relative paths such as help/00.png, so the working folder is moved into the
    // temporary folder first.
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

void TestMonitorView::init()
{
    // Some tests switch to language 1 or set a fixed clock, so both are put back before each test.
    languageIndex = 0;
    Clock::reset();
}

void TestMonitorView::dockLampsFollowTheIoWords()
{
    BoardFixture fixture;
    QString error;
    // The fixture's error text is printed when the board cannot be opened.
    QVERIFY2(fixture.open(&error), qPrintable(error));
    IoEncoding encoding;
    encoding.outputInitialState.fill(true);
    ControlPort port(fixture.portSettings(), encoding);
    port.start();
    // Lamps are read only after the link is up, so the initial levels are the link's and not
    // defaults.
    QVERIFY(QTest::qWaitFor([&] { return fixture.board().linkAlive(); }, kTimeoutMs));

    DottomDockWidget dock;
    IoStatusWidget *io = dock.ioStatus();
    io->setPort(&port);
    // The link starts with the clamp and ejector permits withheld (level 0), the other outputs
    // idle at their initial level 1; nothing is on at the inputs.
    QCOMPARE(lamps(io, true), QStringLiteral("0011111111"));
    QCOMPARE(lamps(io, false), QStringLiteral("0000000000"));

    // A committed output word reaches the lamps through the link's change signal alone.
    port.setOutput(1, false);
    port.setOutput(9, true);
    port.commitOutputs();
    // Only positions 1 and 9 differ from the initial pattern, the two outputs changed before the
    // commit.
    QCOMPARE(lamps(io, true), QStringLiteral("0111111110"));

    // Inputs show as the cycle reads them from the board's word, inputs 9 and 10 included.
    fixture.board().setInputs(0b1000000101);
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The cycle takes the word, the periodic refresh shows it.
                port.takeInputEdge(0);
                io->refresh();
                return lamps(io, false) == QStringLiteral("1010000001");
            }(),
            kTimeoutMs);
    // Clearing the word must dark every input lamp again, so the lamps are not latched.
    fixture.board().setInputs(0);
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                port.takeInputEdge(0);
                io->refresh();
                return lamps(io, false) == QStringLiteral("0000000000");
            }(),
            kTimeoutMs);

    // Names from the IO names; unnamed ones are numbered from 1.
    IoNames names;
    names.inputs[0] = QStringLiteral("开模完成");
    io->setNames(names);
    QCOMPARE(io->inputLamp(0)->name(), QStringLiteral("开模完成"));
    // Input 9 has no name and shows the default with its 1-based number, 10.
    QCOMPARE(io->inputLamp(9)->name(), QStringLiteral("输入10"));
    QCOMPARE(io->outputLamp(0)->name(), QStringLiteral("输出1"));
}

void TestMonitorView::dockShowsDateAndCycleTime()
{
    // The clock is pinned so the date text can be compared exactly.
    Clock::setNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    DottomDock_Describe_part1 part;
    QCOMPARE(part.dateTimeText(), QStringLiteral("2026-03-04 05:06:07"));
    // The cycle time is given in tenths of a second: 123 shows as 12.3 and 7 as 0.7, padded with a
    // space to the same width.
    part.setCycleTime(123);
    QCOMPARE(part.cycleText(), QStringLiteral("周期12.3秒"));
    part.setCycleTime(7);
    QCOMPARE(part.cycleText(), QStringLiteral("周期 0.7秒"));
    // Switching the language changes the text at the next read, with no call to the part in
    // between.
    languageIndex = 1;
    QCOMPARE(part.cycleText(), QStringLiteral("Cycle  0.7S"));
    Clock::reset();
}

void TestMonitorView::menuReportsCommands()
{
    MenuBtnWidget column;
    Main_MenuBtnWidget *menu = column.mainMenu();
    QPushButton *startStop = menu->findChild<QPushButton *>(QStringLiteral("pBtnStartStop"));
    QVERIFY(startStop);
    // The idle start/stop button offers to start and carries the is_running property for styling.
    QCOMPARE(startStop->text(), ::text(Msg::StartDetection));
    QCOMPARE(startStop->property("is_running").toBool(), false);
    // Walks every command from StartStop to ProductManual, relying on the enum values being
    // consecutive.
    for (int command = Main_MenuBtnWidget::StartStop; command <= Main_MenuBtnWidget::ProductManual;
         ++command)
        QVERIFY(!menu->button(Main_MenuBtnWidget::Command(command))->icon().isNull());
    menu->setRunning(true);
    QCOMPARE(startStop->text(), ::text(Msg::StopDetection));
    QCOMPARE(startStop->property("is_running").toBool(), true);

    QSignalSpy startStops(menu, &Main_MenuBtnWidget::sigStartStop);
    QSignalSpy triggers(menu, &Main_MenuBtnWidget::sigManualTrig);
    startStop->click();
    menu->findChild<QPushButton *>(QStringLiteral("pBtnCavityManual"))->click();
    menu->findChild<QPushButton *>(QStringLiteral("pBtnProductManual"))->click();
    QCOMPARE(startStops.count(), 1);
    QCOMPARE(triggers.count(), 2);
    // The cavity button sends trigger 1 and the product button sends trigger 0.
    QCOMPARE(triggers.at(0).at(0).toInt(), 1);
    QCOMPARE(triggers.at(1).at(0).toInt(), 0);

    // The custom IO process: one snapshot button with a list of its detections.
    column.show();
    // With four detections in the custom process, the choice list holds four entries and the
    // fourth reads Msg::Fourth.
    menu->setCustomProcess(true, 4);
    QVERIFY(!menu->button(Main_MenuBtnWidget::CavityManual)->isVisible());
    QVERIFY(menu->multiTriggerButton()->isVisible());
    QCOMPARE(menu->triggerChoice()->count(), 4);
    QCOMPARE(menu->triggerChoice()->itemText(3), ::text(Msg::Fourth));
    menu->triggerChoice()->setCurrentIndex(2);
    menu->multiTriggerButton()->click();
    // The multi-trigger button sends the chosen list index, here 2.
    QCOMPARE(triggers.last().at(0).toInt(), 2);

    // A command without its screen stays disabled and says why.
    QSignalSpy statistics(menu, &Main_MenuBtnWidget::sigShowStatisticsWidget);
    menu->setCommandUnavailable(Main_MenuBtnWidget::Statistics, QStringLiteral("not yet"));
    QPushButton *statisticsButton = menu->button(Main_MenuBtnWidget::Statistics);
    QVERIFY(!statisticsButton->isEnabled());
    // The reason is appended to the button text on its own line.
    QVERIFY(statisticsButton->text().endsWith(QStringLiteral("\nnot yet")));
    // A real mouse click is used because a disabled button ignores it, so no signal is emitted.
    QTest::mouseClick(statisticsButton, Qt::LeftButton);
    QCOMPARE(statistics.count(), 0);

    // Alarm review and area settings show the editor's menu.
    column.setDisplayMode(2);
    // Display mode 2 shows page 1 of the column, and mode 0 shows the main menu again.
    QCOMPARE(column.currentIndex(), 1);
    column.setDisplayMode(0);
    QCOMPARE(column.currentWidget(), static_cast<QWidget *>(menu));
}

void TestMonitorView::followsTheCycle()
{
    SystemParameters p;
    ControlPort port(IoPortSettings {}, IoEncoding {});
    // A uniform 48 by 64 grey image gives the camera a fixed picture with nothing in it.
    CameraChannel channel(0, std::make_unique<ImageCamera>(cv::Mat(48, 64, CV_8UC1, 90)), p);
    CameraCore core(0, &channel, p);
    // The cycle holds the port, the shared parameters and the single core; p is changed later to
    // switch the camera off.
    DetectionCycle cycle(port, p, {&core});

    MonitorView monitor(1);
    // Following the cycle points panel 0 at the channel and detector of camera 0 and copies the
    // run status text.
    monitor.followCycle(cycle);
    CameraWgt_DataWidget *panel = monitor.cameraBox()->panel(0);
    QCOMPARE(panel->view()->source().channel, &channel);
    QCOMPARE(panel->view()->source().detector, &core.detector());
    QCOMPARE(panel->normalTitle()->runStatusLabel()->text(), cycleStatusText(cycle, 0));
    QVERIFY(cycleStatusText(cycle, 0).contains(QStringLiteral("停止中")));
    // A cycle that has not started leaves the menu in its idle state.
    QVERIFY(!monitor.mainMenu()->isRunning());

    // The mould detection has no region: the panel says that it checks nothing and holds the
    // clamp, until the camera is switched off; tapping the warning asks for the decision.
    QCOMPARE(cycle.uncheckedText(0),
             QStringLiteral("模腔检测没有区域，不检查任何东西：合模许可已撤回，点此处理"));
    QSignalSpy tapped(&monitor, &MonitorView::sigUncheckedTapped);
    // A release event is sent straight to the warning label, as a tap ends, without a press.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(panel->warningLabel(), &release);
    QCOMPARE(tapped.count(), 1);
    QCOMPARE(tapped.at(0).at(0).toInt(), 0);
    // After the operator's decision the wording changes and the label follows it without any extra
    // call.
    cycle.setUncheckedDecisions({0x2});
    QCOMPARE(cycle.uncheckedText(0), QStringLiteral("模腔检测没有区域，按操作员的决定不检查"));
    QCOMPARE(panel->warningLabel()->text(), cycle.uncheckedText(0));
    QVERIFY(!panel->warningLabel()->isHidden());
    // Switching the camera off in the shared parameters and announcing it with the run-status
    // signal hides the warning.
    p.cameraEnabled[0] = 0;
    emit cycle.sigRunStatusChanged();
    QVERIFY(panel->warningLabel()->isHidden());

    DetectionReport report;
    report.camera = 0;
    report.detection = 1;
    emit cycle.sigDetectionJudged(report);
    // A judged report for camera 0 passes its detection number to the view.
    QCOMPARE(panel->view()->detection(), 1);

    emit cycle.sigAlarmRaised(1, {0});
    // The alarm is raised with a list naming camera 0, which starts its blinking.
    QVERIFY(panel->view()->isAlarmBlinking());
    // A re-check that leaves the camera OK ends its blinking, as the cleared alarm does.
    emit cycle.sigRecheckDone(1, false);
    QVERIFY(!panel->view()->isAlarmBlinking());
    emit cycle.sigAlarmRaised(1, {0});
    emit cycle.sigAlarmCleared();
    QVERIFY(!panel->view()->isAlarmBlinking());
}

void TestMonitorView::displayModesSwitchTitlesAndMenu()
{
    MonitorView monitor(2);
    monitor.show();
    // Visibility checks below need the window exposed on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));
    CameraWgt_DataWidget *panel = monitor.cameraBox()->panel(1);
    // Modes 2 and 3 both switch the panel to its second title page, hide the collapse button and
    // show the editor's menu.
    for (int mode : {2, 3}) {
        monitor.setDisplayMode(mode);
        QCOMPARE(panel->titlePage(), 1);
        QVERIFY(!panel->hideButton()->isVisible());
        QCOMPARE(monitor.menu()->currentIndex(), 1);
        QCOMPARE(panel->view()->displayMode(), mode);
    }

    // Mode 0 brings back the normal title, the collapse button and the main menu.
    monitor.setDisplayMode(0);
    QCOMPARE(panel->titlePage(), 0);
    QVERIFY(panel->hideButton()->isVisible());
    QCOMPARE(monitor.menu()->currentIndex(), 0);
    // The collapse button hides and shows the report table.
    panel->hideButton()->click();
    QVERIFY(!panel->reportForm()->isVisible());
    panel->hideButton()->click();
    QVERIFY(panel->reportForm()->isVisible());
}

void TestMonitorView::zoomSliderOnlyForASingleCamera()
{
    MonitorView monitor(2);
    // The full panel size fixes the slider geometry checked below.
    monitor.resize(1920, 1080);
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));
    monitor.setZoomAvailable(true);
    // With both cameras shown the slider stays hidden even though zoom is available.
    QVERIFY(!monitor.zoomSlider()->isVisible());

    monitor.cameraBox()->slotChangeCameraLayout(1);
    QVERIFY(monitor.zoomSlider()->isVisible());
    // The slider is 1000 wide and centred, so x is (1920 - 1000) / 2 = 460; it is 35 high and ends
    // 75 above the bottom, so y is 1080 - 75 - 35 = 970.
    QCOMPARE(monitor.zoomSlider()->geometry(), QRect(460, 1080 - 75 - 35, 1000, 35));
    monitor.zoomSlider()->slider()->setValue(300);
    // Layout 1 selected the second camera, so panel 1 is the zoomed view.
    CammerWidget *view = monitor.cameraBox()->panel(1)->view();
    // The slider works in hundredths: 300 gives a scale of 3.0 on the selected camera's view.
    QCOMPARE(view->zoomScale(), 3.0);

    // Return: with two cameras back to both, the zoom gone with the slider.
    monitor.SlotReturn();
    QCOMPARE(monitor.cameraBox()->selectedCamera(), 2);
    QVERIFY(!monitor.zoomSlider()->isVisible());
    QCOMPARE(view->zoomScale(), 1.0);

    // Live pictures and monitoring offer no zoom.
    monitor.cameraBox()->slotChangeCameraLayout(0);
    // Turning zoom availability off hides the slider whatever the layout.
    monitor.setZoomAvailable(false);
    QVERIFY(!monitor.zoomSlider()->isVisible());

    // With one camera, return zooms out instead.
    MonitorView single(1);
    single.setZoomAvailable(true);
    // With a single camera there is no other layout to return to, so return resets the scale
    // instead.
    single.cameraBox()->panel(0)->view()->MScale(2.0);
    single.SlotReturn();
    QCOMPARE(single.cameraBox()->panel(0)->view()->zoomScale(), 1.0);
    QCOMPARE(single.cameraBox()->selectedCamera(), 1);
}

void TestMonitorView::helpPagesWrap()
{
    QVERIFY(QDir().mkpath(QStringLiteral("help")));
    QVERIFY(QDir().mkpath(QStringLiteral("help-en")));
    // Eight pages named 00.png to 07.png, the number padded to two digits.
    for (int page = 0; page < 8; ++page)
        QVERIFY(writePng(QStringLiteral("help/%1.png").arg(page, 2, 10, QLatin1Char('0')),
                         Qt::red));
    QVERIFY(writePng(QStringLiteral("help-en/a.png"), Qt::blue));
    QVERIFY(writePng(QStringLiteral("help-en/b.png"), Qt::blue));

    QWidget window;
    window.resize(800, 600);
    HelpWidget help(&window);
    help.openAt(HelpWidget::kAlarmPage);
    QCOMPARE(help.pages().size(), 8);
    // The alarm page opens at index 6 of the eight.
    QCOMPARE(help.currentPage(), 6);
    help.SlotNext();
    help.SlotNext();
    // Two steps forward from 6 reach 7 and then wrap to 0.
    QCOMPARE(help.currentPage(), 0);
    help.SlotLast();
    // Back from 0 wraps to the last page, 7.
    QCOMPARE(help.currentPage(), 7);
    help.SlotReturn();
    QVERIFY(help.isHidden());

    languageIndex = 1;
    help.openAt(0);
    // Language 1 reads the English folder, which holds two pages.
    QCOMPARE(help.pages().size(), 2);
    QVERIFY(help.pages().first().contains(QStringLiteral("help-en")));
    help.SlotLast();
    // Back from page 0 of two wraps to page 1.
    QCOMPARE(help.currentPage(), 1);

    // No folder: no pages, and paging does nothing.
    help.loadPages(QStringLiteral("missing"));
    help.SlotNext();
    help.SlotAlarm();
    // With no pages, next and alarm leave the index at 0.
    QCOMPARE(help.currentPage(), 0);
}

// The monitor at panel size, camera 2 in alarm and the others OK: written to the build folder
// for a look, and checked for its structure.
void TestMonitorView::screenshotOfTheMonitor_data()
{
    // rows lists the camera indices expected on each row of the camera box.
    QTest::addColumn<int>("cameras");
    QTest::addColumn<QVector<QVector<int>>>("rows");
    QTest::newRow("2") << 2 << QVector<QVector<int>> {{0, 1}};
    // Eight cameras are laid out three, three and two.
    QTest::newRow("8") << 8 << QVector<QVector<int>> {{0, 1, 2}, {3, 4, 5}, {6, 7}};
}

void TestMonitorView::screenshotOfTheMonitor()
{
    QFETCH(int, cameras);
    QFETCH(QVector<QVector<int>>, rows);
    Clock::setNow(QDateTime(QDate(2026, 5, 12), QTime(8, 30, 15)));

    const QSize size(1280, 960);
    // Both generators render 1280 by 960 scenes; one gives the product picture, the other the
    // cavity pictures.
    MouldImageGenerator productCamera(size, 11, 0);
    MouldImageGenerator cavityCamera(size, 11, 1);
    using Scene = MouldImageGenerator::Scene;
    const cv::Mat product = productCamera.render(Scene::Product, QStringLiteral("good"), 0);
    const cv::Mat empty = cavityCamera.render(Scene::Empty, QStringLiteral("good"), 0);
    const QStringList faults = MouldImageGenerator::variants(Scene::Empty);
    // The second variant of the empty scene is used as the fault, so there must be more than one.
    QVERIFY(faults.size() > 1);
    // The cavity camera's fault picture, judged against an empty mould below.
    const cv::Mat stuck = cavityCamera.render(Scene::Empty, faults.at(1), 0);

    std::vector<std::unique_ptr<ViewCamera>> views;
    for (int c = 0; c < cameras; ++c) {
        // Camera index 1, the second camera, is the one in alarm.
        const bool alarm = c == 1;
        auto view = std::make_unique<ViewCamera>(c, alarm ? empty : product);
        view->p.alarmArea = 50;
        view->p.filterSize = 5;
        if (alarm) {
            // Two regions covering the left and right halves of the 1280 wide picture.
            view->addDefectRegion(QRect(60, 60, 560, 840));
            view->addDefectRegion(QRect(660, 60, 560, 840));
            // The faulty picture must fail the judgement so the panel shows an alarm.
            QVERIFY(!view->judge(stuck));
        } else {
            view->addDefectRegion(QRect(80, 80, 1120, 800));
            QVERIFY(view->judge(product));
        }
        // The shared counters give each camera 1532 cycles, four of them bad on the alarm camera.
        CycleCounters::instance().cycles[size_t(c)] = 1532;
        CycleCounters::instance().ngCycles[size_t(c)] = alarm ? 4 : 0;
        views.push_back(std::move(view));
    }
    IoEncoding encoding;
    encoding.outputInitialState.fill(true);
    ControlPort port(IoPortSettings {}, encoding);
    // The mould check passed: the ejector released, the clamp still withheld.
    port.setOutput(1, false);
    port.commitOutputs();

    MonitorView monitor(cameras);
    monitor.setControlPort(&port);
    monitor.setIoNames(IoNames::defaults(0));
    monitor.setRunning(true);
    monitor.setCycleTime(186);
    for (int c = 0; c < cameras; ++c) {
        monitor.setCameraSource(c, views[size_t(c)]->source());
        monitor.setRunStatus(
                c,
                QStringLiteral("<font style='color:#00FF00;'>%1号相机 模腔 检测完</font>")
                        .arg(c + 1));
        DetectionReport report;
        report.camera = c;
        monitor.showDetectionResult(report);
    }
    // Display mode 1 is used for the picture.
    monitor.setDisplayMode(1);
    monitor.resize(1920, 1080);
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));
    // The monitor is refreshed after it is shown so the grab holds current values.
    monitor.refresh();

    const QImage shot = monitor.grab().toImage();
    // The picture is saved beside the test binary, one file per camera count.
    const QString path = QCoreApplication::applicationDirPath()
            + QStringLiteral("/mainwindow_%1.png").arg(cameras);
    QVERIFY(shot.save(path));
    qInfo("screenshot: %s", qPrintable(path));

    // Structure: the camera rows above the dock, the menu on the right, the labels' colours
    // following each camera's verdict.
    QCOMPARE(monitor.cameraBox()->rows(), rows);
    // The dock ends on the last pixel row, 1079 of 1080, and the menu on the last column, 1919 of
    // 1920.
    QCOMPARE(monitor.dock()->geometry().bottom(), 1079);
    QCOMPARE(monitor.menu()->geometry().right(), 1919);
    QVERIFY(monitor.menu()->geometry().bottom() < monitor.dock()->geometry().top());
    const auto labelColour = [&](int camera) {
        QLabel *label = monitor.cameraBox()->panel(camera)->normalTitle()->resultLabel();
        // The sample is taken 4 pixels in from the label's left edge at half its height, mapped
        // into the monitor's coordinates because the grab is of the whole monitor.
        return shot.pixelColor(label->mapTo(&monitor, QPoint(4, label->height() / 2)));
    };
    for (int c = 0; c < cameras; ++c)
        QCOMPARE(labelColour(c), c == 1 ? QColor(0xF4, 0x43, 0x36) : QColor(0x4C, 0xAF, 0x50));
    QCOMPARE(monitor.cameraBox()->panel(1)->reportForm()->model()->rowCount(), 2);
    QVERIFY(monitor.dock()->ioStatus()->outputLamp(1)->isActive());
    QVERIFY(!monitor.dock()->ioStatus()->outputLamp(0)->isActive());
}

QTEST_MAIN(TestMonitorView)
#include "tst_monitorview.moc"
