/*
 * Drives a DVP-library camera through the shared DvpLibrary wrapper. enumerate() appends found
 * devices to a list shared by all instances, and create() builds a camera bound to one entry by
 * index. open() opens the device by name, applies fixed image settings and registers callbacks.
 * Frames arrive on the library's stream callback in receive(), which thins them by m_frameSkip,
 * checks size and length and fills the frame buffer. Any reported event marks the camera
 * disconnected. Setters reach the library only while a handle is open.
 */
#include "camera/vendor/do3thinkcamera.h"

#include "camera/camerakinds.h"
#include "params/systemparameters.h"

#include <QtDebug>
#include <cstring>

namespace {

// Every event the library reports: it is read as the connection lost.
constexpr int kAllEvents = 7;
constexpr int kFrameArrived = 2;
constexpr int kLinkTimeoutMs = 500;

} // namespace

Do3thinkCamera::Do3thinkCamera(std::shared_ptr<Shared> shared, const CameraDescriptor &descriptor,
                               QObject *parent)
    : CameraInterface(descriptor, parent), m_shared(std::move(shared)),
      m_library(*m_shared->library)
{
    // An index outside the list leaves m_device empty, so open() fails.
    if (descriptor.index >= 0 && descriptor.index < m_shared->devices.size())
        m_device = m_shared->devices.at(descriptor.index);
}

Do3thinkCamera::~Do3thinkCamera()
{
    if (m_handle)
        shutdown();
}

QString Do3thinkCamera::kindId() const
{
    return CameraKindId::dvp;
}

QList<CameraDescriptor> Do3thinkCamera::enumerate()
{
    QList<CameraDescriptor> found;
    int count = 0;
    if (m_library.refresh(&count) != 0) {
        qWarning("Do3thinkCamera find camera fail");
        return found;
    }
    // At most kMaxDevices entries are read, whatever count the library reports.
    for (int i = 0; i < std::min(count, DvpLibrary::kMaxDevices); ++i) {
        DvpLibrary::Device device;
        if (m_library.enumerate(i, &device) != 0) {
            qWarning("Do3thinkCamera Enumerate fail!");
            continue;
        }
        // The list keeps growing; a descriptor's index is its device's place in it.
        m_shared->devices << device;
        // Enumerating one camera twice appends two entries, and the second descriptor gets index
        // 1.
        found << CameraDescriptor::local(CameraKindId::dvp, m_shared->devices.size() - 1,
                                         device.identification);
    }
    return found;
}

std::unique_ptr<CameraInterface> Do3thinkCamera::create(const CameraDescriptor &descriptor)
{
    return std::make_unique<Do3thinkCamera>(m_shared, descriptor);
}

void Do3thinkCamera::setTargetFormat()
{
    m_library.setTargetFormat(m_handle,
                              m_colorMode ? DvpLibrary::kColourFormat : DvpLibrary::kGreyFormat);
}

bool Do3thinkCamera::open()
{
    if (!m_device)
        return false;
    DvpLibrary::Handle handle = 0;
    // Any result other than kOpened leaves m_handle unset.
    if (m_library.openByName(m_device->name, 1, &handle) != DvpLibrary::kOpened)
        return false;
    m_handle = handle;
    m_colourCamera = m_library.sensorIsColour(m_handle);
    m_library.setGammaState(m_handle, true);
    m_library.setContrastState(m_handle, true);
    m_library.setSharpnessState(m_handle, true);
    setTargetFormat();
    // Wide dynamic range is off after every open until setWideDynamicRange() turns it on.
    m_library.setConfigString(m_handle, "HdrEnable", "false");
    m_library.setAeOperation(m_handle, 0);
    m_roi = m_library.roi(m_handle);
    m_size = QSize(m_roi.width, m_roi.height);
    m_library.setLinkTimeout(m_handle, kLinkTimeoutMs);
    // The callbacks capture this; a lost connection is only flagged, and reconnect() reopens.
    m_library.registerEventCallback(m_handle, kAllEvents, [this](int) { m_connected = false; });
    m_library.registerStreamCallback(
            m_handle, kFrameArrived,
            [this](const uchar *data, int length, int width, int height, int format) {
                receive(data, length, width, height, format);
            });
    m_frames.allocate(m_size, m_colorMode);
    // Frame thinning and the drop warning restart with each open.
    m_skipped = 0;
    m_dropReported = false;
    m_connected = true;
    return true;
}

void Do3thinkCamera::close()
{
    if (!m_handle)
        return;
    m_library.close(m_handle);
    m_handle = 0;
}

