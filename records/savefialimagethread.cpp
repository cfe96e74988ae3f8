/*
 * Runs the alarm-image writer: run() repeats writePending and an idle pause until interruption is
 * requested. Each pass walks every camera and detection, takes at most one NG and one OK image
 * from the queue into the reused m_image, and writeImage prunes the target folder before saving
 * under a name nothing else uses. pause sleeps in slices of at most 20 ms, so stop(), which
 * requests interruption and then waits, is not held up by a one-second pause. The folder maxima
 * are read once, in the constructor.
 */
#include "records/savefialimagethread.h"

#include "base/clock.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "params/systemparameters.h"
#include "records/imagearchive.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

constexpr int kPauseStepMs = 20;

// The alarm name for now; when a file of that name exists (two images of one folder within a
// second) a counter keeps the older one from being replaced.
QString freePath(const QString &folder, int failedRegion)
{
    const QDir dir(folder);
    const QString name = DataFolders::alarmImageName(Clock::now(), failedRegion);
    QString path = dir.absoluteFilePath(name);
    for (int copy = 2; QFile::exists(path); ++copy)
        path = dir.absoluteFilePath(QStringLiteral("%1-%2.jpg").arg(name.chopped(4)).arg(copy));
    return path;
}

} // namespace

SaveFialImageThread::SaveFialImageThread(AlarmImageQueue &queue, const SystemParameters &parameters,
                                         QObject *parent)
    : QThread(parent), m_queue(queue)
{
    setObjectName(QStringLiteral("SaveFialImageThread"));
    m_ngMaximum = parameters.ngImageRecords;
    m_okMaximum = parameters.okImageRecords;
}

SaveFialImageThread::~SaveFialImageThread()
{
    // Stops the loop before the thread object goes away.
    stop();
}

void SaveFialImageThread::stop()
{
    requestInterruption();
    // Returns once run() sees the request: pauses end at once, but a pass under way still writes
    // the images it takes.
    wait();
}

void SaveFialImageThread::run()
{
    while (!isInterruptionRequested()) {
        writePending();
        pause(m_pauses.idleMs);
    }
}

int SaveFialImageThread::writePending()
{
    int written = 0;
    for (int camera = 0; camera < cameraCount; ++camera) {
        for (int detection = 0; detection < detectionCount; ++detection) {
            // Taken before either take, so ngPending tells whether an NG image was waiting at that
            // moment; the OK image is paired on this.
            const AlarmImageQueue::Snapshot snapshot = m_queue.snapshot(camera, detection);
            int failedRegion = 0;
            if (snapshot.ngPending
                && m_queue.take(camera, detection, AlarmImageQueue::Ng, m_image, &failedRegion)) {
                written += writeImage(camera, detection, false, false, failedRegion);
                // The longer pause when an OK image also waits keeps the pair's time-based names a
                // second apart.
                pause(snapshot.okPending ? m_pauses.beforePairedOkMs : m_pauses.afterImageMs);
            }
            if (m_queue.take(camera, detection, AlarmImageQueue::Ok, m_image)) {
                // A re-check that passed: the OK image belongs beside the NG image it clears.
                const bool paired = snapshot.ngPending;
                // A paired OK image goes to the NG folder with the NG image's failed region; an OK
                // image on its own goes to the OK folder with region 0.
                written += writeImage(camera, detection, true, !paired, paired ? failedRegion : 0);
                pause(m_pauses.afterImageMs);
            }
        }
    }
    return written;
}

bool SaveFialImageThread::writeImage(int camera, int detection, bool okImage, bool toOkFolder,
                                     int failedRegion)
{
    const int maximum = toOkFolder ? m_okMaximum : m_ngMaximum;
    const QString folder = DataFolders::alarmFolder(camera, detection, toOkFolder);
    // A maximum below 1 keeps nothing: the image is dropped and logged.
    if (maximum < 1) {
        qWarning("Alarm image dropped: %s keeps no images", qPrintable(folder));
        return false;
    }
    // Room for the new image first, so that a full folder never holds more than its maximum.
    ImageArchive::pruneAlarmImages(folder, maximum - 1);
    // With a maximum of 100 and a full folder, pruning leaves the 99 newest, so the folder again
    // holds 100 after this save.
    const QString path = freePath(folder, failedRegion);
    QString error;
    if (!ImageArchive::saveImage(path, m_image, &error)) {
        qWarning("Alarm image not saved: %s", qPrintable(error));
        return false;
    }
    // Emitted only after the image is on disk, from the writer thread.
    emit sigImageSaved(camera, detection, okImage, path);
    return true;
}

void SaveFialImageThread::pause(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired() && !isInterruptionRequested())
        QThread::msleep(std::clamp<qint64>(deadline.remainingTime(), 0, kPauseStepMs));
}

#include "moc_savefialimagethread.cpp"
