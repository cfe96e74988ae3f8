/*
 * Edits the detection regions shown on a camera view: drawing rectangles, circles and polygons
 * (tapped vertex by vertex or traced as a gesture), and selecting, moving, resizing, copying and
 * tuning regions through a parameter panel and a row of move buttons. The view feeds presses,
 * moves and releases to press, moveTo and release. pressEdit picks a drag kind into m_drag, moveTo
 * follows it and releaseEdit saves it. Every change goes to the view's CameraRegionSet for the
 * current detection; regionsEdited then emits regionsChanged and refreshes the panel and the view.
 * Edits happen only while isEditable holds.
 */
#include "ui/areaeditor/regionediting.h"

#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "detect/cameradetector.h"
#include "detect/cameraregionset.h"
#include "detect/circle.h"
#include "detect/clustomrect.h"
#include "detect/regionclamp.h"
#include "ui/areaeditor/regionpanel.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/combobox.h"
#include "ui/toolkit/slider.h"

#include <QJsonObject>
#include <QPainter>
#include <algorithm>

namespace {

// The parameter panel keeps this far from the region it tunes.
constexpr int kPanelGap = 26;
// Sizes and x positions of the move-button row. placePanel indexes kMoveButtonX by button, so it
// needs one entry per move button.
constexpr int kMoveButtonWidth = 200;
constexpr int kMoveModeWidth = 220;
constexpr int kMoveButtonHeight = 75;
constexpr int kMoveButtonX[] = {300, 510, 720, 930, 1140};
constexpr int kMoveBarMargin = 10;

// The last tapped vertex is ringed in the colour of the view's marked pixels.
constexpr QRgb kVertexMark = qRgb(0, 255, 255);
constexpr int kVertexMarkRadius = 10;

} // namespace

// The panel and the move buttons are children of the view, so every position given to them below
// is in view coordinates.
RegionEditing::RegionEditing(CammerWidget &view) : QObject(&view), m_view(view)
{
    m_panel = new RegionPanel(&view);
    m_panel->hide();
    connect(m_panel->functionButton(), &QPushButton::clicked, this, &RegionEditing::changeFunction);
    connect(m_panel->pageButton(), &QPushButton::clicked, this, &RegionEditing::nextPage);
    connect(m_panel->pointButton(), &QPushButton::clicked, this, &RegionEditing::nextControlPoint);
    connect(m_panel->nextRegionButton(), &QPushButton::clicked, this,
            &RegionEditing::selectNextRegion);
    connect(m_panel->outputList(), qOverload<int>(&QComboBox::activated), this,
            &RegionEditing::setOutput);
    // Each slider and step button passes its own index k. setSliderValue maps it to a region
    // parameter, and step passes it to the shape's nudge.
    for (int k = 0; k < RegionPanel::kSliders; ++k)
        connect(m_panel->slider(k), &QAbstractSlider::valueChanged, this,
                [this, k](int value) { setSliderValue(k, value); });
    for (int k = 0; k < RegionPanel::kStepButtons; ++k)
        connect(m_panel->stepButton(k), &QPushButton::clicked, this, [this, k] { step(k); });

    const Msg::Entry moveTexts[] = {Msg::MoveUp, Msg::MoveDown, Msg::MoveLeft, Msg::MoveRight};
    // Entries line up with moveTexts. "Up" is (0, -1) because y grows downwards in the image.
    const QPoint moves[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (size_t k = 0; k < m_moveButtons.size(); ++k) {
        // The last button cycles the move mode instead of moving. It gets no text here, because
        // updatePanel writes it from m_moveMode.
        const bool modeButton = k == m_moveButtons.size() - 1;
        auto *button = new ColorButton(&view);
        button->setFixedSize(modeButton ? kMoveModeWidth : kMoveButtonWidth, kMoveButtonHeight);
        if (modeButton) {
            connect(button, &QPushButton::clicked, this, &RegionEditing::nextMoveMode);
        } else {
            button->setText(::text(moveTexts[k]));
            button->setStepRepeat();
            const QPoint way = moves[k];
            connect(button, &QPushButton::clicked, this,
                    [this, way] { moveSelected(way.x(), way.y()); });
        }
        button->hide();
        m_moveButtons[k] = button;
    }
}

CameraRegionSet *RegionEditing::regions() const
{
    return m_view.source().regions;
}

int RegionEditing::detection() const
{
    return m_view.detection();
}

void RegionEditing::sourceChanged()
{
    // The old indices mean nothing for a new source, so they are cleared directly. Going through
    // selectRegion would touch the new set's shapes and emit selectionChanged.
    m_selected = -1;
    m_previous = -1;
    m_previewRegion = -1;
    m_drag = NoDrag;
    m_points.clear();
    updatePanel();
}

void RegionEditing::leaveDetection()
{
    dropDrawing();
    selectRegion(-1);
    // Cleared after selectRegion(-1), because that call stores the region just deselected into
    // m_previous.
    m_previous = -1;
}

void RegionEditing::imageSourceChanged()
{
    m_copyArmed = false;
    dropDrawing();
    selectRegion(-1);
}

void RegionEditing::setTool(int tool, bool gesture)
{
    // Any other value means no tool. The gesture flag only survives with the polygon tool.
    if (tool != CammerWidget::RectangleTool && tool != CammerWidget::PolygonTool
        && tool != CammerWidget::CircleTool)
        tool = CammerWidget::NoTool;
    gesture = gesture && tool == CammerWidget::PolygonTool;
    if (tool == m_tool && gesture == m_gesture)
        return;
    // A real change of tool or mode drops a half-drawn shape and a pending copy.
    dropDrawing();
    m_copyArmed = false;
    m_tool = tool;
    m_gesture = gesture;
}

void RegionEditing::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    if (!editing) {
        dropDrawing();
        m_copyArmed = false;
        m_drag = NoDrag;
    }
    updatePanel();
    m_view.update();
}

