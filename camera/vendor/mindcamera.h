#pragma once

#include "camera/camerainterface.h"
#include "camera/framebuffer.h"
#include "camera/vendor/mindvisionlibrary.h"

#include <atomic>
#include <optional>
#include <vector>

// An industrial camera through the MindVision library: full-sensor resolution, the library's
// image processing into 8-bit grey or 24-bit RGB, colour widened to blue, green, red, 0 into
// the frame buffer. Settings are scaled onto the capability's ranges.
class MindCamera : public CameraInterface
{
    Q_OBJECT

public:
    // What the prototype and the adapters it creates share: the library, and the devices of the
    // last enumeration.
    struct Shared
    {
        std::shared_ptr<MindVisionLibrary> library;
        QList<MindVisionLibrary::Device> devices;
    };

    explicit MindCamera(std::shared_ptr<Shared> shared, const CameraDescriptor &descriptor = {},
                        QObject *parent = nullptr);
    ~MindCamera() override;

    // Integer steps of a range for a scale, as the library's settings take them; 0 for a range
    // narrower than the scale.
    static int stepOf(int minimum, int maximum, int scale);

    bool open() override;
    void close() override;
    bool startGrab() override;
    void stopGrab() override;
    void shutdown() override;
    bool reconnect() override;
    QJsonObject autoAdjust(bool on) override;
    void setExposure(int milliseconds) override;
    void setGain(int gain) override;
    void setSharpness(int sharpness) override;
    void setContrast(int contrast) override;
    void setGamma(int gamma) override;
    void setWideDynamicRange(bool on) override;
    void whiteBalanceOnce() override;
    void setAutoExposure(bool) override { }
    void setColorMode(bool on) override { m_colorMode = on; }
    void setViewWidget(QObject *) override { }
    void setMirror(bool horizontal, bool vertical) override;
    void setFrameRate(int index) override;
    void configureTemperatureRegions(const QVariant &, int) override { }
    void queryTemperature(const QVariant &, QVariant &, int) override { }
    bool takeFrameCount(int &frames) override { return m_frames.takeFrameCount(frames); }
    void setTriggerMode(bool external) override;
    void softTrigger() override { }
    bool colorMode() const override { return m_colorMode; }
    QSize imageSize() const override { return m_size; }
    QString kindId() const override;
    QString serialNumber() const override { return m_serial; }
    bool grabFrame(cv::Mat &destination) override { return m_frames.take(destination); }
    void loadDefaults(SystemParameters &record, int camera) override;
    QList<CameraDescriptor> enumerate() override;
    std::unique_ptr<CameraInterface> create(const CameraDescriptor &descriptor) override;
    int cameraType() const override { return 1; }
    bool isConnected() const override { return m_connected; }

private:
    void enumerateDevices();
    // The output format and media type for the sensor and the colour mode.
    void setOutputFormat();
    // Library thread.
    void receive(const uchar *raw, int length, int width, int height);

    std::shared_ptr<Shared> m_shared;
    MindVisionLibrary &m_library;
    MindVisionLibrary::Handle m_handle = 0;
    std::optional<MindVisionLibrary::Device> m_device;
    MindVisionLibrary::Capability m_capability;
    QString m_serial;
    QSize m_size {1920, 1080};
    bool m_colourCamera = false;
    bool m_colorMode = false;
    FrameBuffer m_frames;
    // Library thread only: the processed frame.
    std::vector<uchar> m_processed;
    // Written by the library's thread, read by the GUI thread.
    std::atomic<bool> m_connected {false};
    std::atomic<bool> m_dropReported {false};
};
