#pragma once

#include "camera/camerainterface.h"

#include <QMutex>

// The stand-in used when no camera of any kind is found: two devices with empty serials whose
// frames are stored images. A soft trigger loads template 0 or 1 of the fifth detection of its
// position ("cammer<index + 1>5/template<0|1>.bmp"), alternating between the two; grabFrame()
// hands out the buffer on every call but never reports a frame as new.
class SimulateCamera : public CameraInterface
{
    Q_OBJECT

public:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;
    // The detection whose templates are the frames.
    static constexpr int kImageDetection = 4;

    explicit SimulateCamera(const CameraDescriptor &descriptor = {}, QObject *parent = nullptr);

    bool open() override;
    void close() override;
    bool startGrab() override { return true; }
    void stopGrab() override { }
    void shutdown() override;
    bool reconnect() override { return false; }
    QJsonObject autoAdjust(bool) override { return {}; }
    void setExposure(int) override { }
    void setGain(int) override { }
    void setSharpness(int) override { }
    void setContrast(int) override { }
    void setGamma(int) override { }
    void setWideDynamicRange(bool) override { }
    void whiteBalanceOnce() override { }
    void setAutoExposure(bool) override { }
    void setColorMode(bool on) override { m_colorMode = on; }
    void setViewWidget(QObject *) override { }
    void setMirror(bool, bool) override { }
    void setFrameRate(int) override { }
    void configureTemperatureRegions(const QVariant &, int) override { }
    void queryTemperature(const QVariant &, QVariant &, int) override { }
    bool takeFrameCount(int &frames) override;
    void setTriggerMode(bool) override { }
    void softTrigger() override;
    bool colorMode() const override { return m_colorMode; }
    QSize imageSize() const override { return {kWidth, kHeight}; }
    QString kindId() const override;
    QString serialNumber() const override { return m_descriptor.serial; }
    bool grabFrame(cv::Mat &destination) override;
    void loadDefaults(SystemParameters &, int) override { }
    QList<CameraDescriptor> enumerate() override;
    std::unique_ptr<CameraInterface> create(const CameraDescriptor &descriptor) override;
    int cameraType() const override { return 0; }
    bool isConnected() const override { return true; }

    // The image file the next soft trigger loads.
    QString nextImageFile() const;

private:
    bool m_colorMode = false;
    int m_alternate = 0;
    // The GUI thread copies the frame out while the camera's thread loads the next one.
    mutable QMutex m_frameMutex;
    cv::Mat m_frame;
};
