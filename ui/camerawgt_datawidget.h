#pragma once

#include "ui/cammerwidget.h"

#include <QWidget>

class CameraReportForm;
class CameraWgt_DataWidget_Title_Normal;
class CameraWgt_DataWidget_Title_SetROI;
class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

// One camera's panel: the title (counters and verdict while monitoring, the template on view
// in the editor), the image with its overlays and the report table of the last detection.
class CameraWgt_DataWidget : public QWidget
{
    Q_OBJECT

public:
    CameraWgt_DataWidget(int camera, int cameraCount, QWidget *parent = nullptr);

    int camera() const { return m_camera; }
    CammerWidget *view() const { return m_view; }
    CameraReportForm *reportForm() const { return m_report; }
    CameraWgt_DataWidget_Title_Normal *normalTitle() const { return m_normalTitle; }
    CameraWgt_DataWidget_Title_SetROI *setRoiTitle() const { return m_setRoiTitle; }
    QPushButton *hideButton() const { return m_hideButton; }
    int titlePage() const;

    void setSource(const CameraViewSource &source) { m_view->setSource(source); }
    // The coloured run-status line the cycle composes for this camera.
    void setRunStatus(const QString &richText);
    // A standing warning in red across the panel under its title; empty hides it.
    void setWarning(const QString &text);
    QLabel *warningLabel() const { return m_warning; }
    void setDisplayMode(int mode);
    // The table below the image (two or three panels side by side) or right of it.
    void setTableBelow(bool below);
    bool isTableBelow() const { return m_tableBelow; }
    // Fills the report table from the detector's verdicts on detection.
    void showDetectionResult(int detection);

public slots:
    // Counters, verdict and image; the periodic refresh calls it for visible panels.
    void refresh();

signals:
    void sigChangeCameraLayout(int index);
    // The operator tapped the standing warning.
    void sigWarningTapped(int camera);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeHideButton();

    const int m_camera;
    QStackedWidget *m_titles;
    CameraWgt_DataWidget_Title_Normal *m_normalTitle;
    CameraWgt_DataWidget_Title_SetROI *m_setRoiTitle;
    QLabel *m_warning;
    CammerWidget *m_view;
    CameraReportForm *m_report;
    QBoxLayout *m_body;
    QPushButton *m_hideButton;
    bool m_tableBelow = false;
    // The operator folded the report table away.
    bool m_tableHidden = false;
};