bool Do3thinkCamera::startGrab()
{
    int state = 0;
    if (!m_handle || !m_library.isValid(m_handle) || m_library.streamState(m_handle, &state) != 0)
        return false;
    // The stream is started only from the stopped state; any other state is left as is and still
    // counts as success.
    if (state == DvpLibrary::kStreamStopped)
        m_library.start(m_handle);
    return true;
}

void Do3thinkCamera::stopGrab()
{
    int state = 0;
    if (m_handle && m_library.isValid(m_handle) && m_library.streamState(m_handle, &state) == 0
        && state == DvpLibrary::kStreamRunning)
        m_library.stop(m_handle);
}

void Do3thinkCamera::shutdown()
{
    stopGrab();
    close();
}

bool Do3thinkCamera::reconnect()
{
    close();
    m_connected = open() && startGrab();
    return m_connected;
}

void Do3thinkCamera::setExposure(int milliseconds)
{
    // Milliseconds become the library's microseconds: 30 becomes 30000.
    if (m_handle)
        m_library.setExposure(m_handle, milliseconds * 1000.0);
}

void Do3thinkCamera::setGain(int gain)
{
    if (m_handle)
        m_library.setAnalogGain(m_handle, float(gain));
}

void Do3thinkCamera::setSharpness(int sharpness)
{
    if (m_handle)
        m_library.setSharpness(m_handle, sharpness);
}

void Do3thinkCamera::setContrast(int contrast)
{
    if (m_handle)
        m_library.setContrast(m_handle, contrast);
}

void Do3thinkCamera::setGamma(int gamma)
{
    if (m_handle)
        m_library.setGamma(m_handle, gamma);
}

void Do3thinkCamera::setWideDynamicRange(bool on)
{
    if (m_handle)
        m_library.setConfigString(m_handle, "HdrEnable", on ? "true" : "false");
}

void Do3thinkCamera::setTriggerMode(bool external)
{
    if (!m_handle)
        return;
    m_library.setTriggerState(m_handle, external);
    m_library.setTriggerSource(m_handle, 1);
}

void Do3thinkCamera::loadDefaults(SystemParameters &record, int camera)
{
    // The position is checked before it indexes the record's arrays.
    if (!m_handle || camera < 0 || camera >= kCameraPositions)
        return;
    // The stream is stopped while defaults are loaded and is restarted by startGrab() at the end.
    stopGrab();
    m_library.loadDefault(m_handle);
    m_library.setGammaState(m_handle, true);
    m_library.setContrastState(m_handle, true);
    m_library.setSharpnessState(m_handle, true);
    setTargetFormat();
    m_library.setAeOperation(m_handle, 0);
    // Restoring the ROI read at open keeps frames at the size the buffer was allocated for.
    m_library.setRoi(m_handle, m_roi);
    setWideDynamicRange(record.autoShading != 0);
    const size_t at = size_t(camera);
    // Reading back truncates: 29999.9 microseconds gives 29 ms.
    record.exposeTime[at] = int(m_library.exposure(m_handle) / 1000);
    record.adjustPlus[at] = int(m_library.analogGain(m_handle));
    record.sharp[at] = m_library.sharpness(m_handle);
    record.gamma[at] = m_library.gamma(m_handle);
    record.contrast[at] = m_library.contrast(m_handle);
    startGrab();
}

void Do3thinkCamera::receive(const uchar *data, int length, int width, int height, int format)
{
    // Every (skip + 1)-th frame is used.
    if (++m_skipped <= m_frameSkip)
        return;
    // With m_frameSkip 2, calls one and two return, and the third passes and resets, so every
    // third frame is used.
    m_skipped = 0;
    const bool colour = m_colorMode && format == DvpLibrary::kColourFormat;
    // A 1920x1080 colour frame needs 6220800 bytes, a grey one 2073600.
    const int needed = m_size.width() * m_size.height() * (colour ? 3 : 1);
    if (width != m_size.width() || height != m_size.height() || !data || length < needed) {
        // Only the first misfit frame per open is logged.
        if (!m_dropReported.exchange(true))
            qWarning("Do3thinkCamera %s: a frame of %dx%d, %d bytes, is dropped: it does not fit "
                     "the opened %dx%d",
                     qUtf8Printable(m_descriptor.serial), width, height, length, m_size.width(),
                     m_size.height());
        return;
    }
    void *bytes = const_cast<uchar *>(data); // only read
    // Grey frames in grey mode are copied byte for byte, because the buffer's frame has the same
    // size and one byte per pixel.
    m_frames.fill([=](cv::Mat &frame) {
        if (colour)
            widenRgbToFrame(data, frame);
        else if (m_colorMode) // grey from a colour-mode stream: repeated in the three colours
            convertToFrameFormat(cv::Mat(height, width, CV_8UC1, bytes), true, frame);
        else
            std::memcpy(frame.data, data, size_t(needed));
    });
}
