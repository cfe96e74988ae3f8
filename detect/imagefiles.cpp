/*
 * Moves templates and masks between disk and OpenCV matrices through QImage. read rejects any
 * image whose size or bit depth differs from what the caller expects, then copies the pixels row
 * by row. write copies the matrix into an indexed-grey or RGB32 QImage and encodes it to BMP in
 * memory. It then makes sure the folder exists, and only after that hands the bytes to AtomicFile.
 */
#include "detect/imagefiles.h"

#include "base/atomicfile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <cstring>

namespace ImageFiles {

namespace {

const QVector<QRgb> &greyTable()
{
    // Built once and shared by every grey write, so each 8-bit index i shows as grey level i.
    static const QVector<QRgb> table = [] {
        QVector<QRgb> colours(256);
        for (int i = 0; i < 256; ++i)
            colours[i] = qRgb(i, i, i);
        return colours;
    }();
    return table;
}

cv::Mat copyOf(const QImage &image, int type)
{
    cv::Mat result(image.height(), image.width(), type);
    // Only the pixel bytes of each row are copied, because QImage rows may carry padding; a single
    // block copy would shear the image.
    const size_t rowBytes = result.cols * result.elemSize();
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(result.ptr(y), image.constScanLine(y), rowBytes);
    return result;
}

} // namespace

cv::Mat read(const QString &path, int width, int height, int type)
{
    const QImage image(path);
    if (image.isNull() || image.width() != width || image.height() != height)
        return {};
    const int depth = type == CV_8UC4 ? 32 : 8;
    // An 8-bit indexed file passes this test whatever its colour table, and its index bytes are
    // copied as if they were grey levels.
    if (image.depth() != depth)
        return {};
    return copyOf(image, type);
}

bool write(const QString &path, const cv::Mat &image, QString *error)
{
    if (image.empty() || (image.type() != CV_8UC1 && image.type() != CV_8UC4)) {
        if (error)
            *error = QStringLiteral("%1: not an 8-bit grey or 32-bit colour image").arg(path);
        return false;
    }
    const bool grey = image.type() == CV_8UC1;
    QImage picture(image.cols, image.rows, grey ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (grey)
        picture.setColorTable(greyTable());
    const size_t rowBytes = image.cols * image.elemSize();
    for (int y = 0; y < image.rows; ++y)
        std::memcpy(picture.scanLine(y), image.ptr(y), rowBytes);

    // The image is encoded into memory first, so a failed encode leaves neither a file nor a new
    // folder behind.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(picture)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, writer.errorString());
        return false;
    }
    const QString folderPath = QFileInfo(path).path();
    if (!QDir().mkpath(folderPath)) {
        if (error)
            *error = QStringLiteral("%1: cannot create the folder").arg(folderPath);
        return false;
    }
    return AtomicFile::write(path, bytes, error);
}

} // namespace ImageFiles
