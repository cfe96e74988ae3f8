#pragma once

#include "camera/cameradescriptor.h"

#include <QJsonObject>
#include <QObject>
#include <QSize>
#include <QVariant>
#include <memory>
#include <opencv2/core/mat.hpp>

struct SystemParameters;

// The abstract camera every adapter implements, whatever its vendor.
//
// Frames have a fixed size (imageSize(), 1920 x 1080 until the device is open) and are either
// 8-bit grey (CV_8UC1) or, in colour mode, 32 bits per pixel in the byte order blue, green,
// red, 0 (CV_8UC4, the layout of a 32-bit RGB QImage). They are polled with grabFrame(); the
// frame buffers are allocated when the device opens and are not resized while it runs.
//
// A channel moves its adapter to the camera's own thread and calls every operation there, but
// grabFrame(), which the GUI thread calls at any moment: it must answer at once (a copy of one
// frame under the frame buffer's mutex) and must not call the device. Adapters receive frames on
// other threads and guard their frame buffer, new-frame flag and frame counter with their own
// mutex; isConnected() may be asked from any thread.
class CameraInterface : public QObject
{
    Q_OBJECT

public:
    explicit CameraInterface(const CameraDescriptor &descriptor = {}, QObject *parent = nullptr)
        : QObject(parent), m_descriptor(descriptor)
    { }

    // Connects to the device of the descriptor, configures it and allocates the frame buffers.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool startGrab() = 0;
    virtual void stopGrab() = 0;
    // stopGrab(), then close().
    virtual void shutdown() = 0;
    // Finds the device again by its serial, opens it and starts grabbing; answers the new
    // connected flag.
    virtual bool reconnect() = 0;
    // Automatic exposure (or the thermal kinds' calibration and focus); the kinds that report
    // the values they settled on answer them, the others an empty object.
    virtual QJsonObject autoAdjust(bool on) = 0;
    // Exposure in milliseconds; the thermal kinds take the emissivity in hundredths.
    virtual void setExposure(int milliseconds) = 0;
    // Settings scales: gain 0..64, sharpness 0..100, contrast 0..200, gamma 0..250.
    virtual void setGain(int gain) = 0;
    virtual void setSharpness(int sharpness) = 0;
    virtual void setContrast(int contrast) = 0;
    virtual void setGamma(int gamma) = 0;
    virtual void setWideDynamicRange(bool on) = 0;
    virtual void whiteBalanceOnce() = 0;
    virtual void setAutoExposure(bool on) = 0;
    // Deliver 32-bit colour frames; takes effect at the next open().
    virtual void setColorMode(bool on) = 0;
    // The view that shows this camera, for kinds that draw into it themselves.
    virtual void setViewWidget(QObject *view) = 0;
    virtual void setMirror(bool horizontal, bool vertical) = 0;
    // Frame-rate index of the settings (0 fastest); its meaning depends on the kind.
    virtual void setFrameRate(int index) = 0;
    // Temperature regions of thermal cameras; both act only when flag is 0.
    virtual void configureTemperatureRegions(const QVariant &regions, int flag) = 0;
    virtual void queryTemperature(const QVariant &request, QVariant &answer, int flag) = 0;
    // Frames received since the previous call; true when that number is not 0.
    virtual bool takeFrameCount(int &frames) = 0;
    // External trigger on, or free run.
    virtual void setTriggerMode(bool external) = 0;
    // Produces one frame on demand where the kind can.
    virtual void softTrigger() = 0;
    virtual bool colorMode() const = 0;
    virtual QSize imageSize() const = 0;
    virtual QString kindId() const = 0;
    virtual QString serialNumber() const = 0;
    // Copies the latest frame into destination (reallocated only when its size or type
    // differs); true when that frame had not been taken before.
    virtual bool grabFrame(cv::Mat &destination) = 0;
    // Reloads the device's stored user settings and writes its current exposure, gain,
    // sharpness, contrast and gamma back into record at the given camera position.
    virtual void loadDefaults(SystemParameters &record, int camera) = 0;
    // On a prototype: the devices of this kind.
    virtual QList<CameraDescriptor> enumerate() = 0;
    // On a prototype: a new, unopened adapter of this kind for the descriptor.
    virtual std::unique_ptr<CameraInterface> create(const CameraDescriptor &descriptor) = 0;
    // 0 simulated, 1 visible, 2 thermal.
    virtual int cameraType() const = 0;
    virtual bool isConnected() const = 0;

    CameraDescriptor descriptor() const { return m_descriptor; }

protected:
    CameraDescriptor m_descriptor;
};
