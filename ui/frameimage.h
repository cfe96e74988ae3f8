#pragma once

#include <QImage>

namespace cv {
class Mat;
}

// A camera frame (8-bit grey, 24-bit or 32-bit colour) as a 32-bit image of its own: the camera
// may refill the frame's buffer while the image is shown. Null for an empty or other frame.
QImage frameImage(const cv::Mat &frame);
