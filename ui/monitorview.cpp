/*
 * Builds the monitoring screen from a camera box, the menu column on its right and the dock below,
 * and keeps them in step with a detection cycle. followCycle keeps the cycle in a guarded pointer,
 * gives each panel its camera's channel, regions, detector and verdict, and connects the cycle's
 * signals to the status, result and blink slots. The dock's start/stop and resample signals are
 * passed on as the main menu's own signals. The task manager's refresh drives the periodic
 * updates. A floating zoom slider, shown only while one camera is on view and zoom is available,
 * scales the selected panel's view.
 */
#include "ui/monitorview.h"

#include "cycle/cameracore.h"
#include "cycle/detectioncycle.h"
#include "cycle/ionames.h"
#include "detect/detectionreport.h"
#include "ui/camerawgt_datawidget.h"
#include "ui/camerawgtbox.h"
#include "ui/cyclestatustext.h"
#include "ui/dottomdockwidget.h"
#include "ui/iostatuswidget.h"
#include "ui/main_menubtnwidget.h"
#include "ui/menubtnwidget.h"
#include "ui/taskmanager.h"
#include "ui/toolkit/floatslider.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MonitorView::MonitorView(int cameraCount, QWidget *parent)
    : Screen(parent), m_cameras(new CameraWgtBox(cameraCount, this)),
      m_menu(new MenuBtnWidget(this)), m_dock(new DottomDockWidget(this)),
      m_zoomSlider(new FloatSlider(this))
{
    // Without this attribute a QWidget subclass does not paint the style sheet's background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("MonitorView { background: #262E34; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Stretch 1 gives the camera box all the spare width, and the menu keeps its fixed width.
    row->addWidget(m_cameras, 1);
    row->addWidget(m_menu);
    layout->addLayout(row, 1);
    layout->addWidget(m_dock);

    // These are signal-to-signal connections, so a tap on the dock's start/stop or resample
    // reaches whoever listens to the main menu, the same as the menu's own buttons.
    connect(m_dock, &DottomDockWidget::sigStartStop, mainMenu(), &Main_MenuBtnWidget::sigStartStop);
    connect(m_dock, &DottomDockWidget::sigReTrain, mainMenu(), &Main_MenuBtnWidget::sigReTrain);
    connect(&TaskManager::instance(), &TaskManager::sigRefresh, this, &MonitorView::refresh);

    m_zoomSlider->setFixedSize(1000, 35);
    m_zoomSlider->setScale(100.0f);
    m_zoomSlider->setRange(100, 500);
    // The slider stays hidden until ChangeCammer finds zoom available with a single camera on
    // view.
    m_zoomSlider->hide();
    // Only the selected camera's panel is scaled. If no panel matches the selection, the value
    // changes nothing.
    connect(m_zoomSlider, &FloatSlider::updateValue, this, [this](float value) {
        if (CameraWgt_DataWidget *panel = m_cameras->panel(m_cameras->selectedCamera()))
            panel->view()->MScale(value);
    });
    connect(m_cameras, &CameraWgtBox::sigSelectedCameraChanged, this, &MonitorView::ChangeCammer);
    // Each panel's warning tap is passed on as this screen's sigUncheckedTapped.
    for (CameraWgt_DataWidget *panel : m_cameras->panels())
        connect(panel, &CameraWgt_DataWidget::sigWarningTapped, this,
                &MonitorView::sigUncheckedTapped);
}

int MonitorView::cycleFlags() const
{
    // Mode 3 holds the area editor, and an open settings dialog holds settings. For example, mode
    // 3 with settings open gives 2|1 = 3. Changing the mode or m_settingsOpen announces nothing by
    // itself: ScreenStack::refreshCycleFlags must run for the new flags to reach the cycle.
    return (m_displayMode == 3 ? HoldsAreaEditor : NoCycleFlags)
            | (m_settingsOpen ? HoldsSettings : NoCycleFlags);
}

