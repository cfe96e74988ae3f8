#include "ui/cammerwidget.h"

#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "camera/camerachannel.h"
#include "detect/cameradetector.h"
#include "detect/cameraregionset.h"
#include "detect/circle.h"
#include "detect/clustomrect.h"
#include "detect/regionclamp.h"
#include "ui/areaeditor/regionpanel.h"
#include "ui/frameimage.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/combobox.h"
#include "ui/toolkit/slider.h"

#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>

namespace {

constexpr QRgb kMarkedPixel = qRgb(0, 255, 255);
constexpr int kLabelWidth = 400;
constexpr int kLabelHeight = 25;
constexpr int kLabelPixelSize = 30;
// Beyond this many regions the labels leave out the parameters to stay readable.
constexpr int kShortLabelRegions = 11;
constexpr int kCrossHalf = 6;
constexpr int kClickSlop = 10;

// The parameter panel keeps this far from the region it tunes.
constexpr int kPanelGap = 26;
constexpr int kMoveButtonWidth = 200;
constexpr int kMoveModeWidth = 220;
constexpr int kMoveButtonHeight = 75;
constexpr int kMoveButtonX[] = {300, 510, 720, 930, 1140};
constexpr int kMoveBarMargin = 10;

constexpr int kHintPixelSize = 28;
constexpr int kLegendSquare = 25;
constexpr int kVertexMarkRadius = 10;
const QColor kAreaGuide(0xE9, 0x96, 0x7A);

// Paints the pixels set in marks (an image-sized 8-bit map) inside area cyan.
void markPixels(QImage &image, const cv::Mat &marks, const QRect &area)
{
    if (marks.type() != CV_8UC1 || marks.cols != image.width() || marks.rows != image.height())
        return;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar *marked = marks.ptr<uchar>(y);
        QRgb *line = nullptr;
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!marked[x])
                continue;
            // Only a row with marks detaches the shared picture.
            if (!line)
                line = reinterpret_cast<QRgb *>(image.scanLine(y));
            line[x] = kMarkedPixel;
        }
    }
}

QFont simHei(int pixelSize)
{
    QFont font(QStringLiteral("SimHei"));
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

bool CameraViewSource::cameraResultOk() const
{
    if (resultOk)
        return resultOk();
    return detector ? detector->resultOk() : true;
}

CammerWidget::CammerWidget(int camera, QWidget *parent) : QWidget(parent), m_camera(camera)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(160, 90);
    m_blinkTimer.setInterval(kBlinkIntervalMs);
    connect(&m_blinkTimer, &QTimer::timeout, this, &CammerWidget::TimerShowAlarm);

    m_panel = new RegionPanel(this);
    m_panel->hide();
    connect(m_panel->functionButton(), &QPushButton::clicked, this, &CammerWidget::SlotChangeFunc);
    connect(m_panel->pageButton(), &QPushButton::clicked, this, &CammerWidget::SlotChangeParaShow);
    connect(m_panel->pointButton(), &QPushButton::clicked, this, &CammerWidget::SlotChangeObject);
    connect(m_panel->nextRegionButton(), &QPushButton::clicked, this, &CammerWidget::SlotNextROI);
    connect(m_panel->outputList(), qOverload<int>(&QComboBox::activated), this,
            &CammerWidget::SlotOutN);
    connect(m_panel->slider(0), &QAbstractSlider::valueChanged, this, &CammerWidget::SlotMinWH);
    connect(m_panel->slider(1), &QAbstractSlider::valueChanged, this,
            &CammerWidget::SlotSensitivity);
    connect(m_panel->slider(2), &QAbstractSlider::valueChanged, this, &CammerWidget::SlotArea);
    const std::array<void (CammerWidget::*)(), RegionPanel::kStepButtons> steps = {
            &CammerWidget::SlotAdd10, &CammerWidget::SlotAdd1, &CammerWidget::SlotSub1,
            &CammerWidget::SlotSub10};
    for (int k = 0; k < RegionPanel::kStepButtons; ++k)
        connect(m_panel->stepButton(k), &QPushButton::clicked, this, steps[size_t(k)]);

    const Msg::Entry moveTexts[] = {Msg::MoveUp, Msg::MoveDown, Msg::MoveLeft, Msg::MoveRight};
    const std::array<void (CammerWidget::*)(), 5> moveSlots = {
            &CammerWidget::SlotMoveT, &CammerWidget::SlotMoveB, &CammerWidget::SlotMoveL,
            &CammerWidget::SlotMoveR, &CammerWidget::SlotMoveAll};
    for (size_t k = 0; k < m_moveButtons.size(); ++k) {
        const bool modeButton = k == m_moveButtons.size() - 1;
        auto *button = new ColorButton(this);
        button->setFixedSize(modeButton ? kMoveModeWidth : kMoveButtonWidth, kMoveButtonHeight);
        if (!modeButton) {
            button->setText(::text(moveTexts[k]));
            button->setStepRepeat();
        }
        button->hide();
        connect(button, &QPushButton::clicked, this, moveSlots[k]);
        m_moveButtons[k] = button;
    }
}

