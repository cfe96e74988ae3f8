/*
 * Paints one camera's picture with its region overlays, and passes touches and editor slots on to
 * a RegionEditing helper. The picture is the live frame from the CameraViewSource channel, or a
 * still image for the template, recent-NG and record views. Each paintEvent rebuilds the display
 * image, marks pixels cyan, then draws regions, guides and the legend under the zoom transform.
 * paintEvent records the frame counter and verdict it used, and refresh() asks for a repaint only
 * when either value differs. m_scale and m_offset hold the zoom, and imagePoint() maps a view
 * position back to an image pixel through them.
 */
#include "ui/cammerwidget.h"

#include "base/messagecatalogue.h"
#include "camera/camerachannel.h"
#include "detect/cameradetector.h"
#include "detect/cameraregionset.h"
#include "ui/areaeditor/regionediting.h"
#include "ui/frameimage.h"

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

constexpr int kHintPixelSize = 28;
constexpr int kLegendSquare = 25;
const QColor kAreaGuide(0xE9, 0x96, 0x7A);

// Paints the pixels set in marks (an image-sized 8-bit map) inside area cyan.
void markPixels(QImage &image, const cv::Mat &marks, const QRect &area)
{
    // A mark map that is not 8-bit or does not match the image size is skipped as a whole, so its
    // rows are never indexed out of range.
    if (marks.type() != CV_8UC1 || marks.cols != image.width() || marks.rows != image.height())
        return;
    // Clipping the area to the image keeps x and y inside both the image and the mark map.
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

// A pixel size, unlike a point size, fixes the text height in widget pixels.
QFont simHei(int pixelSize)
{
    QFont font(QStringLiteral("SimHei"));
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

bool CameraViewSource::cameraResultOk() const
{
    // A resultOk callback in the source wins over the detector. With neither one, the camera
    // counts as OK.
    if (resultOk)
        return resultOk();
    return detector ? detector->resultOk() : true;
}

CammerWidget::CammerWidget(int camera, QWidget *parent) : QWidget(parent), m_camera(camera)
{
    // paintEvent fills the whole rect itself, so Qt can skip erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(160, 90);
    m_blinkTimer.setInterval(kBlinkIntervalMs);
    connect(&m_blinkTimer, &QTimer::timeout, this, &CammerWidget::TimerShowAlarm);

    m_editor = new RegionEditing(*this);
    // The editor's signals are re-emitted as this widget's own, so callers only connect to
    // CammerWidget.
    connect(m_editor, &RegionEditing::refused, this, &CammerWidget::sigRefused);
    connect(m_editor, &RegionEditing::regionsChanged, this, &CammerWidget::sigRegionsChanged);
    connect(m_editor, &RegionEditing::selectionChanged, this, &CammerWidget::sigSelectionChanged);
    connect(m_editor, &RegionEditing::polygonEnded, this, &CammerWidget::sigPolygonEnded);
}

void CammerWidget::setSource(const CameraViewSource &source)
{
    m_source = source;
    // An all-ones value differs from the 0 recorded for stills and from counter values, so
    // refresh() repaints until paintEvent records the real counter.
    m_shownFrame = ~quint64(0);
    m_editor->sourceChanged();
    update();
}

void CammerWidget::setDetection(int detection)
{
    // Indices out of range and the current index are ignored. The editor leaves the old detection
    // before the index changes.
    if (detection < 0 || detection >= kDetections || detection == m_detection)
        return;
    m_editor->leaveDetection();
    m_detection = detection;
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
    // A call that matches the current state returns at once, so repeated calls do not restart the
    // timer.
    if (blinking == m_blinkTimer.isActive())
        return;
    if (blinking) {
        m_blinkTimer.start();
    } else {
        m_blinkTimer.stop();
        // Resetting the phase on stop means the alarm marks are not left painted.
        m_blinkPhase = false;
    }
    update();
}

void CammerWidget::TimerShowAlarm()
{
    // buildDisplayImage marks alarm pixels only while this phase is true in display mode 2, so
    // each timeout shows or hides them.
    m_blinkPhase = !m_blinkPhase;
    update();
}

void CammerWidget::MScale(double value)
{
    // A factor of 1 or less resets the zoom instead of shrinking the picture.
    if (value <= 1.0) {
        resetZoom();
        return;
    }
    const QPointF press(m_lastPress);
    // The image point under the last press stays in place. From scale 1 and offset 0, a press at
    // (100,50) and value 2 give offset (-100,-50), and -100 + 2*100 = 100 again.
    m_offset = press - (press - m_offset) / m_scale * value;
    m_scale = value;
    m_editor->placePanel();
    update();
}

void CammerWidget::resetZoom()
{
    m_scale = 1.0;
    m_offset = {};
    m_editor->placePanel();
    update();
}

void CammerWidget::refresh()
{
    // Hidden views never repaint from here, so the timer costs them nothing.
    if (!isVisible())
        return;
    // Still pictures do not change with the camera's frames.
    const quint64 frame =
            m_source.channel && !isStillSource() ? m_source.channel->frameCounter() : 0;
    const bool result = m_source.cameraResultOk();
    // Only a new frame or a changed verdict triggers a repaint.
    if (frame != m_shownFrame || result != m_shownResult)
        update();
}

void CammerWidget::setImageSource(int source)
{
    // Values outside NoSource..NgRecordSource and the current source are ignored.
    if (source < NoSource || source > NgRecordSource || source == m_imageSource)
        return;
    m_imageSource = source;
    m_editor->imageSourceChanged();
    update();
}

void CammerWidget::setStillImage(const QImage &image)
{
    // RGB32 lets markPixels write one QRgb per pixel through scanLine().
    m_still = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    update();
}

void CammerWidget::setTool(int tool, bool gesture)
{
    m_editor->setTool(tool, gesture);
}

int CammerWidget::tool() const
{
    return m_editor->tool();
}

bool CammerWidget::isGesture() const
{
    return m_editor->isGesture();
}

void CammerWidget::setEditing(bool editing)
{
    m_editor->setEditing(editing);
}

bool CammerWidget::isEditing() const
{
    return m_editor->isEditing();
}

void CammerWidget::setQuestion(OperatorQuestion *question)
{
    m_editor->setQuestion(question);
}

void CammerWidget::armCopy(bool armed)
{
    m_editor->armCopy(armed);
}

bool CammerWidget::isCopyArmed() const
{
    return m_editor->isCopyArmed();
}

int CammerWidget::selectedRegion() const
{
    return m_editor->selectedRegion();
}

void CammerWidget::selectRegion(int index)
{
    m_editor->selectRegion(index);
}

int CammerWidget::previousRegion() const
{
    return m_editor->previousRegion();
}

int CammerWidget::moveMode() const
{
    return m_editor->moveMode();
}

int CammerWidget::controlPoint() const
{
    return m_editor->controlPoint();
}

const QVector<QPoint> &CammerWidget::drawnPoints() const
{
    return m_editor->drawnPoints();
}

RegionPanel *CammerWidget::regionPanel() const
{
    return m_editor->panel();
}

ColorButton *CammerWidget::moveButton(int index) const
{
    return m_editor->moveButton(index);
}

bool CammerWidget::isStillSource() const
{
    // These four sources show m_still; every other source shows the channel's frame.
    return m_imageSource == TemplateSource || m_imageSource == RecentNgSource
            || m_imageSource == OkRecordSource || m_imageSource == NgRecordSource;
}

bool CammerWidget::regionsVisible() const
{
    // The checks run in order: without a region set nothing is drawn, the template view always
    // draws, and other stills never do. After that the display mode decides.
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
    // Outside the template view, regions with the position function are never drawn.
    if (!isTemplateView())
        return m_source.regions->region(m_detection, index).func != PositionFunction;
    // While one region is tuned the others stay out of the way, unless the operator wants to
    // see them all.
    const int selected = selectedRegion();
    return selected < 0 || selected == index || m_editor->moveMode() == 2;
}

QSize CammerWidget::imageSize() const
{
    // The region set's own image size wins when both sides are positive, so touches map to the
    // pixel grid the regions were drawn on.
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
    // The zoom is undone first, then the point is scaled to the image. In an 800-px-wide view of a
    // 1600-px image, view x 400 becomes image x 800. An empty size gives (0,0).
    const QPointF unzoomed = (viewPoint - m_offset) / m_scale;
    return {qFloor(unzoomed.x() * size.width() / width()),
            qFloor(unzoomed.y() * size.height() / height())};
}

void CammerWidget::buildDisplayImage()
{
    if (isStillSource()) {
        // In template view, the ignore mask and the preview are marked on top of the still.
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
    // Alarm pixels appear only in display mode 2, and only on the lit phase of the blink.
    if (m_displayMode == 2 && m_blinkPhase)
        markAlarmPixels();
    markPreviewPixels();
}

void CammerWidget::markAlarmPixels()
{
    if (!m_source.detector || !m_source.regions)
        return;
    const int count = m_source.regions->regionCount(m_detection);
    // Only regions the detector reports as failed get alarm marks, and each is clipped to that
    // region's bounding rect.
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
    // Each region shows the ignore mask inside its own bounding rect only.
    for (int k = 0; k < count; ++k)
        markPixels(m_display, ignore, m_source.regions->region(m_detection, k).shape->rect());
}

void CammerWidget::markPreviewPixels()
{
    const int previewed = m_editor->previewedRegion();
    // Preview marks need both a detector and a region the editor is previewing.
    if (!m_source.detector || previewed < 0)
        return;
    markPixels(m_display, m_source.detector->previewOverlay(),
               m_source.regions->region(m_detection, previewed).shape->rect());
}

QColor CammerWidget::regionPen(int index) const
{
    // In mode 0 every region is dark blue, whatever its verdict.
    if (m_displayMode == 0)
        return Qt::darkBlue;
    const Region &region = m_source.regions->region(m_detection, index);
    const bool regionOk = m_source.detector && m_source.detector->regionOk(m_detection, index);
    // A passed region is green. A region that has not passed is also green when the camera as a
    // whole is OK, except a temperature region, which follows only its own verdict.
    if (regionOk || (m_source.cameraResultOk() && region.func != TemperatureFunction))
        return Qt::green;
    return Qt::red;
}

QString CammerWidget::regionLabel(int index, int regionCount) const
{
    const Region &region = m_source.regions->region(m_detection, index);
    const int measured =
            m_source.detector ? m_source.detector->regionResult(m_detection, index) : 0;
    // With 11 or more regions, region 3 measuring 42 reads just "3: 42".
    if (regionCount >= kShortLabelRegions)
        return QStringLiteral("%1: %2").arg(index + 1).arg(measured);
    // The parameter part depends on the function. A spot region with sensitivity 30 and area 50
    // that measured 17 reads "2: 30--50 / 17 ".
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
        // A defect region shows its own area when all algorithm parameters are shown, and the
        // shared alarm area otherwise.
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
            // The label sits just above the anchor. If the anchor is less than 27 px from the top,
            // the label starts at the anchor's height instead: anchor y 100 gives top 74, and y 20
            // gives top 20.
            const double top = ay < kLabelHeight + 2 ? ay : ay - kLabelHeight - 1;
            painter.setPen(colour);
            painter.drawText(QRectF(ax + 10, top, kLabelWidth, kLabelHeight),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                             regionLabel(k, count));
        }

        // Alarm boxes and hotspots are drawn only in modes 1 and 2, and only when a detector is
        // present.
        if (!showResults || !m_source.detector)
            continue;
        if (!m_source.detector->regionOk(m_detection, k)) {
            painter.setPen(QPen(Qt::red, 2));
            for (const AlarmBox &box : m_source.detector->alarmRects(m_detection, k))
                painter.drawRect(QRectF(box.left * sx, box.top * sy, (box.right - box.left) * sx,
                                        (box.bottom - box.top) * sy));
        }
        const QPoint hot = m_source.detector->hotspot(m_detection, k);
        // A negative hotspot coordinate means the region has none. The cross is 12 px wide before
        // zoom.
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
    // This label is drawn after the transform is reset, so it stays at the top of the view and is
    // not zoomed.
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
        // Only defect regions get guides, and only the selected one while a region is selected.
        if (region.func != DefectFunction || (selected >= 0 && k != selected))
            continue;
        const bool own = p.showAllAlgorithmParameters;
        // Sides in view pixels, so the operator sees the smallest defect that still counts.
        const double filter = own ? region.minWH : p.filterSize;
        // The alarm area becomes the side of a square, with negative values clamped to 0: an area
        // of 400 gives a 20 px side.
        const double alarm = std::sqrt(double(std::max(own ? region.area : p.alarmArea, 0)));
        const QRect r = region.shape->rect();
        const double cx = (r.left() + r.width() / 2.0) * sx;
        const double cy = (r.top() + r.height() / 2.0) * sy;
        // The two squares sit a quarter of the region's width left and right of its centre. A
        // region at x 100 with width 200 and sx 0.5 puts the filter square at 75 and the area
        // square at 125.
        const double quarter = r.width() / 4.0 * sx;
        painter.setPen(QPen(Qt::blue, 2));
        painter.drawRect(QRectF(cx - quarter - filter / 2, cy - filter / 2, filter, filter));
        painter.setPen(QPen(kAreaGuide, 2));
        painter.drawRect(QRectF(cx + quarter - alarm / 2, cy - alarm / 2, alarm, alarm));
    }
}

void CammerWidget::paintLegend(QPainter &painter) const
{
    painter.setFont(simHei(kHintPixelSize));
    const int selected = selectedRegion();
    // The help line appears only for a selected defect region when the algorithm help option is
    // on.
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
    // The values used for this paint are recorded here, and refresh() compares against them.
    m_shownFrame = m_source.channel && !isStillSource() ? m_source.channel->frameCounter() : 0;
    m_shownResult = m_source.cameraResultOk();

    if (m_display.isNull()) {
        painter.setPen(Qt::white);
        painter.setFont(simHei(24));
        // A channel that reports no connection gets the disconnected message; any other missing
        // picture gets the no-image message.
        const bool lost = m_source.channel && !m_source.channel->isConnected();
        painter.drawText(rect(), Qt::AlignCenter,
                         lost ? QObject::tr("相机%1连接断开").arg(m_camera + 1)
                              : QObject::tr("相机%1无图像").arg(m_camera + 1));
        return;
    }

    // After translate and scale, a point p is drawn at offset + scale*p. The image is stretched to
    // the full widget size, and its aspect ratio is not kept.
    painter.translate(m_offset);
    painter.scale(m_scale, m_scale);
    painter.drawImage(QRectF(0, 0, width(), height()), m_display);
    // Recent NG pictures and records are shown as they were taken.
    if (isStillSource() && !isTemplateView())
        return;
    // sx and sy convert image pixels to unzoomed view pixels for the region shapes and boxes.
    const double sx = double(width()) / m_display.width();
    const double sy = double(height()) / m_display.height();
    painter.setRenderHint(QPainter::Antialiasing);
    if (regionsVisible())
        paintRegions(painter, sx, sy);
    if (isTemplateView())
        paintSizeGuide(painter, sx, sy);
    m_editor->paintDrawing(painter, sx, sy);
    if (!isTemplateView())
        return;
    // The selected label and the legend are drawn without zoom, on top of the zoomed picture.
    painter.resetTransform();
    paintSelectedLabel(painter);
    paintLegend(painter);
}

void CammerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The editor's panel follows the view's size.
    m_editor->placePanel();
}

