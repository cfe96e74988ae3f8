#pragma once

#include "ui/cammerwidget.h"
#include "ui/screen.h"

#include <QList>
#include <QPointer>
#include <QVector>

class CameraWgtBox;
class ControlPort;
class DetectionCycle;
class DottomDockWidget;
class FloatSlider;
class Main_MenuBtnWidget;
class MenuBtnWidget;
struct DetectionReport;
struct IoNames;

// What the operator sees while monitoring, the window's first screen: the camera area with the
// menu column on its right and the status dock below. It only displays; the main window feeds it
// the cameras, the cycle's run status, cycle time and results, and handles the menu's commands.
class MonitorView : public Screen
{
    Q_OBJECT

public:
    explicit MonitorView(int cameraCount, QWidget *parent = nullptr);

    // The area settings and the settings dialog over this screen hold the cycle's commands
    // while they are open.
    int cycleFlags() const override;
    void setSettingsOpen(bool open) { m_settingsOpen = open; }

    CameraWgtBox *cameraBox() const { return m_cameras; }
    MenuBtnWidget *menu() const { return m_menu; }
    Main_MenuBtnWidget *mainMenu() const;
    DottomDockWidget *dock() const { return m_dock; }
    FloatSlider *zoomSlider() const { return m_zoomSlider; }

    // Shows what the cycle keeps: its cameras' frames, regions and verdicts, each camera's run
    // status, the cycle time, the blinking of NG cameras in an alarm and the report rows of every
    // judged detection. The cycle must outlive the view or be destroyed first.
    void followCycle(DetectionCycle &cycle);

    void setCameraSource(int camera, const CameraViewSource &source);
    void setCamerasEnabled(const QVector<bool> &enabled);
    void setControlPort(ControlPort *port);
    void setIoNames(const IoNames &names);
    void setShowRegionsWhileMonitoring(bool show);

    // 0 monitoring, 1 result shown, 2 alarm review, 3 area settings.
    void setDisplayMode(int mode);
    int displayMode() const { return m_displayMode; }
    // Zoom is offered on still images of the area editor; the slider shows only while a single
    // camera is on view.
    void setZoomAvailable(bool available);
    // The dock's lamps and clock give way to the editor's still pictures.
    void setDockVisible(bool visible);

public slots:
    void setRunStatus(int camera, const QString &richText);
    void setCycleTime(int tenths);
    void setRunning(bool running);
    void setAlarmBlinking(int camera, bool blinking);
    // After a detection was judged: its report rows and the detection the view shows.
    void showDetectionResult(const DetectionReport &report);
    // The periodic refresh: clock, cycle time, lamps, and counters, verdicts and images of the
    // visible panels.
    void refresh();
    // With several cameras back to all of them; with one, zoom back to the whole image.
    void SlotReturn();
    // Run status, warnings and cycle time of every panel, as the cycle has them now.
    void showRunStatus();

signals:
    // The operator tapped a camera's warning about detections without regions.
    void sigUncheckedTapped(int camera);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The camera on view changed: zoom starts again from the whole image.
    void ChangeCammer(int selected);
    // After a re-check: cameras whose verdict is OK again stop blinking.
    void stopOkBlinking();
    void placeZoomSlider();

    CameraWgtBox *m_cameras;
    MenuBtnWidget *m_menu;
    DottomDockWidget *m_dock;
    FloatSlider *m_zoomSlider;
    QPointer<DetectionCycle> m_cycle;
    bool m_settingsOpen = false;
    int m_displayMode = 0;
    bool m_zoomAvailable = false;
};
