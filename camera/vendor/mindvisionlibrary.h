#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

// The calls the MindVision adapter (MindCamera) makes into the vendor's camera library, and
// nothing else: the binding to the real library maps each onto its function, the tests' fake
// acts as the library does. Codes are the library's: 0 is success.
class MindVisionLibrary
{
public:
    static constexpr int kMaxDevices = 12;
    static constexpr quint32 kMono8 = 0x01080001;
    static constexpr quint32 kRgb8 = 0x02180014;

    // One device of an enumeration.
    struct Device
    {
        QString serial;
    };
    // What the device can do: its sensor, full size and the ranges of its settings.
    struct Capability
    {
        bool monochrome = true;
        int maxWidth = 1920;
        int maxHeight = 1080;
        int sharpnessMinimum = 0, sharpnessMaximum = 100;
        int contrastMinimum = 0, contrastMaximum = 200;
        int gammaMinimum = 0, gammaMaximum = 250;
    };
    using Handle = int;
    // A raw frame on the library's thread: its bytes and the size the library reports.
    using FrameCallback = std::function<void(const uchar *raw, int length, int width, int height)>;
    // The connection status on the library's thread: 0 lost, 1 connected, others ignored.
    using ConnectionCallback = std::function<void(int status)>;

    virtual ~MindVisionLibrary() = default;

    virtual void setSysOption(const char *option, const char *value) = 0;
    virtual QList<Device> enumerateDevices(int room) = 0;
    // The handle, or a code below 1.
    virtual int init(const Device &device, Handle *handle) = 0;
    virtual void uninit(Handle handle) = 0;
    virtual Capability capability(Handle handle) = 0;
    virtual void setImageResolution(Handle handle, int index, int width, int height) = 0;
    virtual void setIspOutFormat(Handle handle, quint32 format) = 0;
    virtual void setMonochrome(Handle handle, bool on) = 0;
    virtual void setMediaType(Handle handle, int index) = 0;
    virtual void setConnectionCallback(Handle handle, ConnectionCallback callback) = 0;
    // An empty callback stops the frames.
    virtual void setFrameCallback(Handle handle, FrameCallback callback) = 0;
    virtual void commonCall(Handle handle, const char *command) = 0;
    virtual void setAeState(Handle handle, bool on) = 0;
    virtual void play(Handle handle) = 0;
    virtual void stop(Handle handle) = 0;
    virtual void setExposureTime(Handle handle, double microseconds) = 0;
    virtual double exposureTime(Handle handle) = 0;
    virtual void analogGainRange(Handle handle, int *minimum, int *maximum) = 0;
    virtual void setAnalogGain(Handle handle, int gain) = 0;
    virtual int analogGain(Handle handle) = 0;
    virtual void setSharpness(Handle handle, int value) = 0;
    virtual void setContrast(Handle handle, int value) = 0;
    virtual void setGamma(Handle handle, int value) = 0;
    virtual int sharpness(Handle handle) = 0;
    virtual int contrast(Handle handle) = 0;
    virtual int gamma(Handle handle) = 0;
    virtual void setOnceWhiteBalance(Handle handle) = 0;
    virtual void setMirror(Handle handle, int direction, bool on) = 0;
    virtual void setFrameSpeed(Handle handle, int speed) = 0;
    virtual void setTriggerMode(Handle handle, int mode) = 0;
    virtual void setAeTarget(Handle handle, int target) = 0;
    virtual void setAeExposureRange(Handle handle, double minimum, double maximum) = 0;
    virtual void setAntiFlick(Handle handle, bool on) = 0;
    virtual void loadParameter(Handle handle, int team) = 0;
    virtual void setWbMode(Handle handle, int mode) = 0;
    // A raw frame into the output format set with setIspOutFormat, into output (capacity
    // bytes); 0 on success.
    virtual int imageProcess(Handle handle, const uchar *raw, int length, int width, int height,
                             uchar *output, int capacity) = 0;
};
