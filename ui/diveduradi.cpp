#include "ui/diveduradi.h"

#include "base/globals.h"
#include "base/operatorquestion.h"
#include "base/panel.h"
#include "camera/cameraregistry.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "cycle/detectioncycle.h"
#include "cycle/ionames.h"
#include "cycle/machinesignals.h"
#include "monitor/mouldmonitor.h"
#include "params/parametermanager.h"
#include "params/session.h"
#include "ui/areaeditor/drawroiwidget.h"
#include "ui/areaeditor/imagepickform.h"
#include "ui/camerawgtbox.h"
#include "ui/helpwidget.h"
#include "ui/loginbox.h"
#include "ui/main_menubtnwidget.h"
#include "ui/menubtnwidget.h"
#include "ui/monitorview.h"
#include "ui/screenstack.h"
#include "ui/settings/systemparamdialog.h"
#include "ui/statuslamps.h"
#include "ui/toolkit/warnbox.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

DiVeDuradi::DiVeDuradi(MouldMonitor &monitor, QWidget *parent) : QWidget(parent), m_monitor(monitor)
{
    setObjectName(QStringLiteral("DiVeDuradi"));
    setWindowTitle(QStringLiteral("mouldmonitor"));
    setStyleSheet(QStringLiteral("DiVeDuradi { background-color: #353D45; }"));
    setAttribute(Qt::WA_StyledBackground);
    fitScreen();

    m_screenOffTimer = new QTimer(this);
    m_screenOffTimer->setObjectName(QStringLiteral("screenOffTimer"));
    // Single use: only the next touch starts it again.
    m_screenOffTimer->setSingleShot(true);
    connect(m_screenOffTimer, &QTimer::timeout, this, &DiVeDuradi::TimerScreenOff);

    createScreens();
    offerLogin();
    new StatusLamps(m_monitor.cycle(), m_monitor.parameters(), this);
    // Connected before the monitor starts: starting may bring back an alarm, which the screens
    // must show.
    connectMonitor();
    connectMenu();
    qApp->installEventFilter(this);
    const int screenOffSeconds = m_monitor.parameters().screenOffSeconds;
    if (screenOffSeconds > 0)
        m_screenOffTimer->start(screenOffSeconds * 1000);
}

DiVeDuradi::~DiVeDuradi()
{
    qApp->removeEventFilter(this);
    m_monitor.session().setLoginPrompt({});
}

void DiVeDuradi::fitScreen()
{
    // 1920 x 1080 holds until the screen's geometry is known.
    setFixedSize(1920, 1080);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setFixedSize(screen->geometry().size());
}

