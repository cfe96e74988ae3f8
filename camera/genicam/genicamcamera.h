#pragma once

#include "camera/camerainterface.h"
#include "camera/framebuffer.h"
#include "camera/genicam/genicamframeintake.h"

#include <atomic>
#include <thread>

// Aravis objects, kept out of the header: the library's own header pulls in GLib.
typedef struct _ArvCamera ArvCamera;
typedef struct _ArvStream ArvStream;

// A GigE Vision or USB3 Vision camera through Aravis, the open GenICam library: what a plant
// uses whose cameras speak the standard protocols rather than a vendor's library. Frames are
// popped from the Aravis stream on a thread of the adapter and handed to a GenICamFrameIntake.
// Settings go through the standard feature names (SFNC) that Aravis maps onto each camera's own;
// a feature the camera lacks is left alone.
//
// A GigE Vision camera is lost when Aravis's heartbeat gives up on it ("control-lost", some
// 6 s after the camera went), or sooner when a free-running camera has sent nothing for
// silenceLimitMs() and then does not answer a read of its control register either: silence
// alone is not a loss (a long exposure, a slow frame rate), nor is it ever in trigger mode.
class GenICamCamera : public CameraInterface
{
    Q_OBJECT

public:
    // Frame-rate factors of the settings' indexes 0..5, applied to the camera's highest rate.
    static constexpr double kFrameRateFactors[] = {1.0, 0.66, 0.5, 0.33, 0.25, 0.125};
    // Buffers queued on the stream: enough for the thread to fall a frame or two behind.
    static constexpr int kStreamBuffers = 4;
    // Silence of a free-running camera after which it is asked whether it is still there: this
    // long, or three of the last intervals between its frames if that is longer.
    static constexpr qint64 kMinSilenceMs = 500;
    static qint64 silenceLimitMs(qint64 frameIntervalMs);

    explicit GenICamCamera(const CameraDescriptor &descriptor = {}, QObject *parent = nullptr);
    ~GenICamCamera() override;

    bool open() override;
    void close() override;
    bool startGrab() override;
    void stopGrab() override;
    void shutdown() override;
    bool reconnect() override;
    QJsonObject autoAdjust(bool on) override;
    void setExposure(int milliseconds) override;
    void setGain(int gain) override;
    void setSharpness(int) override { }
    void setContrast(int) override { }
    void setGamma(int gamma) override;
    void setWideDynamicRange(bool) override { }
    void whiteBalanceOnce() override;
    void setAutoExposure(bool on) override;
    void setColorMode(bool on) override { m_colorMode = on; }
    void setViewWidget(QObject *) override { }
    void setMirror(bool horizontal, bool vertical) override;
    void setFrameRate(int index) override;
    void configureTemperatureRegions(const QVariant &, int) override { }
    void queryTemperature(const QVariant &, QVariant &, int) override { }
    bool takeFrameCount(int &frames) override { return m_frames.takeFrameCount(frames); }
    void setTriggerMode(bool external) override;
    void softTrigger() override;
    bool colorMode() const override { return m_colorMode; }
    QSize imageSize() const override { return m_size; }
    QString kindId() const override;
    QString serialNumber() const override { return m_serial; }
    bool grabFrame(cv::Mat &destination) override;
    void loadDefaults(SystemParameters &record, int camera) override;
    QList<CameraDescriptor> enumerate() override;
    std::unique_ptr<CameraInterface> create(const CameraDescriptor &descriptor) override;
    int cameraType() const override { return 1; }
    bool isConnected() const override { return m_connected; }

    // The Aravis camera while open, for the tests that read the device back.
    ArvCamera *arvCamera() const { return m_camera; }

private:
    // The Aravis device id to open: the one enumerated with the descriptor's serial, else the
    // descriptor's address.
    QString deviceToOpen();
    void choosePixelFormat();
    // The stream thread: pops buffers until told to stop.
    void receive();
    void stopReceiving();
    // Stream thread: whether the device still answers on its control channel.
    bool answers();
    // Gives the trigger source back to the line after a software trigger's frame was taken.
    void restoreTriggerLine();
    static void controlLost(void *device, GenICamCamera *camera);

    QString m_serial;
    QSize m_size {1920, 1080};
    bool m_colorMode = false;
    // Read by the stream thread, which leaves a triggered camera's silence alone.
    std::atomic<bool> m_triggerMode {false};
    // A software trigger was given and the frame it gave not yet taken.
    std::atomic<bool> m_softTriggered {false};
    QString m_triggerLine;
    ArvCamera *m_camera = nullptr;
    ArvStream *m_stream = nullptr;
    std::thread m_receiver;
    std::atomic<bool> m_receiving {false};
    // Cleared by the device's control-lost notification (Aravis's heartbeat thread).
    std::atomic<bool> m_connected {false};
    FrameBuffer m_frames;
    GenICamFrameIntake m_intake {m_frames};
};