void CammerWidget::mousePressEvent(QMouseEvent *event)
{
    // The press position is the anchor for MScale and for drag detection; the last-move position
    // drives panning.
    m_lastPress = event->pos();
    m_lastMove = event->pos();
    m_dragged = false;
    m_editor->press(imagePoint(event->localPos()));
}

void CammerWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    // Quick taps are separate touches (polygon vertices), never a double click; the press
    // before this event has been handled already.
}

void CammerWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Moving more than 10 px in Manhattan distance counts as a drag, so the release emits no
    // click.
    if ((event->pos() - m_lastPress).manhattanLength() > kClickSlop)
        m_dragged = true;
    // An editor drag has priority. Otherwise the picture pans only while zoom is enabled and the
    // view is zoomed in.
    if (m_editor->isPressed()) {
        m_editor->moveTo(imagePoint(event->localPos()));
    } else if (m_zoomEnabled && m_scale > 1.0) {
        m_offset += event->pos() - m_lastMove;
        m_editor->placePanel();
        update();
    }
    m_lastMove = event->pos();
}

void CammerWidget::mouseReleaseEvent(QMouseEvent *)
{
    // When the editor consumes the release, nothing else happens.
    if (m_editor->release())
        return;
    // In the editor a touch on the templates edits; it does not change the camera on view.
    if (!m_dragged && !m_editor->isEditable())
        emit click(m_camera);
}

