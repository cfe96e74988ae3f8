/*
 * Adapts the MindVision library to the camera interface. Enumeration stores at most kMaxDevices
 * devices in the Shared list, and an adapter binds only an exact serial; open fails without one.
 * open initialises the handle, reads the capability for colour and full sensor size, sets
 * resolution and output format, and wires the connection and frame callbacks. Setters map settings
 * onto device ranges, gain through ParameterScale and the others by whole steps from the
 * capability. receive runs on the library's thread, lets the library process each raw frame into
 * m_processed and fills the FrameBuffer that grabFrame drains; reconnect re-enumerates and repeats
 * close, open and startGrab.
 */
#include "camera/vendor/mindcamera.h"

#include "camera/camerakinds.h"
#include "camera/parameterscale.h"
#include "params/systemparameters.h"

#include <QtDebug>
#include <algorithm>
#include <cstring>

namespace {

constexpr int kGainScale = 64;
constexpr int kSharpnessScale = 100;
constexpr int kContrastScale = 200;
constexpr int kGammaScale = 250;
// Resolution index that asks for the size given with it: the full sensor.
constexpr int kCustomResolution = 255;

} // namespace

MindCamera::MindCamera(std::shared_ptr<Shared> shared, const CameraDescriptor &descriptor,
                       QObject *parent)
    : CameraInterface(descriptor, parent), m_shared(std::move(shared)),
      m_library(*m_shared->library), m_serial(descriptor.serial)
{
    // There is no length check or fallback; the last device with the serial wins, and none leaves
    // open failing.
    for (const MindVisionLibrary::Device &device : qAsConst(m_shared->devices)) {
        if (device.serial == m_serial)
            m_device = device;
    }
}

MindCamera::~MindCamera()
{
    // Only a positive handle counts as initialised.
    if (m_handle > 0)
        shutdown();
}

QString MindCamera::kindId() const
{
    return CameraKindId::mindVision;
}

int MindCamera::stepOf(int minimum, int maximum, int scale)
{
    // Whole device units per setting unit, e.g. range 0..400 on scale 200 gives 2; a range of
    // 0..50 on scale 100 gives 0, as does a reversed range or a scale of 0 or less.
    return scale > 0 ? std::max(0, maximum - minimum) / scale : 0;
}

void MindCamera::enumerateDevices()
{
    // The IP check option is set before every enumeration, including those from reconnect.
    m_library.setSysOption("IpCheck", "repair");
    // mid caps the list even if the library returns more devices.
    m_shared->devices = m_library.enumerateDevices(MindVisionLibrary::kMaxDevices)
                                .mid(0, MindVisionLibrary::kMaxDevices);
}

QList<CameraDescriptor> MindCamera::enumerate()
{
    enumerateDevices();
    QList<CameraDescriptor> found;
    for (int i = 0; i < m_shared->devices.size(); ++i)
        found << CameraDescriptor::local(CameraKindId::mindVision, i,
                                         m_shared->devices.at(i).serial);
    return found;
}

std::unique_ptr<CameraInterface> MindCamera::create(const CameraDescriptor &descriptor)
{
    return std::make_unique<MindCamera>(m_shared, descriptor);
}

void MindCamera::setOutputFormat()
{
    // A grey sensor outputs Mono8; a colour sensor outputs RGB8 in colour mode and Mono8
    // otherwise, with media type 0 or 1. It reads m_colourCamera, so open must set that first.
    if (!m_colourCamera) {
        m_library.setIspOutFormat(m_handle, MindVisionLibrary::kMono8);
        m_library.setMonochrome(m_handle, false);
    } else if (m_colorMode) {
        m_library.setMediaType(m_handle, 0);
        m_library.setIspOutFormat(m_handle, MindVisionLibrary::kRgb8);
    } else {
        m_library.setMediaType(m_handle, 1);
        m_library.setIspOutFormat(m_handle, MindVisionLibrary::kMono8);
    }
}

