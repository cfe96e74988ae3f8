#pragma once

#include "ui/cammerwidget.h"

#include <QObject>
#include <QPoint>
#include <QVector>
#include <array>

class ColorButton;
class OperatorQuestion;
class QPainter;
class RegionPanel;

// The area editor's region editing on one camera view: drawing rectangles, rings, tapped
// polygons and gestures with the finger, selecting, moving and resizing regions, tuning the
// selected one on its parameter panel and the move bar, and placing copies. It works in image
// pixels on the view's region set and detection; the view converts touches and keeps the zoom.
// The panel and the move bar are children of the view, placed over the selected region.
class RegionEditing : public QObject
{
    Q_OBJECT

public:
    explicit RegionEditing(CammerWidget &view);

    // The view's region set or detection changes: indexes into the old one mean nothing.
    void sourceChanged();
    void leaveDetection();
    // The view shows another picture: the selection, the armed copy and the tool go.
    void imageSourceChanged();

    void setTool(int tool, bool gesture);
    int tool() const { return m_tool; }
    bool isGesture() const { return m_gesture; }
    void setEditing(bool editing);
    bool isEditing() const { return m_editing; }
    // Regions can be changed now: editing on, the templates on view and an image size known.
    bool isEditable() const;
    void setQuestion(OperatorQuestion *question) { m_question = question; }
    void armCopy(bool armed) { m_copyArmed = armed; }
    bool isCopyArmed() const { return m_copyArmed; }

    int selectedRegion() const;
    void selectRegion(int index);
    int previousRegion() const { return m_previous; }
    int moveMode() const { return m_moveMode; }
    int controlPoint() const { return m_controlPoint; }
    const QVector<QPoint> &drawnPoints() const { return m_points; }
    // The selected region while the detector holds its preview, else -1.
    int previewedRegion() const;

    RegionPanel *panel() const { return m_panel; }
    ColorButton *moveButton(int index) const { return m_moveButtons.at(size_t(index)); }

    // A touch on the view, in image pixels. The moves and the release belong to the editing
    // only when the press started an editing gesture.
    void press(const QPoint &at);
    bool isPressed() const { return m_pressed; }
    void moveTo(const QPoint &at);
    // False when the press did not belong to the editing.
    bool release();

    void changeFunction();
    void nextPage();
    void nextControlPoint();
    void selectNextRegion();
    void setOutput(int entry);
    // Step button 0..3: a ring's radius by +10, +1, -1, -10, otherwise the control point one
    // pixel up, left, down, right.
    void step(int button);
    // Changes the chosen radius of the selected ring by pixels (10, 1, -1 or -10).
    void resizeRing(int pixels);
    void moveSelected(int dx, int dy);
    void nextMoveMode();
    void setSliderValue(int slider, int value);
    void copyRegion(const QPoint &at);
    void saveDrawnShape();
    void savePolygon();
    void copyToPartners();

    // Follows the selected region after the view was zoomed, dragged or resized.
    void placePanel();
    // The rectangle or ring being dragged, or the polygon or gesture being drawn.
    void paintDrawing(QPainter &painter, double sx, double sy) const;

signals:
    void refused(const QString &text);
    void regionsChanged();
    void selectionChanged(int index);
    void polygonEnded();

private:
    enum Drag { NoDrag, DrawDrag, GestureDrag, MoveDrag, ResizeDrag };

    CameraRegionSet *regions() const;
    int detection() const;

    bool pressEdit(const QPoint &at);
    void releaseEdit();
    void askCopy(const QPoint &at);
    void addVertex(const QPoint &at);
    void dropDrawing();
    int regionAt(const QPoint &at) const;
    void resizeBy(const QPoint &to);
    void refuseFull();
    void regionsEdited();

    int controlPart() const;
    bool isRadiusPoint() const;
    void updatePreview();
    void updatePanel();

    CammerWidget &m_view;

    int m_tool = CammerWidget::NoTool;
    bool m_gesture = false;
    bool m_editing = false;
    OperatorQuestion *m_question = nullptr;
    bool m_copyArmed = false;

    int m_selected = -1;
    int m_previous = -1;
    int m_moveMode = 0;
    int m_controlPoint = 0;
    int m_page = 0;
    // The region whose preview the detector holds, -1 when there is none to show.
    int m_previewRegion = -1;

    Drag m_drag = NoDrag;
    bool m_pressed = false;
    bool m_shapeMoved = false;
    QPoint m_dragFrom;
    QPoint m_drawStart;
    QPoint m_drawEnd;
    QVector<QPoint> m_points;
    int m_handle = 0;

    RegionPanel *m_panel = nullptr;
    std::array<ColorButton *, 5> m_moveButtons {};
};
