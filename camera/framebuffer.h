#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QSize>
#include <opencv2/core/mat.hpp>

// The last complete frame of a camera with its new-frame flag and frame counter, handed from
// the thread that receives frames to the GUI thread that polls them. The mutex is held only for
// the copy of one whole frame in or out, so a reader never sees parts of two frames.
class FrameBuffer
{
public:
    // Grey frames are CV_8UC1; colour frames CV_8UC4 in the byte order blue, green, red, 0.
    static int frameType(bool colour);

    // Allocates the buffer once, when the device opens; clears the flag and the counters.
    void allocate(QSize size, bool colour);
    void release();

    // Receiving thread: copies a whole frame in, sets the new-frame flag and counts it. A frame
    // of another size or type is refused.
    bool store(const cv::Mat &frame);
    // Receiving thread: lets fill write the whole frame in place (a conversion that is the
    // frame's one copy), then sets the flag and counts it as store() does. False before
    // allocate().
    template<typename Fill>
    bool fill(Fill fill)
    {
        QMutexLocker locker(&m_mutex);
        if (m_frame.empty())
            return false;
        fill(m_frame);
        m_new = true;
        ++m_counter;
        return true;
    }
    // GUI thread: copies the frame into destination when it is new and clears the flag; true
    // when it was new.
    bool take(cv::Mat &destination);
    // Frames stored since the previous call; true when that number is not 0.
    bool takeFrameCount(int &frames);

private:
    QMutex m_mutex;
    cv::Mat m_frame;
    bool m_new = false;
    quint64 m_counter = 0;
    quint64 m_lastCounter = 0;
};

// Converts an 8-bit image of 1, 3 or 4 channels (as image files load) into the frame format:
// grey, or blue, green, red, 0.
void convertToFrameFormat(const cv::Mat &image, bool colour, cv::Mat &frame);

// Red, green, blue bytes (24-bit colour as camera libraries convert it) into the colour frame
// format, in one pass: each pixel's three bytes b0, b1, b2 become b2, b1, b0, 0. frame is an
// allocated colour frame; source holds its width x height pixels.
void widenRgbToFrame(const uchar *source, cv::Mat &frame);
