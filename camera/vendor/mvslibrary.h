#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

// The calls the MVS adapter (HikCamera) makes into the vendor's camera library, and nothing
// else: the binding to the real library maps each onto its function, the tests' fake acts as
// the library does. Codes are the library's: 0 is success.
class MvsLibrary
{
public:
    static constexpr quint32 kGigEAndUsb = 5;
    static constexpr quint32 kDeviceDisconnected = 0x8001;
    static constexpr quint32 kMono8 = 0x01080001;
    static constexpr quint32 kBayerRG8 = 0x01080009;
    static constexpr quint32 kFirstBayer8 = 0x01080008;
    static constexpr quint32 kLastBayer8 = 0x0108000B;
    static constexpr quint32 kRgb8 = 0x02180014;

    // One device of an enumeration.
    struct Device
    {
        QString manufacturer;
        QString serial;
    };
    // A float feature's current value and range.
    struct FloatValue
    {
        double current = 0;
        double minimum = 0;
        double maximum = 0;
    };
    using Handle = quintptr;
    // A frame on the library's thread: its bytes, their number, the size and pixel type the
    // library reports.
    using FrameCallback =
            std::function<void(const uchar *data, int length, int width, int height, quint32 type)>;
    // A notification on the library's thread, such as kDeviceDisconnected.
    using ExceptionCallback = std::function<void(quint32 message)>;

    virtual ~MvsLibrary() = default;

    virtual QList<Device> enumDevices(quint32 transportMask) = 0;
    virtual int createHandle(const Device &device, Handle *handle) = 0;
    virtual int openDevice(Handle handle, int accessMode, int switchoverKey) = 0;
    virtual void closeDevice(Handle handle) = 0;
    virtual void destroyHandle(Handle handle) = 0;
    virtual void registerImageCallback(Handle handle, FrameCallback callback) = 0;
    virtual void registerExceptionCallback(Handle handle, ExceptionCallback callback) = 0;
    virtual QString stringValue(Handle handle, const char *key) = 0;
    virtual qint64 intValue(Handle handle, const char *key) = 0;
    // "ExposureTime", "Gain", "Sharpness", "Gamma", "AcquisitionFrameRate".
    virtual FloatValue floatValue(Handle handle, const char *key) = 0;
    virtual QList<quint32> pixelFormats(Handle handle) = 0;
    virtual int setEnumValue(Handle handle, const char *key, quint32 value) = 0;
    virtual int setCommandValue(Handle handle, const char *key) = 0;
    virtual int setBoolValue(Handle handle, const char *key, bool value) = 0;
    virtual int setIntValue(Handle handle, const char *key, qint64 value) = 0;
    virtual int setFloatValue(Handle handle, const char *key, double value) = 0;
    virtual int startGrabbing(Handle handle) = 0;
    virtual int stopGrabbing(Handle handle) = 0;
    // A frame converted to 24-bit RGB (kRgb8) into destination, capacity bytes.
    virtual int convertToRgb8(Handle handle, const uchar *data, int length, int width, int height,
                              quint32 type, uchar *destination, int capacity) = 0;
};
