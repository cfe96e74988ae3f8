/*
 * A scriptable CameraInterface for tests. Every instance reads the devices() table of the same
 * program, and each grab or connection call reports whatever the public fields (newFrame,
 * frameValue, framesPerPoll, reconnects) currently hold. Calls pass through log(), which records
 * them under m_mutex and can block a caller whose operation is listed by holdAt() until release(),
 * so a test can freeze the camera's thread at a chosen step and read calls() meanwhile.
 */
#include "fakecamera.h"

// One table per program, keyed by kind id. Tests fill it, and open() and enumerate() read it.
QHash<QString, QList<FakeDevice>> &FakeCamera::devices()
{
    static QHash<QString, QList<FakeDevice>> table;
    return table;
}

// Appends the kind id on every enumerate() call, duplicates included, so tests can see which kinds
// were listed and how often.
QStringList &FakeCamera::enumerated()
{
    static QStringList kinds;
    return kinds;
}

// The factory makes a camera whose descriptor holds only the kind id.
CameraKind FakeCamera::kind(const QString &kindId, int maskBit, bool configured)
{
    return {maskBit,
            [kindId] {
                CameraDescriptor prototype;
                prototype.kindId = kindId;
                return std::make_unique<FakeCamera>(prototype);
            },
            configured};
}

FakeCamera::FakeCamera(const CameraDescriptor &descriptor) : CameraInterface(descriptor) { }

QStringList FakeCamera::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

void FakeCamera::clearCalls()
{
    QMutexLocker locker(&m_mutex);
    m_calls.clear();
}

void FakeCamera::holdAt(const QStringList &operations)
{
    QMutexLocker locker(&m_mutex);
    m_holdAt = operations;
}

// Clearing the list before waking makes every waiting log() call find its operation gone and
// return.
void FakeCamera::release()
{
    QMutexLocker locker(&m_mutex);
    m_holdAt.clear();
    m_released.wakeAll();
}

// The call is recorded before any wait, so a test sees that it arrived while it is held. The
// operation is the first word of the call. wait() releases the mutex, so calls() and release() can
// run meanwhile, and the loop checks again after each wake.
void FakeCamera::log(const QString &call)
{
    QMutexLocker locker(&m_mutex);
    m_calls << call;
    const QString operation = call.section(QLatin1Char(' '), 0, 0);
    while (m_holdAt.contains(operation)) {
        m_held = true;
        m_released.wait(&m_mutex);
    }
    m_held = false;
}

// Opens only if this kind has a device with the same serial, and then returns that device's opens
// flag; an unknown serial fails.
bool FakeCamera::open()
{
    log(QStringLiteral("open"));
    for (const FakeDevice &device : devices().value(kindId())) {
        if (device.serial == serialNumber())
            return device.opens;
    }
    return false;
}

bool FakeCamera::startGrab()
{
    log(QStringLiteral("startGrab"));
    return true;
}

void FakeCamera::shutdown()
{
    log(QStringLiteral("shutdown"));
}

bool FakeCamera::reconnect()
{
    log(QStringLiteral("reconnect"));
    // The outcome comes from reconnects at the moment of the call and also becomes the connected
    // state.
    connected = reconnects.load();
    return connected;
}

// With framesPerPoll at 0 it reports no frames.
bool FakeCamera::takeFrameCount(int &frames)
{
    frames = framesPerPoll;
    return frames != 0;
}

// Each frame is 4 by 8 bytes filled with frameValue. newFrame is consumed, so one raised flag
// yields exactly one frame.
bool FakeCamera::grabFrame(cv::Mat &destination)
{
    if (!newFrame)
        return false;
    destination.create(4, 8, CV_8UC1);
    destination.setTo(int(frameValue));
    newFrame = false;
    return true;
}

QList<CameraDescriptor> FakeCamera::enumerate()
{
    enumerated() << kindId();
    QList<CameraDescriptor> found;
    const QList<FakeDevice> kindDevices = devices().value(kindId());
    // One descriptor per device of this kind, numbered by its position in the table.
    for (int index = 0; index < kindDevices.size(); ++index)
        found << CameraDescriptor::local(kindId(), index, kindDevices[index].serial);
    return found;
}

std::unique_ptr<CameraInterface> FakeCamera::create(const CameraDescriptor &descriptor)
{
    return std::make_unique<FakeCamera>(descriptor);
}
