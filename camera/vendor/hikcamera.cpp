/*
 * Adapts the MVS library to the camera interface. Enumeration keeps only devices whose
 * manufacturer contains "Hik" or "GEV" and stores them in the Shared list, which the prototype and
 * every adapter it creates read; a created adapter binds its serial against whatever that list
 * held at construction. open binds a device, wires the image and exception callbacks, reads size
 * and colour, loads user set 0 and sizes the frame buffer and RGB scratch, and startGrab then
 * starts the stream. Frames reach receive on the library's thread, are checked, converted where
 * needed and put into the FrameBuffer that grabFrame drains. reconnect re-enumerates, finds the
 * serial again and repeats close, open and startGrab.
 */
#include "camera/vendor/hikcamera.h"

#include "camera/camerakinds.h"
#include "camera/parameterscale.h"
#include "params/systemparameters.h"

#include <QtDebug>
#include <algorithm>
#include <cstring>

namespace {

constexpr int kGainScale = 64;
constexpr int kSharpnessScale = 100;
constexpr int kGammaScale = 250;

bool listed(const MvsLibrary::Device &device)
{
    return device.manufacturer.contains(QLatin1String("Hik"))
            || device.manufacturer.contains(QLatin1String("GEV"));
}

} // namespace

HikCamera::HikCamera(std::shared_ptr<Shared> shared, const CameraDescriptor &descriptor,
                     QObject *parent)
    : CameraInterface(descriptor, parent), m_shared(std::move(shared)),
      m_library(*m_shared->library), m_serial(descriptor.serial)
{
    // A serial shorter than nine characters binds nothing, so open falls back to the first device
    // that opens; the loop does not break, so with duplicate serials the last match wins.
    if (m_serial.size() >= 9) {
        for (const MvsLibrary::Device &device : qAsConst(m_shared->devices)) {
            if (device.serial == m_serial)
                m_device = device;
        }
    }
}

HikCamera::~HikCamera()
{
    // Only an adapter that still holds a handle stops grabbing and closes.
    if (m_handle)
        shutdown();
}

QString HikCamera::kindId() const
{
    return CameraKindId::mvs;
}

void HikCamera::enumerateDevices()
{
    // Clearing first drops devices that vanished, for every adapter sharing the list.
    m_shared->devices.clear();
    for (const MvsLibrary::Device &device : m_library.enumDevices(MvsLibrary::kGigEAndUsb)) {
        if (listed(device))
            m_shared->devices << device;
    }
}

QList<CameraDescriptor> HikCamera::enumerate()
{
    enumerateDevices();
    QList<CameraDescriptor> found;
    // The index is the position in the filtered list, so it can shift whenever a re-enumeration
    // adds or drops a device.
    for (int i = 0; i < m_shared->devices.size(); ++i)
        found << CameraDescriptor::local(CameraKindId::mvs, i, m_shared->devices.at(i).serial);
    return found;
}

std::unique_ptr<CameraInterface> HikCamera::create(const CameraDescriptor &descriptor)
{
    return std::make_unique<HikCamera>(m_shared, descriptor);
}

bool HikCamera::openDevice(const MvsLibrary::Device &device)
{
    MvsLibrary::Handle handle = 0;
    // A failed createHandle skips openDevice; either failure reaches the same path, which destroys
    // any handle left behind.
    int code = m_library.createHandle(device, &handle);
    if (code == 0)
        code = m_library.openDevice(handle, 1, 0);
    if (code != 0) {
        // The status is printed as eight hex digits, e.g. 255 prints 000000ff.
        qWarning("%s",
                 qUtf8Printable(QStringLiteral("camera open error : %1")
                                        .arg(quint32(code), 8, 16, QLatin1Char('0'))));
        if (handle)
            m_library.destroyHandle(handle);
        return false;
    }
    // m_handle is set only on success, so every setter and close treat a failed open as never
    // opened.
    m_handle = handle;
    return true;
}

