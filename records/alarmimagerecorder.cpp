/*
 * Keeps one State per camera and detection. The cycle calls expectResult before a detection,
 * judged with each verdict, and rechecking when the alarm re-runs it. handOver and alarmCleared
 * then mark the stored images pending in the queue. For example: ResultToRecord, then an NG on the
 * last try with an alarm gives NgRecordedInAlarm. rechecking gives NgRechecked, and an OK gives
 * NgAndOkRecorded. handOver then makes both images pending and returns the state to NothingToSave.
 */
#include "records/alarmimagerecorder.h"

#include "records/alarmimagequeue.h"

AlarmImageRecorder::AlarmImageRecorder(const SystemParameters &parameters)
    : AlarmImageRecorder(parameters, AlarmImageQueue::instance())
{ }

AlarmImageRecorder::AlarmImageRecorder(const SystemParameters &parameters, AlarmImageQueue &queue)
    : m_parameters(parameters), m_queue(queue)
{ }

void AlarmImageRecorder::expectResult(int camera, int detection)
{
    at(camera, detection) = ResultToRecord;
}

AlarmImageRecorder::Save AlarmImageRecorder::judged(int camera, int detection, bool ok,
                                                    bool lastTry, bool noAlarm)
{
    State &s = at(camera, detection);
    // This is the first NG verdict of an expected result.
    if (s == ResultToRecord && !ok) {
        // Only the last re-detection's image shows what the alarm is about.
        if (m_parameters.ngImageRecords > 0 && lastTry) {
            s = noAlarm ? NgRecordedNoAlarm : NgRecordedInAlarm;
            return SaveNg;
        }
        // With records kept but tries still left, the state stays ResultToRecord, so the next
        // re-detection's verdict is judged again.
        if (m_parameters.ngImageRecords == 0)
            s = NothingToSave;
        return SaveNothing;
    }
    if (s == ResultToRecord) {
        if (m_parameters.okImageRecords > 0) {
            s = OkRecorded;
            return SaveOk;
        }
        s = NothingToSave;
        return SaveNothing;
    }
    // A failing re-check keeps the stored NG waiting for alarmCleared. A passing one adds the OK
    // image, and handOver sends both.
    if (s == NgRechecked) {
        if (!ok) {
            s = NgRecordedInAlarm;
            return SaveNothing;
        }
        s = NgAndOkRecorded;
        return SaveOkAfterAlarm;
    }
    // Verdicts in any other state store nothing, for example a second verdict before handOver.
    return SaveNothing;
}

void AlarmImageRecorder::rechecking(int camera, int detection)
{
    State &s = at(camera, detection);
    if (s == NgRecordedInAlarm)
        s = NgRechecked;
}

void AlarmImageRecorder::handOver()
{
    for (int c = 0; c < kCameraPositions; ++c) {
        for (int j = 0; j < kDetections; ++j) {
            State &s = at(c, j);
            if (s == OkRecorded || s == NgAndOkRecorded)
                m_queue.setPending(c, j, AlarmImageQueue::Ok);
            if (s == NgRecordedNoAlarm || s == NgAndOkRecorded)
                m_queue.setPending(c, j, AlarmImageQueue::Ng);
            // NgRecordedInAlarm and NgRechecked are left alone because the alarm still holds their
            // image.
            if (s == OkRecorded || s == NgRecordedNoAlarm || s == NgAndOkRecorded)
                s = NothingToSave;
        }
    }
}

void AlarmImageRecorder::alarmCleared()
{
    for (int c = 0; c < kCameraPositions; ++c) {
        for (int j = 0; j < kDetections; ++j) {
            State &s = at(c, j);
            // The alarm's NG image has been stored but not pending until now.
            if (s == NgRecordedInAlarm) {
                m_queue.setPending(c, j, AlarmImageQueue::Ng);
                s = NothingToSave;
            }
        }
    }
}