bool RegionEditing::isEditable() const
{
    const CameraRegionSet *set = regions();
    return m_editing && m_view.imageSource() == CammerWidget::TemplateSource && set
            && set->imageWidth() > 0 && set->imageHeight() > 0;
}

int RegionEditing::selectedRegion() const
{
    // m_selected can be left over from a longer region list. An index at or past the current count
    // reads as no selection.
    if (!regions() || m_selected >= regions()->regionCount(detection()))
        return -1;
    return m_selected;
}

void RegionEditing::selectRegion(int index)
{
    CameraRegionSet *set = regions();
    const int count = set ? set->regionCount(detection()) : 0;
    if (index < 0 || index >= count)
        index = -1;
    const int current = selectedRegion();
    // Every shape's selected flag is rewritten, so at most the chosen one stays marked.
    for (int k = 0; k < count; ++k)
        set->shape(detection(), k).setSelected(k == index);
    if (index != current) {
        // m_previous keeps the region selected before this one, which copyRegion hands to the set.
        if (current >= 0)
            m_previous = current;
        m_controlPoint = 0;
        m_page = 0;
        m_previewRegion = -1;
        m_copyArmed = false;
        dropDrawing();
        emit selectionChanged(index);
    }
    m_selected = index;
    updatePanel();
    m_view.update();
}

int RegionEditing::previewedRegion() const
{
    const int selected = selectedRegion();
    // A preview counts only while it belongs to the region still selected.
    return selected >= 0 && m_previewRegion == selected ? selected : -1;
}

void RegionEditing::press(const QPoint &at)
{
    m_drag = NoDrag;
    // m_pressed records whether this press started an edit. release finishes only edits it began
    // and returns false otherwise.
    m_pressed = isEditable() && pressEdit(at);
}

bool RegionEditing::release()
{
    if (!m_pressed)
        return false;
    m_pressed = false;
    releaseEdit();
    return true;
}