void CammerWidget::setSource(const CameraViewSource &source)
{
    m_source = source;
    m_shownFrame = ~quint64(0);
    // Indexes into another region set mean nothing here.
    m_selected = -1;
    m_previous = -1;
    m_previewRegion = -1;
    m_drag = NoDrag;
    m_points.clear();
    updatePanel();
    update();
}

void CammerWidget::setDetection(int detection)
{
    if (detection < 0 || detection >= kDetections || detection == m_detection)
        return;
    dropDrawing();
    clearSelection();
    m_detection = detection;
    m_previous = -1;
    update();
}

void CammerWidget::setDisplayMode(int mode)
{
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    update();
}

void CammerWidget::setShowRegionsWhileMonitoring(bool show)
{
    m_regionsWhileMonitoring = show;
    update();
}

void CammerWidget::setAlarmBlinking(bool blinking)
{
    if (blinking == m_blinkTimer.isActive())
        return;
    if (blinking) {
        m_blinkTimer.start();
    } else {
        m_blinkTimer.stop();
        m_blinkPhase = false;
    }
    update();
}

void CammerWidget::TimerShowAlarm()
{
    m_blinkPhase = !m_blinkPhase;
    update();
}

void CammerWidget::MScale(double value)
{
    if (value <= 1.0) {
        resetZoom();
        return;
    }
    const QPointF press(m_lastPress);
    m_offset = press - (press - m_offset) / m_scale * value;
    m_scale = value;
    placePanel();
    update();
}

void CammerWidget::resetZoom()
{
    m_scale = 1.0;
    m_offset = {};
    placePanel();
    update();
}

void CammerWidget::refresh()
{
    if (!isVisible())
        return;
    // Still pictures do not change with the camera's frames.
    const quint64 frame =
            m_source.channel && !isStillSource() ? m_source.channel->frameCounter() : 0;
    const bool result = m_source.cameraResultOk();
    if (frame != m_shownFrame || result != m_shownResult)
        update();
}

void CammerWidget::setImageSource(int source)
{
    if (source < NoSource || source > NgRecordSource || source == m_imageSource)
        return;
    m_imageSource = source;
    m_copyArmed = false;
    dropDrawing();
    clearSelection();
    update();
}

void CammerWidget::setStillImage(const QImage &image)
{
    m_still = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    update();
}

void CammerWidget::setTool(int tool, bool gesture)
{
    if (tool != RectangleTool && tool != PolygonTool && tool != CircleTool)
        tool = NoTool;
    gesture = gesture && tool == PolygonTool;
    if (tool == m_tool && gesture == m_gesture)
        return;
    dropDrawing();
    m_copyArmed = false;
    m_tool = tool;
    m_gesture = gesture;
}

void CammerWidget::setEditing(bool editing)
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
    update();
}

int CammerWidget::selectedRegion() const
{
    if (!m_source.regions || m_selected >= m_source.regions->regionCount(m_detection))
        return -1;
    return m_selected;
}

void CammerWidget::selectRegion(int index)
{
    CameraRegionSet *regions = m_source.regions;
    const int count = regions ? regions->regionCount(m_detection) : 0;
    if (index < 0 || index >= count)
        index = -1;
    const int current = selectedRegion();
    for (int k = 0; k < count; ++k)
        regions->shape(m_detection, k).setSelected(k == index);
    if (index != current) {
        if (current >= 0)
            m_previous = current;
        m_controlPoint = 0;
        m_page = 0;
        m_previewRegion = -1;
        m_copyArmed = false;
        dropDrawing();
        emit sigSelectionChanged(index);
    }
    m_selected = index;
    updatePanel();
    update();
}

bool CammerWidget::isStillSource() const
{
    return m_imageSource == TemplateSource || m_imageSource == RecentNgSource
            || m_imageSource == OkRecordSource || m_imageSource == NgRecordSource;
}

bool CammerWidget::isEditable() const
{
    return m_editing && isTemplateView() && m_source.regions && m_source.regions->imageWidth() > 0
            && m_source.regions->imageHeight() > 0;
}

bool CammerWidget::regionsVisible() const
{
    if (!m_source.regions)
        return false;
    if (isTemplateView())
        return true;
    if (isStillSource())
        return false;
    switch (m_displayMode) {
    case 0:
        return m_regionsWhileMonitoring;
    case 1:
        return true;
    case 2:
        // Alarm review shows the live picture.
        return m_imageSource == LiveSource || m_imageSource == NoSource;
    default:
        return false;
    }
}

