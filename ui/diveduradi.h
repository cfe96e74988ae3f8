#pragma once

#include <QTimer>
#include <QWidget>

class ModbusServer;
class QLabel;

// The one main window of the monitor and the owner of everything the cycle needs: camera views,
// IO link, Modbus server, screens and cycle timers live as long as it does.
class DiVeDuradi : public QWidget
{
    Q_OBJECT

public:
    explicit DiVeDuradi(QWidget *parent = nullptr);
    ~DiVeDuradi() override;

    int loginLevel() const { return m_loginLevel; }
    void setLoginLevel(int level) { m_loginLevel = level; }

    // A touch restarts the automatic logout and the screen-off countdown.
    void restartIdleTimers();

public slots:
    void TimerLogout();
    void TimerScreenOff();

private slots:
    // Until the detection cycle takes them, the machine's input edges are only logged.
    void logInputEdges();
    void showPortError(const QString &message);

private:
    QTimer *createIdleTimer(const QString &name);
    void showInitialisationNotice();
    void openOperationRecord();
    void createIoLink();
    void createCameras();
    void createScreens();
    void createImageFolders();
    void startImageWriterAndCycleTimers();
    void checkRecordDay();
    void startDetection();
    void connectCycle();
    void recordSystemReady();
    void loadCounters();
    void publishRunState();

    QLabel *m_notice = nullptr;
    ModbusServer *m_modbusServer = nullptr;
    QTimer *m_logoutTimer = nullptr;
    QTimer *m_screenOffTimer = nullptr;
    int m_loginLevel = 0;
};

// The main window, set at the start of its construction; null before and in tools.
extern DiVeDuradi *mainWindow;
