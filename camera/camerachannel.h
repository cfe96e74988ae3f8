#pragma once

#include "camera/camerainterface.h"
#include "camera/camerasettings.h"
#include "camera/cameraworker.h"

#include <QObject>
#include <QThread>
#include <memory>
#include <opencv2/core/mat.hpp>

struct SystemParameters;

// One camera at one screen position, as the cycle and the camera view use it: the frame the
// cycle reads, the frame counter, the connection state, and the camera's own thread, which
// makes every call to the adapter, supervises it, notices a loss and reconnects it.
//
// The channel lives on the GUI thread and never waits for the camera there, but in open() at
// start-up: settings and commands are handed to the camera's thread and carried out in order
// (settings merged, the latest value of each winning); frames are taken from the adapter's
// frame buffer, which holds its lock only for the copy of one frame; the connection state is
// what the camera's thread last found. Losses and reconnections are announced through
// sigConnectionChanged, operation-record lines through sigRecord.
class CameraChannel : public QObject
{
    Q_OBJECT

public:
    // Characters of the serial the binding table keeps.
    static constexpr int kSerialLimit = 99;

    // camera is open, or is opened with open(); parameters is the live record the stored
    // settings come from.
    CameraChannel(int position, std::unique_ptr<CameraInterface> camera,
                  const SystemParameters &parameters, QObject *parent = nullptr);
    // Shuts the camera down on its thread and waits for that thread to end.
    ~CameraChannel() override;

    // Start-up: opens the camera on its thread and waits for the answer, since which cameras
    // open decides the screen positions before anything runs. The one call that waits.
    bool open();

    int position() const { return m_position; }
    QString serialNumber() const { return m_serial; }
    QString kindId() const { return m_identity.kindId; }
    QSize imageSize() const { return m_identity.imageSize; }
    bool colorMode() const { return m_identity.colorMode; }
    // 0 simulated, 1 visible, 2 thermal.
    int cameraType() const { return m_identity.cameraType; }
    // The adapter, for reading back what a device was told. It lives on the camera's thread:
    // its operations are called there, never through this.
    CameraInterface *device() const { return m_device; }

    // What the camera's thread last found; cleared the moment it finds the camera lost, set
    // again once it is reconnected and has its settings back.
    bool isConnected() const { return m_state.connected; }
    bool isGrabbing() const { return m_state.grabbing; }
    // Frames counted over the last second.
    int frameRate() const { return m_state.frameRate; }

    // Pushes this position's stored settings to the camera and (re)starts grabbing.
    void applyCameraParameters();
    // Sets the settings named by flags (CameraSetting) from record at this position: the
    // settings screens preview an edit copy and put the live record back.
    void applySettings(int flags, const SystemParameters &record);
    void softTrigger();
    void whiteBalanceOnce();
    void autoAdjust(bool on);
    // Reloads the device's stored settings; sigDefaultsLoaded answers with record's values at
    // this position as the device gave them back.
    void loadDefaults(const SystemParameters &record);
    // Stops the camera for good, before the program ends.
    void shutdown();

    // Frame intake: copies the camera's newest frame into frame(); a new frame increments the
    // frame counter. True when the frame is new.
    bool grabFrame();
    const cv::Mat &frame() const { return m_frame; }
    quint64 frameCounter() const { return m_frameCounter; }

    // Supervises the camera from now on: frame rate, loss and reconnection.
    void startSupervision();

signals:
    void sigRecord(const QString &text);
    void sigConnectionChanged(bool connected);
    void sigFrameRate(int frames);
    void sigDefaultsLoaded(const CameraSettings &loaded);

private:
    // Runs call on the camera's thread, after the requests made before it.
    template<typename Call>
    void post(Call call);
    void takeIdentity(const CameraIdentity &identity);
    QString lossLine(int lossCount) const;

    const int m_position;
    const SystemParameters &m_parameters;
    CameraInterface *const m_device;
    CameraIdentity m_identity;
    QString m_serial;
    CameraState m_state;
    QThread m_thread;
    std::unique_ptr<CameraWorker> m_worker;
    cv::Mat m_frame;
    quint64 m_frameCounter = 0;
};
