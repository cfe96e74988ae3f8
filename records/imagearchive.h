#pragma once

#include <QDateTime>
#include <QFileInfoList>
#include <QString>
#include <QStringList>

namespace cv {
class Mat;
}

// The image folders under the working folder and the names of the files in them. Cameras and
// detections are 0-based here and 1-based in the folder names: camera 0, detection 1 keeps its
// templates in "cammer12" and its NG alarm images in "alarmimage/camera1/detect2/NG".
//
// Every image is encoded in memory and written under a hidden temporary name that no listing
// matches, then renamed, so a listing never shows a partial file.
namespace ImageArchive {

QString templateFolder(int camera, int detection);
QString alarmFolder(int camera, int detection, bool ok);
QString testFrameFolder(int camera, int detection);

// Creates every missing folder of cameras 0..cameras-1 and all eight detections; existing
// content is left alone.
bool createFolders(int cameras);

// "template3.bmp"
QString templateName(int index);
// "template20240302-080509-042.bmp"
QString testFrameName(const QDateTime &time);
// "2024-03-02_08.05.09.jpg", or "3_2024-03-02_08.05.09.jpg" when region 3 failed first.
QString alarmImageName(const QDateTime &time, int failedRegion);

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
// Removes every "template*" file of camera and detection.
bool deleteTemplates(int camera, int detection);

// "Save all as test images": held in memory only and off after every start.
void setSaveAllAsTestImages(bool on);
bool saveAllAsTestImages();
// Saves a frame handed to the comparison as a test frame named by the current time.
bool saveTestFrame(int camera, int detection, const cv::Mat &frame);

} // namespace ImageArchive
