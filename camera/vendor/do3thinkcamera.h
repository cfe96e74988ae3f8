#pragma once

#include "camera/camerainterface.h"
#include "camera/framebuffer.h"
#include "camera/vendor/dvplibrary.h"

#include <atomic>
#include <optional>

// An industrial camera through the DVP library: settings passed unscaled, frames thinned by the
// frame-skip count (index of the settings' frame rate), colour widened to blue, green, red, 0,
// any event of the library taken as the connection lost.
class Do3thinkCamera : public CameraInterface
{
    Q_OBJECT

public:
    // What the prototype and the adapters it creates share: the library, and the device
    // information appended at every enumeration.
    struct Shared
    {
        std::shared_ptr<DvpLibrary> library;
        QList<DvpLibrary::Device> devices;
    };

    explicit Do3thinkCamera(std::shared_ptr<Shared> shared, const CameraDescriptor &descriptor = {},
                            QObject *parent = nullptr);
    ~Do3thinkCamera() override;

    bool open() override;
    void close() override;
    bool startGrab() override;
    void stopGrab() override;
    void shutdown() override;
    bool reconnect() override;
    QJsonObject autoAdjust(bool) override { return {}; }
    void setExposure(int milliseconds) override;
    void setGain(int gain) override;
    void setSharpness(int sharpness) override;
    void setContrast(int contrast) override;
    void setGamma(int gamma) override;
    void setWideDynamicRange(bool on) override;
    void whiteBalanceOnce() override { }
    void setAutoExposure(bool) override { }
    void setColorMode(bool on) override { m_colorMode = on; }
    void setViewWidget(QObject *) override { }
    void setMirror(bool, bool) override { }
    void setFrameRate(int index) override { m_frameSkip = std::max(0, index); }
    void configureTemperatureRegions(const QVariant &, int) override { }
    void queryTemperature(const QVariant &, QVariant &, int) override { }
    bool takeFrameCount(int &frames) override { return m_frames.takeFrameCount(frames); }
    void setTriggerMode(bool external) override;
    void softTrigger() override { }
    bool colorMode() const override { return m_colorMode; }
    QSize imageSize() const override { return m_size; }
    QString kindId() const override;
    QString serialNumber() const override { return m_descriptor.serial; }
    bool grabFrame(cv::Mat &destination) override { return m_frames.take(destination); }
    void loadDefaults(SystemParameters &record, int camera) override;
    QList<CameraDescriptor> enumerate() override;
    std::unique_ptr<CameraInterface> create(const CameraDescriptor &descriptor) override;
    int cameraType() const override { return 1; }
    bool isConnected() const override { return m_connected; }

private:
    void setTargetFormat();
    // Library thread.
    void receive(const uchar *data, int length, int width, int height, int format);

    std::shared_ptr<Shared> m_shared;
    DvpLibrary &m_library;
    DvpLibrary::Handle m_handle = 0;
    std::optional<DvpLibrary::Device> m_device;
    DvpLibrary::Roi m_roi;
    QSize m_size {1920, 1080};
    bool m_colourCamera = false;
    bool m_colorMode = false;
    FrameBuffer m_frames;
    // Written by the GUI thread, read by the library's thread.
    std::atomic<int> m_frameSkip {0};
    // Library thread only.
    int m_skipped = 0;
    // Written by the library's thread, read by the GUI thread.
    std::atomic<bool> m_connected {false};
    std::atomic<bool> m_dropReported {false};
};
