/*
 * Runs a GenICam camera through Aravis. open() finds the device, by its serial in the process-wide
 * device list or else by its address, chooses a pixel format, reads the image size and connects
 * the control-lost signal. startGrab() queues kStreamBuffers buffers and starts a receiver thread
 * before acquisition. That thread hands each good buffer to m_intake and, while a free-running
 * camera stays silent, reads a control register to decide whether it is lost. A software trigger
 * makes Software the trigger source until grabFrame() hands out a fresh frame; a queued call then
 * gives the source back to the input line.
 */
#include "camera/genicam/genicamcamera.h"

#include "camera/camerakinds.h"
#include "camera/genicam/aravisapi.h"
#include "camera/parameterscale.h"
#include "params/systemparameters.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>
#include <algorithm>

namespace {

// Scales that ParameterScale uses to map the settings' gain and gamma values onto the bounds the
// device reports, and gain back again in loadDefaults().
constexpr int kGainScale = 64;
constexpr int kGammaScale = 250;
// How long the receiver waits for a buffer before it looks whether it should stop.
constexpr guint64 kPopTimeoutUs = 100000;
// The GigE Vision bootstrap register "Control Channel Privilege", which Aravis's heartbeat
// reads too: every device answers it while the link is up.
constexpr guint64 kControlChannelPrivilege = 0x0A00;

// Aravis keeps one device list for the process; cameras that search again on their own threads
// take turns with it.
QMutex &deviceListMutex()
{
    // A function-local static is built on first use, and C++ makes that initialisation
    // thread-safe, so threads that search at the same time share one mutex.
    static QMutex mutex;
    return mutex;
}

// A GError that frees itself; the calls below report failure through it.
class Error
{
public:
    // g_clear_error frees the error and nulls the pointer, so clear() lets the same Error serve
    // the next call and the destructor does nothing after it.
    ~Error() { g_clear_error(&m_error); }
    GError **out() { return &m_error; }
    bool failed() const { return m_error != nullptr; }
    QString text() const { return m_error ? QString::fromUtf8(m_error->message) : QString(); }
    void clear() { g_clear_error(&m_error); }

private:
    GError *m_error = nullptr;
};

bool available(ArvCamera *camera, const char *feature)
{
    Error error;
    // The feature counts as available only when the call says yes and reports no error; a failed
    // lookup counts as absent.
    return arv_camera_is_feature_available(camera, feature, error.out()) && !error.failed();
}

} // namespace

GenICamCamera::GenICamCamera(const CameraDescriptor &descriptor, QObject *parent)
    : CameraInterface(descriptor, parent), m_serial(descriptor.serial)
{ }

GenICamCamera::~GenICamCamera()
{
    // Destruction stops acquisition, joins the receiver thread and releases the camera, so that
    // thread never runs past this object.
    shutdown();
}

QString GenICamCamera::kindId() const
{
    return CameraKindId::genicam;
}

QList<CameraDescriptor> GenICamCamera::enumerate()
{
    // The same lock as deviceToOpen(): both rebuild the list and then read it by index, and an
    // update on another thread in between could shift the indexes.
    QMutexLocker locker(&deviceListMutex());
    arv_update_device_list();
    QList<CameraDescriptor> found;
    const unsigned int count = arv_get_n_devices();
    for (unsigned int i = 0; i < count; ++i) {
        const char *serial = arv_get_device_serial_nbr(i);
        const char *id = arv_get_device_id(i);
        // A device with a missing or empty serial goes by its Aravis id instead; deviceToOpen()
        // matches by the same rule, so such a device can still be found again.
        CameraDescriptor descriptor = CameraDescriptor::local(
                CameraKindId::genicam, int(i), QString::fromUtf8(serial && *serial ? serial : id));
        // The address is cut to kAddressCapacity characters.
        if (const char *address = arv_get_device_address(i))
            descriptor.address =
                    QString::fromUtf8(address).left(CameraDescriptor::kAddressCapacity);
        found << descriptor;
    }
    return found;
}

std::unique_ptr<CameraInterface> GenICamCamera::create(const CameraDescriptor &descriptor)
{
    return std::make_unique<GenICamCamera>(descriptor);
}

