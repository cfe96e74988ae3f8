/*
 * Writes, lists and deletes the image files of the data folder's image folders: templates, alarm
 * images and test frames. Every save goes through saveImage, which accepts only 8-bit images,
 * picks the encoder from the path's suffix, encodes in memory and hands the bytes to
 * AtomicFile::write. nextTemplateIndex picks a template slot from the files present and their
 * modification times, and saveTemplate then writes to that slot. The save-all-as-test-images
 * switch is a file-local flag behind a setter and a getter.
 */
#include "records/imagearchive.h"

#include "base/atomicfile.h"
#include "base/clock.h"
#include "base/datafolders.h"
#include "params/systemparameters.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

bool saveAllTestImages = false;

QString fileIn(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

} // namespace

namespace ImageArchive {

// A failed mkpath is logged and the loop goes on, so every folder that can be made is made; the
// result is false if any one failed. With cameras 2 it tries 2 × kDetections × 4 paths.
bool createFolders(int cameras)
{
    bool created = true;
    // A default QDir stands for the working directory, so relative folder names are created under
    // it.
    QDir data;
    for (int camera = 0; camera < cameras; ++camera) {
        for (int detection = 0; detection < kDetections; ++detection) {
            for (const QString &folder : {DataFolders::templateFolder(camera, detection),
                                          DataFolders::alarmFolder(camera, detection, false),
                                          DataFolders::alarmFolder(camera, detection, true),
                                          DataFolders::testFrameFolder(camera, detection)}) {
                // mkpath also answers true for a folder that already exists, so existing folders
                // count as success.
                if (!data.mkpath(folder)) {
                    qWarning("Image folder %s cannot be created", qPrintable(folder));
                    created = false;
                }
            }
        }
    }
    return created;
}

bool saveImage(const QString &path, const cv::Mat &image, QString *error)
{
    // Puts "path: why" into error when one is given and yields false, so each failure below is a
    // single return fail(...).
    const auto fail = [error, &path](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    };
    if (image.empty() || image.depth() != CV_8U)
        return fail(QStringLiteral("no 8-bit image to save"));

    // The suffix is lower-cased, so "A.JPG" and "a.jpeg" both encode as JPEG, while "a.png" ends
    // as an unknown format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Starts as a header sharing image's pixels; cvtColor gives it a new buffer with a different
    // channel count, so the caller's image is never changed.
    cv::Mat encoded = image;
    std::string format;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        format = ".jpg";
        // JPEG is written as three channels: BGRA loses its alpha, grey is expanded to BGR, and a
        // 3-channel image passes through as it is.
        if (image.channels() == 4)
            cv::cvtColor(image, encoded, cv::COLOR_BGRA2BGR);
        else if (image.channels() == 1)
            cv::cvtColor(image, encoded, cv::COLOR_GRAY2BGR);
    } else if (suffix == QLatin1String("bmp")) {
        format = ".bmp";
    } else {
        return fail(QStringLiteral("unknown image format"));
    }

    std::vector<uchar> bytes;
    // imencode can report failure either by returning false or by throwing cv::Exception; both
    // become an error text.
    try {
        if (!cv::imencode(format, encoded, bytes))
            return fail(QStringLiteral("encoding failed"));
    } catch (const cv::Exception &exception) {
        return fail(QString::fromStdString(exception.msg));
    }
    // fromRawData wraps the vector without copying; bytes lives until this function returns, which
    // covers the whole write.
    return AtomicFile::write(path,
                             QByteArray::fromRawData(reinterpret_cast<const char *>(bytes.data()),
                                                     int(bytes.size())),
                             error);
}

QFileInfoList alarmImages(const QString &folder)
{
    return QDir(folder).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Time);
}

void pruneAlarmImages(const QString &folder, int keep)
{
    const QFileInfoList images = alarmImages(folder);
    // The list is newest first, so every index from keep onwards is an older image: keep 3 with 5
    // images removes indices 3 and 4. A negative keep counts as 0 and removes all; a failed
    // removal is logged and the rest are still tried.
    for (int i = std::max(keep, 0); i < images.size(); ++i) {
        if (!QFile::remove(images.at(i).filePath()))
            qWarning("Old alarm image %s cannot be removed", qPrintable(images.at(i).filePath()));
    }
}

QStringList templateEntries(int camera, int detection)
{
    QStringList entries;
    const QFileInfoList templates =
            QDir(DataFolders::templateFolder(camera, detection))
                    .entryInfoList({DataFolders::templateFilter()}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : templates) {
        // Each entry is the file name, a blank and its modification time in the same format as
        // templateTime.
        entries << file.fileName() + QLatin1Char(' ')
                        + file.lastModified().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    }
    return entries;
}

QString templateTime(int camera, int detection, int index)
{
    const QFileInfo file(DataFolders::templateFile(camera, detection, index));
    return file.exists() ? file.lastModified().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"))
                         : QString();
}

int nextTemplateIndex(int camera, int detection, int maximum)
{
    // With a maximum of 1 or less only slot 0 could be used, and slot 0 is never given up.
    if (maximum <= 1)
        return -1;
    const QString folder = DataFolders::templateFolder(camera, detection);
    // The lowest free slot wins: with maximum 4 and template0, template1 and template3 present,
    // the answer is 2.
    for (int index = 0; index < maximum; ++index) {
        if (!QFile::exists(DataFolders::templateFile(camera, detection, index)))
            return index;
    }
    // All in use: the oldest template gives way, but never the first one, which only
    // re-learning replaces.
    const QFileInfoList oldestFirst = QDir(folder).entryInfoList(
            {DataFolders::templateFilter()}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : oldestFirst) {
        const int index = DataFolders::templateSlot(file.fileName());
        // Slot 0 and names whose slot comes out as 0 or below are passed over.
        if (index <= 0)
            continue;
        // With maximum 4 and template2 the oldest of the rest, the answer is 2 and the new
        // template overwrites it.
        if (index < maximum)
            return index;
        // Left over from a larger maximum.
        if (!QFile::remove(file.filePath()))
            qWarning("Template %s cannot be removed", qPrintable(file.filePath()));
        // After a leftover such as template5 under a maximum of 4 is deleted, slot 3 is answered
        // even when the removal failed; that slot is in use, so the new template replaces it.
        return maximum - 1;
    }
    return -1;
}

bool saveTemplate(int camera, int detection, int index, const cv::Mat &frame)
{
    QString error;
    if (saveImage(DataFolders::templateFile(camera, detection, index), frame, &error))
        return true;
    qWarning("Template not saved: %s", qPrintable(error));
    return false;
}

bool deleteTemplates(int camera, int detection)
{
    QDir folder(DataFolders::templateFolder(camera, detection));
    bool removed = true;
    // The remove comes before the &&, so every template is still tried after one fails, and any
    // failure makes the result false.
    for (const QString &name : folder.entryList({DataFolders::templateFilter()}, QDir::Files))
        removed = folder.remove(name) && removed;
    return removed;
}

void setSaveAllAsTestImages(bool on)
{
    saveAllTestImages = on;
}

bool saveAllAsTestImages()
{
    return saveAllTestImages;
}

bool saveTestFrame(int camera, int detection, const cv::Mat &frame)
{
    QString error;
    if (saveImage(fileIn(DataFolders::testFrameFolder(camera, detection),
                         DataFolders::testFrameName(Clock::now())),
                  frame, &error))
        return true;
    qWarning("Test frame not saved: %s", qPrintable(error));
    return false;
}

} // namespace ImageArchive
