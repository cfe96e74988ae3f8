#pragma once

#include "camera/vendor/dvplibrary.h"
#include "fakelibrary.h"

#include <QList>
#include <atomic>

// The DVP library as the adapter sees it, scripted by a test: devices, the sensor and region,
// frames from a thread of the library's own while the stream runs (every byte of frame n is
// n % 256; colour frames in format 10 as red = n, green = n + 1, blue = n + 2), events, and a
// log of the calls that change the device ("setGamma 70").
class FakeDvpLibrary : public DvpLibrary, public FakeLibrary
{
public:
    // The frames stop before the callbacks they call go.
    ~FakeDvpLibrary() override { stopFrames(); }

    struct FakeDevice
    {
        Device device;
        bool enumerates = true;
        bool opens = true;
    };

    QList<FakeDevice> devices;
    bool refreshFails = false;
    bool colourSensor = false;
    Roi region {0, 0, 64, 48};
    // Frames sent: numbered from 1, so that a test can tell which were kept.
    std::atomic<int> framesSent {0};
    // Stops after this many frames (0: never).
    int frameLimit = 0;

    // Sends an event from a thread of the library's, and stops the frames.
    void sendEvent(int event);
    // Hands one frame to the adapter on the calling thread, as the library's thread would.
    void deliverFrame(const uchar *data, int length, int width, int height, int format)
    {
        m_streamCallback(data, length, width, height, format);
    }

    int refresh(int *count) override;
    int enumerate(int index, Device *device) override;
    int openByName(const QString &name, int mode, Handle *handle) override;
    void close(Handle) override;
    bool isValid(Handle handle) override { return handle != 0; }
    int streamState(Handle, int *state) override;
    void start(Handle) override;
    void stop(Handle) override;
    bool sensorIsColour(Handle) override { return colourSensor; }
    void setGammaState(Handle, bool on) override;
    void setContrastState(Handle, bool on) override;
    void setSharpnessState(Handle, bool on) override;
    void setTargetFormat(Handle, int format) override;
    void setConfigString(Handle, const char *key, const char *value) override;
    void setAeOperation(Handle, int operation) override;
    Roi roi(Handle) override { return region; }
    void setRoi(Handle, const Roi &roi) override;
    void setLinkTimeout(Handle, int milliseconds) override;
    void registerEventCallback(Handle, int eventMask, EventCallback callback) override;
    void registerStreamCallback(Handle, int streamEvent, StreamCallback callback) override;
    void setExposure(Handle, double microseconds) override;
    void setAnalogGain(Handle, float gain) override;
    void setContrast(Handle, int value) override;
    void setSharpness(Handle, int value) override;
    void setGamma(Handle, int value) override;
    double exposure(Handle) override { return 25000; }
    float analogGain(Handle) override { return 3; }
    int contrast(Handle) override { return 40; }
    int sharpness(Handle) override { return 12; }
    int gamma(Handle) override { return 90; }
    void setTriggerState(Handle, bool on) override;
    void setTriggerSource(Handle, int source) override;
    void loadDefault(Handle) override;

private:
    StreamCallback m_streamCallback;
    EventCallback m_eventCallback;
    std::atomic<int> m_format {kGreyFormat};
};
