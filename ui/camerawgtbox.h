#pragma once

#include <QList>
#include <QVector>
#include <QWidget>

class CameraWgt_DataWidget;
class QSplitter;

// The camera area: a panel per camera in rows of equal height, or the one selected camera.
// A camera that is switched off takes no place and cannot be selected.
class CameraWgtBox : public QWidget
{
    Q_OBJECT

public:
    CameraWgtBox(int cameraCount, QWidget *parent = nullptr);

    int cameraCount() const { return m_panels.size(); }
    CameraWgt_DataWidget *panel(int camera) const { return m_panels.value(camera); }
    const QList<CameraWgt_DataWidget *> &panels() const { return m_panels; }

    // One flag per camera; missing ones count as enabled.
    void setCamerasEnabled(const QVector<bool> &enabled);
    bool isCameraEnabled(int camera) const;

    // The camera on view, or cameraCount() when all enabled cameras are on view.
    int selectedCamera() const { return m_selected < 0 ? cameraCount() : m_selected; }
    // Panels in each row from top to bottom for k panels on view.
    static QVector<int> rowSizes(int visiblePanels);
    // The rows as laid out now, each with the cameras it shows.
    QVector<QVector<int>> rows() const;

public slots:
    // index -1 shows every enabled camera, any other index that camera alone; a disabled
    // camera is refused with a warning and nothing changes.
    void slotChangeCameraLayout(int index);

signals:
    // After every change of the view: the camera on view, or cameraCount() for all.
    void sigSelectedCameraChanged(int selected);

private:
    void relayout();

    QList<CameraWgt_DataWidget *> m_panels;
    QVector<bool> m_enabled;
    QSplitter *m_rows = nullptr;
    int m_selected = -1;
};