bool MindCamera::open()
{
    if (!m_device)
        return false;
    MindVisionLibrary::Handle handle = 0;
    // A nonzero status or a handle below 1 fails and leaves m_handle at 0.
    if (m_library.init(*m_device, &handle) != 0 || handle < 1)
        return false;
    m_handle = handle;
    m_capability = m_library.capability(m_handle);
    m_colourCamera = !m_capability.monochrome;
    m_size = QSize(m_capability.maxWidth, m_capability.maxHeight);
    // The custom index takes the full sensor size read from the capability.
    m_library.setImageResolution(m_handle, kCustomResolution, m_size.width(), m_size.height());
    setOutputFormat();
    // Runs on the library's thread; any other status leaves m_connected as it was.
    m_library.setConnectionCallback(m_handle, [this](int status) {
        // Only the two statuses the library documents change the flag.
        if (status == 0 || status == 1)
            m_connected = status == 1;
    });
    m_library.setFrameCallback(m_handle,
                               [this](const uchar *raw, int length, int width, int height) {
                                   receive(raw, length, width, height);
                               });
    m_library.commonCall(m_handle, "set_online_detect_interval(500)");
    // Auto exposure and wide dynamic range start off; autoAdjust and setWideDynamicRange turn them
    // on.
    m_library.setAeState(m_handle, false);
    m_library.commonCall(m_handle, "set_awdr_enable(false)");
    m_frames.allocate(m_size, m_colorMode);
    // Three bytes per pixel whatever the output, so RGB8 output also fits.
    m_processed.assign(size_t(m_size.width()) * size_t(m_size.height()) * 3, 0);
    m_dropReported = false;
    m_connected = true;
    return true;
}

void MindCamera::close()
{
    // uninit needs a positive handle, while the frame callback is cleared for any nonzero one.
    if (m_handle > 0)
        m_library.uninit(m_handle);
    if (m_handle != 0)
        m_library.setFrameCallback(m_handle, nullptr);
    m_handle = 0;
}

bool MindCamera::startGrab()
{
    if (m_handle < 1)
        return false;
    // play returns nothing checked, so any valid handle reports success.
    m_library.play(m_handle);
    return true;
}

void MindCamera::stopGrab()
{
    if (m_handle > 0)
        m_library.stop(m_handle);
}

void MindCamera::shutdown()
{
    stopGrab();
    close();
}

bool MindCamera::reconnect()
{
    m_connected = false;
    enumerateDevices();
    const auto found = std::find_if(
            m_shared->devices.cbegin(), m_shared->devices.cend(),
            [this](const MindVisionLibrary::Device &device) { return device.serial == m_serial; });
    if (found == m_shared->devices.cend())
        return false;
    close();
    m_device = *found;
    m_connected = open() && startGrab();
    return m_connected;
}

QJsonObject MindCamera::autoAdjust(bool on)
{
    if (m_handle < 1)
        return {};
    m_library.setAeState(m_handle, on);
    // Turning auto exposure on sets target 120, exposure range 0 to 100000 and anti-flicker, and
    // returns nothing.
    if (on) {
        m_library.setAeTarget(m_handle, 120);
        m_library.setAeExposureRange(m_handle, 0, 100000);
        m_library.setAntiFlick(m_handle, true);
        return {};
    }
    // Turning it off returns the exposure and gain the camera settled on, for the caller to keep.
    return {{QStringLiteral("ExposureTime"), m_library.exposureTime(m_handle)},
            {QStringLiteral("Gain"), m_library.analogGain(m_handle)}};
}

void MindCamera::setExposure(int milliseconds)
{
    if (m_handle > 0)
        m_library.setExposureTime(m_handle, milliseconds * 1000.0);
}

void MindCamera::setGain(int gain)
{
    if (m_handle < 1)
        return;
    int minimum = 0, maximum = 0;
    m_library.analogGainRange(m_handle, &minimum, &maximum);
    // The gain range is queried each call and the mapped value truncated to int.
    m_library.setAnalogGain(m_handle,
                            int(ParameterScale::toDevice(gain, kGainScale, minimum, maximum)));
}

void MindCamera::setSharpness(int sharpness)
{
    const MindVisionLibrary::Capability &c = m_capability;
    if (m_handle > 0)
        m_library.setSharpness(m_handle,
                               stepOf(c.sharpnessMinimum, c.sharpnessMaximum, kSharpnessScale)
                                               * sharpness
                                       + c.sharpnessMinimum);
}

void MindCamera::setContrast(int contrast)
{
    const MindVisionLibrary::Capability &c = m_capability;
    if (m_handle > 0)
        m_library.setContrast(m_handle,
                              stepOf(c.contrastMinimum, c.contrastMaximum, kContrastScale)
                                              * contrast
                                      + c.contrastMinimum);
}

void MindCamera::setGamma(int gamma)
{
    const MindVisionLibrary::Capability &c = m_capability;
    if (m_handle > 0)
        m_library.setGamma(m_handle,
                           stepOf(c.gammaMinimum, c.gammaMaximum, kGammaScale) * gamma
                                   + c.gammaMinimum);
}

void MindCamera::setWideDynamicRange(bool on)
{
    if (m_handle > 0)
        m_library.commonCall(m_handle, on ? "set_awdr_enable(true)" : "set_awdr_enable(false)");
}

