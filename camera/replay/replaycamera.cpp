/*
 * Runs a replay device's acquisition loop on a QThread the camera owns. open() must succeed first,
 * because the first frame file fixes the size every later frame has to match. startGrab() then
 * snapshots the folder, scene file and base rate and starts run(). On each interval or trigger,
 * run() checks the unplugged marker, rereads the scene and delivers the current frame scaled by
 * exposure and gain. Setters write atomics, or, for trigger and stop, fields under m_controlMutex
 * that are signalled through m_wake.
 */
#include "camera/replay/replaycamera.h"

#include "camera/camerakinds.h"
#include "camera/replay/replayfolder.h"
#include "params/systemparameters.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <cmath>
#include <opencv2/imgcodecs.hpp>

namespace {

// Share of the full frame rate per frame-rate index, as the industrial cameras use it.
constexpr double kRateFactors[] = {1.0, 0.66, 0.5, 0.33, 0.25, 0.125};
// Six indexes, 0..5; setFrameRate() clamps into this range before waitForFrameTime() indexes the
// table.
constexpr int kRateIndexes = sizeof(kRateFactors) / sizeof(kRateFactors[0]);

cv::Mat readImage(const QString &file)
{
    // IMREAD_ANYCOLOR keeps grey files single-channel and colour files three-channel; a missing or
    // unreadable file yields an empty Mat.
    return cv::imread(QFile::encodeName(file).toStdString(), cv::IMREAD_ANYCOLOR);
}

} // namespace

ReplayCamera::ReplayCamera(const CameraDescriptor &descriptor, QObject *parent)
    : CameraInterface(descriptor, parent)
{ }

ReplayCamera::~ReplayCamera()
{
    shutdown();
}

QString ReplayCamera::kindId() const
{
    return CameraKindId::replay;
}

double ReplayCamera::brightness(int exposure, int gain)
{
    // The factor is exposure/30 times (gain+32)/64: 30 and 32 give 1, 60 and 0 give 2 × 0.5 = 1,
    // and 300 and 64 give 10 × 1.5 = 15, all within the 0..16 clamp.
    const double factor = double(exposure) / kReferenceExposure * (gain + kReferenceGain)
            / (2.0 * kReferenceGain);
    return qBound(0.0, factor, 16.0);
}

bool ReplayCamera::open()
{
    const QString serial = serialNumber();
    const QString folder = ReplayFolder::deviceFolder(serial);
    if (!ReplayFolder::isPlugged(folder))
        return false;
    const QStringList files = ReplayFolder::allFrames(folder);
    if (files.isEmpty())
        return false;
    const cv::Mat first = readImage(files.first());
    if (first.empty()) {
        qWarning("Replay camera %s: cannot read %s", qUtf8Printable(serial),
                 qUtf8Printable(files.first()));
        return false;
    }
    m_size = QSize(first.cols, first.rows);
    // The buffer takes the colour mode that is current at open().
    m_frames.allocate(m_size, m_colorMode);
    m_connected = true;
    return true;
}

void ReplayCamera::close()
{
    stopGrab();
    m_frames.release();
    m_connected = false;
}

bool ReplayCamera::startGrab()
{
    if (!m_connected)
        return false;
    // A second start while running keeps the existing thread and reports success.
    if (m_thread && m_thread->isRunning())
        return true;
    // The thread is only created here; the fields below are set before start(), so run() sees
    // them.
    m_thread.reset(QThread::create([this] { run(); }));
    // The thread keeps to the folder it started in, whatever the working folder becomes.
    m_folder = QFileInfo(ReplayFolder::deviceFolder(serialNumber())).absoluteFilePath();
    m_sceneFile = QFileInfo(ReplayFolder::sceneFile()).absoluteFilePath();
    m_baseRate = ReplayFolder::framesPerSecond();
    m_stopping = false;
    m_thread->start();
    return true;
}

