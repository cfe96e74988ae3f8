#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class DrawROIWidget;
class HelpWidget;
class ImagePickForm;
class ModbusMap;
class MonitorView;
class MouldMonitor;
class QTimer;
class ScreenStack;
class SystemParamDialog;
struct ParameterChanges;
class Warnbox;

// The one main window: a shell that shows a built MouldMonitor through its screens. It holds
// the screen stack (the monitoring view first), the help viewer, the notice boxes and the port
// error box, the login box of the session, and the panel's own timers (the screen going dark).
class DiVeDuradi : public QWidget
{
    Q_OBJECT

public:
    // monitor must be built and outlive the window.
    explicit DiVeDuradi(MouldMonitor &monitor, QWidget *parent = nullptr);
    ~DiVeDuradi() override;

    MouldMonitor &monitor() const { return m_monitor; }
    ScreenStack *screens() const { return m_screens; }
    MonitorView *monitorView() const { return m_monitorView; }
    HelpWidget *helpWidget() const { return m_help; }
    DrawROIWidget *areaEditor() const { return m_editor; }
    ImagePickForm *imagePicker() const { return m_picker; }
    // The settings dialog while it is open, else null.
    SystemParamDialog *settingsDialog() const;
    // The notice box the window keeps up for text, null when none is on screen.
    Warnbox *notice(const QString &text) const;

    // A touch restarts the automatic logout and the screen-off countdown.
    void restartIdleTimers();

public slots:
    void TimerScreenOff();
    // Opens the help viewer at its alarm page.
    void SlotHelp();
    // Area settings: the area editor on the templates of the camera on view, after the login.
    void SlotAdjustArea();
    // The settings dialog on a copy of the system parameters, after the login.
    void SlotSystemPara();

protected:
    // Every touch on the panel passes here first: a dark screen only wakes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // The operator tapped the warning about a camera's detections without regions.
    void decideUncheckedRun(int camera);
    void showNotice(const QString &text, bool shown);
    // The display mode follows the cycle's run status: the result display while monitoring,
    // the alarm review for as long as the alarm lasts.
    void followRunStatus();
    void followRecheck(int detection, bool alarmPersists);

private:
    void fitScreen();
    void createScreens();
    void offerLogin();
    void connectMonitor();
    void connectMenu();
    void enterAlarmView();
    void createAreaEditor();
    // Opens the area editor for purpose (a DrawROIWidget::Purpose).
    void openAreaEditor(int purpose);
    void areaEditorClosed(int purpose);
    void followEditorSource(int source);
    void setDisplayMode(int mode);
    void showWarning(const QString &text);
    void openSettings();
    // What a confirmed settings change means for the screens.
    void followSettings(const ParameterChanges &changes);
    // The IO names and the manual-trigger row of the machine type.
    void showMachineType();

    MouldMonitor &m_monitor;
    ScreenStack *m_screens = nullptr;
    MonitorView *m_monitorView = nullptr;
    HelpWidget *m_help = nullptr;
    DrawROIWidget *m_editor = nullptr;
    ImagePickForm *m_picker = nullptr;
    QHash<QString, Warnbox *> m_notices;
    QPointer<SystemParamDialog> m_settings;
    QTimer *m_screenOffTimer = nullptr;
};
