#include "ui/diveduradi.h"

#include "base/globals.h"
#include "base/gpiolibrary.h"
#include "base/panel.h"
#include "base/systemcommands.h"
#include "camera/camerachannel.h"
#include "camera/cameraregistry.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "cycle/detectioncycle.h"
#include "cycle/ionames.h"
#include "params/parametermanager.h"
#include "records/cyclecounters.h"
#include "records/imagearchive.h"
#include "records/operationrecord.h"
#include "records/savefialimagethread.h"
#include "remote/modbusmap.h"
#include "ui/alarmreviewmenu.h"
#include "ui/camerawgt_datawidget.h"
#include "ui/camerawgtbox.h"
#include "ui/helpwidget.h"
#include "ui/main_menubtnwidget.h"
#include "ui/menubtnwidget.h"
#include "ui/monitorview.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/inputbox.h"
#include "ui/toolkit/warnbox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

DiVeDuradi *mainWindow = nullptr;

namespace {

constexpr int kStatusLedCount = 4;

const SystemParameters &parameters()
{
    return ParameterManager::instance().live();
}

} // namespace

DiVeDuradi::DiVeDuradi(OperatorQuestion &questions, QWidget *parent)
    : QWidget(parent), m_questions(questions)
{
    mainWindow = this;
    setObjectName(QStringLiteral("DiVeDuradi"));
    setWindowTitle(QStringLiteral("mouldmonitor"));
    setStyleSheet(QStringLiteral("DiVeDuradi { background-color: #353D45; }"));
    setAttribute(Qt::WA_StyledBackground);

    // 1920 x 1080 holds until the screen's geometry is known.
    setFixedSize(1920, 1080);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setFixedSize(screen->geometry().size());

    m_logoutTimer = createIdleTimer(QStringLiteral("logoutTimer"));
    m_screenOffTimer = createIdleTimer(QStringLiteral("screenOffTimer"));
    connect(m_logoutTimer, &QTimer::timeout, this, &DiVeDuradi::TimerLogout);
    connect(m_screenOffTimer, &QTimer::timeout, this, &DiVeDuradi::TimerScreenOff);

    showInitialisationNotice();
    openOperationRecord();
    createIoLink();
    createCameras();
    createScreens();
    createImageFolders();
    startImageWriterAndCycleTimers();
    checkRecordDay();
    for (int led = kStatusLedCount - 1; led >= 0; --led)
        setStatusLed(led, 1);
    // Connected first: starting may bring back an alarm, which the registers and the screens
    // must show.
    connectCycle();
    startDetection();
    m_notice->hide();
    loadCounters();
    showUncheckedDetections();
    if (parameters().screenOffSeconds > 0)
        m_screenOffTimer->start(parameters().screenOffSeconds * 1000);
    publishRunState();
}

DiVeDuradi::~DiVeDuradi()
{
    if (m_imageWriter)
        m_imageWriter->stop();
    if (mainWindow == this)
        mainWindow = nullptr;
}

QTimer *DiVeDuradi::createIdleTimer(const QString &name)
{
    auto *timer = new QTimer(this);
    timer->setObjectName(name);
    // Single use: only the next touch starts it again.
    timer->setSingleShot(true);
    return timer;
}

void DiVeDuradi::restartIdleTimers()
{
    const SystemParameters &params = parameters();
    if (params.autoLogoutSeconds > 0)
        m_logoutTimer->start(params.autoLogoutSeconds * 1000);
    if (params.screenOffSeconds > 0)
        m_screenOffTimer->start(params.screenOffSeconds * 1000);
}

void DiVeDuradi::TimerLogout()
{
    m_logoutTimer->stop();
    m_loginLevel = 0;
}

void DiVeDuradi::TimerScreenOff()
{
    m_screenOffTimer->stop();
    setBacklight(false);
}

void DiVeDuradi::showInitialisationNotice()
{
    m_notice = new QLabel(QObject::tr("系统正在初始化，请稍后......"), this,
                          Qt::Tool | Qt::FramelessWindowHint);
    m_notice->setObjectName(QStringLiteral("initialisationNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setStyleSheet(QStringLiteral("background-color: #262E34; color: white;"
                                           "font-family: SimHei; font-size: 24px;"));
    m_notice->resize(480, 160);
    m_notice->show();
    QApplication::processEvents();
}

void DiVeDuradi::openOperationRecord()
{
    OperationRecord &record = OperationRecord::instance();
    record.setLoginLevelSource([this] { return m_loginLevel; });
    record.open();
}

void DiVeDuradi::createIoLink()
{
    const SystemParameters &params = parameters();
    // The link starts with the clamp and ejector permits withheld.
    auto *port = new ControlPort(IoPortSettings::fromPanel(params.ioPort),
                                 IoEncoding::fromParameters(params), this);
    connect(port, &ControlPort::sigPortError, this, &DiVeDuradi::showPortError);
    connect(port, &ControlPort::sigBoardResponding, this, [this](bool responding) {
        if (responding && m_portErrorBox)
            m_portErrorBox->close();
    });
}

