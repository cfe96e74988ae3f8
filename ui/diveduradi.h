#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>

class CameraCore;
class CameraRegistry;
class DetectionCycle;
class MonitorView;
class ModbusMap;
class OperatorQuestion;
class QLabel;
class SaveFialImageThread;

// The one main window of the monitor and the owner of everything the cycle needs: camera views,
// IO link, Modbus server, screens and cycle timers live as long as it does.
class DiVeDuradi : public QWidget
{
    Q_OBJECT

public:
    // questions answers what construction must ask the operator (the camera checks).
    explicit DiVeDuradi(OperatorQuestion &questions, QWidget *parent = nullptr);
    ~DiVeDuradi() override;

    int loginLevel() const { return m_loginLevel; }
    // A touch restarts the automatic logout and the screen-off countdown.
    void restartIdleTimers();

    DetectionCycle *cycle() const { return m_cycle; }
    MonitorView *monitorView() const { return m_monitor; }

public slots:
    void setLoginLevel(int level) { m_loginLevel = level; }
    void TimerLogout();
    void TimerScreenOff();

private slots:
    void showPortError(const QString &message);
    void showNotice(const QString &text, bool shown);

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
    void loadCounters();
    void publishRunState();

    OperatorQuestion &m_questions;
    QLabel *m_notice = nullptr;
    CameraRegistry *m_cameras = nullptr;
    QList<CameraCore *> m_cores;
    DetectionCycle *m_cycle = nullptr;
    MonitorView *m_monitor = nullptr;
    QLabel *m_cycleNotice = nullptr;
    ModbusMap *m_modbus = nullptr;
    SaveFialImageThread *m_imageWriter = nullptr;
    QTimer *m_logoutTimer = nullptr;
    QTimer *m_screenOffTimer = nullptr;
    int m_loginLevel = 0;
};

// The main window, set at the start of its construction; null before and in tools.
extern DiVeDuradi *mainWindow;
