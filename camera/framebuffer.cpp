/*
 * Hands whole frames from a receiving thread to a polling one under one mutex. allocate() sizes
 * the frame once. store() and fill() overwrite it and count it. take() copies it out only while it
 * is new, and takeFrameCount() reports the frames counted since its previous call. The free
 * functions convert loaded images or packed 24-bit camera bytes into the buffer's grey or
 * four-byte colour format.
 */
#include "camera/framebuffer.h"

#include <QMutexLocker>
#include <opencv2/imgproc.hpp>

int FrameBuffer::frameType(bool colour)
{
    return colour ? CV_8UC4 : CV_8UC1;
}

void FrameBuffer::allocate(QSize size, bool colour)
{
    QMutexLocker locker(&m_mutex);
    m_frame = cv::Mat::zeros(size.height(), size.width(), frameType(colour));
    m_new = false;
    m_counter = 0;
    m_lastCounter = 0;
}

void FrameBuffer::release()
{
    QMutexLocker locker(&m_mutex);
    m_frame.release();
    m_new = false;
}

bool FrameBuffer::store(const cv::Mat &frame)
{
    QMutexLocker locker(&m_mutex);
    // An empty buffer (before allocate() or after release()) refuses every frame, and so does a
    // size or type mismatch, so copyTo() below never reallocates m_frame.
    if (m_frame.empty() || frame.size() != m_frame.size() || frame.type() != m_frame.type())
        return false;
    frame.copyTo(m_frame);
    m_new = true;
    ++m_counter;
    return true;
}

bool FrameBuffer::take(cv::Mat &destination)
{
    QMutexLocker locker(&m_mutex);
    if (!m_new)
        return false;
    m_frame.copyTo(destination);
    m_new = false;
    return true;
}

bool FrameBuffer::takeFrameCount(int &frames)
{
    QMutexLocker locker(&m_mutex);
    // Both counters are unsigned 64-bit and allocate() resets both to 0; e.g. counter 30 and last
    // 25 report 5, and a second call at once reports 0 and returns false.
    frames = static_cast<int>(m_counter - m_lastCounter);
    m_lastCounter = m_counter;
    return frames != 0;
}

void convertToFrameFormat(const cv::Mat &image, bool colour, cv::Mat &frame)
{
    const int channels = image.channels();
    if (!colour) {
        if (channels == 1)
            image.copyTo(frame);
        else
            cv::cvtColor(image, frame, channels == 3 ? cv::COLOR_BGR2GRAY : cv::COLOR_BGRA2GRAY);
        return;
    }
    cv::Mat bgr;
    if (channels == 1)
        cv::cvtColor(image, bgr, cv::COLOR_GRAY2BGR);
    else if (channels == 4)
        cv::cvtColor(image, bgr, cv::COLOR_BGRA2BGR);
    else
        bgr = image;
    // The fourth byte of a colour frame is 0, not an opaque alpha.
    frame.create(bgr.size(), CV_8UC4);
    const cv::Mat zero = cv::Mat::zeros(bgr.size(), CV_8UC1);
    const cv::Mat sources[] = {bgr, zero};
    // Pairs of source and target channel: bgr's channels 0 to 2 fill the frame's 0 to 2, and index
    // 3 is the single channel of the zero image, which becomes the fourth byte.
    const int fromTo[] = {0, 0, 1, 1, 2, 2, 3, 3};
    cv::mixChannels(sources, 2, &frame, 1, fromTo, 4);
}

void widenRgbToFrame(const uchar *source, cv::Mat &frame)
{
    const size_t pixels = frame.total();
    auto *target = reinterpret_cast<quint32 *>(frame.data);
    for (size_t i = 0; i < pixels; ++i, source += 3)
        target[i] = quint32(source[2]) | quint32(source[1]) << 8 | quint32(source[0]) << 16;
}
