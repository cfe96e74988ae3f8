#pragma once

#include "params/systemparameters.h"

#include <array>
#include <opencv2/core/mat.hpp>

// The hand-over area between the detection cycle (GUI thread) and the alarm-image writer: one
// image slot per camera, detection and kind with its pending flag, and per camera and detection
// the number of the first failed region. Everything here is guarded by imageQueueMutex(), held
// only for the copy of one image. A slot's buffer is allocated when it is first used; a newer
// image stored before the writer took the older one replaces it.
class AlarmImageQueue
{
public:
    enum Kind { Ng = 0, Ok = 1 };

    struct Snapshot
    {
        bool ngPending = false;
        bool okPending = false;
        int failedRegion = 0;
    };

    // The area the cycle and the writer share.
    static AlarmImageQueue &instance();
    AlarmImageQueue() = default;
    AlarmImageQueue(const AlarmImageQueue &) = delete;
    AlarmImageQueue &operator=(const AlarmImageQueue &) = delete;

    // Copies the annotated image (grey is widened to 32 bits) into its slot; with pending set
    // the writer takes it on its next pass, otherwise it waits for setPending.
    void store(int camera, int detection, Kind kind, const cv::Mat &image, bool pending = true);
    void setPending(int camera, int detection, Kind kind);
    bool isPending(int camera, int detection, Kind kind) const;
    // Notes the 1-based number of the first failed region of an NG image being drawn; a number
    // already noted is kept.
    void noteFailedRegion(int camera, int detection, int region);

    // Writer side.
    Snapshot snapshot(int camera, int detection) const;
    // Copies a pending image into image and clears its flag; false when nothing is pending.
    // Taking an NG image also hands out and resets the failed-region number in failedRegion.
    bool take(int camera, int detection, Kind kind, cv::Mat &image, int *failedRegion = nullptr);

private:
    struct Slot
    {
        cv::Mat image;
        bool pending = false;
    };
    static int pairIndex(int camera, int detection) { return camera * kDetections + detection; }
    Slot &slot(int camera, int detection, Kind kind)
    {
        return m_slots[2 * pairIndex(camera, detection) + kind];
    }

    std::array<Slot, 2 * kCameraPositions * kDetections> m_slots;
    std::array<int, kCameraPositions * kDetections> m_failedRegion {};
};