bool RegionEditing::pressEdit(const QPoint &at)
{
    CameraRegionSet &set = *regions();
    // Drawn points are clamped into the image. Hit tests and move or resize deltas below use the
    // raw point.
    const QPoint inside = RegionClamp::point(at, set.imageWidth(), set.imageHeight());
    // A pending copy consumes the next press as the copy's position, ahead of any drawing tool.
    if (m_copyArmed) {
        m_copyArmed = false;
        askCopy(inside);
        return true;
    }
    switch (m_tool) {
    case CammerWidget::RectangleTool:
    case CammerWidget::CircleTool:
        m_drag = DrawDrag;
        m_drawStart = m_drawEnd = inside;
        m_view.update();
        return true;
    case CammerWidget::PolygonTool:
        if (m_gesture) {
            m_drag = GestureDrag;
            m_points = {inside};
            m_view.update();
        } else {
            addVertex(inside);
        }
        return true;
    default:
        break;
    }

    // With no drawing tool, a press on a handle of the selected region resizes it. Otherwise the
    // press selects the region under it. A press on empty space clears the selection and starts no
    // drag.
    const int selected = selectedRegion();
    int handle = 0;
    if (selected >= 0 && set.region(detection(), selected).shape->handleAt(at, &handle)) {
        m_drag = ResizeDrag;
        m_handle = handle;
    } else {
        const int hit = regionAt(at);
        selectRegion(hit);
        if (hit < 0)
            return false;
        m_drag = MoveDrag;
    }
    m_dragFrom = at;
    m_shapeMoved = false;
    return true;
}

int RegionEditing::regionAt(const QPoint &at) const
{
    const CameraRegionSet &set = *regions();
    const int selected = selectedRegion();
    // The selected region wins the hit test even where a region drawn later overlaps it.
    if (selected >= 0 && set.region(detection(), selected).shape->contains(at))
        return selected;
    // The region drawn last lies on top.
    for (int k = set.regionCount(detection()) - 1; k >= 0; --k) {
        if (set.region(detection(), k).shape->contains(at))
            return k;
    }
    return -1;
}

void RegionEditing::moveTo(const QPoint &at)
{
    CameraRegionSet &set = *regions();
    const QPoint inside = RegionClamp::point(at, set.imageWidth(), set.imageHeight());
    switch (m_drag) {
    case DrawDrag:
        m_drawEnd = inside;
        m_view.update();
        return;
    case GestureDrag:
        // A trace stops growing at kMaxPolygonPoints, and a sample equal to the last one is
        // skipped.
        if (m_points.size() < CammerWidget::kMaxPolygonPoints && inside != m_points.constLast()) {
            m_points.append(inside);
            m_view.update();
        }
        return;
    case MoveDrag:
    case ResizeDrag:
        break;
    default:
        return;
    }
    const int selected = selectedRegion();
    const QPoint way = at - m_dragFrom;
    // Steps below kMinMove on both axes are ignored and m_dragFrom stays put. Small movements
    // therefore add up until one passes the threshold.
    if (selected < 0
        || (qAbs(way.x()) < CammerWidget::kMinMove && qAbs(way.y()) < CammerWidget::kMinMove))
        return;
    if (m_drag == MoveDrag)
        set.moveRegion(detection(), selected, way.x(), way.y());
    else
        resizeBy(at);
    m_dragFrom = at;
    m_shapeMoved = true;
    // A preview taken where the region was no longer fits it.
    m_previewRegion = -1;
    placePanel();
    m_view.update();
}

void RegionEditing::resizeBy(const QPoint &to)
{
    CameraRegionSet &set = *regions();
    ROIInterface &shape = set.shape(detection(), selectedRegion());
    // Snapshot of the shape, restored below if the handle drag fails the checks.
    const QJsonObject before = shape.toJson();
    shape.dragHandle(m_handle, m_dragFrom, to);
    // A step that would take the shape out of the image or below the smallest size is undone.
    const QRect r = RegionClamp::ordered(shape.rect());
    const QRect allowed(QPoint(RegionClamp::kMargin - 1, RegionClamp::kMargin - 1),
                        QPoint(set.imageWidth() - RegionClamp::kMargin,
                               set.imageHeight() - RegionClamp::kMargin));
    // Polygons skip the size test. For other shapes, a width or height below kMinShapeSize undoes
    // the step.
    const bool tooSmall = shape.shapeType() != PolygonShape
            && (shape.rect().width() < CameraRegionSet::kMinShapeSize
                || shape.rect().height() < CameraRegionSet::kMinShapeSize);
    if (!allowed.contains(r) || tooSmall)
        shape.fromJson(before);
}

