#pragma once

#include "camera/camerainterface.h"
#include "camera/framebuffer.h"
#include "camera/vendor/mvslibrary.h"

#include <atomic>
#include <optional>
#include <vector>

// An industrial camera through the MVS library. Devices are those of the library whose
// manufacturer names "Hik" or "GEV"; settings are scaled onto the device's ranges; frames come
// on the library's thread, grey as sent or colour converted to RGB by the library and widened
// to blue, green, red, 0, one copy into the frame buffer each.
class HikCamera : public CameraInterface
{
    Q_OBJECT

public:
    static constexpr double kFrameRateFactors[] = {1.0, 0.66, 0.5, 0.33, 0.25, 0.125};

    // What the prototype and the adapters it creates share: the library, and the devices of the
    // last enumeration that passed the manufacturer filter.
    struct Shared
    {
        std::shared_ptr<MvsLibrary> library;
        QList<MvsLibrary::Device> devices;
    };

    explicit HikCamera(std::shared_ptr<Shared> shared, const CameraDescriptor &descriptor = {},
                       QObject *parent = nullptr);
    ~HikCamera() override;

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
    void setContrast(int) override { }
    void setGamma(int gamma) override;
    void setWideDynamicRange(bool) override { }
    void whiteBalanceOnce() override { }
    void setAutoExposure(bool) override { }
    void setColorMode(bool on) override { m_colorMode = on; }
    void setViewWidget(QObject *) override { }
    void setMirror(bool, bool) override { }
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

    bool isColourCamera() const { return m_colourCamera; }

private:
    // Fills the shared device list from a new enumeration.
    void enumerateDevices();
    bool openDevice(const MvsLibrary::Device &device);
    // Library thread.
    void receive(const uchar *data, int length, int width, int height, quint32 type);
    void notify(quint32 message);
    // The range of a feature on the settings' scale.
    double scaled(const char *key, int value, int scale);

    std::shared_ptr<Shared> m_shared;
    MvsLibrary &m_library;
    MvsLibrary::Handle m_handle = 0;
    std::optional<MvsLibrary::Device> m_device;
    QString m_serial;
    QSize m_size {1920, 1080};
    bool m_colourCamera = false;
    bool m_colorMode = false;
    // The first 8-bit Bayer format the device offers; noted, not used.
    quint32 m_bayerFormat = 0;
    FrameBuffer m_frames;
    // Library thread only: the colour conversion's RGB bytes.
    std::vector<uchar> m_rgb;
    // Written by the library's thread, read by the GUI thread.
    std::atomic<bool> m_connected {false};
    std::atomic<bool> m_dropReported {false};
};