void MonitorView::setDockVisible(bool visible)
{
    m_dock->setVisible(visible);
}

void MonitorView::setZoomAvailable(bool available)
{
    m_zoomAvailable = available;
    // Re-applies the current selection so the panels and the slider pick up the new availability
    // at once.
    ChangeCammer(m_cameras->selectedCamera());
}

void MonitorView::ChangeCammer(int selected)
{
    // An index below cameraCount is one camera, and any larger index is taken as the all-cameras
    // view. For example, with 4 cameras, 2 is single and 4 is not.
    const bool single = selected < m_cameras->cameraCount();
    for (CameraWgt_DataWidget *panel : m_cameras->panels()) {
        // Every panel is reset, not only the selected one, so any camera comes back at its whole
        // image.
        panel->view()->resetZoom();
        panel->view()->setZoomEnabled(m_zoomAvailable && single);
    }
    m_zoomSlider->resetToMinimum();
    m_zoomSlider->setVisible(m_zoomAvailable && single);
    // isVisible is also false while this screen itself is hidden. The slider is then placed by the
    // next resizeEvent.
    if (m_zoomSlider->isVisible()) {
        placeZoomSlider();
        // The slider lies outside the layout and overlaps the camera panels, so it is raised above
        // them.
        m_zoomSlider->raise();
    }
}

void MonitorView::SlotReturn()
{
    // With several cameras, Return hands -1 to the camera box's layout change. With one camera it
    // only undoes the zoom and resets the slider.
    if (m_cameras->cameraCount() > 1) {
        m_cameras->slotChangeCameraLayout(-1);
        return;
    }
    if (CameraWgt_DataWidget *panel = m_cameras->panel(0))
        panel->view()->resetZoom();
    m_zoomSlider->resetToMinimum();
}

void MonitorView::resizeEvent(QResizeEvent *event)
{
    // Base handling comes first. Then the slider, which no layout moves, is re-centred for the new
    // size.
    QWidget::resizeEvent(event);
    placeZoomSlider();
}

// For example, a 1280×800 screen puts the 1000×35 slider at (140, 690).
void MonitorView::placeZoomSlider()
{
    // Centred, 75 pixels above the lower edge.
    m_zoomSlider->move((width() - m_zoomSlider->width()) / 2,
                       height() - 75 - m_zoomSlider->height());
}

Main_MenuBtnWidget *MonitorView::mainMenu() const
{
    return m_menu->mainMenu();
}

void MonitorView::followCycle(DetectionCycle &cycle)
{
    // If the cycle is destroyed first, the guarded pointer becomes null and the slots below return
    // early.
    m_cycle = &cycle;
    const QList<CameraCore *> &cores = cycle.cameras();
    // The loop is bounded by both counts, so extra cycle cameras, or extra panels, are left
    // without a source.
    for (int c = 0; c < cores.size() && c < m_cameras->cameraCount(); ++c) {
        CameraCore *core = cores.at(c);
        // The verdict is a callable, so the panel asks the core each time instead of holding a
        // result. The core pointer it captures must stay valid while the panel uses it.
        setCameraSource(c, {core->channel(), &core->regions(), &core->detector(), [core] {
                                return core->resultOk();
                            }});
    }
    connect(&cycle, &DetectionCycle::sigRunStatusChanged, this, &MonitorView::showRunStatus);
    connect(&cycle, &DetectionCycle::sigDetectionJudged, this, &MonitorView::showDetectionResult);
    // Only the NG cameras named by the alarm start blinking; the first argument is not used here.
    connect(&cycle, &DetectionCycle::sigAlarmRaised, this,
            [this](int, const QList<int> &ngCameras) {
                for (int camera : ngCameras)
                    setAlarmBlinking(camera, true);
            });
    // After a re-check, only cameras that are OK again stop blinking. The others blink until the
    // alarm clears.
    connect(&cycle, &DetectionCycle::sigRecheckDone, this, &MonitorView::stopOkBlinking);
    connect(&cycle, &DetectionCycle::sigAlarmCleared, this, [this] {
        for (CameraWgt_DataWidget *panel : m_cameras->panels())
            panel->view()->setAlarmBlinking(false);
    });
    // Shows the cycle's present state at once, without waiting for its first run-status signal.
    showRunStatus();
}