void RegionEditing::releaseEdit()
{
    switch (m_drag) {
    case DrawDrag:
        saveDrawnShape();
        break;
    case GestureDrag:
        savePolygon();
        break;
    case MoveDrag:
    case ResizeDrag:
        m_drag = NoDrag;
        // The set is told of the new geometry once per drag, at release, and only if at least one
        // step was applied.
        if (m_shapeMoved && selectedRegion() >= 0) {
            regions()->shapeChanged(detection(), selectedRegion());
            regionsEdited();
        }
        break;
    default:
        break;
    }
}

void RegionEditing::askCopy(const QPoint &at)
{
    CameraRegionSet &set = *regions();
    if (set.regionCount(detection()) == 0)
        return;
    // Nothing happens without a region to copy, and a full detection is refused before asking.
    if (set.isFull(detection())) {
        refuseFull();
        return;
    }
    if (!m_question) {
        copyRegion(at);
        return;
    }
    // The detection at the time of asking. An answer that arrives after the operator switched
    // detection is dropped.
    const int asked = detection();
    m_question->ask(::text(Msg::ConfirmCopySelectedArea), &m_view,
                    [this, at, asked](bool confirmed) {
                        // The operator may have left the templates while the box was open.
                        if (confirmed && isEditable() && asked == detection())
                            copyRegion(at);
                    });
}

void RegionEditing::addVertex(const QPoint &at)
{
    // Temperature regions have their own tighter vertex cap. It is checked first, so its message
    // wins over the general limit.
    const bool temperature = regions()->defaultFunction(detection()) == TemperatureFunction;
    if (temperature && m_points.size() >= CammerWidget::kMaxTemperatureVertices) {
        emit refused(QObject::tr("注意：温度检测算法最多有10个顶点！"));
        return;
    }
    if (m_points.size() >= CammerWidget::kMaxPolygonPoints) {
        emit refused(::text(Msg::PolygonVertexLimit));
        return;
    }
    m_points.append(at);
    m_view.update();
}

void RegionEditing::dropDrawing()
{
    // Read before the tool is reset. Only a tapped polygon reports polygonEnded, even one with no
    // vertices.
    const bool tapped = m_tool == CammerWidget::PolygonTool && !m_gesture;
    if (m_drag == DrawDrag || m_drag == GestureDrag)
        m_drag = NoDrag;
    m_points.clear();
    m_tool = CammerWidget::NoTool;
    m_gesture = false;
    m_view.update();
    if (tapped)
        emit polygonEnded();
}

void RegionEditing::refuseFull()
{
    emit refused(::text(Msg::AreaCountLimit));
}

void RegionEditing::regionsEdited()
{
    emit regionsChanged();
    updatePanel();
    m_view.update();
}

void RegionEditing::saveDrawnShape()
{
    if (m_drag != DrawDrag || !isEditable())
        return;
    // Copied first, because dropDrawing resets the tool and the drag.
    const int tool = m_tool;
    const QRect dragged(m_drawStart, m_drawEnd);
    // The size test uses absolute extents, so a drag up or left counts the same as one down and
    // right.
    const QPoint way = m_drawEnd - m_drawStart;
    dropDrawing();
    // A touch that hardly moved is no shape.
    if (qAbs(way.x()) < CameraRegionSet::kMinShapeSize
        || qAbs(way.y()) < CameraRegionSet::kMinShapeSize)
        return;
    CameraRegionSet &set = *regions();
    if (set.isFull(detection())) {
        refuseFull();
        return;
    }
    std::unique_ptr<ROIInterface> shape;
    if (tool == CammerWidget::CircleTool)
        shape = std::make_unique<Circle>(dragged);
    else
        shape = std::make_unique<ClustomRect>(dragged);
    // addRegion returns the new region's index, which becomes the selection.
    selectRegion(set.addRegion(detection(), std::move(shape)));
    regionsEdited();
}

