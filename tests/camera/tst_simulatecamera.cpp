/*
 * Tests SimulateCamera, which enumerates two devices and serves stored template images from a
 * cammer folder of the current directory. init() makes a fresh temporary directory current and
 * cleanup() restores the previous one, so images written by one test never reach another. The
 * tests cover enumeration and connection, alternation between template0 and template1, skipping an
 * image of another size, and 4-channel colour output.
 */
#include "camera/camerakinds.h"
#include "camera/simulatecamera.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <opencv2/imgcodecs.hpp>

namespace {

// A stored image whose pixels all hold value.
bool writeImage(const QString &path, int width, int height, uchar value)
{
    // mkpath's result is ignored; a missing folder then shows up as imwrite failing.
    QDir().mkpath(QFileInfo(path).path());
    return cv::imwrite(path.toStdString(), cv::Mat(height, width, CV_8UC1, cv::Scalar(value)));
}

} // namespace

class TestSimulateCamera : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void enumeratesTwoDevices();
    void triggersAlternateBetweenTwoStoredImages();
    void imagesOfAnotherSizeAreIgnored();
    void colourFramesAreBgrZero();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previous;
};

void TestSimulateCamera::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestSimulateCamera::cleanup()
{
    QDir::setCurrent(m_previous);
    m_dir.reset();
}

void TestSimulateCamera::enumeratesTwoDevices()
{
    SimulateCamera prototype;
    const QList<CameraDescriptor> found = prototype.enumerate();
    QCOMPARE(found.size(), 2);
    for (int index = 0; index < 2; ++index) {
        QCOMPARE(found[index].index, index);
        QCOMPARE(found[index].kindId, CameraKindId::simulated);
        QVERIFY(found[index].serial.isEmpty());
    }
    // Supervision never finds a simulated camera lost, and it never comes back either.
    std::unique_ptr<CameraInterface> camera = prototype.create(found[0]);
    QVERIFY(camera->open());
    int frames = -1;
    // A frame count can be taken right after open.
    QVERIFY(camera->takeFrameCount(frames));
    QVERIFY(camera->isConnected());
    QVERIFY(!camera->reconnect());
    QCOMPARE(camera->cameraType(), 0);
    // 1920 x 1080 is reported even though no image has been stored.
    QCOMPARE(camera->imageSize(), QSize(1920, 1080));
}

void TestSimulateCamera::triggersAlternateBetweenTwoStoredImages()
{
    // Device index 1 reads cammer25, while index 0 reads cammer15.
    QVERIFY(writeImage("cammer25/template0.bmp", 1920, 1080, 10));
    QVERIFY(writeImage("cammer25/template1.bmp", 1920, 1080, 20));
    // The first device reads another folder.
    QVERIFY(writeImage("cammer15/template0.bmp", 1920, 1080, 99));

    SimulateCamera prototype;
    std::unique_ptr<CameraInterface> camera = prototype.create(prototype.enumerate().at(1));
    QVERIFY(camera->open());
    QVERIFY(camera->startGrab());

    cv::Mat frame;
    QList<int> seen;
    for (int trigger = 0; trigger < 3; ++trigger) {
        camera->softTrigger();
        // Stored frames are handed out on every call but never count as new.
        QVERIFY(!camera->grabFrame(frame));
        QCOMPARE(frame.type(), CV_8UC1);
        QCOMPARE(frame.cols, 1920);
        // The bottom-right pixel of the 1920 x 1080 frame.
        seen << frame.at<uchar>(1079, 1919);
    }
    // template0, then template1, then template0 again.
    QCOMPARE(seen, QList<int>({10, 20, 10}));
}

void TestSimulateCamera::imagesOfAnotherSizeAreIgnored()
{
    QVERIFY(writeImage("cammer15/template0.bmp", 1920, 1080, 50));
    QVERIFY(writeImage("cammer15/template1.bmp", 1280, 1024, 60));

    // Built directly from the first descriptor instead of through create().
    SimulateCamera camera(SimulateCamera().enumerate().at(0));
    QVERIFY(camera.open());
    cv::Mat frame;
    camera.softTrigger();
    camera.softTrigger(); // template1 has the wrong size: the buffer keeps template0
    camera.grabFrame(frame);
    QCOMPARE(int(frame.at<uchar>(0, 0)), 50);
    // After template1 is skipped, the next file is template0 again.
    QCOMPARE(camera.nextImageFile(), QStringLiteral("cammer15/template0.bmp"));
}

void TestSimulateCamera::colourFramesAreBgrZero()
{
    QDir().mkpath("cammer15");
    // Scalar(1, 2, 3) in a 3-channel image, whose channels OpenCV stores as B, G, R.
    cv::Mat image(1080, 1920, CV_8UC3, cv::Scalar(1, 2, 3));
    QVERIFY(cv::imwrite("cammer15/template0.bmp", image));

    SimulateCamera camera(SimulateCamera().enumerate().at(0));
    camera.setColorMode(true);
    QVERIFY(camera.open());
    camera.softTrigger();
    cv::Mat frame;
    camera.grabFrame(frame);
    QCOMPARE(frame.type(), CV_8UC4);
    // The stored B, G and R values, with 0 appended as the fourth channel.
    QCOMPARE(frame.at<cv::Vec4b>(500, 700), cv::Vec4b(1, 2, 3, 0));
}

QTEST_GUILESS_MAIN(TestSimulateCamera)
#include "tst_simulatecamera.moc"
