#include "ui/diveduradi.h"

#include "base/globals.h"
#include "base/gpiolibrary.h"
#include "base/panel.h"
#include "base/systemcommands.h"
#include "camera/camerachannel.h"
#include "camera/cameraregistry.h"
#include "cycle/controlport.h"
#include "params/parametermanager.h"
#include "records/cyclecounters.h"
#include "records/imagearchive.h"
#include "records/operationrecord.h"
#include "records/savefialimagethread.h"
#include "remote/modbusmap.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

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
    startDetection();
    m_notice->hide();
    connectCycle();
    loadCounters();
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
    auto *port = new ControlPort(IoPortSettings::fromPanel(params.ioPort),
                                 IoEncoding::fromParameters(params), this);
    connect(port, &ControlPort::sigPortError, this, &DiVeDuradi::showPortError);
    connect(port, &ControlPort::sigInputChange, this, &DiVeDuradi::logInputEdges);
    port->setOutput(0, true);
    port->commitOutputs();
}

void DiVeDuradi::logInputEdges()
{
    for (int input = 0; input < ControlPort::kEdgeInputs; ++input) {
        if (controlPort->takeInputEdge(input))
            qInfo("Input %d on", input + 1);
    }
}

void DiVeDuradi::showPortError(const QString &message)
{
    qWarning("%s", qUtf8Printable(message));
    auto *box = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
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
    for (CameraChannel *channel : m_cameras->cameras()) {
        channel->applyCameraParameters();
        channel->startSupervision();
    }
}

void DiVeDuradi::createScreens()
{
    m_modbus = new ModbusMap(ModbusServer::Options::fromSettings(), this);
    // The settings screens and the other child screens are created here.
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
    // The alarm-image writer thread starts and the cycle timers are created here.
}

void DiVeDuradi::checkRecordDay()
{
    OperationRecord::instance().startDayCheck();
}

void DiVeDuradi::startDetection()
{
    // Detection starts here; a clamp pulse after a good mould withholds the clamp at once.
}

void DiVeDuradi::connectCycle()
{
    // The cycle timer starts and the IO link's output changes are connected here.
}

void DiVeDuradi::loadCounters()
{
    CycleCounters::instance().CountRead();
    m_modbus->updateModbusCounters(cameraCount);
}

void DiVeDuradi::publishRunState()
{
    // The keypads join the window here.
    m_modbus->setRunning(true);
    m_modbus->setParameterGroup(parameters().parameterGroup);
}