bool HikCamera::open()
{
    if (m_device) {
        if (!openDevice(*m_device))
            return false;
    } else {
        // A serial that binds nothing: the first device that accepts the connection.
        const auto opened = std::find_if(
                m_shared->devices.cbegin(), m_shared->devices.cend(),
                [this](const MvsLibrary::Device &device) { return openDevice(device); });
        // find_if stops at the first device whose openDevice succeeds, which has already set
        // m_handle; later devices are not tried.
        if (opened == m_shared->devices.cend())
            return false;
        m_device = *opened;
        m_serial = opened->serial;
    }
    // The callbacks are registered once the handle exists and before startGrab, so the first frame
    // already reaches receive.
    m_library.registerImageCallback(
            m_handle, [this](const uchar *data, int length, int width, int height, quint32 type) {
                receive(data, length, width, height, type);
            });
    m_library.registerExceptionCallback(m_handle, [this](quint32 message) { notify(message); });
    // A model name ending in 'M' is taken as monochrome, any other as colour.
    m_colourCamera = !m_library.stringValue(m_handle, "DeviceModelName").endsWith(QLatin1Char('M'));
    m_size = QSize(int(m_library.intValue(m_handle, "Width")),
                   int(m_library.intValue(m_handle, "Height")));
    for (quint32 format : m_library.pixelFormats(m_handle)) {
        // Only the first format in the 8-bit Bayer range is kept, since m_bayerFormat is then
        // nonzero.
        if (!m_bayerFormat && format >= MvsLibrary::kFirstBayer8
            && format <= MvsLibrary::kLastBayer8)
            m_bayerFormat = format;
    }
    // User set 0 is loaded before the sharpness and gamma enables, so these land on top of the
    // saved settings.
    m_library.setEnumValue(m_handle, "UserSetSelector", 0);
    m_library.setCommandValue(m_handle, "UserSetLoad");
    m_library.setBoolValue(m_handle, "SharpnessEnable", true);
    m_library.setBoolValue(m_handle, "GammaEnable", true);
    m_library.setIntValue(m_handle, "GevHeartbeatTimeout", 1000);
    m_frames.allocate(m_size, m_colorMode);
    // Three bytes per pixel for the converted RGB, e.g. 1920x1080 gives 6,220,800; a negative
    // product leaves it empty.
    m_rgb.assign(size_t(std::max(0, m_size.width() * m_size.height())) * 3, 0);
    // Cleared so each open warns about at most one dropped frame.
    m_dropReported = false;
    m_connected = true;
    return true;
}

void HikCamera::close()
{
    if (!m_handle)
        return;
    m_library.closeDevice(m_handle);
    m_library.destroyHandle(m_handle);
    m_handle = 0;
}

bool HikCamera::startGrab()
{
    // True only with a handle and a start status of 0.
    return m_handle && m_library.startGrabbing(m_handle) == 0;
}

void HikCamera::stopGrab()
{
    if (m_handle)
        m_library.stopGrabbing(m_handle);
}

void HikCamera::shutdown()
{
    stopGrab();
    close();
}

bool HikCamera::reconnect()
{
    // The flag falls first, so a device not found leaves the adapter reported as disconnected.
    m_connected = false;
    enumerateDevices();
    const auto found = std::find_if(
            m_shared->devices.cbegin(), m_shared->devices.cend(),
            [this](const MvsLibrary::Device &device) { return device.serial == m_serial; });
    if (found == m_shared->devices.cend())
        return m_connected;
    close();
    // Binding m_device makes open take the explicit path, with no fallback to another device.
    m_device = *found;
    m_connected = open() && startGrab();
    return m_connected;
}

double HikCamera::scaled(const char *key, int value, int scale)
{
    // The feature's range is read on every call and the setting, on the given scale, is mapped
    // onto it.
    const MvsLibrary::FloatValue range = m_library.floatValue(m_handle, key);
    return ParameterScale::toDevice(value, scale, range.minimum, range.maximum);
}

void HikCamera::setExposure(int milliseconds)
{
    if (m_handle)
        m_library.setFloatValue(m_handle, "ExposureTime", milliseconds * 1000.0);
}

void HikCamera::setGain(int gain)
{
    if (!m_handle)
        return;
    m_library.setEnumValue(m_handle, "GainAuto", 0);
    m_library.setFloatValue(m_handle, "Gain", scaled("Gain", gain, kGainScale));
}

void HikCamera::setSharpness(int sharpness)
{
    if (m_handle)
        m_library.setIntValue(m_handle, "Sharpness",
                              qint64(scaled("Sharpness", sharpness, kSharpnessScale)));
}

void HikCamera::setGamma(int gamma)
{
    if (m_handle)
        m_library.setFloatValue(m_handle, "Gamma", scaled("Gamma", gamma, kGammaScale));
}