QString GenICamCamera::deviceToOpen()
{
    // A camera found by its serial is searched again by it, so that it is found wherever its
    // address moved. A camera given by its address alone is opened there without a search:
    // the search broadcasts on every interface.
    if (!m_descriptor.serial.isEmpty()) {
        QMutexLocker locker(&deviceListMutex());
        arv_update_device_list();
        for (unsigned int i = 0; i < arv_get_n_devices(); ++i) {
            const char *serial = arv_get_device_serial_nbr(i);
            const char *id = arv_get_device_id(i);
            // The Aravis id is returned, not the address, so arv_camera_new opens the device
            // wherever it is now.
            if (QString::fromUtf8(serial && *serial ? serial : id) == m_descriptor.serial)
                return QString::fromUtf8(id);
        }
    }
    // This is also the result when the serial is not in the list; an empty address then makes
    // open() fail.
    return m_descriptor.address;
}

bool GenICamCamera::open()
{
    // close() first, so a repeated open() releases the previous stream and camera instead of
    // losing them.
    close();
    const QString device = deviceToOpen();
    if (device.isEmpty())
        return false;
    Error error;
    m_camera = arv_camera_new(device.toUtf8().constData(), error.out());
    if (!m_camera) {
        qWarning("GenICam camera %s does not open: %s", qUtf8Printable(device),
                 qUtf8Printable(error.text()));
        return false;
    }
    // Without a serial from the descriptor, the device's own is used, or else the device string;
    // clear() leaves the error unset for the region read below.
    if (m_serial.isEmpty()) {
        const char *serial = arv_camera_get_device_serial_number(m_camera, error.out());
        m_serial = serial && !error.failed() ? QString::fromUtf8(serial) : device;
        error.clear();
    }
    // The format is set before the size is read and before startGrab() reads the payload size,
    // which depends on it.
    choosePixelFormat();
    gint x = 0, y = 0, width = 0, height = 0;
    arv_camera_get_region(m_camera, &x, &y, &width, &height, error.out());
    if (error.failed() || width <= 0 || height <= 0) {
        qWarning("GenICam camera %s: no image size: %s", qUtf8Printable(m_serial),
                 qUtf8Printable(error.text()));
        close();
        return false;
    }
    m_size = QSize(width, height);
    // A failure to select continuous mode does not stop the open; clearing the error keeps it from
    // reading as a failure later.
    arv_camera_set_acquisition_mode(m_camera, ARV_ACQUISITION_MODE_CONTINUOUS, error.out());
    error.clear();
    // The handler receives this as its user data; close() disconnects by that same data before it
    // drops the camera.
    g_signal_connect(arv_camera_get_device(m_camera), "control-lost", G_CALLBACK(controlLost),
                     this);
    // The intake is reset to the size, colour mode and serial just found before the camera counts
    // as connected.
    m_intake.reset(m_size, m_colorMode, m_serial);
    m_connected = true;
    return true;
}

void GenICamCamera::choosePixelFormat()
{
    // Grey frames as the sensor gives them; colour as raw Bayer, which the link carries at a
    // third of RGB's size, else RGB, else grey repeated.
    static const char *const grey[] = {"Mono8"};
    static const char *const colour[] = {"BayerRG8", "BayerGR8", "BayerGB8",
                                         "BayerBG8", "RGB8",     "Mono8"};
    // Colour tries the six formats in order and keeps the first one the camera accepts; if it
    // accepts none, the camera keeps the format it had.
    const auto choices = m_colorMode ? std::begin(colour) : std::begin(grey);
    const auto end = m_colorMode ? std::end(colour) : std::end(grey);
    for (auto format = choices; format != end; ++format) {
        Error error;
        arv_camera_set_pixel_format_from_string(m_camera, *format, error.out());
        if (!error.failed())
            return;
    }
}

void GenICamCamera::close()
{
    // The receiver is joined and the stream freed before the camera is released.
    stopReceiving();
    if (m_camera) {
        g_signal_handlers_disconnect_by_data(arv_camera_get_device(m_camera), this);
        g_object_unref(m_camera);
        m_camera = nullptr;
    }
    m_connected = false;
}

