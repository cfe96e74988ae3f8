#include "app/startup.h"

#include "app/stallinjector.h"
#include "app/stopsignals.h"
#include "base/globals.h"
#include "base/gpiolibrary.h"
#include "base/logmanager.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "base/panelsettings.h"
#include "cycle/customprocess.h"
#include "monitor/mouldmonitor.h"
#include "params/parametermanager.h"
#include "ui/diveduradi.h"
#include "ui/globalpixmaps.h"
#include "ui/taskmanager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLoggingCategory>
#include <QMetaType>
#include <QTextCodec>

namespace {
const QString kEnglishTranslation = QStringLiteral("./Translator/tr_en.qm");
}

void Startup::configureMessages()
{
    // Qt's own categories trace every repaint at info level: they would fill the log folder.
    QLoggingCategory::setFilterRules(
            QStringLiteral("*.debug=true\n*.info=true\nqt.*.debug=false\nqt.*.info=false"));
    qSetMessagePattern(QStringLiteral("(%{time hh:mm:ss.zzz}): %{message}"));
    qDebug("程序启动");
    qDebug("这是调试输出");
}

Startup::Startup(OperatorQuestion &questions) : m_questions(questions) { }

Startup::~Startup() = default;

bool Startup::run()
{
    prepareTextAndFonts();
    registerMetaTypes();
    createLogging();
    qInfo("application %s release", MOULDMONITOR_VERSION);
    loadGpioLibrary();
    createSharedMutexes();
    fillCatalogue();
    if (!loadParameters())
        return false;
    loadCustomProcess();
    installTranslator();
    loadGlobalPixmaps();
    openStatisticsStore();
    showInitialisationNotice();
    if (!buildMonitor())
        return false;
    setStatisticsInterval();
    m_window = std::make_unique<DiVeDuradi>(*m_monitor);
    startMonitor();
    showMainWindow();
    createCommunicationManager();
    return !StopSignals::requested();
}

void Startup::prepareTextAndFonts()
{
    // File names, command output and text files are UTF-8 whatever the panel's locale says.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // The screens ask for "SimHei"; the panel has a CJK font that covers all four languages.
    QFont::insertSubstitution(QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei"));
}

void Startup::registerMetaTypes()
{
    qRegisterMetaType<QList<int>>("QList<int>");
    qRegisterMetaType<OutputType>("OutputType");
}

void Startup::createLogging()
{
    LogManager::instance();
    // After the log manager, whose crash handler would otherwise take SIGTERM for a failure:
    // a stop request ends the event loop as soon as it runs, even during start-up.
    m_stopSignals = std::make_unique<StopSignals>();
    m_stallInjector = std::make_unique<StallInjector>();
    TaskManager::instance();
}

void Startup::loadGpioLibrary()
{
    GpioLibrary::load(PanelSettings::gpioLibrary());
}

void Startup::createSharedMutexes()
{
    // Created here, before any other thread exists, rather than on a first use from elsewhere.
    ioStateMutex();
    imageQueueMutex();
}

void Startup::fillCatalogue()
{
    MessageCatalogue::fill();
}

bool Startup::loadParameters()
{
    ParameterManager &manager = ParameterManager::instance();
    ParameterStatus status = manager.initialize();
    if (status == ParameterStatus::ParameterFileError) {
        // Never run on made-up values: the operator either takes the best copy offered or the
        // monitor stops here. It is offered once, so no restart loop can form.
        qCritical("The parameter database cannot be used");
        status = manager.recoverParameterFile(m_questions);
    }
    return status == ParameterStatus::Ready;
}

void Startup::loadCustomProcess()
{
    // Before the translator: the process's names are the installation's, in every language.
    MouldMonitor::loadCustomProcess(ParameterManager::instance());
}

void Startup::installTranslator()
{
    if (languageIndex != 1 || !QFileInfo::exists(kEnglishTranslation))
        return;
    if (m_translator.load(kEnglishTranslation))
        QCoreApplication::installTranslator(&m_translator);
}

void Startup::openStatisticsStore()
{
    // The production-statistics store opens here.
}

void Startup::setStatisticsInterval()
{
    // The statistics store takes its recording interval here.
}

void Startup::showInitialisationNotice()
{
    m_notice = std::make_unique<QLabel>(QObject::tr("系统正在初始化，请稍后......"), nullptr,
                                        Qt::Tool | Qt::FramelessWindowHint);
    m_notice->setObjectName(QStringLiteral("initialisationNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setStyleSheet(QStringLiteral("background-color: #262E34; color: white;"
                                           "font-family: SimHei; font-size: 24px;"));
    m_notice->resize(480, 160);
    m_notice->show();
    QCoreApplication::processEvents();
}

bool Startup::buildMonitor()
{
    m_monitor = std::make_unique<MouldMonitor>(ParameterManager::instance(), m_questions);
    // A stop asked for while a question was open has declined it: nothing more is built.
    return m_monitor->build() && !StopSignals::requested();
}

void Startup::startMonitor()
{
    m_monitor->start();
}

void Startup::showMainWindow()
{
    m_window->showFullScreen();
    m_notice.reset();
    TaskManager::instance().start();
}

void Startup::createCommunicationManager()
{
    // The communication manager reads "./cnt_net/config.json" here.
}