bool CammerWidget::regionShown(int index) const
{
    if (!isTemplateView())
        return m_source.regions->region(m_detection, index).func != PositionFunction;
    // While one region is tuned the others stay out of the way, unless the operator wants to
    // see them all.
    const int selected = selectedRegion();
    return selected < 0 || selected == index || m_moveMode == 2;
}

QSize CammerWidget::imageSize() const
{
    if (m_source.regions && m_source.regions->imageWidth() > 0
        && m_source.regions->imageHeight() > 0)
        return {m_source.regions->imageWidth(), m_source.regions->imageHeight()};
    return m_display.size();
}

QPoint CammerWidget::imagePoint(const QPointF &viewPoint) const
{
    const QSize size = imageSize();
    if (size.isEmpty() || width() <= 0 || height() <= 0)
        return {};
    const QPointF unzoomed = (viewPoint - m_offset) / m_scale;
    return {qFloor(unzoomed.x() * size.width() / width()),
            qFloor(unzoomed.y() * size.height() / height())};
}

void CammerWidget::buildDisplayImage()
{
    if (isStillSource()) {
        m_display = m_still;
        if (isTemplateView() && !m_display.isNull()) {
            markIgnorePixels();
            markPreviewPixels();
        }
        return;
    }
    m_display = m_source.channel ? frameImage(m_source.channel->frame()) : QImage();
    if (m_display.isNull())
        return;
    if (m_displayMode == 2 && m_blinkPhase)
        markAlarmPixels();
    markPreviewPixels();
}

void CammerWidget::markAlarmPixels()
{
    if (!m_source.detector || !m_source.regions)
        return;
    const int count = m_source.regions->regionCount(m_detection);
    for (int k = 0; k < count; ++k) {
        if (!m_source.detector->regionOk(m_detection, k))
            markPixels(m_display, m_source.detector->alarmMap(),
                       m_source.regions->region(m_detection, k).shape->rect());
    }
}

void CammerWidget::markIgnorePixels()
{
    if (!m_source.regions)
        return;
    const cv::Mat &ignore = m_source.regions->ignoreMask(m_detection);
    const int count = m_source.regions->regionCount(m_detection);
    for (int k = 0; k < count; ++k)
        markPixels(m_display, ignore, m_source.regions->region(m_detection, k).shape->rect());
}

void CammerWidget::markPreviewPixels()
{
    const int selected = selectedRegion();
    if (!m_source.detector || selected < 0 || m_previewRegion != selected)
        return;
    markPixels(m_display, m_source.detector->previewOverlay(),
               m_source.regions->region(m_detection, selected).shape->rect());
}

QColor CammerWidget::regionPen(int index) const
{
    if (m_displayMode == 0)
        return Qt::darkBlue;
    const Region &region = m_source.regions->region(m_detection, index);
    const bool regionOk = m_source.detector && m_source.detector->regionOk(m_detection, index);
    if (regionOk || (m_source.cameraResultOk() && region.func != TemperatureFunction))
        return Qt::green;
    return Qt::red;
}

QString CammerWidget::regionLabel(int index, int regionCount) const
{
    const Region &region = m_source.regions->region(m_detection, index);
    const int measured =
            m_source.detector ? m_source.detector->regionResult(m_detection, index) : 0;
    if (regionCount >= kShortLabelRegions)
        return QStringLiteral("%1: %2").arg(index + 1).arg(measured);
    const SystemParameters &p = m_source.regions->parameters();
    QString parameter;
    switch (region.func) {
    case SimilarityFunction:
        parameter = QString::number(region.sensitivity);
        break;
    case SpotFunction:
        parameter = QStringLiteral("%1--%2").arg(region.sensitivity).arg(region.area);
        break;
    case TemperatureFunction:
        parameter = QStringLiteral("%1--%2")
                            .arg(RegionValues::lowHalf(region.sensitivity))
                            .arg(RegionValues::lowHalf(region.area));
        break;
    case DefectFunction:
        parameter = QString::number(p.showAllAlgorithmParameters ? region.area : p.alarmArea);
        break;
    default:
        parameter = QString::number(region.area);
        break;
    }
    return QStringLiteral("%1: %2 / %3 ").arg(index + 1).arg(parameter).arg(measured);
}