bool GenICamCamera::startGrab()
{
    if (!m_camera)
        return false;
    // A repeated start drops the previous thread and stream first.
    stopReceiving();
    Error error;
    m_stream = arv_camera_create_stream(m_camera, nullptr, nullptr, error.out());
    if (!m_stream) {
        qWarning("GenICam camera %s: no stream: %s", qUtf8Printable(m_serial),
                 qUtf8Printable(error.text()));
        return false;
    }
    // The buffers are sized to the payload the camera reports now.
    const guint payload = arv_camera_get_payload(m_camera, error.out());
    for (int i = 0; i < kStreamBuffers; ++i)
        arv_stream_push_buffer(m_stream, arv_buffer_new(payload, nullptr));
    // The flag is set before the thread starts, or receive() would leave its loop at once. The
    // thread starts before acquisition, so the first frames find a reader.
    m_receiving = true;
    m_receiver = std::thread([this] { receive(); });
    arv_camera_start_acquisition(m_camera, error.out());
    if (error.failed()) {
        qWarning("GenICam camera %s does not start: %s", qUtf8Printable(m_serial),
                 qUtf8Printable(error.text()));
        // When acquisition fails to start, the thread is joined and the stream freed, but the
        // camera stays open.
        stopReceiving();
        return false;
    }
    return true;
}

void GenICamCamera::stopGrab()
{
    if (m_camera) {
        Error error;
        arv_camera_stop_acquisition(m_camera, error.out());
    }
    stopReceiving();
}

void GenICamCamera::stopReceiving()
{
    // Clearing the flag ends receive() at its next check, within about one pop timeout; join()
    // then waits for that.
    m_receiving = false;
    if (m_receiver.joinable())
        m_receiver.join();
    if (m_stream) {
        g_object_unref(m_stream);
        m_stream = nullptr;
    }
}

void GenICamCamera::shutdown()
{
    stopGrab();
    close();
}

bool GenICamCamera::reconnect()
{
    // A full teardown, then a fresh open(), which searches by serial again and so finds a camera
    // at a new address.
    shutdown();
    if (!open())
        return false;
    if (!startGrab()) {
        close();
        return false;
    }
    // It returns m_connected rather than true, so a control-lost that arrives during the start
    // reports failure.
    return m_connected;
}

qint64 GenICamCamera::silenceLimitMs(qint64 frameIntervalMs)
{
    // E.g. an interval of 0 (no frame yet) gives 500 ms, and frames 400 ms apart give 1200 ms.
    return std::max(kMinSilenceMs, 3 * frameIntervalMs);
}

void GenICamCamera::receive()
{
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    qint64 interval = 0;
    // With no frame yet the interval is 0, so the first probe comes after kMinSilenceMs.
    qint64 nextProbeMs = silenceLimitMs(interval);
    bool silenceReported = false;
    while (m_receiving) {
        ArvBuffer *buffer = arv_stream_timeout_pop_buffer(m_stream, kPopTimeoutUs);
        if (!buffer) {
            const qint64 silentMs = sinceFrame.elapsed();
            // A camera in trigger mode, or one already marked lost, is never probed; before
            // nextProbeMs the loop only pops again.
            if (m_triggerMode || !m_connected || silentMs < nextProbeMs)
                continue;
            // When the camera does not answer, m_connected is cleared. When it does answer, the
            // silence is logged only once until a frame arrives.
            if (!answers()) {
                m_connected = false;
                qWarning("GenICam camera %s: no frame for %lld ms and no answer: lost",
                         qUtf8Printable(m_serial), silentMs);
            } else if (!silenceReported) {
                silenceReported = true;
                qWarning("GenICam camera %s: no frame for %lld ms, but it answers",
                         qUtf8Printable(m_serial), silentMs);
            }
            // The next probe is one silence limit after this one; e.g. frames 200 ms apart give a
            // limit of 600 ms, so probes come after about 600 ms of silence, then 1200 ms.
            nextProbeMs = sinceFrame.elapsed() + silenceLimitMs(interval);
            continue;
        }
        // A buffer that did not arrive intact is not handed on and does not reset the silence
        // clock.
        if (arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS) {
            size_t size = 0;
            const void *data = arv_buffer_get_data(buffer, &size);
            m_intake.intake(data, size, arv_buffer_get_image_width(buffer),
                            arv_buffer_get_image_height(buffer),
                            arv_buffer_get_image_pixel_format(buffer));
            // restart() returns the milliseconds since the previous good frame, which sets the
            // next silence limit.
            interval = sinceFrame.restart();
            nextProbeMs = silenceLimitMs(interval);
            silenceReported = false;
        }
        // Every popped buffer goes back to the stream, or the few queued buffers would run out and
        // no more frames would arrive.
        arv_stream_push_buffer(m_stream, buffer);
    }
}

