/*
 * Serves template images as frames for a simulated camera. open() allocates a black frame of the
 * fixed size, and each softTrigger() loads the next template into it under the mutex. grabFrame()
 * copies it out. The frame stays black until the first trigger.
 */
#include "camera/simulatecamera.h"

#include "base/datafolders.h"
#include "camera/camerakinds.h"
#include "camera/framebuffer.h"

#include <QFile>
#include <QMutexLocker>
#include <opencv2/imgcodecs.hpp>

SimulateCamera::SimulateCamera(const CameraDescriptor &descriptor, QObject *parent)
    : CameraInterface(descriptor, parent)
{ }

bool SimulateCamera::open()
{
    QMutexLocker locker(&m_frameMutex);
    // The frame type follows the colour mode that is current at open().
    m_frame = cv::Mat::zeros(kHeight, kWidth, FrameBuffer::frameType(m_colorMode));
    return true;
}

void SimulateCamera::close()
{
    QMutexLocker locker(&m_frameMutex);
    m_frame.release();
}

void SimulateCamera::shutdown()
{
    stopGrab();
    close();
}

bool SimulateCamera::takeFrameCount(int &frames)
{
    // Stored images arrive only on demand; the camera counts as always delivering.
    frames = 0;
    return true;
}

QString SimulateCamera::nextImageFile() const
{
    return DataFolders::templateFile(m_descriptor.index, kImageDetection, m_alternate);
}

void SimulateCamera::softTrigger()
{
    const QString file = nextImageFile();
    // The alternation flips before loading, so a failed load still moves on to the other template.
    m_alternate = 1 - m_alternate;
    const cv::Mat image = cv::imread(QFile::encodeName(file).toStdString(),
                                     m_colorMode ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
    // A missing file gives a 0x0 Mat and is ignored like a wrong-sized image; the previous frame
    // stays.
    if (image.cols != kWidth || image.rows != kHeight)
        return;
    cv::Mat frame;
    convertToFrameFormat(image, m_colorMode, frame);
    QMutexLocker locker(&m_frameMutex);
    // After close() the frame is empty and the loaded image is discarded.
    if (!m_frame.empty())
        frame.copyTo(m_frame);
}

QString SimulateCamera::kindId() const
{
    return CameraKindId::simulated;
}

bool SimulateCamera::grabFrame(cv::Mat &destination)
{
    QMutexLocker locker(&m_frameMutex);
    m_frame.copyTo(destination);
    // The destination is filled, but false tells the caller there is no new frame.
    return false;
}

QList<CameraDescriptor> SimulateCamera::enumerate()
{
    return {CameraDescriptor::local(CameraKindId::simulated, 0, QString()),
            CameraDescriptor::local(CameraKindId::simulated, 1, QString())};
}

std::unique_ptr<CameraInterface> SimulateCamera::create(const CameraDescriptor &descriptor)
{
    return std::make_unique<SimulateCamera>(descriptor);
}
