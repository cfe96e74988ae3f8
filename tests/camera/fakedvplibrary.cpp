#include "fakedvplibrary.h"

#include <vector>

// Frames stop first, so none reaches the adapter while it handles the event. The callback runs on
// a fresh thread as the library's would, and the join makes sendEvent return only after it is
// handled.
void FakeDvpLibrary::sendEvent(int event)
{
    stopFrames();
    std::thread([this, event] { m_eventCallback(event); }).join();
}

// The count is written even when refreshFails makes the call answer -1.
int FakeDvpLibrary::refresh(int *count)
{
    *count = int(devices.size());
    return refreshFails ? -1 : 0;
}

int FakeDvpLibrary::enumerate(int index, Device *device)
{
    // An index out of range and a device scripted with enumerates = false fail alike with -1.
    if (index < 0 || index >= devices.size() || !devices[index].enumerates)
        return -1;
    *device = devices[index].device;
    return 0;
}

int FakeDvpLibrary::openByName(const QString &name, int mode, Handle *handle)
{
    log(QStringLiteral("openByName %1 %2").arg(name).arg(mode));
    for (int i = 0; i < devices.size(); ++i) {
        // The first matching device that opens wins. Its handle is its place plus one, so it is
        // never the 0 that isValid rejects. With no match the answer is 0, not kOpened.
        if (devices[i].device.name == name && devices[i].opens) {
            *handle = Handle(i + 1);
            return kOpened;
        }
    }
    return 0;
}

void FakeDvpLibrary::close(Handle)
{
    stopFrames();
    log(QStringLiteral("close"));
}

int FakeDvpLibrary::streamState(Handle, int *state)
{
    *state = framesRunning() ? kStreamRunning : kStreamStopped;
    return 0;
}

void FakeDvpLibrary::start(Handle)
{
    log(QStringLiteral("start"));
    if (!m_streamCallback)
        return;
    // The region is copied here, so a later change to region applies only at the next start().
    const Roi shown = region;
    const int pixels = shown.width * shown.height;
    startFrames(
            [this, shown, pixels, frame = std::vector<uchar>(size_t(pixels) * 3)](quint32) mutable {
                // framesSent is never reset, so the limit counts frames over every start().
                // Returning false ends the frame thread.
                if (frameLimit != 0 && framesSent >= frameLimit)
                    return false;
                // The number comes from framesSent rather than the thread's argument, so numbering
                // goes on across restarts. uchar(n) wraps: frame 258 gives grey bytes of 2, or
                // colour pixels of 2, 3, 4.
                const int n = ++framesSent;
                const bool colour = m_format == kColourFormat;
                for (int i = 0; i < pixels; ++i) {
                    if (colour) {
                        frame[size_t(3 * i)] = uchar(n);
                        frame[size_t(3 * i + 1)] = uchar(n + 1);
                        frame[size_t(3 * i + 2)] = uchar(n + 2);
                    } else {
                        frame[size_t(i)] = uchar(n);
                    }
                }
                // The buffer always holds three bytes a pixel, but a grey frame reports only its
                // first pixels bytes: 64x48 gives 3072 grey or 9216 colour.
                m_streamCallback(frame.data(), pixels * (colour ? 3 : 1), shown.width, shown.height,
                                 m_format);
                return true;
            });
}

void FakeDvpLibrary::stop(Handle)
{
    log(QStringLiteral("stop"));
    stopFrames();
}

void FakeDvpLibrary::setGammaState(Handle, bool on)
{
    log(QStringLiteral("setGammaState %1").arg(on));
}

void FakeDvpLibrary::setContrastState(Handle, bool on)
{
    log(QStringLiteral("setContrastState %1").arg(on));
}

void FakeDvpLibrary::setSharpnessState(Handle, bool on)
{
    log(QStringLiteral("setSharpnessState %1").arg(on));
}

void FakeDvpLibrary::setTargetFormat(Handle, int format)
{
    // The frame thread reads m_format for every frame, so a change applies from the next frame on.
    m_format = format;
    log(QStringLiteral("setTargetFormat %1").arg(format));
}

void FakeDvpLibrary::setConfigString(Handle, const char *key, const char *value)
{
    log(QStringLiteral("setConfigString %1 %2").arg(key, value));
}

void FakeDvpLibrary::setAeOperation(Handle, int operation)
{
    log(QStringLiteral("setAeOperation %1").arg(operation));
}

void FakeDvpLibrary::setRoi(Handle, const Roi &roi)
{
    // Only logged: region stays as it is, so roi() and the frames keep the scripted size.
    log(QStringLiteral("setRoi %1 %2 %3 %4").arg(roi.x).arg(roi.y).arg(roi.width).arg(roi.height));
}

void FakeDvpLibrary::setLinkTimeout(Handle, int milliseconds)
{
    log(QStringLiteral("setLinkTimeout %1").arg(milliseconds));
}

void FakeDvpLibrary::registerEventCallback(Handle, int eventMask, EventCallback callback)
{
    log(QStringLiteral("registerEventCallback %1").arg(eventMask));
    m_eventCallback = std::move(callback);
}

void FakeDvpLibrary::registerStreamCallback(Handle, int streamEvent, StreamCallback callback)
{
    log(QStringLiteral("registerStreamCallback %1").arg(streamEvent));
    m_streamCallback = std::move(callback);
}

void FakeDvpLibrary::setExposure(Handle, double microseconds)
{
    log(QStringLiteral("setExposure %1").arg(microseconds));
}

void FakeDvpLibrary::setAnalogGain(Handle, float gain)
{
    log(QStringLiteral("setAnalogGain %1").arg(double(gain)));
}

void FakeDvpLibrary::setContrast(Handle, int value)
{
    log(QStringLiteral("setContrast %1").arg(value));
}

void FakeDvpLibrary::setSharpness(Handle, int value)
{
    log(QStringLiteral("setSharpness %1").arg(value));
}

void FakeDvpLibrary::setGamma(Handle, int value)
{
    log(QStringLiteral("setGamma %1").arg(value));
}

void FakeDvpLibrary::setTriggerState(Handle, bool on)
{
    log(QStringLiteral("setTriggerState %1").arg(on));
}

void FakeDvpLibrary::setTriggerSource(Handle, int source)
{
    log(QStringLiteral("setTriggerSource %1").arg(source));
}

void FakeDvpLibrary::loadDefault(Handle)
{
    log(QStringLiteral("loadDefault"));
}
