/*
 * Runs one camera's adapter on the camera's thread. The GUI thread posts setting requests, which
 * are merged under a mutex and applied by a single queued applyPending; commands go to the adapter
 * only when it is reachable. A timer polls the adapter's frame count, publishes the frame rate,
 * and on a loss shuts the adapter down and retries reconnection, reapplying the kept settings
 * before marking the camera connected again. The CameraState it writes belongs to the channel and
 * is read by the GUI thread; finish ends the adapter and the thread.
 */
#include "camera/cameraworker.h"

#include "camera/camerainterface.h"
#include "params/parameterchanges.h"

#include <QMutexLocker>
#include <QThread>

CameraIdentity CameraIdentity::of(const CameraInterface &camera)
{
    return {camera.serialNumber(), camera.kindId(), camera.imageSize(), camera.colorMode(),
            camera.cameraType()};
}

CameraWorker::CameraWorker(int position, std::unique_ptr<CameraInterface> camera,
                           CameraState &state)
    : m_position(position), m_camera(std::move(camera)), m_state(state), m_poll(this)
{
    // The timer is the worker's child, so it moves with it to the camera's thread.
    m_poll.setInterval(kLossPollMs);
    connect(&m_poll, &QTimer::timeout, this, &CameraWorker::poll);
}

CameraWorker::~CameraWorker() = default;

void CameraWorker::requestSettings(bool all, int flags, const CameraSettings &values)
{
    QMutexLocker locker(&m_pendingMutex);
    // A full set replaces anything pending, partial requests included. Partial requests
    // accumulate: exposure, then gain, before the apply runs gives one applyPending with both
    // flags.
    if (all) {
        m_pendingAll = true;
        m_pendingFlags = 0;
        m_pendingValues = values;
    } else {
        m_pendingFlags |= flags;
        m_pendingValues.take(flags, values);
    }
    // Only one apply is queued at a time; later requests join it.
    if (m_applyPosted)
        return;
    m_applyPosted = true;
    QMetaObject::invokeMethod(this, &CameraWorker::applyPending, Qt::QueuedConnection);
}

void CameraWorker::applyPending()
{
    bool all = false;
    int flags = 0;
    {
        QMutexLocker locker(&m_pendingMutex);
        all = m_pendingAll;
        flags = m_pendingFlags;
        // The settings are kept even when the camera cannot take them now.
        if (all)
            m_settings = m_pendingValues;
        else
            m_settings.take(flags, m_pendingValues);
        m_pendingAll = false;
        m_pendingFlags = 0;
        m_applyPosted = false;
    }
    // A lost camera gets the settings when it comes back.
    if (!reachable())
        return;
    // When a full set and later partial requests are both pending, the partials are already in the
    // values applyAll sends, and applyFlags sends them once more.
    if (all)
        applyAll();
    if (flags)
        applyFlags(flags);
}

void CameraWorker::applyAll()
{
    CameraInterface &camera = *m_camera;
    const CameraSettings &s = m_settings;
    // The full set always starts in free run; external trigger is set only through the TriggerMode
    // flag.
    camera.setTriggerMode(false);
    camera.setExposure(s.exposure);
    camera.setGain(s.gain);
    camera.setContrast(s.contrast);
    camera.setSharpness(s.sharpness);
    camera.setGamma(s.gamma);
    camera.setWideDynamicRange(s.wideDynamicRange);
    camera.setAutoExposure(s.autoExposure);
    // The frame rate is set while grabbing is stopped, and the grabbing flags stay down for that
    // span.
    m_grabbing = false;
    m_state.grabbing = false;
    camera.stopGrab();
    camera.setFrameRate(s.frameRate);
    m_grabbing = true;
    m_state.grabbing = true;
    camera.startGrab();
    camera.setMirror(s.mirrorHorizontal, s.mirrorVertical);
}

