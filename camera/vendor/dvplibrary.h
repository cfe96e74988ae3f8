#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// The calls the DVP adapter (Do3thinkCamera) makes into the vendor's camera library, and
// nothing else: the binding to the real library maps each onto its function, the tests' fake
// acts as the library does. Statuses are the library's; openByName succeeds with 1.
class DvpLibrary
{
public:
    static constexpr int kMaxDevices = 16;
    static constexpr int kOpened = 1;
    static constexpr int kColourFormat = 10;
    static constexpr int kGreyFormat = 30;
    static constexpr int kStreamStopped = 0;
    static constexpr int kStreamRunning = 2;

    // One device's information: the name it opens by and its identification.
    struct Device
    {
        QString name;
        QString identification;
    };
    struct Roi
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    using Handle = quintptr;
    // A frame on the library's thread: its bytes, their number, size and format code.
    using StreamCallback =
            std::function<void(const uchar *data, int length, int width, int height, int format)>;
    // Any event on the library's thread.
    using EventCallback = std::function<void(int event)>;

    virtual ~DvpLibrary() = default;

    // 0 and the number of devices, or a failure status.
    virtual int refresh(int *count) = 0;
    virtual int enumerate(int index, Device *device) = 0;
    virtual int openByName(const QString &name, int mode, Handle *handle) = 0;
    virtual void close(Handle handle) = 0;
    virtual bool isValid(Handle handle) = 0;
    // 0 and the stream's state, or a failure status.
    virtual int streamState(Handle handle, int *state) = 0;
    virtual void start(Handle handle) = 0;
    virtual void stop(Handle handle) = 0;
    virtual bool sensorIsColour(Handle handle) = 0;
    virtual void setGammaState(Handle handle, bool on) = 0;
    virtual void setContrastState(Handle handle, bool on) = 0;
    virtual void setSharpnessState(Handle handle, bool on) = 0;
    virtual void setTargetFormat(Handle handle, int format) = 0;
    virtual void setConfigString(Handle handle, const char *key, const char *value) = 0;
    virtual void setAeOperation(Handle handle, int operation) = 0;
    virtual Roi roi(Handle handle) = 0;
    virtual void setRoi(Handle handle, const Roi &roi) = 0;
    virtual void setLinkTimeout(Handle handle, int milliseconds) = 0;
    virtual void registerEventCallback(Handle handle, int eventMask, EventCallback callback) = 0;
    virtual void registerStreamCallback(Handle handle, int streamEvent,
                                        StreamCallback callback) = 0;
    virtual void setExposure(Handle handle, double microseconds) = 0;
    virtual void setAnalogGain(Handle handle, float gain) = 0;
    virtual void setContrast(Handle handle, int value) = 0;
    virtual void setSharpness(Handle handle, int value) = 0;
    virtual void setGamma(Handle handle, int value) = 0;
    virtual double exposure(Handle handle) = 0;
    virtual float analogGain(Handle handle) = 0;
    virtual int contrast(Handle handle) = 0;
    virtual int sharpness(Handle handle) = 0;
    virtual int gamma(Handle handle) = 0;
    virtual void setTriggerState(Handle handle, bool on) = 0;
    virtual void setTriggerSource(Handle handle, int source) = 0;
    virtual void loadDefault(Handle handle) = 0;
};
