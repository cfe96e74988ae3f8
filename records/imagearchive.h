#pragma once

#include <QFileInfoList>
#include <QString>
#include <QStringList>

namespace cv {
class Mat;
}

// The images in the data folder's image folders (named by DataFolders): templates, test frames
// and alarm images. Cameras and detections are 0-based.
//
// Every image is encoded in memory and written under a hidden temporary name that no listing
// matches, then renamed, so a listing never shows a partial file.
namespace ImageArchive {

// Creates every missing folder of cameras 0..cameras-1 and all eight detections; existing
// content is left alone.
bool createFolders(int cameras);

// Writes image to path in the format named by its suffix: BMP as it is (8-bit grey with a grey
// colour table, or 32-bit), JPEG as colour at the encoder's default quality.
bool saveImage(const QString &path, const cv::Mat &image, QString *error = nullptr);

// The "*.jpg" files of an alarm folder, newest first.
QFileInfoList alarmImages(const QString &folder);
// Deletes the oldest "*.jpg" files of folder until at most keep are left.
void pruneAlarmImages(const QString &folder, int keep);

// "template*.bmp" of camera and detection in name order, each as the name, a blank and its
// modification time.
QStringList templateEntries(int camera, int detection);
// Modification time of a template as "yyyy-MM-dd hh.mm.ss"; empty when it does not exist.
QString templateTime(int camera, int detection, int index);
// The index a newly added template takes: the first free one below maximum, else the oldest
// template's other than "template0.bmp" (a leftover above the maximum is deleted and
// maximum - 1 reused). -1 when none can be replaced, as with a maximum of 1.
int nextTemplateIndex(int camera, int detection, int maximum);
bool saveTemplate(int camera, int detection, int index, const cv::Mat &frame);
// Removes every template ("template*.bmp") of camera and detection.
bool deleteTemplates(int camera, int detection);

// "Save all as test images": held in memory only and off after every start.
void setSaveAllAsTestImages(bool on);
bool saveAllAsTestImages();
// Saves a frame handed to the comparison as a test frame named by the current time.
bool saveTestFrame(int camera, int detection, const cv::Mat &frame);

} // namespace ImageArchive
