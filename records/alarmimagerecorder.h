#pragma once

#include "params/systemparameters.h"

#include <array>

class AlarmImageQueue;

// Decides which judged images of each camera and detection are recorded and when the image
// writer gets them. An NG image that raises the alarm waits for the alarm's end: if a re-check
// passes, the writer gets it with the passing image, otherwise when the alarm is cleared. The
// cycle says what happened and stores the images it is told to into the queue, not yet
// pending; this class marks them pending at the right moment.
class AlarmImageRecorder
{
public:
    enum State {
        NothingToSave,
        ResultToRecord,
        OkRecorded,
        NgRecordedInAlarm,
        NgRechecked,
        NgRecordedNoAlarm,
        NgAndOkRecorded
    };
    // What the cycle stores after a verdict.
    enum Save {
        SaveNothing,
        SaveNg,
        SaveOk,
        // The re-check passed: the passing image, which goes to the writer with the alarm's.
        SaveOkAfterAlarm
    };

    // parameters is the live record: the number of OK and NG images to keep is read from it
    // at each verdict.
    explicit AlarmImageRecorder(const SystemParameters &parameters);
    AlarmImageRecorder(const SystemParameters &parameters, AlarmImageQueue &queue);

    // The detection runs on the camera: its next verdict is recorded.
    void expectResult(int camera, int detection);
    bool expectsResult(int camera, int detection) const
    {
        return state(camera, detection) == ResultToRecord;
    }

    // The camera's verdict on the detection. lastTry is false while re-detections are left;
    // noAlarm when an NG of this detection raises no alarm (the ejector pulse on a product NG,
    // the OK and NG pulses).
    Save judged(int camera, int detection, bool ok, bool lastTry, bool noAlarm);
    // The alarm's re-check runs the detection on the camera again.
    void rechecking(int camera, int detection);
    // A verdict let the machine go on: the recorded images no alarm holds go to the writer.
    void handOver();
    // The alarm is over: its NG images go to the writer.
    void alarmCleared();

    State state(int camera, int detection) const
    {
        return m_states.at(size_t(camera)).at(size_t(detection));
    }

private:
    State &at(int camera, int detection) { return m_states[size_t(camera)][size_t(detection)]; }

    const SystemParameters &m_parameters;
    AlarmImageQueue &m_queue;
    std::array<std::array<State, kDetections>, kCameraPositions> m_states {};
};
