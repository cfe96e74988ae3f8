#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

class CameraChannel;
class CameraDetector;
class CameraRegionSet;

// Where a camera view takes what it shows. The view owns none of it: the channel delivers the
// live frame, the region set the outlines, the detector the per-region verdicts, alarm pixels
// and rectangles. resultOk is the camera's last verdict; without it the detector's is used.
struct CameraViewSource
{
    CameraChannel *channel = nullptr;
    const CameraRegionSet *regions = nullptr;
    const CameraDetector *detector = nullptr;
    std::function<bool()> resultOk;

    bool cameraResultOk() const;
};

// The image of one camera with its overlays: the live frame scaled to the view, the regions of
// the detection on view with their labels, the alarm rectangles of NG regions, the blinking
// alarm pixels in alarm review and the measured point of temperature regions. Zoom and drag
// apply to still images of a single camera.
class CammerWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBlinkIntervalMs = 1000;

    explicit CammerWidget(int camera, QWidget *parent = nullptr);

    int camera() const { return m_camera; }
    void setSource(const CameraViewSource &source);
    const CameraViewSource &source() const { return m_source; }

    void setDetection(int detection);
    int detection() const { return m_detection; }
    // 0 monitoring, 1 result shown, 2 alarm review, 3 area settings.
    void setDisplayMode(int mode);
    int displayMode() const { return m_displayMode; }
    // Draws the regions in monitoring too (the real-time region display setting).
    void setShowRegionsWhileMonitoring(bool show);

    // The alarm pixels flash once a second while the camera is NG in alarm review.
    void setAlarmBlinking(bool blinking);
    bool isAlarmBlinking() const { return m_blinkTimer.isActive(); }
    bool blinkPhase() const { return m_blinkPhase; }

    double zoomScale() const { return m_scale; }
    QPointF zoomOffset() const { return m_offset; }
    // Scale 1.0 .. 5.0; the point of the last press stays where it is.
    void MScale(double value);
    void resetZoom();
    // Dragging moves the image only while zoomed.
    void setZoomEnabled(bool enabled) { m_zoomEnabled = enabled; }

    // Repaints when a new frame arrived or the verdict changed since the last repaint.
    void refresh();
    // The display buffer of the last repaint, in image pixels (for tests and screenshots).
    const QImage &displayImage() const { return m_display; }

signals:
    void click(int camera);

public slots:
    void TimerShowAlarm();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool regionsVisible() const;
    void buildDisplayImage();
    void markAlarmPixels();
    void paintRegions(QPainter &painter, double sx, double sy) const;
    QColor regionPen(int index) const;
    QString regionLabel(int index, int regionCount) const;

    const int m_camera;
    CameraViewSource m_source;
    int m_detection = 0;
    int m_displayMode = 0;
    bool m_regionsWhileMonitoring = false;

    QTimer m_blinkTimer;
    bool m_blinkPhase = false;

    QImage m_display;
    quint64 m_shownFrame = ~quint64(0);
    bool m_shownResult = true;

    double m_scale = 1.0;
    QPointF m_offset;
    QPoint m_lastPress;
    QPoint m_lastMove;
    bool m_dragged = false;
    bool m_zoomEnabled = false;
};
