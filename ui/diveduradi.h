#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class CameraCore;
class CameraRegistry;
class DetectionCycle;
class HelpWidget;
class MonitorView;
class ModbusMap;
class OperatorQuestion;
class QLabel;
class QMessageBox;
class SaveFialImageThread;
class Warnbox;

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
    ModbusMap *modbusMap() const { return m_modbus; }
    HelpWidget *helpWidget() const { return m_help; }
    // The notice box the cycle keeps up for text, null when none is on screen.
    Warnbox *notice(const QString &text) const;

    // The login rule of the commands: without password protection a command runs as an
    // advanced user; otherwise a logged-in operator may, and anybody else gets the password box
    // (always when forcePassword). True when the command may go on.
    bool requestLogin(bool forcePassword);

public slots:
    void setLoginLevel(int level) { m_loginLevel = level; }
    void TimerLogout();
    void TimerScreenOff();
    // Opens the help viewer at its alarm page.
    void SlotHelp();

private slots:
    void showPortError(const QString &message);
    void showNotice(const QString &text, bool shown);
    // The display mode follows the cycle's run status: the result display while monitoring,
    // the alarm review for as long as the alarm lasts.
    void followRunStatus();
    void followRecheck(int detection, bool alarmPersists);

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
    // Says on the panel and in register 3 what checks nothing.
    void showUncheckedDetections();
    void publishRunState();
    void enterAlarmView();

    OperatorQuestion &m_questions;
    QLabel *m_notice = nullptr;
    CameraRegistry *m_cameras = nullptr;
    QList<CameraCore *> m_cores;
    DetectionCycle *m_cycle = nullptr;
    MonitorView *m_monitor = nullptr;
    HelpWidget *m_help = nullptr;
    QHash<QString, Warnbox *> m_notices;
    QPointer<QMessageBox> m_portErrorBox;
    ModbusMap *m_modbus = nullptr;
    SaveFialImageThread *m_imageWriter = nullptr;
    QTimer *m_logoutTimer = nullptr;
    QTimer *m_screenOffTimer = nullptr;
    int m_loginLevel = 0;
};

// The main window, set at the start of its construction; null before and in tools.
extern DiVeDuradi *mainWindow;