void RegionEditing::savePolygon()
{
    if (m_tool != CammerWidget::PolygonTool)
        return;
    // Points and mode are copied before the state is cleared, so the drawing disappears whether or
    // not a region is saved.
    const QVector<QPoint> points = m_points;
    const bool gesture = m_gesture;
    m_tool = CammerWidget::NoTool;
    m_gesture = false;
    m_points.clear();
    if (m_drag == GestureDrag)
        m_drag = NoDrag;
    m_view.update();
    // A traced gesture needs kMinGesturePoints samples, and a tapped polygon needs
    // kMinPolygonVertices vertices.
    const int least = gesture ? CammerWidget::kMinGesturePoints : CammerWidget::kMinPolygonVertices;
    if (isEditable() && points.size() >= least) {
        CameraRegionSet &set = *regions();
        if (set.isFull(detection())) {
            refuseFull();
        } else {
            selectRegion(set.addPolygon(detection(), points));
            regionsEdited();
        }
    }
    // Tapped polygons report polygonEnded even when nothing was saved, for example with too few
    // vertices.
    if (!gesture)
        emit polygonEnded();
}

void RegionEditing::copyRegion(const QPoint &at)
{
    if (!regions() || regions()->regionCount(detection()) == 0)
        return;
    CameraRegionSet &set = *regions();
    if (set.isFull(detection())) {
        refuseFull();
        return;
    }
    // The set receives the selected region, the one selected before it, and the pressed point. A
    // negative result means nothing was added.
    const int copy = set.copyRegion(detection(), selectedRegion(), m_previous, at);
    if (copy < 0)
        return;
    selectRegion(copy);
    regionsEdited();
}

void RegionEditing::copyToPartners()
{
    if (!regions())
        return;
    // Only regionsChanged is emitted here; the panel and the view are not refreshed.
    regions()->copyDetectionRegions();
    emit regionsChanged();
}

int RegionEditing::controlPart() const
{
    const int selected = selectedRegion();
    if (selected < 0)
        return 0;
    // A ring's parts are numbered inner radius, outer radius, centre; the operator steps
    // through them from the centre outwards.
    if (regions()->region(detection(), selected).shapeType == RingShape)
        return 2 - m_controlPoint;
    return m_controlPoint;
}

bool RegionEditing::isRadiusPoint() const
{
    const int selected = selectedRegion();
    return selected >= 0 && regions()->region(detection(), selected).shapeType == RingShape
            && controlPart() != 2;
}

void RegionEditing::step(int button)
{
    const int selected = selectedRegion();
    if (selected < 0)
        return;
    CameraRegionSet &set = *regions();
    // After the nudge the set is told of the new geometry, and any preview is dropped since it no
    // longer fits.
    set.shape(detection(), selected)
            .nudge(controlPart(), button, set.imageWidth(), set.imageHeight());
    set.shapeChanged(detection(), selected);
    m_previewRegion = -1;
    regionsEdited();
}

void RegionEditing::resizeRing(int pixels)
{
    // A ring's radii take the steps in this order (see ROIInterface::nudge).
    static const int steps[] = {10, 1, -1, -10};
    // For example, resizeRing(-1) finds index 2 and acts as step button 2. Other amounts, or a
    // selection that is not on a radius, do nothing.
    const int *found = std::find(std::begin(steps), std::end(steps), pixels);
    if (isRadiusPoint() && found != std::end(steps))
        step(int(found - std::begin(steps)));
}

void RegionEditing::moveSelected(int dx, int dy)
{
    const int selected = selectedRegion();
    if (selected < 0)
        return;
    regions()->moveRegion(detection(), selected, dx, dy);
    m_previewRegion = -1;
    regionsEdited();
}

void RegionEditing::nextMoveMode()
{
    // Wraps through 0, 1, 2, the three mode texts that updatePanel shows on the last button.
    m_moveMode = (m_moveMode + 1) % 3;
    updatePanel();
    m_view.update();
}

