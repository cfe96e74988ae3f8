#include "camera/camerachannel.h"

#include "base/messagecatalogue.h"
#include "camera/framebuffer.h"
#include "params/parameterchanges.h"

#include <QRegularExpression>

CameraChannel::CameraChannel(int position, std::unique_ptr<CameraInterface> camera,
                             const SystemParameters &parameters, QObject *parent)
    : QObject(parent), m_position(position), m_camera(std::move(camera)), m_parameters(parameters),
      m_serial(m_camera->serialNumber().left(kSerialLimit))
{
    const QSize size = m_camera->imageSize();
    m_frame = cv::Mat::zeros(size.height(), size.width(),
                             FrameBuffer::frameType(m_camera->colorMode()));
    m_supervision.setInterval(kSupervisionIntervalMs);
    connect(&m_supervision, &QTimer::timeout, this, &CameraChannel::superviseCamera);
}

CameraChannel::~CameraChannel()
{
    m_supervision.stop();
    m_camera->shutdown();
}

void CameraChannel::applyCameraParameters()
{
    const SystemParameters &p = m_parameters;
    const int n = m_position;
    m_camera->setTriggerMode(false);
    m_camera->setExposure(p.exposeTime[n]);
    m_camera->setGain(p.adjustPlus[n]);
    m_camera->setContrast(p.contrast[n]);
    m_camera->setSharpness(p.sharp[n]);
    m_camera->setGamma(p.gamma[n]);
    m_camera->setWideDynamicRange(p.autoShading != 0);
    m_camera->setAutoExposure(p.autoExposure != 0);
    m_grabbing = false;
    m_camera->stopGrab();
    m_camera->setFrameRate(p.grabSpeed);
    m_grabbing = true;
    m_camera->startGrab();
    m_camera->setMirror(p.mirrorHorizontal[n] != 0, p.mirrorVertical[n] != 0);
}

void CameraChannel::applySettings(int flags, const SystemParameters &record)
{
    const size_t n = size_t(m_position);
    if (flags & CameraSetting::Exposure)
        m_camera->setExposure(record.exposeTime[n]);
    if (flags & CameraSetting::Gain)
        m_camera->setGain(record.adjustPlus[n]);
    if (flags & CameraSetting::Sharpness)
        m_camera->setSharpness(record.sharp[n]);
    if (flags & CameraSetting::Contrast)
        m_camera->setContrast(record.contrast[n]);
    if (flags & CameraSetting::Gamma)
        m_camera->setGamma(record.gamma[n]);
    if (flags & CameraSetting::Mirror)
        m_camera->setMirror(record.mirrorHorizontal[n] != 0, record.mirrorVertical[n] != 0);
    if (flags & CameraSetting::WideDynamicRange)
        m_camera->setWideDynamicRange(record.autoShading != 0);
    if (flags & CameraSetting::TriggerMode)
        m_camera->setTriggerMode(record.externalTrigger != 0);
    if (flags & CameraSetting::FrameRate)
        m_camera->setFrameRate(record.grabSpeed);
}

bool CameraChannel::grabFrame()
{
    if (!m_camera->grabFrame(m_frame))
        return false;
    ++m_frameCounter;
    return true;
}

void CameraChannel::startSupervision()
{
    m_supervision.start();
}

void CameraChannel::superviseCamera()
{
    int frames = 0;
    const bool delivering = m_camera->takeFrameCount(frames);
    m_frameRate = frames;
    emit sigFrameRate(frames);

    if (m_connected) {
        if (delivering || !m_grabbing)
            return;
        // Silence alone is not a loss: a triggered camera waits for its trigger.
        if (m_camera->isConnected())
            return;
        m_connected = false;
        m_camera->shutdown();
        emit sigConnectionChanged(false);
        emit sigRecord(lossLine());
        ++m_lossCount;
    }
    reconnect();
}

void CameraChannel::reconnect()
{
    m_connected = m_camera->reconnect();
    if (!m_connected)
        return;
    emit sigRecord(QObject::tr("%1号相机%2，重连成功").arg(m_position + 1).arg(m_serial));
    applyCameraParameters();
    emit sigConnectionChanged(true);
}

QString CameraChannel::lossLine() const
{
    // Some languages of the entry leave the serial out.
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    QString line = text(Msg::CameraLost).arg(m_position + 1).arg(m_lossCount);
    if (line.contains(placeholder))
        line = line.arg(m_serial);
    return line;
}