void MonitorView::showRunStatus()
{
    if (!m_cycle)
        return;
    for (int c = 0; c < m_cycle->cameras().size() && c < m_cameras->cameraCount(); ++c) {
        setRunStatus(c, cycleStatusText(*m_cycle, c));
        // A detection without regions passes whatever the camera sees: said for as long as
        // it lasts.
        if (CameraWgt_DataWidget *panel = m_cameras->panel(c))
            panel->setWarning(m_cycle->uncheckedText(c));
    }
    // Every state other than Stopped counts as running, for both the menu and the dock.
    setRunning(m_cycle->cycleState() != DetectionCycle::Stopped);
    setCycleTime(m_cycle->cycleTime());
}

void MonitorView::stopOkBlinking()
{
    if (!m_cycle)
        return;
    const QList<CameraCore *> &cores = m_cycle->cameras();
    for (int c = 0; c < cores.size(); ++c) {
        // Cameras still NG keep blinking.
        if (cores.at(c)->resultOk())
            setAlarmBlinking(c, false);
    }
}

void MonitorView::setCameraSource(int camera, const CameraViewSource &source)
{
    if (CameraWgt_DataWidget *panel = m_cameras->panel(camera))
        panel->setSource(source);
}

void MonitorView::setCamerasEnabled(const QVector<bool> &enabled)
{
    m_cameras->setCamerasEnabled(enabled);
}

void MonitorView::setControlPort(ControlPort *port)
{
    m_dock->ioStatus()->setPort(port);
}

void MonitorView::setIoNames(const IoNames &names)
{
    m_dock->ioStatus()->setNames(names);
}

void MonitorView::setShowRegionsWhileMonitoring(bool show)
{
    for (CameraWgt_DataWidget *panel : m_cameras->panels())
        panel->view()->setShowRegionsWhileMonitoring(show);
}

void MonitorView::setDisplayMode(int mode)
{
    // The mode is stored first so cycleFlags reflects it. Then the panels switch, and the menu
    // column shows the editor menu for modes 2 and 3.
    m_displayMode = mode;
    for (CameraWgt_DataWidget *panel : m_cameras->panels())
        panel->setDisplayMode(mode);
    m_menu->setDisplayMode(mode);
}

void MonitorView::setRunStatus(int camera, const QString &richText)
{
    if (CameraWgt_DataWidget *panel = m_cameras->panel(camera))
        panel->setRunStatus(richText);
}

void MonitorView::setCycleTime(int tenths)
{
    m_dock->setCycleTime(tenths);
}

void MonitorView::setRunning(bool running)
{
    // The menu's start/stop button and the dock show the same running state.
    mainMenu()->setRunning(running);
    m_dock->setRunning(running);
}

void MonitorView::setAlarmBlinking(int camera, bool blinking)
{
    if (CameraWgt_DataWidget *panel = m_cameras->panel(camera))
        panel->view()->setAlarmBlinking(blinking);
}

void MonitorView::showDetectionResult(const DetectionReport &report)
{
    // The report names its camera. When no panel matches it, nothing is shown.
    if (CameraWgt_DataWidget *panel = m_cameras->panel(report.camera))
        panel->showDetectionResult(report.detection);
}

void MonitorView::refresh()
{
    // While a cycle is followed, each refresh also pulls its cycle time, in addition to the
    // run-status updates.
    if (m_cycle)
        setCycleTime(m_cycle->cycleTime());
    m_dock->refresh();
    for (CameraWgt_DataWidget *panel : m_cameras->panels())
        panel->refresh();
}