bool GenICamCamera::answers()
{
    ArvDevice *device = arv_camera_get_device(m_camera);
    // A USB3 Vision camera has no such register; its loss comes from Aravis alone.
    if (!ARV_IS_GV_DEVICE(device))
        return true;
    guint32 value = 0;
    Error error;
    // A read that fails or reports an error means the camera does not answer.
    return arv_device_read_register(device, kControlChannelPrivilege, &value, error.out())
            && !error.failed();
}

// This runs on Aravis's heartbeat thread: it only clears the atomic flag and logs, and the
// receiver and supervision read the flag.
void GenICamCamera::controlLost(void *, GenICamCamera *camera)
{
    camera->m_connected = false;
    qWarning("GenICam camera %s: control lost", qUtf8Printable(camera->m_serial));
}

void GenICamCamera::setExposure(int milliseconds)
{
    if (!m_camera)
        return;
    Error error;
    double minimum = 0, maximum = 0;
    arv_camera_get_exposure_time_bounds(m_camera, &minimum, &maximum, error.out());
    // Milliseconds become microseconds, clamped to the device's bounds when they can be read and
    // passed on as they are when not.
    const double microseconds = milliseconds * 1000.0;
    arv_camera_set_exposure_time(
            m_camera, error.failed() ? microseconds : std::clamp(microseconds, minimum, maximum),
            error.out());
}

void GenICamCamera::setGain(int gain)
{
    if (!m_camera)
        return;
    Error error;
    double minimum = 0, maximum = 0;
    arv_camera_get_gain_bounds(m_camera, &minimum, &maximum, error.out());
    // Without readable bounds, gain stays as it is. Automatic gain is turned off first so the
    // manual value holds, and a failure to turn it off is ignored.
    if (error.failed())
        return;
    arv_camera_set_gain_auto(m_camera, ARV_AUTO_OFF, error.out());
    error.clear();
    arv_camera_set_gain(m_camera, ParameterScale::toDevice(gain, kGainScale, minimum, maximum),
                        error.out());
}

void GenICamCamera::setGamma(int gamma)
{
    // Gamma is an optional feature, so it is changed only where the camera offers it.
    if (!m_camera || !available(m_camera, "Gamma"))
        return;
    Error error;
    double minimum = 0, maximum = 0;
    arv_camera_get_float_bounds(m_camera, "Gamma", &minimum, &maximum, error.out());
    if (!error.failed())
        arv_camera_set_float(m_camera, "Gamma",
                             ParameterScale::toDevice(gamma, kGammaScale, minimum, maximum),
                             error.out());
}

void GenICamCamera::whiteBalanceOnce()
{
    if (!m_camera || !available(m_camera, "BalanceWhiteAuto"))
        return;
    Error error;
    arv_camera_set_string(m_camera, "BalanceWhiteAuto", "Once", error.out());
}

void GenICamCamera::setAutoExposure(bool on)
{
    if (!m_camera || !arv_camera_is_exposure_auto_available(m_camera, nullptr))
        return;
    Error error;
    arv_camera_set_exposure_time_auto(m_camera, on ? ARV_AUTO_CONTINUOUS : ARV_AUTO_OFF,
                                      error.out());
}

QJsonObject GenICamCamera::autoAdjust(bool on)
{
    setAutoExposure(on);
    // Turning automatic exposure on returns nothing. Turning it off reads back the exposure
    // (microseconds) and gain the camera settled on, and returns nothing if either read fails.
    if (on || !m_camera)
        return {};
    Error error;
    const double exposure = arv_camera_get_exposure_time(m_camera, error.out());
    const double gain = arv_camera_get_gain(m_camera, error.out());
    if (error.failed())
        return {};
    return {{QStringLiteral("ExposureTime"), exposure}, {QStringLiteral("Gain"), gain}};
}

void GenICamCamera::setMirror(bool horizontal, bool vertical)
{
    if (!m_camera)
        return;
    for (const auto &[feature, on] : {std::pair<const char *, bool>("ReverseX", horizontal),
                                      std::pair<const char *, bool>("ReverseY", vertical)}) {
        // Each mirror axis is set only if the camera has its feature.
        if (!available(m_camera, feature))
            continue;
        Error error;
        arv_camera_set_boolean(m_camera, feature, on, error.out());
    }
}