void HikCamera::setFrameRate(int index)
{
    if (!m_handle)
        return;
    // The index is clamped to the table: 2 gives 0.5 of the maximum rate, 9 gives 0.125, a
    // negative one gives 1.0.
    const int last = int(std::size(kFrameRateFactors)) - 1;
    const MvsLibrary::FloatValue rate = m_library.floatValue(m_handle, "AcquisitionFrameRate");
    m_library.setFloatValue(m_handle, "AcquisitionFrameRate",
                            kFrameRateFactors[std::clamp(index, 0, last)] * rate.maximum);
}

void HikCamera::setTriggerMode(bool external)
{
    if (!m_handle)
        return;
    m_library.setEnumValue(m_handle, "TriggerMode", external ? 1 : 0);
    // The source is written only in external mode; internal mode leaves it as it was.
    if (external)
        m_library.setEnumValue(m_handle, "TriggerSource", 0);
}

void HikCamera::loadDefaults(SystemParameters &record, int camera)
{
    // The camera index must fit the record's arrays.
    if (!m_handle || camera < 0 || camera >= kCameraPositions)
        return;
    // Grabbing stops while user set 0 is reloaded and the pixel format chosen: Bayer only for a
    // colour sensor in colour mode, otherwise Mono8; values are read back after the restart.
    stopGrab();
    m_library.setEnumValue(m_handle, "UserSetSelector", 0);
    m_library.setCommandValue(m_handle, "UserSetLoad");
    m_library.setEnumValue(m_handle, "PixelFormat",
                           m_colourCamera && m_colorMode ? MvsLibrary::kBayerRG8
                                                         : MvsLibrary::kMono8);
    startGrab();
    // Inverts the settings scale from the feature's current value and range.
    const auto back = [this](const char *key, int scale) {
        const MvsLibrary::FloatValue value = m_library.floatValue(m_handle, key);
        return ParameterScale::fromDevice(value.current, scale, value.minimum, value.maximum);
    };
    const size_t at = size_t(camera);
    // Divided by 1000 and truncated, e.g. 5999.0 gives 5.
    record.exposeTime[at] = int(m_library.floatValue(m_handle, "ExposureTime").current / 1000);
    record.adjustPlus[at] = back("Gain", kGainScale);
    record.sharp[at] = back("Sharpness", kSharpnessScale);
    record.gamma[at] = back("Gamma", kGammaScale);
}

void HikCamera::receive(const uchar *data, int length, int width, int height, quint32 type)
{
    // A grey frame holds one byte per pixel; a size mismatch is checked before a null or short
    // buffer.
    const int pixels = m_size.width() * m_size.height();
    const char *dropped = nullptr;
    if (width != m_size.width() || height != m_size.height())
        dropped = "not the opened size";
    else if (!data || length < pixels)
        dropped = "shorter than its size";
    if (dropped) {
        // An empty frame is dropped without a warning; otherwise only the first drop after open is
        // reported.
        if (length > 0 && !m_dropReported.exchange(true))
            qWarning("MVS camera %s: a frame of %dx%d, %d bytes, is dropped: %s",
                     qUtf8Printable(m_serial), width, height, length, dropped);
        return;
    }
    if (m_colourCamera && m_colorMode) {
        // The library converts into m_rgb; a nonzero status drops the frame without a warning.
        if (m_library.convertToRgb8(m_handle, data, length, width, height, type, m_rgb.data(),
                                    int(m_rgb.size()))
            != 0)
            return;
        const uchar *rgb = m_rgb.data();
        m_frames.fill([rgb](cv::Mat &frame) { widenRgbToFrame(rgb, frame); });
        return;
    }
    // The cv::Mat constructor takes a non-const pointer; the bytes are only read.
    void *bytes = const_cast<uchar *>(data); // only read
    if (m_colorMode) {
        // A monochrome sensor in colour mode: its grey repeated in the three colours.
        m_frames.fill([bytes, width, height](cv::Mat &frame) {
            convertToFrameFormat(cv::Mat(height, width, CV_8UC1, bytes), true, frame);
        });
        return;
    }
    // Grey mode copies exactly one byte per pixel of the opened size into the frame.
    m_frames.fill(
            [data, pixels](cv::Mat &frame) { std::memcpy(frame.data, data, size_t(pixels)); });
}

void HikCamera::notify(quint32 message)
{
    // Only the disconnect message clears the flag; reconnect is what sets it again.
    if (message != MvsLibrary::kDeviceDisconnected)
        return;
    m_connected = false;
    qWarning("%s", qUtf8Printable(QStringLiteral("camera %1 disconnect").arg(m_serial)));
}