void CameraWorker::applyFlags(int flags)
{
    CameraInterface &camera = *m_camera;
    const CameraSettings &s = m_settings;
    if (flags & CameraSetting::Exposure)
        camera.setExposure(s.exposure);
    if (flags & CameraSetting::Gain)
        camera.setGain(s.gain);
    if (flags & CameraSetting::Sharpness)
        camera.setSharpness(s.sharpness);
    if (flags & CameraSetting::Contrast)
        camera.setContrast(s.contrast);
    if (flags & CameraSetting::Gamma)
        camera.setGamma(s.gamma);
    if (flags & CameraSetting::Mirror)
        camera.setMirror(s.mirrorHorizontal, s.mirrorVertical);
    if (flags & CameraSetting::WideDynamicRange)
        camera.setWideDynamicRange(s.wideDynamicRange);
    if (flags & CameraSetting::TriggerMode)
        camera.setTriggerMode(s.externalTrigger);
    if (flags & CameraSetting::FrameRate)
        camera.setFrameRate(s.frameRate);
}

bool CameraWorker::open()
{
    const bool opened = m_camera->open();
    m_state.connected = opened;
    return opened;
}

void CameraWorker::startSupervision()
{
    if (m_shutDown || m_poll.isActive())
        return;
    m_framesCounted = 0;
    m_rateClock.start();
    m_poll.start();
}

void CameraWorker::poll()
{
    int frames = 0;
    const bool delivering = m_camera->takeFrameCount(frames);
    m_framesCounted += frames;
    // Frames are summed until kFrameRateIntervalMs has passed, then published as the rate and the
    // sum restarts.
    if (m_rateClock.hasExpired(kFrameRateIntervalMs)) {
        m_rateClock.restart();
        m_state.frameRate = m_framesCounted;
        emit sigFrameRate(m_framesCounted);
        m_framesCounted = 0;
    }

    // While the camera is lost, a new attempt is made once kReconnectPauseMs has passed since the
    // last one ended.
    if (m_lost) {
        if (m_sinceAttempt.hasExpired(kReconnectPauseMs))
            reconnect();
        return;
    }
    // Silence alone is not a loss: a triggered camera waits for its trigger.
    if (delivering || !m_grabbing || m_camera->isConnected())
        return;
    // The GUI thread knows before the camera is shut down, which may take seconds.
    m_lost = true;
    m_state.connected = false;
    // The loss number sent is the count before this loss, 0 for the first.
    emit sigLost(m_lossCount++);
    m_camera->shutdown();
    // The first reconnection attempt follows the shutdown at once.
    reconnect();
}

void CameraWorker::reconnect()
{
    const bool back = m_camera->reconnect();
    // The pause runs from the end of an attempt, however long the attempt took.
    m_sinceAttempt.start();
    if (!back)
        return;
    m_lost = false;
    // applyAll also restarts grabbing, and it runs before connected is set, so the GUI thread
    // never sees the camera connected without its settings.
    applyAll();
    m_state.connected = true;
    emit sigReconnected();
}

void CameraWorker::softTrigger()
{
    if (reachable())
        m_camera->softTrigger();
}

void CameraWorker::whiteBalanceOnce()
{
    if (reachable())
        m_camera->whiteBalanceOnce();
}

void CameraWorker::autoAdjust(bool on)
{
    if (reachable())
        m_camera->autoAdjust(on);
}

// The record is a copy, so the adapter writes into it and not into the GUI thread's record; only
// the five values read back are kept in the settings.
void CameraWorker::loadDefaults(SystemParameters record)
{
    if (!reachable()) {
        qWarning("Camera %d is not connected: its defaults are not loaded", m_position + 1);
        return;
    }
    m_camera->loadDefaults(record, m_position);
    const CameraSettings loaded = CameraSettings::fromRecord(record, m_position);
    m_settings.take(CameraSetting::Exposure | CameraSetting::Gain | CameraSetting::Sharpness
                            | CameraSetting::Contrast | CameraSetting::Gamma,
                    loaded);
    emit sigDefaultsLoaded(loaded);
}

void CameraWorker::shutdown()
{
    // The timer stops first so no loss is detected during the shutdown, and m_shutDown keeps
    // startSupervision from starting it again.
    m_poll.stop();
    m_shutDown = true;
    m_grabbing = false;
    m_state.grabbing = false;
    if (m_camera)
        m_camera->shutdown();
}

void CameraWorker::finish()
{
    shutdown();
    // The adapter is destroyed on this thread, before its event loop is told to quit.
    m_camera.reset();
    QThread::currentThread()->quit();
}
