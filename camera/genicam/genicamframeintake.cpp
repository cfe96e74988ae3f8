/*
 * Checks each frame the GenICam stream hands over against the opened size, its pixel format and
 * its byte length, then stores it in the frame buffer's layout. reset() must run first: it fixes
 * the expected size and colour mode, rearms the one-time drop warning and allocates the buffer.
 * intake() takes one of three paths. Grey frames in grey mode are stored straight from the
 * stream's memory. RGB frames in colour mode are widened directly into the buffer's frame.
 * Everything else is converted through m_converted and m_frame before it is stored.
 */
#include "camera/genicam/genicamframeintake.h"

#include "camera/genicam/aravisapi.h"

#include <QtDebug>
#include <opencv2/imgproc.hpp>

namespace {

// OpenCV names a Bayer pattern by the second row's first two colours, GenICam by the first's.
int bayerToBgr(quint32 format)
{
    // Any format other than the four 8-bit Bayer codes gives -1, which intake() reads as "not
    // Bayer".
    switch (format) {
    case ARV_PIXEL_FORMAT_BAYER_RG_8:
        return cv::COLOR_BayerBG2BGR;
    case ARV_PIXEL_FORMAT_BAYER_GR_8:
        return cv::COLOR_BayerGB2BGR;
    case ARV_PIXEL_FORMAT_BAYER_GB_8:
        return cv::COLOR_BayerGR2BGR;
    case ARV_PIXEL_FORMAT_BAYER_BG_8:
        return cv::COLOR_BayerRG2BGR;
    default:
        return -1;
    }
}

} // namespace

void GenICamFrameIntake::reset(QSize size, bool colour, const QString &name)
{
    m_size = size;
    m_colour = colour;
    m_name = name;
    m_reported = false;
    m_frames.allocate(size, colour);
}

bool GenICamFrameIntake::drop(const char *why, int width, int height, quint32 format)
{
    // exchange() returns the old flag, so only the first dropped frame after reset() is logged,
    // even though frames keep arriving on the stream thread.
    if (!m_reported.exchange(true))
        qWarning("GenICam camera %s: a frame of %dx%d in pixel format 0x%08x is dropped: %s",
                 qUtf8Printable(m_name), width, height, format, why);
    return false;
}

bool GenICamFrameIntake::intake(const void *data, size_t size, int width, int height,
                                quint32 format)
{
    if (width != m_size.width() || height != m_size.height())
        return drop("not the opened size", width, height, format);
    const bool rgb = format == ARV_PIXEL_FORMAT_RGB_8_PACKED;
    const int bayer = bayerToBgr(format);
    if (format != ARV_PIXEL_FORMAT_MONO_8 && !rgb && bayer < 0)
        return drop("a format that is not converted", width, height, format);
    // RGB needs three bytes per pixel and the others one: a 640x480 RGB frame needs at least
    // 921600 bytes, a Bayer or grey one 307200.
    if (!data || size < size_t(width) * size_t(height) * (rgb ? 3 : 1))
        return drop("shorter than its size", width, height, format);

    // The stream's buffer is only read; the headers below do not copy it.
    void *bytes = const_cast<void *>(data);
    if (format == ARV_PIXEL_FORMAT_MONO_8 && !m_colour)
        return m_frames.store(cv::Mat(height, width, CV_8UC1, bytes));
    if (rgb && m_colour) {
        const uchar *source = static_cast<const uchar *>(data);
        return m_frames.fill([source](cv::Mat &frame) { widenRgbToFrame(source, frame); });
    }
    // Reached for Bayer frames in either mode, RGB in grey mode and grey in colour mode; grey
    // passes through unconverted and convertToFrameFormat then adapts the channels.
    const cv::Mat image(height, width, rgb ? CV_8UC3 : CV_8UC1, bytes);
    if (rgb)
        cv::cvtColor(image, m_converted, cv::COLOR_RGB2BGR);
    else if (bayer >= 0)
        cv::cvtColor(image, m_converted, bayer);
    else
        m_converted = image;
    convertToFrameFormat(m_converted, m_colour, m_frame);
    return m_frames.store(m_frame);
}
