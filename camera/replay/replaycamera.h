#pragma once

#include "camera/camerainterface.h"
#include "camera/framebuffer.h"
#include "camera/replay/replayscene.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>
#include <atomic>

class QThread;

// A camera that serves a folder of recorded or generated frames as a real device would (see
// ReplayFolder for the layout). It is found by enumeration with the folder name as its serial,
// delivers frames of the folder's size from its own thread, and follows the scene the machine
// simulator writes: in free run it shows the next frame of a scene, in name order and looping,
// each time the scene changes and repeats it until the next change; with the trigger on, each
// soft trigger shows the next frame. Exposure and gain change the brightness; the other settings
// change nothing but are kept and read back with settings(). The "unplugged" marker in the
// folder drops the connection as a pulled cable would.
class ReplayCamera : public CameraInterface
{
    Q_OBJECT

public:
    // Exposure and gain at which frames are shown as stored.
    static constexpr int kReferenceExposure = 30;
    static constexpr int kReferenceGain = 32;

    // The settings the device was last given, as a real device reports them when read back.
    struct Settings
    {
        int exposure = kReferenceExposure;
        int gain = kReferenceGain;
        int sharpness = 0;
        int contrast = 0;
        int gamma = 0;
        bool mirrorHorizontal = false;
        bool mirrorVertical = false;
        bool wideDynamicRange = false;
        bool triggerMode = false;
        int frameRate = 0;
    };

    explicit ReplayCamera(const CameraDescriptor &descriptor = {}, QObject *parent = nullptr);
    ~ReplayCamera() override;

    bool open() override;
    void close() override;
    bool startGrab() override;
    void stopGrab() override;
    void shutdown() override;
    bool reconnect() override;
    QJsonObject autoAdjust(bool) override { return {}; }
    void setExposure(int milliseconds) override { m_exposure = milliseconds; }
    void setGain(int gain) override { m_gain = gain; }
    void setSharpness(int sharpness) override { m_sharpness = sharpness; }
    void setContrast(int contrast) override { m_contrast = contrast; }
    void setGamma(int gamma) override { m_gamma = gamma; }
    void setWideDynamicRange(bool on) override { m_wideDynamicRange = on; }
    void whiteBalanceOnce() override { }
    void setAutoExposure(bool) override { }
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
    QString serialNumber() const override { return m_descriptor.serial; }
    bool grabFrame(cv::Mat &destination) override { return m_frames.take(destination); }
    void loadDefaults(SystemParameters &record, int camera) override;
    QList<CameraDescriptor> enumerate() override;
    std::unique_ptr<CameraInterface> create(const CameraDescriptor &descriptor) override;
    int cameraType() const override { return 1; }
    bool isConnected() const override { return m_connected; }

    // The brightness factor of an exposure in milliseconds and a gain on the 0..64 scale.
    static double brightness(int exposure, int gain);

    Settings settings() const;

private:
    // The acquisition thread.
    void run();
    // Waits for the next frame time or a trigger; false when asked to stop. triggered tells
    // whether a trigger is due in trigger mode.
    bool waitForFrameTime(bool *triggerMode, bool *triggered);
    void followScene(bool *changed);
    void loadNextFrame();
    void deliver();
    void reportOnce(const QString &message);

    bool m_colorMode = false;
    QSize m_size {1920, 1080};
    FrameBuffer m_frames;
    std::atomic<bool> m_connected {false};
    std::atomic<int> m_exposure {kReferenceExposure};
    std::atomic<int> m_gain {kReferenceGain};
    std::atomic<int> m_rateIndex {0};
    // Kept only to be read back, from any thread; frames do not depend on them.
    std::atomic<int> m_sharpness {0};
    std::atomic<int> m_contrast {0};
    std::atomic<int> m_gamma {0};
    std::atomic<bool> m_mirrorHorizontal {false};
    std::atomic<bool> m_mirrorVertical {false};
    std::atomic<bool> m_wideDynamicRange {false};
    // Read when grabbing starts: the device folder, the scene file and the frame rate of
    // free run at index 0.
    QString m_folder;
    QString m_sceneFile;
    double m_baseRate = 10;

    // Shared with the acquisition thread.
    mutable QMutex m_controlMutex;
    QWaitCondition m_wake;
    bool m_stopping = false;
    bool m_triggerMode = false;
    bool m_triggerPending = false;
    std::unique_ptr<QThread> m_thread;

    // Acquisition thread only.
    ReplayScene m_scene;
    bool m_sceneKnown = false;
    QHash<QString, int> m_nextFrame;
    cv::Mat m_source;
    cv::Mat m_output;
    bool m_outputValid = false;
    double m_outputBrightness = 1;
    QSet<QString> m_reported;
};
