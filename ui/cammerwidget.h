#pragma once

#include "ui/areaeditor/editorsources.h"

#include <QImage>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <functional>

class CameraChannel;
class CameraDetector;
class CameraRegionSet;
class ColorButton;
class OperatorQuestion;
class RegionEditing;
class RegionPanel;

// Where a camera view takes what it shows. The view owns none of it: the channel delivers the
// live frame, the region set the outlines, the detector the per-region verdicts, alarm pixels
// and rectangles. resultOk is the camera's last verdict; without it the detector's is used. The
// area editor changes the regions and asks the detector for previews through the same pointers.
struct CameraViewSource
{
    CameraChannel *channel = nullptr;
    CameraRegionSet *regions = nullptr;
    CameraDetector *detector = nullptr;
    std::function<bool()> resultOk;

    bool cameraResultOk() const;
};

// The image of one camera with its overlays: the live frame scaled to the view, the regions of
// the detection on view with their labels, the alarm rectangles of NG regions, the blinking
// alarm pixels in alarm review and the measured point of temperature regions. Zoom and drag
// apply to still images of a single camera.
//
// In the area editor the view also shows the editor's still pictures, and on the templates it is
// where the operator draws regions with a finger, selects, moves and resizes them and tunes the
// selected one on its parameter panel. Touches are taken in image pixels (the view's scale and
// zoom undone), so a region lands where the finger was whatever the view's size.
// RegionEditing carries the editing out; the view converts the touches and paints.
class CammerWidget : public QWidget, public EditorSources
{
    Q_OBJECT

public:
    static constexpr int kBlinkIntervalMs = 1000;
    // A tapped polygon or a gesture holds at most this many points.
    static constexpr int kMaxPolygonPoints = 8095;
    // Temperature cameras measure polygons of at most this many vertices.
    static constexpr int kMaxTemperatureVertices = 10;
    static constexpr int kMinPolygonVertices = 3;
    static constexpr int kMinGesturePoints = 6;
    // Finger jitter below this many image pixels does not move or resize a region.
    static constexpr int kMinMove = 3;

    enum Tool { NoTool = 0, RectangleTool = 1, PolygonTool = 2, CircleTool = 4 };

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

    // A change of source drops the selection, the armed copy and the drawing tool.
    void setImageSource(int source);
    int imageSource() const { return m_imageSource; }
    // The still picture shown for the template, recent-NG and record sources (the editor picks
    // it). Templates are painted with the overlays like the live picture; recent NG and records
    // without.
    void setStillImage(const QImage &image);
    // The next drag draws a rectangle or a ring, taps add polygon vertices, or with gesture a
    // drag draws a polygon point by point. A shape in progress is dropped.
    void setTool(int tool, bool gesture = false);
    int tool() const;
    bool isGesture() const;
    // Regions can be drawn, selected and changed (templates source, a single camera on view).
    void setEditing(bool editing);
    bool isEditing() const;
    // Asks before a copy is placed; without one the copy is placed at once.
    void setQuestion(OperatorQuestion *question);
    // The next press on the image asks "确定要复制选中区域？" and places the copy there.
    void armCopy(bool armed);
    bool isCopyArmed() const;

    // -1 for none; the previously selected region is what a copy takes when none is selected.
    int selectedRegion() const;
    void selectRegion(int index);
    void clearSelection() { selectRegion(-1); }
    int previousRegion() const;
    // 0 settings shown, 1 settings hidden, 2 settings hidden and every region drawn.
    int moveMode() const;
    // The point of the selected shape the step buttons move: for rectangles the top-left and
    // bottom-right corner, for rings centre, outer and inner radius, for polygons the vertices.
    int controlPoint() const;
    // The points of the polygon or gesture being drawn, in image pixels.
    const QVector<QPoint> &drawnPoints() const;

    RegionPanel *regionPanel() const;
    // The four move buttons (up, down, left, right), then the move-mode button.
    ColorButton *moveButton(int index) const;

signals:
    void click(int camera);
    // A limit refused an action: the editor shows the warning box.
    void sigRefused(const QString &text);
    // A region was added, moved, resized, retuned or its function changed.
    void sigRegionsChanged();
    void sigSelectionChanged(int index);
    // The tapped polygon was ended (saved or dropped): the menu relabels its button.
    void sigPolygonEnded();

public slots:
    void TimerShowAlarm();

    void SlotChangeFunc();
    void SlotChangeParaShow();
    void SlotChangeObject();
    void SlotNextROI();
    // entry of the output list "N1", "N2", "N4" ... "N9".
    void SlotOutN(int entry);
    // The four step buttons: a ring's radius by +10, +1, -1, -10, otherwise the control point
    // one pixel up, left, down, right.
    void SlotAdd10();
    void SlotAdd1();
    void SlotSub1();
    void SlotSub10();
    // Changes the chosen radius of the selected ring by step pixels (10, 1, -1 or -10).
    void SlotSize(int step);
    void SlotMove(int dx, int dy);
    void SlotMoveT();
    void SlotMoveB();
    void SlotMoveL();
    void SlotMoveR();
    void SlotMoveAll();
    void SlotMinWH(int value);
    void SlotSensitivity(int value);
    void SlotArea(int value);
    // Copies the selected (else the previously selected, else the last) region centred on
    // imagePoint; refused when the detection is full.
    void SlotCopyArea(QPoint imagePoint);
    // Adds the rectangle or ring being dragged.
    void SaveNewROI();
    // Ends the polygon or gesture being drawn: added, or dropped when it has too few points.
    void SavePolygon();
    // Copies the edited detections to their partners when the detections share parameters.
    void CopyPara();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isStillSource() const;
    bool isTemplateView() const { return m_imageSource == TemplateSource; }
    bool regionsVisible() const;
    bool regionShown(int index) const;
    QSize imageSize() const;
    QPoint imagePoint(const QPointF &viewPoint) const;

    void buildDisplayImage();
    void markAlarmPixels();
    void markIgnorePixels();
    void markPreviewPixels();
    void paintRegions(QPainter &painter, double sx, double sy) const;
    void paintSelectedLabel(QPainter &painter) const;
    void paintSizeGuide(QPainter &painter, double sx, double sy) const;
    void paintLegend(QPainter &painter) const;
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

    int m_imageSource = NoSource;
    QImage m_still;
    // Drawing, selecting and tuning regions on the templates; a child of this view.
    RegionEditing *m_editor = nullptr;
};
