#pragma once

#include "camera/vendor/mvslibrary.h"
#include "fakelibrary.h"

#include <QMap>

// The MVS library as the adapter sees it, scripted by a test: devices with their model, size
// and ranges, frames delivered from a thread of the library's own while grabbing (every byte of
// frame n is n % 256, so a torn frame shows), a disconnect notification, and a log of every
// call that changes the device ("setFloatValue Gain 8").
class FakeMvsLibrary : public MvsLibrary, public FakeLibrary
{
public:
    // The frames stop before the callbacks they call go.
    ~FakeMvsLibrary() override { stopFrames(); }

    struct FakeDevice
    {
        Device device;
        QString model = QStringLiteral("MV-CA050-10GM");
        int width = 64;
        int height = 48;
        bool opens = true;
        bool present = true;
        // What the library reports for each frame; another size than the device's is a test's
        // way of sending a wrong one.
        int frameWidth = 64;
        int frameHeight = 48;
        int frameLength = 64 * 48;
    };

    QList<FakeDevice> devices;
    QMap<QString, FloatValue> ranges {{"ExposureTime", {30000, 20, 1000000}},
                                      {"Gain", {0, 0, 16}},
                                      {"Sharpness", {0, 0, 100}},
                                      {"Gamma", {1, 0, 4}},
                                      {"AcquisitionFrameRate", {30, 0.1, 60}}};

    // Sends kDeviceDisconnected from a thread of the library's, and stops the frames.
    void disconnect();
    // Hands one frame to the adapter on the calling thread, as the library's thread would.
    void deliverFrame(const uchar *data, int length, int width, int height, quint32 type)
    {
        m_frameCallback(data, length, width, height, type);
    }

    QList<Device> enumDevices(quint32 transportMask) override;
    int createHandle(const Device &device, Handle *handle) override;
    int openDevice(Handle handle, int accessMode, int switchoverKey) override;
    void closeDevice(Handle handle) override;
    void destroyHandle(Handle handle) override;
    void registerImageCallback(Handle, FrameCallback callback) override;
    void registerExceptionCallback(Handle, ExceptionCallback callback) override;
    QString stringValue(Handle handle, const char *key) override;
    qint64 intValue(Handle handle, const char *key) override;
    FloatValue floatValue(Handle handle, const char *key) override;
    QList<quint32> pixelFormats(Handle) override { return {kMono8, kBayerRG8, 0x0108000A}; }
    int setEnumValue(Handle, const char *key, quint32 value) override;
    int setCommandValue(Handle, const char *key) override;
    int setBoolValue(Handle, const char *key, bool value) override;
    int setIntValue(Handle, const char *key, qint64 value) override;
    int setFloatValue(Handle, const char *key, double value) override;
    int startGrabbing(Handle handle) override;
    int stopGrabbing(Handle handle) override;
    // Red = the raw byte, green = raw + 1, blue = raw + 2.
    int convertToRgb8(Handle, const uchar *data, int length, int width, int height, quint32,
                      uchar *destination, int capacity) override;

private:
    const FakeDevice *deviceOf(Handle handle) const;

    FrameCallback m_frameCallback;
    ExceptionCallback m_exceptionCallback;
};
