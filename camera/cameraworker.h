#pragma once

#include "camera/camerasettings.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <atomic>
#include <memory>

class CameraInterface;

// What the GUI thread reads of a camera without waiting for it: written by the camera's thread.
struct CameraState
{
    std::atomic<bool> connected {true};
    std::atomic<bool> grabbing {false};
    std::atomic<int> frameRate {0};
};

// What a camera is, read once from the adapter after it opened; the GUI thread keeps a copy.
struct CameraIdentity
{
    QString serial;
    QString kindId;
    QSize imageSize;
    bool colorMode = false;
    int cameraType = 0;

    static CameraIdentity of(const CameraInterface &camera);
};

// The part of a CameraChannel that lives on the camera's own thread and is the only caller of
// the adapter's operations (but grabFrame, which the GUI thread calls): a camera library call
// that hangs for seconds, as one to a camera that vanished from the network does, holds this
// thread and nothing else.
//
// Settings requests from the GUI thread are merged until this thread takes them, so the latest
// value of each setting wins and a stuck camera does not pile up stale ones. Supervision polls
// the adapter every kLossPollMs: a camera that is grabbing, delivers nothing and no longer
// reports a connection is lost at once; it is shut down and reconnected, the first attempt at
// once and then one every kReconnectPauseMs after the previous attempt ended.
class CameraWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLossPollMs = 100;
    static constexpr int kReconnectPauseMs = 1000;
    static constexpr int kFrameRateIntervalMs = 1000;

    CameraWorker(int position, std::unique_ptr<CameraInterface> camera, CameraState &state);
    ~CameraWorker() override;

    CameraInterface *camera() const { return m_camera.get(); }

    // Any thread: merges settings into the pending request and makes sure this thread applies
    // it. all: the whole sequence of a freshly opened camera (trigger off, grabbing restarted),
    // which replaces the flags requested before it; else the settings named by flags
    // (CameraSetting).
    void requestSettings(bool all, int flags, const CameraSettings &values);

    // The rest run on the camera's thread.
    bool open();
    void startSupervision();
    void softTrigger();
    void whiteBalanceOnce();
    void autoAdjust(bool on);
    // record is a copy of the record the defaults are read back into.
    void loadDefaults(SystemParameters record);
    // Stops the camera for good: no supervision, no reconnection.
    void shutdown();
    // shutdown(), then the adapter is destroyed on this thread and the thread's loop ends.
    void finish();

signals:
    // lossCount counts this camera's losses since start, from 1.
    void sigLost(int lossCount);
    void sigReconnected();
    void sigFrameRate(int frames);
    void sigDefaultsLoaded(const CameraSettings &loaded);

private:
    void applyPending();
    void applyAll();
    void applyFlags(int flags);
    void poll();
    void reconnect();
    // Not lost and not shut down: the device may be called.
    bool reachable() const { return m_camera && !m_lost && !m_shutDown; }

    const int m_position;
    std::unique_ptr<CameraInterface> m_camera;
    CameraState &m_state;

    // Shared with the GUI thread under m_pendingMutex.
    QMutex m_pendingMutex;
    bool m_applyPosted = false;
    bool m_pendingAll = false;
    int m_pendingFlags = 0;
    CameraSettings m_pendingValues;

    // Camera thread only.
    CameraSettings m_settings;
    QTimer m_poll;
    QElapsedTimer m_rateClock;
    QElapsedTimer m_sinceAttempt;
    int m_framesCounted = 0;
    bool m_grabbing = false;
    bool m_lost = false;
    bool m_shutDown = false;
    int m_lossCount = 1;
};
