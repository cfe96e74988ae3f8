/*
 * Converts an OpenCV frame into a QImage. It first wraps the frame's buffer, then converts or
 * copies it so the result owns its own pixels.
 */
#include "ui/frameimage.h"

#include <opencv2/core/mat.hpp>

QImage frameImage(const cv::Mat &frame)
{
    if (frame.empty())
        return {};
    switch (frame.type()) {
    case CV_8UC1:
        // The row step is passed explicitly so padded rows are read correctly. convertToFormat
        // builds a new buffer, detaching the result from frame.data.
        return QImage(frame.data, frame.cols, frame.rows, int(frame.step),
                      QImage::Format_Grayscale8)
                .convertToFormat(QImage::Format_RGB32);
    case CV_8UC3:
        return QImage(frame.data, frame.cols, frame.rows, int(frame.step), QImage::Format_BGR888)
                .convertToFormat(QImage::Format_RGB32);
    // The format already matches here, so copy() is the step that detaches the result from the
    // frame's buffer.
    case CV_8UC4:
        // Blue-green-red-zero bytes are RGB32 in memory.
        return QImage(frame.data, frame.cols, frame.rows, int(frame.step), QImage::Format_RGB32)
                .copy();
    default:
        return {};
    }
}