void CammerWidget::paintRegions(QPainter &painter, double sx, double sy) const
{
    const int count = m_source.regions->regionCount(m_detection);
    painter.setFont(simHei(kLabelPixelSize));
    const bool showResults = m_displayMode == 1 || m_displayMode == 2;
    // On the templates the selected region's label stands apart, at the top of the view.
    const int apart = isTemplateView() ? selectedRegion() : -1;
    for (int k = 0; k < count; ++k) {
        if (!regionShown(k))
            continue;
        const Region &region = m_source.regions->region(m_detection, k);
        const QColor colour = regionPen(k);
        painter.setPen(QPen(colour, 3));
        painter.setBrush(Qt::NoBrush);
        region.shape->paintScaled(painter, sx, sy);

        if (k != apart) {
            const QPoint anchor = region.shape->anchorPoint();
            const double ax = anchor.x() * sx;
            const double ay = anchor.y() * sy;
            const double top = ay < kLabelHeight + 2 ? ay : ay - kLabelHeight - 1;
            painter.setPen(colour);
            painter.drawText(QRectF(ax + 10, top, kLabelWidth, kLabelHeight),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                             regionLabel(k, count));
        }

        if (!showResults || !m_source.detector)
            continue;
        if (!m_source.detector->regionOk(m_detection, k)) {
            painter.setPen(QPen(Qt::red, 2));
            for (const AlarmBox &box : m_source.detector->alarmRects(m_detection, k))
                painter.drawRect(QRectF(box.left * sx, box.top * sy, (box.right - box.left) * sx,
                                        (box.bottom - box.top) * sy));
        }
        const QPoint hot = m_source.detector->hotspot(m_detection, k);
        if (region.func == TemperatureFunction && hot.x() >= 0 && hot.y() >= 0) {
            painter.setPen(QPen(Qt::red, 2));
            const QPointF c(hot.x() * sx, hot.y() * sy);
            painter.drawLine(c - QPointF(kCrossHalf, 0), c + QPointF(kCrossHalf, 0));
            painter.drawLine(c - QPointF(0, kCrossHalf), c + QPointF(0, kCrossHalf));
        }
    }
}

void CammerWidget::paintSelectedLabel(QPainter &painter) const
{
    const int selected = selectedRegion();
    if (selected < 0 || !regionsVisible())
        return;
    painter.setFont(simHei(kLabelPixelSize));
    painter.setPen(regionPen(selected));
    painter.drawText(QRectF(width() / 2.0 - 100, 5, kLabelWidth, kLabelHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                     regionLabel(selected, m_source.regions->regionCount(m_detection)));
}

void CammerWidget::paintSizeGuide(QPainter &painter, double sx, double sy) const
{
    if (!m_source.regions)
        return;
    const SystemParameters &p = m_source.regions->parameters();
    const int selected = selectedRegion();
    const int count = m_source.regions->regionCount(m_detection);
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k < count; ++k) {
        const Region &region = m_source.regions->region(m_detection, k);
        if (region.func != DefectFunction || (selected >= 0 && k != selected))
            continue;
        const bool own = p.showAllAlgorithmParameters;
        // Sides in view pixels, so the operator sees the smallest defect that still counts.
        const double filter = own ? region.minWH : p.filterSize;
        const double alarm = std::sqrt(double(std::max(own ? region.area : p.alarmArea, 0)));
        const QRect r = region.shape->rect();
        const double cx = (r.left() + r.width() / 2.0) * sx;
        const double cy = (r.top() + r.height() / 2.0) * sy;
        const double quarter = r.width() / 4.0 * sx;
        painter.setPen(QPen(Qt::blue, 2));
        painter.drawRect(QRectF(cx - quarter - filter / 2, cy - filter / 2, filter, filter));
        painter.setPen(QPen(kAreaGuide, 2));
        painter.drawRect(QRectF(cx + quarter - alarm / 2, cy - alarm / 2, alarm, alarm));
    }
}

