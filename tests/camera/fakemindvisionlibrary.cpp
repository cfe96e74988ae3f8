#include "fakemindvisionlibrary.h"

#include <vector>

void FakeMindVisionLibrary::sendStatus(int status)
{
    // Only status 0 stops the frames, and it does so before the callback runs on its own joined
    // thread, so no frame arrives while the adapter handles it. Other statuses leave frames
    // running.
    if (status == 0)
        stopFrames();
    std::thread([this, status] { m_connectionCallback(status); }).join();
}

void FakeMindVisionLibrary::setSysOption(const char *option, const char *value)
{
    log(QStringLiteral("setSysOption %1 %2").arg(option, value));
}

QList<MindVisionLibrary::Device> FakeMindVisionLibrary::enumerateDevices(int room)
{
    QList<Device> found;
    for (const FakeDevice &fake : qAsConst(devices)) {
        // Absent devices are skipped and room caps the list: with three present and room 2, the
        // first two come back.
        if (fake.present && found.size() < room)
            found << Device {fake.serial};
    }
    return found;
}

int FakeMindVisionLibrary::init(const Device &device, Handle *handle)
{
    log(QStringLiteral("init %1").arg(device.serial));
    for (int i = 0; i < devices.size(); ++i) {
        // The handle is the device's place plus one, so it is never 0. An unknown or absent serial
        // answers -1 and leaves the handle unset.
        if (devices[i].serial == device.serial && devices[i].present) {
            *handle = i + 1;
            return 0;
        }
    }
    return -1;
}

void FakeMindVisionLibrary::uninit(Handle)
{
    stopFrames();
    log(QStringLiteral("uninit"));
}

void FakeMindVisionLibrary::setImageResolution(Handle, int index, int width, int height)
{
    log(QStringLiteral("setImageResolution %1 %2 %3").arg(index).arg(width).arg(height));
}

void FakeMindVisionLibrary::setIspOutFormat(Handle, quint32 format)
{
    m_outFormat = format;
    // The format is kept for imageProcess and logged as eight hex digits, so 255 logs as 000000ff.
    log(QStringLiteral("setIspOutFormat %1").arg(format, 8, 16, QLatin1Char('0')));
}

void FakeMindVisionLibrary::setMonochrome(Handle, bool on)
{
    log(QStringLiteral("setMonochrome %1").arg(on));
}

void FakeMindVisionLibrary::setMediaType(Handle, int index)
{
    log(QStringLiteral("setMediaType %1").arg(index));
}

void FakeMindVisionLibrary::setConnectionCallback(Handle, ConnectionCallback callback)
{
    m_connectionCallback = std::move(callback);
}

void FakeMindVisionLibrary::setFrameCallback(Handle, FrameCallback callback)
{
    // Frames stop before the callback is cleared, so the frame thread never calls an empty
    // function.
    if (!callback)
        stopFrames();
    m_frameCallback = std::move(callback);
}

void FakeMindVisionLibrary::commonCall(Handle, const char *command)
{
    log(QStringLiteral("commonCall %1").arg(command));
}

void FakeMindVisionLibrary::setAeState(Handle, bool on)
{
    log(QStringLiteral("setAeState %1").arg(on));
}

void FakeMindVisionLibrary::play(Handle)
{
    log(QStringLiteral("play"));
    if (!m_frameCallback)
        return;
    // The size is read at play(), so a later change to deviceCapability affects only the next
    // play().
    const int width = deviceCapability.maxWidth;
    const int height = deviceCapability.maxHeight;
    startFrames([this, width, height,
                 raw = std::vector<uchar>(size_t(width) * size_t(height))](quint32 n) mutable {
        // Here n is the frame thread's own count and restarts at 1 on each play(). Every byte is n
        // % 256, so frame 300 is all 44.
        std::fill(raw.begin(), raw.end(), uchar(n % 256));
        m_frameCallback(raw.data(), int(raw.size()), width, height);
        return true;
    });
}

void FakeMindVisionLibrary::stop(Handle)
{
    log(QStringLiteral("stop"));
    stopFrames();
}

void FakeMindVisionLibrary::setExposureTime(Handle, double microseconds)
{
    log(QStringLiteral("setExposureTime %1").arg(microseconds));
}

// Answers the scripted gainMinimum and gainMaximum, 100 and 164 unless a test changes them.
void FakeMindVisionLibrary::analogGainRange(Handle, int *minimum, int *maximum)
{
    *minimum = gainMinimum;
    *maximum = gainMaximum;
}

void FakeMindVisionLibrary::setAnalogGain(Handle, int gain)
{
    log(QStringLiteral("setAnalogGain %1").arg(gain));
}

void FakeMindVisionLibrary::setSharpness(Handle, int value)
{
    log(QStringLiteral("setSharpness %1").arg(value));
}

void FakeMindVisionLibrary::setContrast(Handle, int value)
{
    log(QStringLiteral("setContrast %1").arg(value));
}

void FakeMindVisionLibrary::setGamma(Handle, int value)
{
    log(QStringLiteral("setGamma %1").arg(value));
}

void FakeMindVisionLibrary::setOnceWhiteBalance(Handle)
{
    log(QStringLiteral("setOnceWhiteBalance"));
}

void FakeMindVisionLibrary::setMirror(Handle, int direction, bool on)
{
    log(QStringLiteral("setMirror %1 %2").arg(direction).arg(on));
}

void FakeMindVisionLibrary::setFrameSpeed(Handle, int speed)
{
    log(QStringLiteral("setFrameSpeed %1").arg(speed));
}

void FakeMindVisionLibrary::setTriggerMode(Handle, int mode)
{
    log(QStringLiteral("setTriggerMode %1").arg(mode));
}

void FakeMindVisionLibrary::setAeTarget(Handle, int target)
{
    log(QStringLiteral("setAeTarget %1").arg(target));
}

void FakeMindVisionLibrary::setAeExposureRange(Handle, double minimum, double maximum)
{
    log(QStringLiteral("setAeExposureRange %1 %2").arg(minimum).arg(maximum));
}

void FakeMindVisionLibrary::setAntiFlick(Handle, bool on)
{
    log(QStringLiteral("setAntiFlick %1").arg(on));
}

void FakeMindVisionLibrary::loadParameter(Handle, int team)
{
    log(QStringLiteral("loadParameter %1").arg(team));
}

void FakeMindVisionLibrary::setWbMode(Handle, int mode)
{
    log(QStringLiteral("setWbMode %1").arg(mode));
}

int FakeMindVisionLibrary::imageProcess(Handle, const uchar *raw, int length, int width, int height,
                                        uchar *output, int capacity)
{
    const int pixels = width * height;
    const bool rgb = m_outFormat == kRgb8;
    // Fails with -1 when the raw data is shorter than one byte a pixel, or the output cannot hold
    // one byte (grey) or three (RGB) a pixel. A 4x2 RGB frame needs capacity 24.
    if (length < pixels || capacity < pixels * (rgb ? 3 : 1))
        return -1;
    for (int i = 0; i < pixels; ++i) {
        if (!rgb) {
            output[i] = raw[i];
            continue;
        }
        // RGB pixels are raw, raw + 1 and raw + 2 with wrap, so a raw 255 gives 255, 0, 1. Any
        // format other than kRgb8 takes the grey copy above.
        output[3 * i] = raw[i];
        output[3 * i + 1] = uchar(raw[i] + 1);
        output[3 * i + 2] = uchar(raw[i] + 2);
    }
    return 0;
}
