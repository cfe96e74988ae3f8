/*
 * Gives the GUI thread a handle on one camera. The constructor wraps the device in a CameraWorker,
 * moves both to a thread of their own and turns the worker's signals into channel signals and log
 * lines. Most operations post a queued call to the worker and return at once. open() blocks until
 * the worker has opened the camera, then refreshes the cached identity, the serial and the blank
 * frame. grabFrame() calls the device directly from the caller's thread into m_frame.
 */
#include "camera/camerachannel.h"

#include "base/messagecatalogue.h"
#include "camera/framebuffer.h"
#include "params/systemparameters.h"

#include <QRegularExpression>

CameraChannel::CameraChannel(int position, std::unique_ptr<CameraInterface> camera,
                             const SystemParameters &parameters, QObject *parent)
    : QObject(parent), m_position(position), m_parameters(parameters), m_device(camera.get())
{
    // Registering the type lets CameraSettings cross threads in queued calls.
    qRegisterMetaType<CameraSettings>();
    // The identity is read before the camera is moved into the worker. m_device keeps a raw
    // pointer that stays valid because the worker now owns the camera.
    takeIdentity(CameraIdentity::of(*camera));
    m_worker = std::make_unique<CameraWorker>(position, std::move(camera), m_state);
    m_thread.setObjectName(QStringLiteral("camera %1").arg(position + 1));
    m_device->moveToThread(&m_thread);
    m_worker->moveToThread(&m_thread);

    connect(m_worker.get(), &CameraWorker::sigLost, this, [this](int lossCount) {
        emit sigConnectionChanged(false);
        emit sigRecord(lossLine(lossCount));
    });
    connect(m_worker.get(), &CameraWorker::sigReconnected, this, [this] {
        emit sigRecord(QObject::tr("%1号相机%2，重连成功").arg(m_position + 1).arg(m_serial));
        emit sigConnectionChanged(true);
    });
    connect(m_worker.get(), &CameraWorker::sigFrameRate, this, &CameraChannel::sigFrameRate);
    connect(m_worker.get(), &CameraWorker::sigDefaultsLoaded, this,
            &CameraChannel::sigDefaultsLoaded);
    m_thread.start();
}

CameraChannel::~CameraChannel()
{
    // wait() has no timeout, so the destructor blocks until m_thread ends. The finish call is
    // queued behind any work posted earlier.
    post([](CameraWorker *worker) { worker->finish(); });
    m_thread.wait();
}

// The calls run on the worker thread in the order they were posted. call is captured by value, so
// loadDefaults hands the worker its own copy of the record.
template<typename Call>
void CameraChannel::post(Call call)
{
    CameraWorker *worker = m_worker.get();
    QMetaObject::invokeMethod(
            worker, [worker, call] { call(worker); }, Qt::QueuedConnection);
}

bool CameraChannel::open()
{
    bool opened = false;
    CameraIdentity identity;
    CameraWorker *worker = m_worker.get();
    // The blocking connection is what makes it valid to capture the locals by reference. It must
    // not be called from m_thread itself.
    QMetaObject::invokeMethod(
            worker,
            [worker, &opened, &identity] {
                opened = worker->open();
                identity = CameraIdentity::of(*worker->camera());
            },
            Qt::BlockingQueuedConnection);
    takeIdentity(identity);
    return opened;
}

void CameraChannel::takeIdentity(const CameraIdentity &identity)
{
    m_identity = identity;
    // The serial is cut to kSerialLimit characters before it appears in log lines.
    m_serial = identity.serial.left(kSerialLimit);
    const QSize size = identity.imageSize;
    // A zeroed buffer with the camera's size and pixel type, so grabFrame has a target before the
    // first grab.
    m_frame =
            cv::Mat::zeros(size.height(), size.width(), FrameBuffer::frameType(identity.colorMode));
}

void CameraChannel::applyCameraParameters()
{
    m_worker->requestSettings(true, 0, CameraSettings::fromRecord(m_parameters, m_position));
}

void CameraChannel::applySettings(int flags, const SystemParameters &record)
{
    // A flags value of 0 requests nothing; applyCameraParameters instead always sends the
    // channel's own parameters, passing true and flags 0.
    if (flags != 0)
        m_worker->requestSettings(false, flags, CameraSettings::fromRecord(record, m_position));
}

void CameraChannel::softTrigger()
{
    post([](CameraWorker *worker) { worker->softTrigger(); });
}

void CameraChannel::whiteBalanceOnce()
{
    post([](CameraWorker *worker) { worker->whiteBalanceOnce(); });
}

void CameraChannel::autoAdjust(bool on)
{
    post([on](CameraWorker *worker) { worker->autoAdjust(on); });
}

void CameraChannel::loadDefaults(const SystemParameters &record)
{
    post([record](CameraWorker *worker) { worker->loadDefaults(record); });
}

void CameraChannel::shutdown()
{
    post([](CameraWorker *worker) { worker->shutdown(); });
}

bool CameraChannel::grabFrame()
{
    if (!m_device->grabFrame(m_frame))
        return false;
    // Counts successful grabs only.
    ++m_frameCounter;
    return true;
}

void CameraChannel::startSupervision()
{
    post([](CameraWorker *worker) { worker->startSupervision(); });
}

QString CameraChannel::lossLine(int lossCount) const
{
    // Some languages of the entry leave the serial out.
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    // arg() fills the lowest-numbered placeholders first. An entry with %1, %2 and %3 keeps %3
    // after these two calls, and the serial fills it; an entry with only %1 and %2 has nothing
    // left, so the serial is omitted.
    QString line = text(Msg::CameraLost).arg(m_position + 1).arg(lossCount);
    if (line.contains(placeholder))
        line = line.arg(m_serial);
    return line;
}