bool DiVeDuradi::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        restartIdleTimers();
        if (screenOff) {
            setBacklight(true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DiVeDuradi::restartIdleTimers()
{
    m_monitor.session().touched();
    const int screenOffSeconds = m_monitor.parameters().screenOffSeconds;
    if (screenOffSeconds > 0)
        m_screenOffTimer->start(screenOffSeconds * 1000);
}

void DiVeDuradi::TimerScreenOff()
{
    m_screenOffTimer->stop();
    setBacklight(false);
}

void DiVeDuradi::createScreens()
{
    m_screens = new ScreenStack(m_monitor.session(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_screens);

    m_monitorView = new MonitorView(cameraCount);
    m_screens->addScreen(m_monitorView);
    const SystemParameters &params = m_monitor.parameters();
    QVector<bool> enabled;
    for (int camera = 0; camera < cameraCount; ++camera)
        enabled << (params.cameraEnabled[size_t(camera)] != 0);
    m_monitorView->setCamerasEnabled(enabled);
    m_monitorView->setShowRegionsWhileMonitoring(params.realtimeRoiDisplay != 0);
    m_monitorView->setControlPort(&m_monitor.ioLink());
    showMachineType();
    m_help = new HelpWidget(this);
    createAreaEditor();
}

void DiVeDuradi::createAreaEditor()
{
    m_editor = new DrawROIWidget(m_monitor, m_monitorView->cameraBox());
    m_monitorView->menu()->setEditorMenu(m_editor);
    m_editor->setQuestion(&m_monitor.questions());
    // The browser stands beside the menu column, over the camera area.
    m_picker = new ImagePickForm(m_monitorView);
    const int menuWidth = m_monitorView->menu()->width();
    m_picker->move(width() - menuWidth - ImagePickForm::kWidth, 0);
    m_editor->setImagePicker(m_picker);
    connect(m_editor, &DrawROIWidget::sigWarning, this, &DiVeDuradi::showWarning);
    connect(m_editor, &DrawROIWidget::sigHelp, this, &DiVeDuradi::SlotHelp);
    connect(m_editor, &DrawROIWidget::sigSourceChanged, this, &DiVeDuradi::followEditorSource);
    connect(m_editor, &DrawROIWidget::sigClosed, this,
            [this](DrawROIWidget::Purpose purpose) { areaEditorClosed(purpose); });
    connect(&m_monitor, &MouldMonitor::sigRegionsStored, m_monitorView,
            &MonitorView::showRunStatus);
}

void DiVeDuradi::offerLogin()
{
    m_monitor.session().setLoginPrompt([this](Session::Answer done) {
        auto *box = new LoginBox(m_monitor.session(), this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        connect(box, &QDialog::finished, box, [box, done](int) {
            // Only a granted level lets the command go on; Cancel leaves whatever level there
            // was.
            done(box->result() == QDialog::Accepted && box->resultCode() == LoginBox::Granted);
        });
        box->show();
    });
}

void DiVeDuradi::connectMonitor()
{
    connect(&m_monitor, &MouldMonitor::sigNotice, this, &DiVeDuradi::showNotice);

    DetectionCycle &cycle = m_monitor.cycle();
    connect(&cycle, &DetectionCycle::sigWakeScreen, this, [] {
        if (screenOff)
            setBacklight(true);
    });
    connect(&cycle, &DetectionCycle::sigRunStatusChanged, this, &DiVeDuradi::followRunStatus);
    connect(&cycle, &DetectionCycle::sigRecheckDone, this, &DiVeDuradi::followRecheck);
    connect(m_screens, &ScreenStack::sigCycleFlagsChanged, &cycle, [&cycle](int flags) {
        cycle.setSettingsOpen(flags & Screen::HoldsSettings);
        cycle.setAreaEditorOpen(flags & Screen::HoldsAreaEditor);
    });
    // Sampling ends in the area check: the engineer looks at the new templates, prunes them and
    // finishes, and detection goes on with them. Opened after the step that took the last sample.
    connect(
            &cycle, &DetectionCycle::sigAreaCheck, this,
            [this] { openAreaEditor(DrawROIWidget::AreaCheck); }, Qt::QueuedConnection);
    m_monitorView->followCycle(cycle);
}

void DiVeDuradi::connectMenu()
{
    DetectionCycle &cycle = m_monitor.cycle();
    Main_MenuBtnWidget *menu = m_monitorView->mainMenu();
    connect(menu, &Main_MenuBtnWidget::sigStartStop, &cycle, &DetectionCycle::SlotStartStop);
    connect(menu, &Main_MenuBtnWidget::sigReTrain, &cycle, &DetectionCycle::SlotReTrain);
    connect(menu, &Main_MenuBtnWidget::sigManualTrig, &cycle, &DetectionCycle::SlotManualTrig);
    connect(menu, &Main_MenuBtnWidget::sigAdjustArea, this, &DiVeDuradi::SlotAdjustArea);
    connect(menu, &Main_MenuBtnWidget::sigSystemPara, this, &DiVeDuradi::SlotSystemPara);
    connect(m_monitorView, &MonitorView::sigUncheckedTapped, this, &DiVeDuradi::decideUncheckedRun);
    // The statistics and chart screens join the stack later, each with its menu command.
    const QString later = QObject::tr("此功能稍后提供");
    for (const auto command :
         {Main_MenuBtnWidget::Statistics, Main_MenuBtnWidget::TemperatureChart})
        menu->setCommandUnavailable(command, later);
}

void DiVeDuradi::decideUncheckedRun(int camera)
{
    DetectionCycle &cycle = m_monitor.cycle();
    if (!(cycle.undecidedCameras() & 1 << camera))
        return;
    QStringList names;
    for (int k : cycle.uncheckedDetections(camera))
        names << cycle.detectionName(k);
    // Drawing regions is the other way out; this one runs a check that sees nothing, so it is
    // asked behind the login rule, named and recorded.
    m_monitor.session().requestLogin(false, this, [this, camera, names](bool granted) {
        if (!granted)
            return;
        const QString question = QObject::tr("%1号相机的%2检测没有区域，不检查任何东西。\n"
                                             "不检查就给合模许可吗？也可以在区域设置中画出区域。")
                                         .arg(camera + 1)
                                         .arg(names.join(QLatin1Char('/')));
        m_monitor.questions().ask(question, this, [this, camera](bool confirmed) {
            QString error;
            if (confirmed && !m_monitor.runUnchecked(camera, &error))
                showWarning(error);
        });
    });
}

void DiVeDuradi::showNotice(const QString &text, bool shown)
{
    // One box per text: the cycle hides the camera and input notices when their cause is gone,
    // and hiding one must not take another off the screen. The operator may close any of them.
    Warnbox *box = m_notices.value(text);
    if (!shown) {
        if (box)
            box->hide();
        return;
    }
    if (!box) {
        box = new Warnbox(this);
        box->setMessage(text);
        m_notices.insert(text, box);
    }
    box->show();
    box->raise();
}

Warnbox *DiVeDuradi::notice(const QString &text) const
{
    Warnbox *box = m_notices.value(text);
    return box && box->isVisible() ? box : nullptr;
}

void DiVeDuradi::followRunStatus()
{
    const int status = m_monitor.cycle().runStatus();
    const int mode = m_monitorView->displayMode();
    if (status == DetectionCycle::Alarm) {
        if (mode != DetectionCycle::Alarm)
            enterAlarmView();
        return;
    }
    if (mode == DetectionCycle::Alarm) {
        // The alarm is over: so is its review.
        m_editor->close();
        setDisplayMode(DetectionCycle::Normal);
        return;
    }
    // The area settings and the area check stay until the engineer finishes them.
    if (m_editor->isOpen() || status == DetectionCycle::AreaCheck || status == mode)
        return;
    setDisplayMode(status);
}

void DiVeDuradi::setDisplayMode(int mode)
{
    m_monitorView->setDisplayMode(mode);
    m_screens->refreshCycleFlags();
}

void DiVeDuradi::enterAlarmView()
{
    // The alarm wants the operator at the cameras: the monitoring screen with every camera on
    // view, the help closed, the area editor deciding the alarm.
    m_screens->yieldToAlarm();
    m_monitorView->cameraBox()->slotChangeCameraLayout(-1);
    m_help->hide();
    setDisplayMode(DetectionCycle::Alarm);
    m_editor->open(DrawROIWidget::AlarmReview);
}

void DiVeDuradi::SlotAdjustArea()
{
    if (m_monitorView->displayMode() == DetectionCycle::Alarm || m_editor->isOpen())
        return;
    m_monitor.session().requestLogin(false, this, [this](bool granted) {
        // An alarm that came while the box was open has the editor already.
        if (granted && !m_editor->isOpen())
            openAreaEditor(DrawROIWidget::AreaSettings);
    });
}

void DiVeDuradi::SlotSystemPara()
{
    if (m_monitorView->displayMode() == DetectionCycle::Alarm || m_editor->isOpen() || m_settings)
        return;
    // The advanced level is asked for again at every visit.
    Session &session = m_monitor.session();
    if (session.level() == Session::AdvancedLevel)
        session.setLevel(m_monitor.parameters().isPswUsed ? Session::OperatorLevel
                                                          : Session::LoggedOut);
    session.requestLogin(false, this, [this](bool granted) {
        if (granted && !m_settings && !m_editor->isOpen()
            && m_monitorView->displayMode() != DetectionCycle::Alarm)
            openSettings();
    });
}

SystemParamDialog *DiVeDuradi::settingsDialog() const
{
    return m_settings;
}

void DiVeDuradi::openSettings()
{
    ParameterManager &manager = m_monitor.parameterManager();
    manager.editCopy() = manager.live();
    m_settings =
            new SystemParamDialog(m_monitor, m_monitorView->cameraBox()->selectedCamera(), this);
    m_settings->setAttribute(Qt::WA_DeleteOnClose);
    m_settings->setWindowModality(Qt::WindowModal);
    connect(m_settings, &SystemParamDialog::sigWarning, this, &DiVeDuradi::showWarning);
    connect(m_settings, &SystemParamDialog::sigShowCamera, m_monitorView->cameraBox(),
            &CameraWgtBox::slotChangeCameraLayout);
    connect(m_settings, &SystemParamDialog::sigConfirmed, this,
            [this](SystemParamDialog::Outcome outcome, const ParameterChanges &changes) {
                if (outcome == SystemParamDialog::Saved)
                    followSettings(changes);
                m_monitorView->update();
            });
    connect(m_settings, &QDialog::finished, this, [this] {
        m_monitorView->setSettingsOpen(false);
        m_screens->refreshCycleFlags();
    });
    m_monitorView->setSettingsOpen(true);
    m_screens->refreshCycleFlags();
    m_settings->open();
}

void DiVeDuradi::followSettings(const ParameterChanges &changes)
{
    const SystemParameters &params = m_monitor.parameters();
    if (changes.cameraEnabledChanged) {
        QVector<bool> enabled;
        for (int camera = 0; camera < cameraCount; ++camera)
            enabled << (params.cameraEnabled[size_t(camera)] != 0);
        m_monitorView->setCamerasEnabled(enabled);
    }
    m_monitorView->setShowRegionsWhileMonitoring(params.realtimeRoiDisplay != 0);
    showMachineType();
    m_monitorView->showRunStatus();
    const int screenOffSeconds = params.screenOffSeconds;
    if (screenOffSeconds > 0)
        m_screenOffTimer->start(screenOffSeconds * 1000);
}

void DiVeDuradi::showMachineType()
{
    m_monitorView->setIoNames(m_monitor.ioNames());
    m_monitorView->mainMenu()->setCustomProcess(
            m_monitor.parameters().detectionMode == Machine::CustomSequence, detectionCount);
}

void DiVeDuradi::openAreaEditor(int purpose)
{
    if (m_monitorView->displayMode() == DetectionCycle::Alarm)
        return;
    m_screens->goHome();
    m_help->hide();
    setDisplayMode(3);
    m_editor->open(DrawROIWidget::Purpose(purpose));
}

void DiVeDuradi::areaEditorClosed(int purpose)
{
    setDisplayMode(DetectionCycle::Normal);
    if (purpose == DrawROIWidget::AreaCheck)
        m_monitor.cycle().BackTrain();
}

void DiVeDuradi::followEditorSource(int source)
{
    // Lamps and clock stay with the live picture; still pictures take the room.
    const bool live = source == DrawROIWidget::NoSource || source == DrawROIWidget::LiveSource;
    m_monitorView->setDockVisible(live);
    m_monitorView->setZoomAvailable(!live && m_monitor.parameters().imageZoom);
}

void DiVeDuradi::showWarning(const QString &text)
{
    // Over the settings while they are open: the window behind them takes no touch meanwhile.
    QWidget *parent =
            m_settings && m_settings->isVisible() ? static_cast<QWidget *>(m_settings) : this;
    auto *box = new Warnbox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setMessage(text);
    box->show();
    box->raise();
}

void DiVeDuradi::followRecheck(int, bool alarmPersists)
{
    CameraWgtBox *box = m_monitorView->cameraBox();
    const int shown = box->selectedCamera();
    const int count = box->cameraCount();
    if (!alarmPersists || shown >= count)
        return;
    // With one camera on view the operator is taken to the next camera still in alarm.
    const QList<CameraCore *> &cores = m_monitor.cores();
    for (int step = 1; step <= count; ++step) {
        const int camera = (shown + step) % count;
        if (camera < cores.size() && box->isCameraEnabled(camera)
            && !cores.at(camera)->resultOk()) {
            if (camera != shown)
                box->slotChangeCameraLayout(camera);
            return;
        }
    }
}

void DiVeDuradi::SlotHelp()
{
    m_help->openAt(HelpWidget::kAlarmPage);
}
