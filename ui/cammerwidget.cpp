#include "ui/cammerwidget.h"

#include "camera/camerachannel.h"
#include "detect/cameradetector.h"
#include "detect/cameraregionset.h"

#include <QMouseEvent>
#include <QPainter>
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

QImage imageOf(const cv::Mat &frame)
{
    if (frame.empty())
        return {};
    switch (frame.type()) {
    case CV_8UC1:
        return QImage(frame.data, frame.cols, frame.rows, int(frame.step),
                      QImage::Format_Grayscale8)
                .convertToFormat(QImage::Format_RGB32);
    case CV_8UC3:
        return QImage(frame.data, frame.cols, frame.rows, int(frame.step), QImage::Format_BGR888)
                .convertToFormat(QImage::Format_RGB32);
    case CV_8UC4:
        // Blue-green-red-zero bytes are RGB32 in memory; copy before the camera refills it.
        return QImage(frame.data, frame.cols, frame.rows, int(frame.step), QImage::Format_RGB32)
                .copy();
    default:
        return {};
    }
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
}

void CammerWidget::setSource(const CameraViewSource &source)
{
    m_source = source;
    m_shownFrame = ~quint64(0);
    update();
}

void CammerWidget::setDetection(int detection)
{
    if (detection < 0 || detection >= kDetections || detection == m_detection)
        return;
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
    update();
}

void CammerWidget::resetZoom()
{
    m_scale = 1.0;
    m_offset = {};
    update();
}

void CammerWidget::refresh()
{
    if (!isVisible())
        return;
    const quint64 frame = m_source.channel ? m_source.channel->frameCounter() : 0;
    const bool result = m_source.cameraResultOk();
    if (frame != m_shownFrame || result != m_shownResult)
        update();
}

bool CammerWidget::regionsVisible() const
{
    if (!m_source.regions)
        return false;
    return m_displayMode != 0 || m_regionsWhileMonitoring;
}

void CammerWidget::buildDisplayImage()
{
    m_display = m_source.channel ? imageOf(m_source.channel->frame()) : QImage();
    if (!m_display.isNull() && m_displayMode == 2 && m_blinkPhase)
        markAlarmPixels();
}

void CammerWidget::markAlarmPixels()
{
    if (!m_source.detector || !m_source.regions)
        return;
    const cv::Mat &alarm = m_source.detector->alarmMap();
    if (alarm.type() != CV_8UC1 || alarm.cols != m_display.width()
        || alarm.rows != m_display.height())
        return;
    const QRect bounds = m_display.rect();
    const int count = m_source.regions->regionCount(m_detection);
    for (int k = 0; k < count; ++k) {
        if (m_source.detector->regionOk(m_detection, k))
            continue;
        const QRect r = m_source.regions->region(m_detection, k).shape->rect() & bounds;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const uchar *marks = alarm.ptr<uchar>(y);
            auto *line = reinterpret_cast<QRgb *>(m_display.scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x) {
                if (marks[x])
                    line[x] = kMarkedPixel;
            }
        }
    }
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
    QFont font(QStringLiteral("SimHei"));
    font.setPixelSize(kLabelPixelSize);
    painter.setFont(font);
    const bool showResults = m_displayMode == 1 || m_displayMode == 2;
    for (int k = 0; k < count; ++k) {
        const Region &region = m_source.regions->region(m_detection, k);
        if (region.func == PositionFunction)
            continue;
        const QColor colour = regionPen(k);
        painter.setPen(QPen(colour, 3));
        painter.setBrush(Qt::NoBrush);
        region.shape->paintScaled(painter, sx, sy);

        const QPoint anchor = region.shape->anchorPoint();
        const double ax = anchor.x() * sx;
        const double ay = anchor.y() * sy;
        const double top = ay < kLabelHeight + 2 ? ay : ay - kLabelHeight - 1;
        painter.setPen(colour);
        painter.drawText(QRectF(ax + 10, top, kLabelWidth, kLabelHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                         regionLabel(k, count));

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

void CammerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x26, 0x2E, 0x34));
    buildDisplayImage();
    m_shownFrame = m_source.channel ? m_source.channel->frameCounter() : 0;
    m_shownResult = m_source.cameraResultOk();

    if (m_display.isNull()) {
        painter.setPen(Qt::white);
        QFont font(QStringLiteral("SimHei"));
        font.setPixelSize(24);
        painter.setFont(font);
        const bool lost = m_source.channel && !m_source.channel->isConnected();
        painter.drawText(rect(), Qt::AlignCenter,
                         lost ? QObject::tr("相机%1连接断开").arg(m_camera + 1)
                              : QObject::tr("相机%1无图像").arg(m_camera + 1));
        return;
    }

    painter.translate(m_offset);
    painter.scale(m_scale, m_scale);
    painter.drawImage(QRectF(0, 0, width(), height()), m_display);
    if (regionsVisible()) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintRegions(painter, double(width()) / m_display.width(),
                     double(height()) / m_display.height());
    }
}

void CammerWidget::mousePressEvent(QMouseEvent *event)
{
    m_lastPress = event->pos();
    m_lastMove = event->pos();
    m_dragged = false;
}

void CammerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->pos() - m_lastPress).manhattanLength() > kClickSlop)
        m_dragged = true;
    if (m_zoomEnabled && m_scale > 1.0) {
        m_offset += event->pos() - m_lastMove;
        update();
    }
    m_lastMove = event->pos();
}

void CammerWidget::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_dragged)
        emit click(m_camera);
}
