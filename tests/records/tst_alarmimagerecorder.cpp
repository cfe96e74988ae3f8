/*
 * Drives AlarmImageRecorder through scripted event sequences for camera 1, detection 1. It checks
 * which images the recorder asks the cycle to store, the state it ends in and what a real
 * AlarmImageQueue has pending. Every verdict's Save answer is logged, and when an image is asked
 * for, it is stored in the queue as not pending, the way the camera's core does. Hand-overs and
 * alarm clears are what make stored images pending. Afterwards, camera 0's slot of the same
 * detection must still be untouched.
 */
#include "records/alarmimagequeue.h"
#include "records/alarmimagerecorder.h"

#include <QtTest>
#include <opencv2/core.hpp>

// The recorder's decisions for one camera and detection, with the images the cycle would store
// on its word put into a real hand-over queue.
class TestAlarmImageRecorder : public QObject
{
    Q_OBJECT

private slots:
    void decidesWhatTheWriterGets_data();
    void decidesWhatTheWriterGets();
};

void TestAlarmImageRecorder::decidesWhatTheWriterGets_data()
{
    QTest::addColumn<int>("ngRecords");
    QTest::addColumn<int>("okRecords");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("saves");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("ngPending");
    QTest::addColumn<bool>("okPending");

    // events: expect (the detection runs), ok, ng (last try, alarm), ng-retry (re-detections
    // left), ng-pulse (answered by a pulse, no alarm), recheck, handover, cleared. saves: what
    // each verdict asked the cycle to store, "-" for nothing.
    using R = AlarmImageRecorder;
    QTest::newRow("an OK image goes with the verdict")
            << 1 << 1 << "expect ok handover"
            << "ok" << int(R::NothingToSave) << false << true;
    QTest::newRow("no OK image without OK records")
            << 1 << 0 << "expect ok handover"
            << "-" << int(R::NothingToSave) << false << false;
    // The second OK answers SaveNothing, and with no hand-over nothing becomes pending.
    QTest::newRow("an OK verdict is recorded once")
            << 1 << 1 << "expect ok ok"
            << "ok -" << int(R::OkRecorded) << false << false;
    QTest::newRow("an alarm's NG image waits for the alarm's end")
            << 1 << 1 << "expect ng handover"
            << "ng" << int(R::NgRecordedInAlarm) << false << false;
    QTest::newRow("the alarm's NG image goes when the alarm is cleared")
            << 1 << 1 << "expect ng handover cleared"
            << "ng" << int(R::NothingToSave) << true << false;
    QTest::newRow("an NG answered by a pulse goes with the next hand-over")
            << 1 << 1 << "expect ng-pulse handover"
            << "ng" << int(R::NothingToSave) << true << false;
    // The two retries answer SaveNothing; only the last try returns SaveNg.
    QTest::newRow("only the last re-detection's NG image is recorded")
            << 1 << 1 << "expect ng-retry ng-retry ng"
            << "- - ng" << int(R::NgRecordedInAlarm) << false << false;
    // After the re-check, the passing verdict answers SaveOkAfterAlarm, and the hand-over makes
    // both the NG and the OK image pending.
    QTest::newRow("a re-check that passes hands over the NG and the OK image")
            << 1 << 1 << "expect ng recheck ok handover"
            << "ng ok-after-alarm" << int(R::NothingToSave) << true << true;
    QTest::newRow("a re-check still NG keeps the alarm's image for the clearing")
            << 1 << 1 << "expect ng recheck ng handover"
            << "ng -" << int(R::NgRecordedInAlarm) << false << false;
    // With ngRecords at 0 the NG verdict answers SaveNothing, so clearing the alarm has nothing to
    // hand over.
    QTest::newRow("no NG image without NG records")
            << 0 << 1 << "expect ng cleared"
            << "-" << int(R::NothingToSave) << false << false;
    // Without expect, both verdicts answer SaveNothing, which gives "- -".
    QTest::newRow("a verdict nobody expected records nothing")
            << 1 << 1 << "ok ng handover cleared"
            << "- -" << int(R::NothingToSave) << false << false;
}

void TestAlarmImageRecorder::decidesWhatTheWriterGets()
{
    QFETCH(int, ngRecords);
    QFETCH(int, okRecords);
    QFETCH(QString, events);
    QFETCH(QString, saves);
    QFETCH(int, state);
    QFETCH(bool, ngPending);
    QFETCH(bool, okPending);

    // The indices are non-zero so that the checks on camera 0 at the end look at a different slot.
    constexpr int camera = 1;
    constexpr int detection = 1;
    SystemParameters p;
    p.ngImageRecords = ngRecords;
    p.okImageRecords = okRecords;
    AlarmImageQueue queue;
    AlarmImageRecorder recorder(p, queue);
    // The pixel content is never inspected; any non-empty image serves.
    const cv::Mat image(4, 4, CV_8UC1, cv::Scalar(7));

    QStringList saved;
    // SaveNothing returns before storing, so the queue holds only images a verdict asked for. The
    // stored kind follows ok, so SaveOkAfterAlarm stores an OK image.
    const auto judge = [&](bool ok, bool lastTry, bool noAlarm) {
        const AlarmImageRecorder::Save save =
                recorder.judged(camera, detection, ok, lastTry, noAlarm);
        switch (save) {
        case AlarmImageRecorder::SaveNothing:
            saved << "-";
            return;
        case AlarmImageRecorder::SaveNg:
            saved << "ng";
            break;
        case AlarmImageRecorder::SaveOk:
            saved << "ok";
            break;
        case AlarmImageRecorder::SaveOkAfterAlarm:
            saved << "ok-after-alarm";
            break;
        }
        // Stored as the camera's core stores a judged image: not yet pending.
        queue.store(camera, detection, ok ? AlarmImageQueue::Ok : AlarmImageQueue::Ng, image,
                    false);
    };
    // Events are split on single spaces. An unknown word fails the row through QFAIL, which
    // returns from the test.
    for (const QString &event : events.split(' ')) {
        if (event == "expect")
            recorder.expectResult(camera, detection);
        else if (event == "ok")
            judge(true, true, false);
        else if (event == "ng")
            judge(false, true, false);
        else if (event == "ng-retry")
            judge(false, false, false);
        else if (event == "ng-pulse")
            judge(false, true, true);
        else if (event == "recheck")
            recorder.rechecking(camera, detection);
        else if (event == "handover")
            recorder.handOver();
        else if (event == "cleared")
            recorder.alarmCleared();
        else
            QFAIL(qPrintable("unknown event " + event));
    }

    QCOMPARE(saved.join(' '), saves);
    // The table holds the state as an int, so both sides are compared as int.
    QCOMPARE(int(recorder.state(camera, detection)), state);
    QCOMPARE(queue.isPending(camera, detection, AlarmImageQueue::Ng), ngPending);
    QCOMPARE(queue.isPending(camera, detection, AlarmImageQueue::Ok), okPending);
    // Another camera's slot of the same detection is never touched.
    QVERIFY(!queue.isPending(0, detection, AlarmImageQueue::Ng));
    QCOMPARE(int(recorder.state(0, detection)), int(AlarmImageRecorder::NothingToSave));
}

QTEST_GUILESS_MAIN(TestAlarmImageRecorder)
#include "tst_alarmimagerecorder.moc"