void RegionEditing::changeFunction()
{
    const int selected = selectedRegion();
    if (selected < 0)
        return;
    regions()->cycleFunction(detection(), selected);
    m_page = 0;
    updatePreview();
    regionsEdited();
}

void RegionEditing::nextPage()
{
    const int selected = selectedRegion();
    if (selected < 0)
        return;
    const int pages = RegionPanel::pageCount(regions()->region(detection(), selected).func);
    // Pages wrap; with two pages the order is 0, 1, 0.
    m_page = (m_page + 1) % pages;
    updatePanel();
}

void RegionEditing::nextControlPoint()
{
    const int selected = selectedRegion();
    if (selected < 0)
        return;
    const int parts = regions()->region(detection(), selected).shape->partCount();
    // A shape without parts stays at point 0.
    m_controlPoint = parts > 0 ? (m_controlPoint + 1) % parts : 0;
    updatePanel();
}

void RegionEditing::selectNextRegion()
{
    if (!regions())
        return;
    dropDrawing();
    const int count = regions()->regionCount(detection());
    // From no selection (-1) this picks region 0, and from the last region it wraps back to 0.
    if (count > 0)
        selectRegion((selectedRegion() + 1) % count);
}

void RegionEditing::setOutput(int entry)
{
    const int selected = selectedRegion();
    // Only the product detection's regions drive outputs, and only with the setting on.
    if (selected < 0 || detection() != 0 || !regions()->parameters().ejectorPulseOnProductNg)
        return;
    // The list holds the outputs a region can drive in the order of their region output
    // numbers: entry 0 ("N1") is number 1; a stored 0 drives nothing.
    regions()->setOutN(selected, entry + 1);
    regionsEdited();
}

void RegionEditing::setSliderValue(int slider, int value)
{
    const int selected = selectedRegion();
    if (selected < 0)
        return;
    CameraRegionSet &set = *regions();
    const int function = set.region(detection(), selected).func;
    const SliderTarget target =
            RegionPanel::sliderTarget(function, slider, m_page % RegionPanel::pageCount(function));
    switch (target.word) {
    case SliderTarget::MinWH:
        set.setMinWH(detection(), selected, value, target.page);
        break;
    case SliderTarget::Sensitivity:
        set.setSensitivity(detection(), selected, value, target.page);
        break;
    case SliderTarget::Area:
        set.setArea(detection(), selected, value, target.page);
        break;
    }
    // Unlike regionsEdited, this does not call updatePanel, so the panel is not rebuilt while its
    // slider is being moved.
    updatePreview();
    emit regionsChanged();
    m_view.update();
}

void RegionEditing::updatePreview()
{
    const int selected = selectedRegion();
    CameraDetector *detector = m_view.source().detector;
    // Set only when the detector reports a preview for this region; otherwise the preview is
    // cleared.
    m_previewRegion = selected >= 0 && detector && detector->previewRegion(detection(), selected)
            ? selected
            : -1;
}

void RegionEditing::updatePanel()
{
    // The panel and the move buttons show only while an editable region is selected.
    const int selected = isEditable() ? selectedRegion() : -1;
    m_panel->setVisible(selected >= 0);
    for (ColorButton *button : m_moveButtons)
        button->setVisible(selected >= 0);
    if (selected < 0)
        return;
    const CameraRegionSet &set = *regions();
    const Region &region = set.region(detection(), selected);
    RegionPanelState state;
    state.detection = detection();
    state.page = m_page;
    state.radiusPoint = isRadiusPoint();
    // outN is 1-based with 0 for none, so the list entry is one less; a stored 0 becomes -1.
    state.output = set.outN(selected) - 1;
    state.moveMode = m_moveMode;
    state.cameraType = set.cameraType();
    switch (region.shapeType) {
    case RingShape: {
        const Msg::Entry names[] = {Msg::Center, Msg::OuterRadius, Msg::InnerRadius};
        // qBound keeps the index within the three names.
        state.pointName = ::text(names[qBound(0, m_controlPoint, 2)]);
        break;
    }
    case PolygonShape:
        state.pointName = ::text(Msg::PointN).arg(m_controlPoint + 1);
        break;
    default:
        state.pointName = ::text(m_controlPoint == 0 ? Msg::TopLeftPoint : Msg::BottomRightPoint);
        break;
    }
    m_panel->showRegion(region, state, set.parameters());
    const Msg::Entry modes[] = {Msg::HideSet, Msg::AllMove, Msg::SingleMoveDisplay};
    m_moveButtons.back()->setText(::text(modes[m_moveMode]));
    placePanel();
}

