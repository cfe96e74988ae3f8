#pragma once

#include "camera/camerainterface.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <opencv2/core/mat.hpp>

struct SystemParameters;

// One camera at one screen position, as the cycle and the camera view use it: the opened
// adapter, the frame buffer the cycle reads, the frame counter, and the once-a-second
// supervision that shows the frame rate, notices a lost camera and reconnects it.
//
// Lives on the GUI thread. Operation-record lines leave through sigRecord.
class CameraChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSupervisionIntervalMs = 1000;
    // Characters of the serial the binding table keeps.
    static constexpr int kSerialLimit = 99;

    // camera is open; parameters is the record its settings come from (the live one).
    CameraChannel(int position, std::unique_ptr<CameraInterface> camera,
                  const SystemParameters &parameters, QObject *parent = nullptr);
    ~CameraChannel() override;

    int position() const { return m_position; }
    CameraInterface *camera() const { return m_camera.get(); }
    QString serialNumber() const { return m_serial; }
    // Cleared when the supervision finds the camera lost, set again when it reconnects.
    bool isConnected() const { return m_connected; }
    bool isGrabbing() const { return m_grabbing; }
    // Frames counted by the last supervision tick.
    int frameRate() const { return m_frameRate; }

    // Pushes this position's stored settings to the camera and (re)starts grabbing.
    void applyCameraParameters();
    // Sets the settings named by flags (CameraSetting) from record at this position: the
    // settings screens preview an edit copy and put the live record back.
    void applySettings(int flags, const SystemParameters &record);

    // Frame intake: copies the camera's newest frame into frame(); a new frame increments the
    // frame counter. True when the frame is new.
    bool grabFrame();
    const cv::Mat &frame() const { return m_frame; }
    quint64 frameCounter() const { return m_frameCounter; }

    // Runs superviseCamera() every second from now on.
    void startSupervision();

public slots:
    void superviseCamera();

signals:
    void sigRecord(const QString &text);
    void sigConnectionChanged(bool connected);
    void sigFrameRate(int frames);

private:
    void reconnect();
    QString lossLine() const;

    const int m_position;
    std::unique_ptr<CameraInterface> m_camera;
    const SystemParameters &m_parameters;
    const QString m_serial;
    bool m_connected = true;
    bool m_grabbing = false;
    int m_lossCount = 1;
    int m_frameRate = 0;
    cv::Mat m_frame;
    quint64 m_frameCounter = 0;
    QTimer m_supervision;
};
