#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

// The common part of a camera panel's title: the camera's name and one button per camera to
// switch the view to it (the panel's own button is disabled).
class CameraWgt_DataWidget_Title : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 60;
    // Room the counters, run status and verdict keep beside the camera buttons.
    static constexpr int kReservedWidth = 520;

    CameraWgt_DataWidget_Title(int camera, int cameraCount, QWidget *parent = nullptr);

    QPushButton *cameraButton(int camera) const { return m_buttons.value(camera); }

signals:
    void sigCameraClicked(int camera);

protected:
    QHBoxLayout *row() const { return m_row; }
    // The camera buttons give way to the rest of the title in narrow panels; touching the
    // image still selects the camera there.
    void resizeEvent(QResizeEvent *event) override;

private:
    QHBoxLayout *m_row;
    QList<QPushButton *> m_buttons;
};

// Title while monitoring: counters, run status and the OK/NG label.
class CameraWgt_DataWidget_Title_Normal : public CameraWgt_DataWidget_Title
{
    Q_OBJECT

public:
    CameraWgt_DataWidget_Title_Normal(int camera, int cameraCount, QWidget *parent = nullptr);

    void setCounters(int frameRate, int ngCycles, int cycles);
    void setRunStatus(const QString &richText);
    // Restyles the label only when the verdict changes.
    void setResultOk(bool ok);

    QLabel *countersLabel() const { return m_counters; }
    QLabel *runStatusLabel() const { return m_runStatus; }
    QLabel *resultLabel() const { return m_result; }

private:
    QLabel *m_counters;
    QLabel *m_runStatus;
    QLabel *m_result;
    int m_shownResult = -1;
};

// Title in alarm review and area settings: the template on view.
class CameraWgt_DataWidget_Title_SetROI : public CameraWgt_DataWidget_Title
{
    Q_OBJECT

public:
    CameraWgt_DataWidget_Title_SetROI(int camera, int cameraCount, QWidget *parent = nullptr);

    // What the area editor shows on this camera: the template on view, the recent NG picture
    // or the record, or the live picture.
    void setStatusText(const QString &text);
    QLabel *templateLabel() const { return m_template; }

private:
    QLabel *m_template;
};
