#pragma once

#include "camera/framebuffer.h"

#include <QSize>
#include <QString>
#include <atomic>
#include <opencv2/core/mat.hpp>

// Brings the frames of a GenICam stream into a camera's frame buffer: 8-bit grey as the camera
// sends it, colour (Bayer or RGB) as blue, green, red, 0. Runs on the stream's thread.
class GenICamFrameIntake
{
public:
    // frames outlives the intake; name is how log lines call the camera.
    explicit GenICamFrameIntake(FrameBuffer &frames) : m_frames(frames) { }

    // The opened size and colour mode; allocates the frame buffer.
    void reset(QSize size, bool colour, const QString &name);
    // One frame as the stream hands it over, with its Aravis pixel format code. A frame of
    // another size than the opened one, one too short for its size or one of a format that is
    // not converted is dropped with a log line (once until the next reset); false then.
    bool intake(const void *data, size_t size, int width, int height, quint32 format);

private:
    bool drop(const char *why, int width, int height, quint32 format);

    FrameBuffer &m_frames;
    QSize m_size;
    bool m_colour = false;
    QString m_name;
    std::atomic<bool> m_reported {false};
    cv::Mat m_converted;
    cv::Mat m_frame;
};