void RegionEditing::placePanel()
{
    // The move-button row sits kMoveBarMargin above the view's bottom edge.
    const int top = m_view.height() - kMoveBarMargin - kMoveButtonHeight;
    for (size_t k = 0; k < m_moveButtons.size(); ++k)
        m_moveButtons[k]->move(kMoveButtonX[k], top);

    const int selected = isEditable() ? selectedRegion() : -1;
    if (selected < 0)
        return;
    // The region's rectangle as the view shows it, zoom included. Editable regions always
    // know their image size.
    const CameraRegionSet &set = *regions();
    const QRect r = set.region(detection(), selected).shape->rect();
    const double scale = m_view.zoomScale();
    const QPointF offset = m_view.zoomOffset();
    // Image pixels to view pixels, zoom included. For example, an image 2000 wide in a view 1000
    // wide at zoom 2 gives sx 1, so with offset 0 a region at x 300 shows at 300.
    const double sx = double(m_view.width()) / set.imageWidth() * scale;
    const double sy = double(m_view.height()) / set.imageHeight() * scale;
    const QRectF shown(r.left() * sx + offset.x(), r.top() * sy + offset.y(), r.width() * sx,
                       r.height() * sy);
    const QSize panel = m_panel->size();
    // The panel goes kPanelGap above the region, or below it when above would leave the view's
    // top.
    int y = qRound(shown.top()) - kPanelGap - panel.height();
    if (y < 0)
        y = qRound(shown.bottom()) + kPanelGap;
    // Inside the view and clear of the move buttons where there is room for both.
    y = std::max(0, std::min(y, top - kMoveBarMargin - panel.height()));
    // The panel follows the region's left edge, clamped so that it stays fully inside the view.
    const int x = std::max(0, std::min(qRound(shown.left()), m_view.width() - panel.width()));
    m_panel->move(x, y);
    m_panel->raise();
}

void RegionEditing::paintDrawing(QPainter &painter, double sx, double sy) const
{
    // Converts image pixels to view pixels by scale alone; no zoom offset is added here.
    const auto toView = [sx, sy](const QPoint &point) {
        return QPointF(point.x() * sx, point.y() * sy);
    };
    painter.setBrush(Qt::NoBrush);
    if (m_drag == DrawDrag) {
        painter.setPen(QPen(Qt::magenta, 3));
        const QRect dragged = RegionClamp::ordered(QRect(m_drawStart, m_drawEnd));
        if (m_tool == CammerWidget::CircleTool) {
            // The ring takes the square at the dragged rectangle's top-left corner.
            const double radius = std::min(dragged.width(), dragged.height()) / 2.0;
            const QPointF centre(dragged.left() + radius, dragged.top() + radius);
            painter.drawEllipse(QPointF(centre.x() * sx, centre.y() * sy), radius * sx,
                                radius * sy);
        } else {
            painter.drawRect(QRectF(toView(dragged.topLeft()),
                                    QSizeF(dragged.width() * sx, dragged.height() * sy)));
        }
        return;
    }
    if (m_points.isEmpty())
        return;
    QPolygonF line;
    line.reserve(m_points.size());
    for (const QPoint &point : m_points)
        line.append(toView(point));
    painter.setPen(QPen(Qt::magenta, 2));
    painter.drawPolyline(line);
    // Only a tapped polygon rings its last vertex; a traced gesture shows just the line.
    if (!m_gesture) {
        painter.setPen(QPen(QColor(kVertexMark), 2));
        painter.drawEllipse(line.last(), kVertexMarkRadius, kVertexMarkRadius);
    }
}