void ReplayCamera::stopGrab()
{
    if (!m_thread)
        return;
    {
        // Setting the flag and waking under the mutex means the wake cannot fall between the
        // thread's check of m_stopping and its wait.
        QMutexLocker locker(&m_controlMutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    // The loop must have ended before its QThread is destroyed by reset().
    m_thread->wait();
    m_thread.reset();
}

void ReplayCamera::shutdown()
{
    stopGrab();
    close();
}

bool ReplayCamera::reconnect()
{
    shutdown();
    // Reopening rereads the folder, so a device whose unplugged marker is gone comes back; failure
    // of either step leaves it disconnected.
    m_connected = open() && startGrab();
    return m_connected;
}

void ReplayCamera::setFrameRate(int index)
{
    m_rateIndex = qBound(0, index, kRateIndexes - 1);
}

void ReplayCamera::setMirror(bool horizontal, bool vertical)
{
    m_mirrorHorizontal = horizontal;
    m_mirrorVertical = vertical;
}

ReplayCamera::Settings ReplayCamera::settings() const
{
    Settings current;
    current.exposure = m_exposure;
    current.gain = m_gain;
    current.sharpness = m_sharpness;
    current.contrast = m_contrast;
    current.gamma = m_gamma;
    current.mirrorHorizontal = m_mirrorHorizontal;
    current.mirrorVertical = m_mirrorVertical;
    current.wideDynamicRange = m_wideDynamicRange;
    current.frameRate = m_rateIndex;
    QMutexLocker locker(&m_controlMutex);
    current.triggerMode = m_triggerMode;
    return current;
}

void ReplayCamera::setTriggerMode(bool external)
{
    QMutexLocker locker(&m_controlMutex);
    m_triggerMode = external;
    // Switching mode discards a trigger that is still pending, so it does not fire at once in the
    // new mode.
    m_triggerPending = false;
    m_wake.wakeAll();
}

void ReplayCamera::softTrigger()
{
    QMutexLocker locker(&m_controlMutex);
    m_triggerPending = true;
    m_wake.wakeAll();
}

void ReplayCamera::loadDefaults(SystemParameters &record, int camera)
{
    // The stored settings of a replay device are those that show its frames unchanged.
    m_exposure = kReferenceExposure;
    m_gain = kReferenceGain;
    // Storing the reference values makes a reloaded record give a brightness factor of exactly 1.
    record.exposeTime[camera] = kReferenceExposure;
    record.adjustPlus[camera] = kReferenceGain;
}

QList<CameraDescriptor> ReplayCamera::enumerate()
{
    QList<CameraDescriptor> found;
    const QStringList serials = ReplayFolder::devices();
    for (int index = 0; index < serials.size(); ++index)
        found << CameraDescriptor::local(CameraKindId::replay, index, serials[index]);
    return found;
}

std::unique_ptr<CameraInterface> ReplayCamera::create(const CameraDescriptor &descriptor)
{
    return std::make_unique<ReplayCamera>(descriptor);
}

void ReplayCamera::run()
{
    // first forces a load on the first pass, even when the scene file is unreadable and so
    // sceneChanged stays false.
    bool first = true;
    bool triggerMode = false;
    bool triggered = false;
    while (waitForFrameTime(&triggerMode, &triggered)) {
        if (!ReplayFolder::isPlugged(m_folder)) {
            qWarning("Replay camera %s: device unplugged", qUtf8Printable(serialNumber()));
            // Returning ends the thread; m_thread stays set until stopGrab() joins it.
            m_connected = false;
            return;
        }
        bool sceneChanged = false;
        followScene(&sceneChanged);
        if (triggerMode && !triggered)
            continue;
        // In free run an unchanged scene redelivers the current frame every interval; in trigger
        // mode each trigger loads a new one.
        if (triggerMode || sceneChanged || first)
            loadNextFrame();
        first = false;
        deliver();
    }
}

bool ReplayCamera::waitForFrameTime(bool *triggerMode, bool *triggered)
{
    // Base 10 fps at index 2 gives 5 fps, a 200 ms wait.
    const double rate = m_baseRate * kRateFactors[m_rateIndex];
    const unsigned long interval = static_cast<unsigned long>(std::lround(1000.0 / rate));
    QMutexLocker locker(&m_controlMutex);
    // A trigger that is already pending skips the wait, because its wakeAll may have come before
    // this thread started waiting.
    if (!m_stopping && !(m_triggerMode && m_triggerPending))
        m_wake.wait(&m_controlMutex, interval);
    *triggerMode = m_triggerMode;
    *triggered = m_triggerMode && m_triggerPending;
    // The flag is cleared in free run too, so a stale trigger does not fire after switching to
    // trigger mode.
    m_triggerPending = false;
    return !m_stopping;
}

void ReplayCamera::followScene(bool *changed)
{
    const std::optional<ReplayScene> scene = ReplayFolder::readScene(m_sceneFile);
    if (!scene) {
        reportOnce(QStringLiteral("the scene file %1 holds no scene").arg(m_sceneFile));
        return;
    }
    *changed = !m_sceneKnown || *scene != m_scene;
    m_scene = *scene;
    m_sceneKnown = true;
}

void ReplayCamera::loadNextFrame()
{
    const QString variant = m_scene.variantFor(serialNumber());
    const QStringList files = ReplayFolder::frames(m_folder, m_scene.scene, variant);
    if (files.isEmpty())
        return;
    // Scenes that fall back to the same frames share one place in them.
    int &next = m_nextFrame[files.first()];
    const QString file = files[next % files.size()];
    next = (next + 1) % files.size();
    const cv::Mat image = readImage(file);
    // A frame of the wrong size is skipped but has already advanced the counter; m_source keeps
    // the previous frame.
    if (image.cols != m_size.width() || image.rows != m_size.height()) {
        reportOnce(QStringLiteral("%1 is not a %2 x %3 image")
                           .arg(file)
                           .arg(m_size.width())
                           .arg(m_size.height()));
        return;
    }
    convertToFrameFormat(image, m_colorMode, m_source);
    m_outputValid = false;
}

void ReplayCamera::deliver()
{
    if (m_source.empty())
        return;
    const double factor = brightness(m_exposure, m_gain);
    // Rescaling runs only for a new source or a new factor; convertTo saturates 8-bit values above
    // 255.
    if (!m_outputValid || factor != m_outputBrightness) {
        m_source.convertTo(m_output, -1, factor);
        m_outputBrightness = factor;
        m_outputValid = true;
    }
    m_frames.store(m_output);
}

void ReplayCamera::reportOnce(const QString &message)
{
    // m_reported is never cleared, so each distinct message is logged once per camera object.
    if (m_reported.contains(message))
        return;
    m_reported.insert(message);
    qWarning("Replay camera %s: %s", qUtf8Printable(serialNumber()), qUtf8Printable(message));
}