void GenICamCamera::setFrameRate(int index)
{
    if (!m_camera)
        return;
    const int last = int(std::size(kFrameRateFactors)) - 1;
    Error error;
    double minimum = 0, maximum = 0;
    arv_camera_get_frame_rate_bounds(m_camera, &minimum, &maximum, error.out());
    if (error.failed() || !(maximum > 0))
        return;
    // The index is clamped to 0 to 5; e.g. index 2 with a highest rate of 60 fps asks for 30 fps,
    // and index 9 acts as 5, giving 7.5 fps. A result below the minimum is raised to it.
    const double rate = kFrameRateFactors[std::clamp(index, 0, last)] * maximum;
    arv_camera_set_frame_rate(m_camera, std::max(rate, minimum), error.out());
}

void GenICamCamera::setTriggerMode(bool external)
{
    // The mode is recorded even without a camera, because receive() reads it to leave a triggered
    // camera's silence alone.
    m_triggerMode = external;
    m_softTriggered = false;
    if (!m_camera)
        return;
    Error error;
    if (!external) {
        arv_camera_clear_triggers(m_camera, error.out());
        return;
    }
    // The first input line, whatever the camera numbers its lines from.
    m_triggerLine.clear();
    guint count = 0;
    const char **sources = arv_camera_dup_available_trigger_sources(m_camera, &count, error.out());
    // The loop stops at the first source whose name starts with "Line"; with none, the trigger
    // source becomes Software.
    for (guint i = 0; sources && i < count && m_triggerLine.isEmpty(); ++i) {
        if (QString::fromUtf8(sources[i]).startsWith(QLatin1String("Line")))
            m_triggerLine = QString::fromUtf8(sources[i]);
    }
    // The list from the dup call is freed with g_free, and the error is cleared so the setting
    // below starts fresh.
    g_free(sources);
    error.clear();
    arv_camera_set_trigger(
            m_camera, m_triggerLine.isEmpty() ? "Software" : m_triggerLine.toUtf8().constData(),
            error.out());
}

void GenICamCamera::softTrigger()
{
    if (!m_camera || !m_triggerMode)
        return;
    // A software trigger counts only while the software is the trigger source; the line is
    // the source again once the frame it gave has been taken.
    Error error;
    arv_camera_set_trigger_source(m_camera, "Software", error.out());
    arv_camera_software_trigger(m_camera, error.out());
    // The flag is set only when neither call reported an error, so a trigger that fails never
    // leads to a restore.
    m_softTriggered = !error.failed();
}

bool GenICamCamera::grabFrame(cv::Mat &destination)
{
    // This runs on the GUI thread; take() is locked in FrameBuffer.
    const bool fresh = m_frames.take(destination);
    // Frames are taken on the GUI thread: the device is told on the adapter's own thread.
    if (fresh && m_softTriggered.exchange(false))
        QMetaObject::invokeMethod(
                this, [this] { restoreTriggerLine(); }, Qt::QueuedConnection);
    return fresh;
}

void GenICamCamera::restoreTriggerLine()
{
    // There is nothing to give back once trigger mode is off, or when no Line source was found and
    // Software stays the source.
    if (!m_camera || !m_triggerMode || m_triggerLine.isEmpty())
        return;
    Error error;
    arv_camera_set_trigger_source(m_camera, m_triggerLine.toUtf8().constData(), error.out());
}

void GenICamCamera::loadDefaults(SystemParameters &record, int camera)
{
    // camera indexes the record's per-position arrays, so it must lie in 0 to kCameraPositions -
    // 1.
    if (!m_camera || camera < 0 || camera >= kCameraPositions)
        return;
    // Grabbing stops while the user set loads and the format is chosen again, and startGrab()
    // restarts it at the end whether or not the reads succeed.
    stopGrab();
    if (available(m_camera, "UserSetSelector")) {
        Error error;
        arv_camera_set_string(m_camera, "UserSetSelector", "Default", error.out());
        arv_camera_execute_command(m_camera, "UserSetLoad", error.out());
    }
    // Loading the user set can change the pixel format, so the colour or grey choice is made
    // again.
    choosePixelFormat();
    Error error;
    const double exposure = arv_camera_get_exposure_time(m_camera, error.out());
    if (!error.failed())
        record.exposeTime[size_t(camera)] = int(exposure / 1000);
    error.clear();
    double minimum = 0, maximum = 0;
    arv_camera_get_gain_bounds(m_camera, &minimum, &maximum, error.out());
    const double gain = arv_camera_get_gain(m_camera, error.out());
    // The gain goes back through the same scale as setGain(), against the bounds read just before.
    if (!error.failed())
        record.adjustPlus[size_t(camera)] =
                ParameterScale::fromDevice(gain, kGainScale, minimum, maximum);
    startGrab();
}