void MindCamera::whiteBalanceOnce()
{
    if (m_handle > 0)
        m_library.setOnceWhiteBalance(m_handle);
}

void MindCamera::setMirror(bool horizontal, bool vertical)
{
    if (m_handle < 1)
        return;
    m_library.setMirror(m_handle, 0, horizontal);
    m_library.setMirror(m_handle, 1, vertical);
}

void MindCamera::setFrameRate(int index)
{
    // Colour mode shifts the index up by one, e.g. 0 becomes speed 1.
    if (m_handle > 0)
        m_library.setFrameSpeed(m_handle, m_colorMode ? index + 1 : index);
}

void MindCamera::setTriggerMode(bool external)
{
    // External trigger is mode 2, anything else mode 0.
    if (m_handle > 0)
        m_library.setTriggerMode(m_handle, external ? 2 : 0);
}

void MindCamera::loadDefaults(SystemParameters &record, int camera)
{
    // The camera index must fit the record's arrays.
    if (m_handle < 1 || camera < 0 || camera >= kCameraPositions)
        return;
    stopGrab();
    // After reloading parameters, resolution and output format are set again from the open-time
    // size and mode.
    m_library.loadParameter(m_handle, kCustomResolution);
    m_library.setImageResolution(m_handle, kCustomResolution, m_size.width(), m_size.height());
    // Only a colour sensor gets a white balance mode.
    if (m_colourCamera)
        m_library.setWbMode(m_handle, 0);
    setOutputFormat();
    const size_t at = size_t(camera);
    // Auto exposure follows the record; mirrors and frame speed are reset before values are read
    // back.
    m_library.setAeState(m_handle, record.autoExposure != 0);
    m_library.setMirror(m_handle, 0, false);
    m_library.setMirror(m_handle, 1, false);
    m_library.setFrameSpeed(m_handle, 0);

    // A range narrower than its scale has step 0: it reads back as 0, never divided by.
    const auto back = [](int current, int minimum, int maximum, int scale) {
        const int step = stepOf(minimum, maximum, scale);
        // Inverse of the setters, truncating, e.g. current 100, minimum 0, step 2 gives 50.
        return step > 0 ? (current - minimum) / step : 0;
    };
    const MindVisionLibrary::Capability &c = m_capability;
    int gainMinimum = 0, gainMaximum = 0;
    m_library.analogGainRange(m_handle, &gainMinimum, &gainMaximum);
    // Divided by 1000 and truncated.
    record.exposeTime[at] = int(m_library.exposureTime(m_handle) / 1000);
    record.adjustPlus[at] = ParameterScale::fromDevice(m_library.analogGain(m_handle), kGainScale,
                                                       gainMinimum, gainMaximum);
    record.sharp[at] = back(m_library.sharpness(m_handle), c.sharpnessMinimum, c.sharpnessMaximum,
                            kSharpnessScale);
    record.contrast[at] = back(m_library.contrast(m_handle), c.contrastMinimum, c.contrastMaximum,
                               kContrastScale);
    record.gamma[at] = back(m_library.gamma(m_handle), c.gammaMinimum, c.gammaMaximum, kGammaScale);
    // The record's frame rate is applied and grabbing restarts last.
    setFrameRate(record.grabSpeed);
    startGrab();
}

void MindCamera::receive(const uchar *raw, int length, int width, int height)
{
    // Only the size is checked here; the length goes on to the library.
    if (width != m_size.width() || height != m_size.height()) {
        if (!m_dropReported.exchange(true))
            qWarning("MindVision camera %s: a frame of %dx%d is dropped: not the opened size",
                     qUtf8Printable(m_serial), width, height);
        return;
    }
    // A nonzero processing status drops the frame without a warning.
    if (m_library.imageProcess(m_handle, raw, length, width, height, m_processed.data(),
                               int(m_processed.size()))
        != 0)
        return;
    const uchar *processed = m_processed.data();
    const bool rgb = m_colourCamera && m_colorMode;
    uchar *bytes = m_processed.data();
    // Colour sensor in colour mode widens RGB; grey sensor in colour mode repeats grey into three
    // colours; grey mode copies one byte per frame pixel.
    m_frames.fill([=](cv::Mat &frame) {
        if (rgb)
            widenRgbToFrame(processed, frame);
        else if (m_colorMode)
            convertToFrameFormat(cv::Mat(height, width, CV_8UC1, bytes), true, frame);
        else
            std::memcpy(frame.data, processed, frame.total());
    });
}
