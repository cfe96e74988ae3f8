#pragma once

#include <QTranslator>
#include <memory>

class DiVeDuradi;
class MouldMonitor;
class OperatorQuestion;
class QLabel;
class StallInjector;
class StopSignals;

// Brings the monitor up in its fixed order: later steps read what earlier steps set.
class Startup
{
public:
    // Message categories and pattern; runs before the application object exists.
    static void configureMessages();

    // questions answers what start-up must ask the operator.
    explicit Startup(OperatorQuestion &questions);
    ~Startup();

    // Runs every step after the application object exists, up to the shown main window.
    // False when the monitor cannot run (the reason has been logged and shown), is to restart,
    // or a stop signal came meanwhile.
    bool run();

    MouldMonitor *monitor() const { return m_monitor.get(); }
    DiVeDuradi *window() const { return m_window.get(); }

private:
    void prepareTextAndFonts();
    void registerMetaTypes();
    void createLogging();
    void loadGpioLibrary();
    void createSharedMutexes();
    void fillCatalogue();
    bool loadParameters();
    void loadCustomProcess();
    void installTranslator();
    void openStatisticsStore();
    void setStatisticsInterval();
    void showInitialisationNotice();
    bool buildMonitor();
    void startMonitor();
    void showMainWindow();
    void createCommunicationManager();

    OperatorQuestion &m_questions;
    std::unique_ptr<StopSignals> m_stopSignals;
    std::unique_ptr<StallInjector> m_stallInjector;
    QTranslator m_translator;
    std::unique_ptr<QLabel> m_notice;
    std::unique_ptr<MouldMonitor> m_monitor;
    std::unique_ptr<DiVeDuradi> m_window;
};