void DiVeDuradi::showPortError(const QString &message)
{
    qWarning("%s", qUtf8Printable(message));
    if (m_portErrorBox)
        return;
    // Goes away by itself once the board answers.
    m_portErrorBox =
            new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, this);
    m_portErrorBox->setAttribute(Qt::WA_DeleteOnClose);
    m_portErrorBox->setModal(false);
    m_portErrorBox->show();
}

void DiVeDuradi::createCameras()
{
    m_cameras = new CameraRegistry(ParameterManager::instance().live(), CameraKinds::standard(),
                                   cameraKindMask, this);
    connect(m_cameras, &CameraRegistry::sigRecord, &OperationRecord::instance(),
            &OperationRecord::InsertRecord);
    if (m_cameras->start(m_questions) == CameraStartup::Restart) {
        // The serial binding was cleared because the cameras changed: start again with them.
        OperationRecord::instance().FLushAll();
        pauseBeforeRestart();
        SystemCommands::instance().restart();
    }
    const QList<CameraChannel *> channels = m_cameras->cameras();
    for (int camera = 0; camera < channels.size(); ++camera) {
        CameraChannel *channel = channels.at(camera);
        channel->applyCameraParameters();
        channel->startSupervision();
        auto *core = new CameraCore(camera, channel, parameters(), this);
        connect(core, &CameraCore::sigRecordLine, &OperationRecord::instance(),
                &OperationRecord::InsertRecord);
        core->loadDetections();
        m_cores << core;
    }
}

void DiVeDuradi::createScreens()
{
    m_modbus = new ModbusMap(ModbusServer::Options::fromSettings(), this);

    m_monitor = new MonitorView(cameraCount, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_monitor);
    const SystemParameters &params = parameters();
    QVector<bool> enabled;
    for (int camera = 0; camera < cameraCount; ++camera)
        enabled << (params.cameraEnabled[size_t(camera)] != 0);
    m_monitor->setCamerasEnabled(enabled);
    m_monitor->setShowRegionsWhileMonitoring(params.realtimeRoiDisplay != 0);
    m_monitor->setControlPort(controlPort);
    m_monitor->setIoNames(
            IoNames::forMode(params.detectionMode, ParameterManager::instance().ioNameLines()));

    // Until the area editor brings its menu, the alarm review offers the re-detection and the
    // help.
    auto *alarmMenu = new AlarmReviewMenu;
    m_monitor->menu()->setEditorMenu(alarmMenu);
    connect(alarmMenu, &AlarmReviewMenu::sigReCheck, this, [this] { m_cycle->ReCheck(); });
    connect(alarmMenu, &AlarmReviewMenu::sigHelp, this, &DiVeDuradi::SlotHelp);
    m_help = new HelpWidget(this);

    // The settings, area editor, statistics and chart screens join the window later.
    Main_MenuBtnWidget *menu = m_monitor->mainMenu();
    const QString later = QObject::tr("此功能稍后提供");
    for (const auto command :
         {Main_MenuBtnWidget::SystemPara, Main_MenuBtnWidget::AdjustArea,
          Main_MenuBtnWidget::Statistics, Main_MenuBtnWidget::TemperatureChart})
        menu->setCommandUnavailable(command, later);
}

void DiVeDuradi::createImageFolders()
{
    ImageArchive::createFolders(cameraCount);
    QDir data;
    data.mkpath(QStringLiteral("./RECORD"));
    data.mkpath(QStringLiteral("./ResStatistics"));
}

void DiVeDuradi::startImageWriterAndCycleTimers()
{
    m_imageWriter = new SaveFialImageThread(AlarmImageQueue::instance(), this);
    m_imageWriter->start();
    m_cycle = new DetectionCycle(*controlPort, parameters(), m_cores, this);
    m_cycle->setQuestion(&m_questions);
    m_cycle->setLoginLevelSource([this] { return m_loginLevel; });
    m_cycle->setLoginRequest([this](bool force) { return requestLogin(force); });
}

bool DiVeDuradi::requestLogin(bool forcePassword)
{
    if (!forcePassword) {
        if (parameters().isPswUsed == 0) {
            m_loginLevel = 2;
            return true;
        }
        if (m_loginLevel > 0)
            return true;
    }
    inputbox box(Edit::Numeric, this);
    connect(&box, &inputbox::loginLevelChanged, this, [this](int level) {
        if (level > 0)
            m_loginLevel = level;
    });
    // Only a granted level lets the command go on; Cancel leaves whatever level there was.
    return box.exec() == QDialog::Accepted && box.resultCode() == inputbox::Granted;
}

void DiVeDuradi::checkRecordDay()
{
    OperationRecord::instance().startDayCheck();
}