void CammerWidget::paintDrawing(QPainter &painter, double sx, double sy) const
{
    const auto toView = [sx, sy](const QPoint &point) {
        return QPointF(point.x() * sx, point.y() * sy);
    };
    painter.setBrush(Qt::NoBrush);
    if (m_drag == DrawDrag) {
        painter.setPen(QPen(Qt::magenta, 3));
        const QRect dragged = RegionClamp::ordered(QRect(m_drawStart, m_drawEnd));
        if (m_tool == CircleTool) {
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
    if (!m_gesture) {
        painter.setPen(QPen(QColor(kMarkedPixel), 2));
        painter.drawEllipse(line.last(), kVertexMarkRadius, kVertexMarkRadius);
    }
}

void CammerWidget::paintLegend(QPainter &painter) const
{
    painter.setFont(simHei(kHintPixelSize));
    const int selected = selectedRegion();
    if (selected >= 0 && m_source.regions->parameters().showAlgorithmHelp
        && m_source.regions->region(m_detection, selected).func == DefectFunction) {
        painter.setPen(Qt::blue);
        painter.drawText(QRect(10, 10, width() - 20, 40), Qt::AlignLeft | Qt::AlignTop,
                         QObject::tr("灵敏度、过滤尺寸、报警面积值越小，精度越高"));
    }
    const struct
    {
        Msg::Entry caption;
        QColor colour;
        int fromBottom;
    } rows[] = {{Msg::FilterSize, Qt::blue, 80}, {Msg::Area, kAreaGuide, 40}};
    for (const auto &row : rows) {
        const int y = height() - row.fromBottom;
        painter.setPen(row.colour);
        painter.drawText(QRect(10, y, 150, kLegendSquare), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("%1 :").arg(::text(row.caption)));
        painter.fillRect(QRect(160, y, kLegendSquare, kLegendSquare), row.colour);
    }
}

void CammerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x26, 0x2E, 0x34));
    buildDisplayImage();
    m_shownFrame = m_source.channel && !isStillSource() ? m_source.channel->frameCounter() : 0;
    m_shownResult = m_source.cameraResultOk();

    if (m_display.isNull()) {
        painter.setPen(Qt::white);
        painter.setFont(simHei(24));
        const bool lost = m_source.channel && !m_source.channel->isConnected();
        painter.drawText(rect(), Qt::AlignCenter,
                         lost ? QObject::tr("相机%1连接断开").arg(m_camera + 1)
                              : QObject::tr("相机%1无图像").arg(m_camera + 1));
        return;
    }

    painter.translate(m_offset);
    painter.scale(m_scale, m_scale);
    painter.drawImage(QRectF(0, 0, width(), height()), m_display);
    // Recent NG pictures and records are shown as they were taken.
    if (isStillSource() && !isTemplateView())
        return;
    const double sx = double(width()) / m_display.width();
    const double sy = double(height()) / m_display.height();
    painter.setRenderHint(QPainter::Antialiasing);
    if (regionsVisible())
        paintRegions(painter, sx, sy);
    if (isTemplateView())
        paintSizeGuide(painter, sx, sy);
    paintDrawing(painter, sx, sy);
    if (!isTemplateView())
        return;
    painter.resetTransform();
    paintSelectedLabel(painter);
    paintLegend(painter);
}

void CammerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

void CammerWidget::mousePressEvent(QMouseEvent *event)
{
    m_lastPress = event->pos();
    m_lastMove = event->pos();
    m_dragged = false;
    m_drag = NoDrag;
    if (isEditable())
        m_editPress = pressEdit(imagePoint(event->localPos()));
    else
        m_editPress = false;
}

void CammerWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    // Quick taps are separate touches (polygon vertices), never a double click; the press
    // before this event has been handled already.
}

void CammerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->pos() - m_lastPress).manhattanLength() > kClickSlop)
        m_dragged = true;
    if (m_editPress) {
        moveEdit(imagePoint(event->localPos()));
    } else if (m_zoomEnabled && m_scale > 1.0) {
        m_offset += event->pos() - m_lastMove;
        placePanel();
        update();
    }
    m_lastMove = event->pos();
}

void CammerWidget::mouseReleaseEvent(QMouseEvent *)
{
    if (m_editPress) {
        m_editPress = false;
        releaseEdit();
        return;
    }
    // In the editor a touch on the templates edits; it does not change the camera on view.
    if (!m_dragged && !isEditable())
        emit click(m_camera);
}

