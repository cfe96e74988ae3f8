/*
 * Adapter checks drive a CameraInterface through the test event loop with QTest::qWaitFor and the
 * QTRY_ macros, polling until a condition holds or the timeout runs out. The frame checks talk to
 * an open camera directly. The loss check instead hands the camera to a CameraChannel, keeps a raw
 * pointer to it, and watches the channel's sigConnectionChanged signal through a QSignalSpy while
 * the test's lose and restore callbacks act on the library.
 */
#include "adapterchecks.h"

#include "camera/camerachannel.h"
#include "params/systemparameters.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <opencv2/core.hpp>

void AdapterChecks::checkFramesStayWhole(CameraInterface &camera, int count, int timeoutMs)
{
    QVERIFY(camera.startGrab());
    cv::Mat frame;
    int taken = 0;
    bool torn = false;
    // Polls until count frames have arrived or one is torn, so the first torn frame ends the wait
    // at once.
    QTest::qWaitFor(
            [&] {
                if (camera.grabFrame(frame)) {
                    double lowest = 0, highest = 0;
                    // reshape(1) views every channel as one, which minMaxLoc needs. A frame filled
                    // with one value gives lowest == highest.
                    cv::minMaxLoc(frame.reshape(1), &lowest, &highest);
                    torn = torn || lowest != highest;
                    ++taken;
                }
                return torn || taken >= count;
            },
            timeoutMs);
    QVERIFY(!torn);
    QCOMPARE(taken, count);
    camera.shutdown();
}

void AdapterChecks::checkWidenedColour(CameraInterface &camera, int timeoutMs)
{
    QVERIFY(camera.startGrab());
    cv::Mat frame;
    QVERIFY(QTest::qWaitFor([&] { return camera.grabFrame(frame); }, timeoutMs));
    QCOMPARE(frame.type(), CV_8UC4);
    // The library's red, green, blue as blue, green, red, 0.
    for (const cv::Point at : {cv::Point(0, 0), cv::Point(frame.cols / 2, frame.rows / 3),
                               cv::Point(frame.cols - 1, frame.rows - 1)}) {
        const cv::Vec4b pixel = frame.at<cv::Vec4b>(at);
        // The uchar casts wrap as the bytes do: with red at 255, green is expected to be 0 and
        // blue 1.
        QCOMPARE(pixel[1], uchar(pixel[2] + 1));
        QCOMPARE(pixel[0], uchar(pixel[2] + 2));
        QCOMPARE(pixel[3], uchar(0));
    }
    camera.shutdown();
}

void AdapterChecks::onCameraThread(CameraInterface *camera, const std::function<void()> &change)
{
    // Called directly when already on the camera's thread, because a blocking queued call into the
    // caller's own thread would wait forever.
    if (camera->thread() == QThread::currentThread())
        change();
    else
        QMetaObject::invokeMethod(camera, change, Qt::BlockingQueuedConnection);
}

void AdapterChecks::checkLossAndReconnection(std::unique_ptr<CameraInterface> camera,
                                             const std::function<void()> &lose,
                                             const std::function<void()> &restore, int timeoutMs)
{
    SystemParameters parameters;
    CameraInterface *device = camera.get();
    // The channel takes ownership of the camera. device stays valid while the channel lives and is
    // used to read the camera's own connection state.
    CameraChannel channel(0, std::move(camera), parameters);
    channel.applyCameraParameters();
    QVERIFY(QTest::qWaitFor([&] { return channel.grabFrame(); }, timeoutMs));
    QVERIFY(channel.isGrabbing());
    // The spy is attached before supervision starts, so no connection change is missed.
    QSignalSpy changes(&channel, &CameraChannel::sigConnectionChanged);
    channel.startSupervision();

    lose();
    QTRY_VERIFY_WITH_TIMEOUT(!device->isConnected(), timeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(changes.count() >= 1, timeoutMs);
    // The first announced change after lose() must be the loss.
    QCOMPARE(changes.first().first().toBool(), false);
    QVERIFY(!channel.isConnected());

    restore();
    QTRY_VERIFY_WITH_TIMEOUT(channel.isConnected(), timeoutMs);
    // The announcement follows the state the camera's thread set.
    QTRY_COMPARE_WITH_TIMEOUT(changes.last().first().toBool(), true, timeoutMs);
    QVERIFY(QTest::qWaitFor([&] { return channel.grabFrame(); }, timeoutMs));
}