void CammerWidget::SaveNewROI()
{
    m_editor->saveDrawnShape();
}

void CammerWidget::SavePolygon()
{
    m_editor->savePolygon();
}

void CammerWidget::SlotCopyArea(QPoint imagePoint)
{
    m_editor->copyRegion(imagePoint);
}

void CammerWidget::CopyPara()
{
    m_editor->copyToPartners();
}

void CammerWidget::SlotAdd10()
{
    // The four step slots pass fixed indices 0 to 3; the editor decides what each index does.
    m_editor->step(0);
}

void CammerWidget::SlotAdd1()
{
    m_editor->step(1);
}

void CammerWidget::SlotSub1()
{
    m_editor->step(2);
}

void CammerWidget::SlotSub10()
{
    m_editor->step(3);
}

void CammerWidget::SlotSize(int step)
{
    m_editor->resizeRing(step);
}

void CammerWidget::SlotMove(int dx, int dy)
{
    m_editor->moveSelected(dx, dy);
}

void CammerWidget::SlotMoveT()
{
    // The single-step moves pass unit offsets: negative y for T, positive y for B, negative x for
    // L and positive x for R.
    m_editor->moveSelected(0, -1);
}

void CammerWidget::SlotMoveB()
{
    m_editor->moveSelected(0, 1);
}

void CammerWidget::SlotMoveL()
{
    m_editor->moveSelected(-1, 0);
}

void CammerWidget::SlotMoveR()
{
    m_editor->moveSelected(1, 0);
}

void CammerWidget::SlotMoveAll()
{
    m_editor->nextMoveMode();
}

void CammerWidget::SlotChangeFunc()
{
    m_editor->changeFunction();
}

void CammerWidget::SlotChangeParaShow()
{
    m_editor->nextPage();
}

void CammerWidget::SlotChangeObject()
{
    m_editor->nextControlPoint();
}

void CammerWidget::SlotNextROI()
{
    m_editor->selectNextRegion();
}

void CammerWidget::SlotOutN(int entry)
{
    m_editor->setOutput(entry);
}

void CammerWidget::SlotMinWH(int value)
{
    // The three slider slots share setSliderValue and are told apart by index 0, 1 and 2.
    m_editor->setSliderValue(0, value);
}

void CammerWidget::SlotSensitivity(int value)
{
    m_editor->setSliderValue(1, value);
}

void CammerWidget::SlotArea(int value)
{
    m_editor->setSliderValue(2, value);
}
