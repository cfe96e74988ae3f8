#pragma once

#include <QTranslator>
#include <memory>

class DiVeDuradi;
class OperatorQuestion;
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
    // False when the monitor cannot run (the reason has been logged and shown).
    bool run();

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
    void startIoThread();
    void showMainWindow();
    void createCommunicationManager();

    OperatorQuestion &m_questions;
    std::unique_ptr<StopSignals> m_stopSignals;
    QTranslator m_translator;
    std::unique_ptr<DiVeDuradi> m_window;
};