void DiVeDuradi::startDetection()
{
    m_cycle->start();
}

void DiVeDuradi::connectCycle()
{
    // A group switch restarts the program: never while an alarm holds the machine.
    m_modbus->setAlarmActiveSource(
            [this] { return m_cycle->runStatus() == DetectionCycle::Alarm; });
    ModbusServer &registers = m_modbus->server();
    connect(m_cycle, &DetectionCycle::sigReadRegister, this, [&registers](int address, int value) {
        registers.setReadRegister(address, static_cast<quint16>(value));
    });
    connect(m_cycle, &DetectionCycle::sigCountersChanged, this,
            [this] { m_modbus->updateModbusCounters(cameraCount); });
    connect(m_cycle, &DetectionCycle::sigNotice, this, &DiVeDuradi::showNotice);
    connect(m_cycle, &DetectionCycle::sigWakeScreen, this, [] {
        if (screenOff)
            setBacklight(true);
    });
    connect(m_cycle, &DetectionCycle::sigSaveCameraSerials, this,
            [this] { m_cameras->saveCameraSerials(false); });
    connect(m_cycle, &DetectionCycle::sigRunStatusChanged, this, &DiVeDuradi::followRunStatus);
    connect(m_cycle, &DetectionCycle::sigRecheckDone, this, &DiVeDuradi::followRecheck);
    // Sampling ends in the area check, which the area editor closes once the operator has looked
    // at the new templates. Until the editor is part of the window the new templates are taken
    // as they are, so that detection does not wait for a screen that never opens.
    connect(m_cycle, &DetectionCycle::sigAreaCheck, m_cycle, &DetectionCycle::BackTrain,
            Qt::QueuedConnection);

    m_monitor->followCycle(*m_cycle);
    Main_MenuBtnWidget *menu = m_monitor->mainMenu();
    connect(menu, &Main_MenuBtnWidget::sigStartStop, m_cycle, &DetectionCycle::SlotStartStop);
    connect(menu, &Main_MenuBtnWidget::sigReTrain, m_cycle, &DetectionCycle::SlotReTrain);
    connect(menu, &Main_MenuBtnWidget::sigManualTrig, m_cycle, &DetectionCycle::SlotManualTrig);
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
    const int status = m_cycle->runStatus();
    if (status == m_monitor->displayMode())
        return;
    if (status == DetectionCycle::Alarm)
        enterAlarmView();
    else
        m_monitor->setDisplayMode(status);
}

void DiVeDuradi::enterAlarmView()
{
    // The alarm wants the operator at the cameras: every camera on view, the help closed.
    m_monitor->cameraBox()->slotChangeCameraLayout(-1);
    m_help->hide();
    m_monitor->setDisplayMode(DetectionCycle::Alarm);
}

void DiVeDuradi::followRecheck(int, bool alarmPersists)
{
    CameraWgtBox *box = m_monitor->cameraBox();
    const int shown = box->selectedCamera();
    const int count = box->cameraCount();
    if (!alarmPersists || shown >= count)
        return;
    // With one camera on view the operator is taken to the next camera still in alarm.
    const QList<CameraCore *> &cores = m_cycle->cameras();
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

void DiVeDuradi::loadCounters()
{
    CycleCounters &counters = CycleCounters::instance();
    counters.CountRead();
    // Counts that could not be read are never zeroed in silence.
    const QString notice = counters.loadNotice();
    if (!notice.isEmpty()) {
        OperationRecord::instance().InsertRecord(notice);
        showNotice(notice, true);
    }
    m_modbus->updateModbusCounters(cameraCount);
}

void DiVeDuradi::showUncheckedDetections()
{
    ParameterManager &manager = ParameterManager::instance();
    const int unchecked = m_cycle->uncheckedCameras();
    int enabledCameras = 0;
    for (int camera = 0; camera < cameraCount && camera < kCameraPositions; ++camera)
        enabledCameras |= parameters().cameraEnabled[size_t(camera)] ? 1 << camera : 0;
    // Factory defaults put in after damage hold no regions; once an enabled camera checks
    // something again, the engineer has set the monitor up anew.
    if (manager.runningOnDefaults() && (enabledCameras & ~unchecked) != 0)
        manager.clearDefaultsMarker();
    const bool defaults = manager.runningOnDefaults();
    m_modbus->setUncheckedDetections(unchecked, defaults);
    if (unchecked)
        qWarning("Detections without regions check nothing: cameras 0x%x", unchecked);
    if (defaults)
        showNotice(QObject::tr("参数文件损坏，已恢复出厂默认参数：没有检测区域，模具不受保护。"),
                   true);
}

void DiVeDuradi::publishRunState()
{
    // The keypads join the window here.
    m_modbus->setRunning(true);
    m_modbus->setParameterGroup(parameters().parameterGroup);
}
