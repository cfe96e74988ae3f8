#pragma once

#include "camera/vendor/mindvisionlibrary.h"
#include "fakelibrary.h"

#include <atomic>

// The MindVision library as the adapter sees it, scripted by a test: devices, the capability,
// raw frames from a thread of the library's own while playing (every byte of frame n is
// n % 256), processed into grey or RGB as the output format says, connection statuses, and a
// log of the calls that change the device ("setSharpness 25").
class FakeMindVisionLibrary : public MindVisionLibrary, public FakeLibrary
{
public:
    // The frames stop before the callbacks they call go.
    ~FakeMindVisionLibrary() override { stopFrames(); }

    struct FakeDevice
    {
        QString serial;
        bool present = true;
    };

    QList<FakeDevice> devices;
    Capability deviceCapability;
    int gainMinimum = 100;
    int gainMaximum = 164;

    // Sends a connection status from a thread of the library's; 0 also stops the frames.
    void sendStatus(int status);
    // Hands one raw frame to the adapter on the calling thread, as the library's thread would.
    void deliverFrame(const uchar *raw, int length, int width, int height)
    {
        m_frameCallback(raw, length, width, height);
    }

    void setSysOption(const char *option, const char *value) override;
    QList<Device> enumerateDevices(int room) override;
    int init(const Device &device, Handle *handle) override;
    void uninit(Handle) override;
    Capability capability(Handle) override { return deviceCapability; }
    void setImageResolution(Handle, int index, int width, int height) override;
    void setIspOutFormat(Handle, quint32 format) override;
    void setMonochrome(Handle, bool on) override;
    void setMediaType(Handle, int index) override;
    void setConnectionCallback(Handle, ConnectionCallback callback) override;
    void setFrameCallback(Handle, FrameCallback callback) override;
    void commonCall(Handle, const char *command) override;
    void setAeState(Handle, bool on) override;
    void play(Handle) override;
    void stop(Handle) override;
    void setExposureTime(Handle, double microseconds) override;
    double exposureTime(Handle) override { return 30000; }
    void analogGainRange(Handle, int *minimum, int *maximum) override;
    void setAnalogGain(Handle, int gain) override;
    int analogGain(Handle) override { return 132; }
    void setSharpness(Handle, int value) override;
    void setContrast(Handle, int value) override;
    void setGamma(Handle, int value) override;
    int sharpness(Handle) override { return 50; }
    int contrast(Handle) override { return 100; }
    int gamma(Handle) override { return 125; }
    void setOnceWhiteBalance(Handle) override;
    void setMirror(Handle, int direction, bool on) override;
    void setFrameSpeed(Handle, int speed) override;
    void setTriggerMode(Handle, int mode) override;
    void setAeTarget(Handle, int target) override;
    void setAeExposureRange(Handle, double minimum, double maximum) override;
    void setAntiFlick(Handle, bool on) override;
    void loadParameter(Handle, int team) override;
    void setWbMode(Handle, int mode) override;
    int imageProcess(Handle, const uchar *raw, int length, int width, int height, uchar *output,
                     int capacity) override;

private:
    FrameCallback m_frameCallback;
    ConnectionCallback m_connectionCallback;
    std::atomic<quint32> m_outFormat {kMono8};
};
