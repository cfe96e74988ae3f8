/*
 * Implements the shared hand-over area. Every method holds imageQueueMutex() for its whole body,
 * so the cycle's store, setPending and noteFailedRegion never interleave with the writer's
 * snapshot and take. Slots are laid out as 2 × (camera × kDetections + detection) + kind; for
 * example, camera 1, detection 2, Ok is slot 2 × 10 + 1 = 21.
 */
#include "records/alarmimagequeue.h"

#include "base/globals.h"

#include <QMutexLocker>
#include <opencv2/imgproc.hpp>

AlarmImageQueue &AlarmImageQueue::instance()
{
    static AlarmImageQueue queue;
    return queue;
}

void AlarmImageQueue::store(int camera, int detection, Kind kind, const cv::Mat &image,
                            bool pending)
{
    QMutexLocker locker(&imageQueueMutex());
    Slot &target = slot(camera, detection, kind);
    // copyTo and cvtColor reuse the slot's buffer while the frame size stays the same.
    if (image.channels() == 1)
        cv::cvtColor(image, target.image, cv::COLOR_GRAY2BGRA);
    else
        image.copyTo(target.image);
    // The flag is only ever raised here. A store with pending false that replaces a still-pending
    // image leaves the new image pending.
    target.pending = target.pending || pending;
}

void AlarmImageQueue::setPending(int camera, int detection, Kind kind)
{
    QMutexLocker locker(&imageQueueMutex());
    Slot &target = slot(camera, detection, kind);
    // The flag follows whether an image was ever stored, so take never hands out an empty Mat for
    // a slot that was never filled.
    target.pending = !target.image.empty();
}

bool AlarmImageQueue::isPending(int camera, int detection, Kind kind) const
{
    QMutexLocker locker(&imageQueueMutex());
    // Indexes m_slots directly because slot() is not const.
    return m_slots[2 * pairIndex(camera, detection) + kind].pending;
}

void AlarmImageQueue::noteFailedRegion(int camera, int detection, int region)
{
    QMutexLocker locker(&imageQueueMutex());
    int &noted = m_failedRegion[pairIndex(camera, detection)];
    // 0 means that nothing is noted, which is why region numbers are 1-based. Only the first
    // region survives until take of the Ng image resets it.
    if (noted == 0)
        noted = region;
}

AlarmImageQueue::Snapshot AlarmImageQueue::snapshot(int camera, int detection) const
{
    QMutexLocker locker(&imageQueueMutex());
    const int pair = pairIndex(camera, detection);
    // Both flags and the region are read under one lock, so they agree with each other.
    return {m_slots[2 * pair + Ng].pending, m_slots[2 * pair + Ok].pending, m_failedRegion[pair]};
}

bool AlarmImageQueue::take(int camera, int detection, Kind kind, cv::Mat &image, int *failedRegion)
{
    QMutexLocker locker(&imageQueueMutex());
    Slot &source = slot(camera, detection, kind);
    if (!source.pending)
        return false;
    // The slot keeps its own buffer for the next store.
    source.image.copyTo(image);
    source.pending = false;
    // failedRegion may be null; the number is reset anyway, so the next NG image starts with none
    // noted.
    if (kind == Ng) {
        int &noted = m_failedRegion[pairIndex(camera, detection)];
        if (failedRegion)
            *failedRegion = noted;
        noted = 0;
    }
    return true;
}