bool CammerWidget::pressEdit(const QPoint &at)
{
    CameraRegionSet &regions = *m_source.regions;
    const QPoint inside = RegionClamp::point(at, regions.imageWidth(), regions.imageHeight());
    if (m_copyArmed) {
        m_copyArmed = false;
        askCopy(inside);
        return true;
    }
    switch (m_tool) {
    case RectangleTool:
    case CircleTool:
        m_drag = DrawDrag;
        m_drawStart = m_drawEnd = inside;
        update();
        return true;
    case PolygonTool:
        if (m_gesture) {
            m_drag = GestureDrag;
            m_points = {inside};
            update();
        } else {
            addVertex(inside);
        }
        return true;
    default:
        break;
    }

    const int selected = selectedRegion();
    int handle = 0;
    if (selected >= 0 && regions.region(m_detection, selected).shape->handleAt(at, &handle)) {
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

int CammerWidget::regionAt(const QPoint &at) const
{
    const int selected = selectedRegion();
    if (selected >= 0 && m_source.regions->region(m_detection, selected).shape->contains(at))
        return selected;
    // The region drawn last lies on top.
    for (int k = m_source.regions->regionCount(m_detection) - 1; k >= 0; --k) {
        if (m_source.regions->region(m_detection, k).shape->contains(at))
            return k;
    }
    return -1;
}

void CammerWidget::moveEdit(const QPoint &at)
{
    CameraRegionSet &regions = *m_source.regions;
    const QPoint inside = RegionClamp::point(at, regions.imageWidth(), regions.imageHeight());
    switch (m_drag) {
    case DrawDrag:
        m_drawEnd = inside;
        update();
        return;
    case GestureDrag:
        if (m_points.size() < kMaxPolygonPoints && inside != m_points.constLast()) {
            m_points.append(inside);
            update();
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
    if (selected < 0 || (qAbs(way.x()) < kMinMove && qAbs(way.y()) < kMinMove))
        return;
    if (m_drag == MoveDrag)
        regions.moveRegion(m_detection, selected, way.x(), way.y());
    else
        resizeBy(at);
    m_dragFrom = at;
    m_shapeMoved = true;
    // A preview taken where the region was no longer fits it.
    m_previewRegion = -1;
    placePanel();
    update();
}

void CammerWidget::resizeBy(const QPoint &to)
{
    CameraRegionSet &regions = *m_source.regions;
    ROIInterface &shape = regions.shape(m_detection, selectedRegion());
    const QJsonObject before = shape.toJson();
    shape.dragHandle(m_handle, m_dragFrom, to);
    // A step that would take the shape out of the image or below the smallest size is undone.
    const QRect r = RegionClamp::ordered(shape.rect());
    const QRect allowed(QPoint(RegionClamp::kMargin - 1, RegionClamp::kMargin - 1),
                        QPoint(regions.imageWidth() - RegionClamp::kMargin,
                               regions.imageHeight() - RegionClamp::kMargin));
    const bool tooSmall = shape.shapeType() != PolygonShape
            && (shape.rect().width() < CameraRegionSet::kMinShapeSize
                || shape.rect().height() < CameraRegionSet::kMinShapeSize);
    if (!allowed.contains(r) || tooSmall)
        shape.fromJson(before);
}

void CammerWidget::releaseEdit()
{
    const Drag drag = m_drag;
    switch (drag) {
    case DrawDrag:
        SaveNewROI();
        break;
    case GestureDrag:
        SavePolygon();
        break;
    case MoveDrag:
    case ResizeDrag:
        m_drag = NoDrag;
        if (m_shapeMoved && selectedRegion() >= 0) {
            m_source.regions->shapeChanged(m_detection, selectedRegion());
            regionsEdited();
        }
        break;
    default:
        break;
    }
}

void CammerWidget::askCopy(const QPoint &at)
{
    CameraRegionSet &regions = *m_source.regions;
    if (regions.regionCount(m_detection) == 0)
        return;
    if (regions.isFull(m_detection)) {
        refuseFull();
        return;
    }
    if (!m_question) {
        SlotCopyArea(at);
        return;
    }
    const int detection = m_detection;
    m_question->ask(::text(Msg::ConfirmCopySelectedArea), this,
                    [this, at, detection](bool confirmed) {
                        // The operator may have left the templates while the box was open.
                        if (confirmed && isEditable() && detection == m_detection)
                            SlotCopyArea(at);
                    });
}

void CammerWidget::addVertex(const QPoint &at)
{
    const bool temperature = m_source.regions->defaultFunction(m_detection) == TemperatureFunction;
    if (temperature && m_points.size() >= kMaxTemperatureVertices) {
        emit sigRefused(QObject::tr("注意：温度检测算法最多有10个顶点！"));
        return;
    }
    if (m_points.size() >= kMaxPolygonPoints) {
        emit sigRefused(::text(Msg::PolygonVertexLimit));
        return;
    }
    m_points.append(at);
    update();
}

void CammerWidget::dropDrawing()
{
    const bool tapped = m_tool == PolygonTool && !m_gesture;
    if (m_drag == DrawDrag || m_drag == GestureDrag)
        m_drag = NoDrag;
    m_points.clear();
    m_tool = NoTool;
    m_gesture = false;
    update();
    if (tapped)
        emit sigPolygonEnded();
}

void CammerWidget::refuseFull()
{
    emit sigRefused(::text(Msg::AreaCountLimit));
}

void CammerWidget::regionsEdited()
{
    emit sigRegionsChanged();
    updatePanel();
    update();
}

void CammerWidget::SaveNewROI()
{
    if (m_drag != DrawDrag || !isEditable())
        return;
    const int tool = m_tool;
    const QRect dragged(m_drawStart, m_drawEnd);
    const QPoint way = m_drawEnd - m_drawStart;
    dropDrawing();
    // A touch that hardly moved is no shape.
    if (qAbs(way.x()) < CameraRegionSet::kMinShapeSize
        || qAbs(way.y()) < CameraRegionSet::kMinShapeSize)
        return;
    CameraRegionSet &regions = *m_source.regions;
    if (regions.isFull(m_detection)) {
        refuseFull();
        return;
    }
    std::unique_ptr<ROIInterface> shape;
    if (tool == CircleTool)
        shape = std::make_unique<Circle>(dragged);
    else
        shape = std::make_unique<ClustomRect>(dragged);
    selectRegion(regions.addRegion(m_detection, std::move(shape)));
    regionsEdited();
}

void CammerWidget::SavePolygon()
{
    if (m_tool != PolygonTool)
        return;
    const QVector<QPoint> points = m_points;
    const bool gesture = m_gesture;
    m_tool = NoTool;
    m_gesture = false;
    m_points.clear();
    if (m_drag == GestureDrag)
        m_drag = NoDrag;
    update();
    if (isEditable() && points.size() >= (gesture ? kMinGesturePoints : kMinPolygonVertices)) {
        CameraRegionSet &regions = *m_source.regions;
        if (regions.isFull(m_detection)) {
            refuseFull();
        } else {
            selectRegion(regions.addPolygon(m_detection, points));
            regionsEdited();
        }
    }
    if (!gesture)
        emit sigPolygonEnded();
}

void CammerWidget::SlotCopyArea(QPoint imagePoint)
{
    if (!m_source.regions || m_source.regions->regionCount(m_detection) == 0)
        return;
    CameraRegionSet &regions = *m_source.regions;
    if (regions.isFull(m_detection)) {
        refuseFull();
        return;
    }
    const int copy = regions.copyRegion(m_detection, selectedRegion(), m_previous, imagePoint);
    if (copy < 0)
        return;
    selectRegion(copy);
    regionsEdited();
}

void CammerWidget::CopyPara()
{
    if (!m_source.regions)
        return;
    m_source.regions->copyDetectionRegions();
    emit sigRegionsChanged();
}

int CammerWidget::controlPart() const
{
    const int selected = selectedRegion();
    if (selected < 0)
        return 0;
    // A ring's parts are numbered inner radius, outer radius, centre; the operator steps
    // through them from the centre outwards.
    if (m_source.regions->region(m_detection, selected).shapeType == RingShape)
        return 2 - m_controlPoint;
    return m_controlPoint;
}

bool CammerWidget::isRadiusPoint() const
{
    const int selected = selectedRegion();
    return selected >= 0 && m_source.regions->region(m_detection, selected).shapeType == RingShape
            && controlPart() != 2;
}

void CammerWidget::nudgeSelected(int direction)
{
    const int selected = selectedRegion();
    if (selected < 0)
        return;
    CameraRegionSet &regions = *m_source.regions;
    regions.shape(m_detection, selected)
            .nudge(controlPart(), direction, regions.imageWidth(), regions.imageHeight());
    regions.shapeChanged(m_detection, selected);
    m_previewRegion = -1;
    regionsEdited();
}

void CammerWidget::SlotAdd10()
{
    nudgeSelected(0);
}

void CammerWidget::SlotAdd1()
{
    nudgeSelected(1);
}

void CammerWidget::SlotSub1()
{
    nudgeSelected(2);
}

void CammerWidget::SlotSub10()
{
    nudgeSelected(3);
}

void CammerWidget::SlotSize(int step)
{
    // A ring's radii take the steps in this order (see ROIInterface::nudge).
    static const int steps[] = {10, 1, -1, -10};
    const int *found = std::find(std::begin(steps), std::end(steps), step);
    if (isRadiusPoint() && found != std::end(steps))
        nudgeSelected(int(found - std::begin(steps)));
}

void CammerWidget::SlotMove(int dx, int dy)
{
    const int selected = selectedRegion();
    if (selected < 0)
        return;
    m_source.regions->moveRegion(m_detection, selected, dx, dy);
    m_previewRegion = -1;
    regionsEdited();
}

void CammerWidget::SlotMoveT()
{
    SlotMove(0, -1);
}

void CammerWidget::SlotMoveB()
{
    SlotMove(0, 1);
}

void CammerWidget::SlotMoveL()
{
    SlotMove(-1, 0);
}

void CammerWidget::SlotMoveR()
{
    SlotMove(1, 0);
}

void CammerWidget::SlotMoveAll()
{
    m_moveMode = (m_moveMode + 1) % 3;
    updatePanel();
    update();
}

void CammerWidget::SlotChangeFunc()
{
    const int selected = selectedRegion();
    if (selected < 0)
        return;
    m_source.regions->cycleFunction(m_detection, selected);
    m_page = 0;
    updatePreview();
    regionsEdited();
}

void CammerWidget::SlotChangeParaShow()
{
    const int selected = selectedRegion();
    if (selected < 0)
        return;
    const int pages = RegionPanel::pageCount(m_source.regions->region(m_detection, selected).func);
    m_page = (m_page + 1) % pages;
    updatePanel();
}

void CammerWidget::SlotChangeObject()
{
    const int selected = selectedRegion();
    if (selected < 0)
        return;
    const int parts = m_source.regions->region(m_detection, selected).shape->partCount();
    m_controlPoint = parts > 0 ? (m_controlPoint + 1) % parts : 0;
    updatePanel();
}

void CammerWidget::SlotNextROI()
{
    if (!m_source.regions)
        return;
    dropDrawing();
    const int count = m_source.regions->regionCount(m_detection);
    if (count > 0)
        selectRegion((selectedRegion() + 1) % count);
}

void CammerWidget::SlotOutN(int entry)
{
    const int selected = selectedRegion();
    // Only the product detection's regions drive outputs, and only with the setting on.
    if (selected < 0 || m_detection != 0 || !m_source.regions->parameters().ejectorPulseOnProductNg)
        return;
    // The list holds the outputs a region can drive in the order of their region output
    // numbers: entry 0 ("N1") is number 1; a stored 0 drives nothing.
    m_source.regions->setOutN(selected, entry + 1);
    regionsEdited();
}

void CammerWidget::SlotMinWH(int value)
{
    writeSlider(0, value);
}

void CammerWidget::SlotSensitivity(int value)
{
    writeSlider(1, value);
}

void CammerWidget::SlotArea(int value)
{
    writeSlider(2, value);
}

void CammerWidget::writeSlider(int slider, int value)
{
    const int selected = selectedRegion();
    if (selected < 0)
        return;
    CameraRegionSet &regions = *m_source.regions;
    const int function = regions.region(m_detection, selected).func;
    const SliderTarget target =
            RegionPanel::sliderTarget(function, slider, m_page % RegionPanel::pageCount(function));
    switch (target.word) {
    case SliderTarget::MinWH:
        regions.setMinWH(m_detection, selected, value, target.page);
        break;
    case SliderTarget::Sensitivity:
        regions.setSensitivity(m_detection, selected, value, target.page);
        break;
    case SliderTarget::Area:
        regions.setArea(m_detection, selected, value, target.page);
        break;
    }
    updatePreview();
    emit sigRegionsChanged();
    update();
}

void CammerWidget::updatePreview()
{
    const int selected = selectedRegion();
    m_previewRegion = selected >= 0 && m_source.detector
                    && m_source.detector->previewRegion(m_detection, selected)
            ? selected
            : -1;
}

void CammerWidget::updatePanel()
{
    const int selected = isEditable() ? selectedRegion() : -1;
    m_panel->setVisible(selected >= 0);
    for (ColorButton *button : m_moveButtons)
        button->setVisible(selected >= 0);
    if (selected < 0)
        return;
    const CameraRegionSet &regions = *m_source.regions;
    const Region &region = regions.region(m_detection, selected);
    RegionPanelState state;
    state.detection = m_detection;
    state.page = m_page;
    state.radiusPoint = isRadiusPoint();
    state.output = regions.outN(selected) - 1;
    state.moveMode = m_moveMode;
    state.cameraType = regions.cameraType();
    switch (region.shapeType) {
    case RingShape: {
        const Msg::Entry names[] = {Msg::Center, Msg::OuterRadius, Msg::InnerRadius};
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
    m_panel->showRegion(region, state, regions.parameters());
    const Msg::Entry modes[] = {Msg::HideSet, Msg::AllMove, Msg::SingleMoveDisplay};
    m_moveButtons.back()->setText(::text(modes[m_moveMode]));
    placePanel();
}

void CammerWidget::placePanel()
{
    const int top = height() - kMoveBarMargin - kMoveButtonHeight;
    for (size_t k = 0; k < m_moveButtons.size(); ++k)
        m_moveButtons[k]->move(kMoveButtonX[k], top);

    const int selected = isEditable() ? selectedRegion() : -1;
    const QSize image = imageSize();
    if (selected < 0 || image.isEmpty())
        return;
    // The region's rectangle as the view shows it, zoom included.
    const QRect r = m_source.regions->region(m_detection, selected).shape->rect();
    const double sx = double(width()) / image.width() * m_scale;
    const double sy = double(height()) / image.height() * m_scale;
    const QRectF shown(r.left() * sx + m_offset.x(), r.top() * sy + m_offset.y(), r.width() * sx,
                       r.height() * sy);
    const QSize panel = m_panel->size();
    int y = qRound(shown.top()) - kPanelGap - panel.height();
    if (y < 0)
        y = qRound(shown.bottom()) + kPanelGap;
    // Inside the view and clear of the move buttons where there is room for both.
    y = std::max(0, std::min(y, top - kMoveBarMargin - panel.height()));
    const int x = std::max(0, std::min(qRound(shown.left()), width() - panel.width()));
    m_panel->move(x, y);
    m_panel->raise();
}
