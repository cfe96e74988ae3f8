#pragma once

#include <QString>

class QDateTime;

// The names of the folders and files the program keeps in its data folder. Every name is
// relative to the data folder, the current folder (launch scripts change into it first).
// Stored data, parameter groups and the programs that read an exported folder rely on these
// names to the character, so each is built here and nowhere else.
//
// Cameras and detections are 0-based here; the folder names carry them plus 1 ("cammer12" is
// camera 0, detection 1), the region tables the camera itself ("cammer0").
class DataFolders
{
public:
    DataFolders() = delete;

    // "cammer12": the templates and the ignore mask of camera 0, detection 1.
    static QString templateFolder(int camera, int detection);
    // True for the template folder of a camera and a detection 0..7 ("cammer11" to "cammer88").
    static bool isTemplateFolder(const QString &name);
    // "template3.bmp": template slot 3.
    static QString templateName(int slot);
    // The slot a template name stands for; -1 for any other name, a test frame's too.
    static int templateSlot(const QString &name);
    // "template*.bmp": every template name, and the test frames' names as well.
    static QString templateFilter();
    // "cammer12/template3.bmp"
    static QString templateFile(int camera, int detection, int slot);
    // "cammer12/ignorepoint.bmp"
    static QString ignoreMaskFile(int camera, int detection);
    // "cammer0": the table of camera 0's regions in the parameter database.
    static QString regionTable(int camera);

    // "alarmimage/camera1/detect2/NG", "alarmimage/camera1/detect2/OK"
    static QString alarmFolder(int camera, int detection, bool ok);
    // "2024-03-02_08.05.09.jpg", or "3_2024-03-02_08.05.09.jpg" when region 3 failed first.
    static QString alarmImageName(const QDateTime &taken, int failedRegion);
    // "originalimage/cammer12": the test frames of camera 0, detection 1.
    static QString testFrameFolder(int camera, int detection);
    // "template20240302-080509-042.bmp"
    static QString testFrameName(const QDateTime &taken);

    // "RECORD": the operation record's past days.
    static QString recordFolder();
    // "ResStatistics"
    static QString statisticsFolder();
    // "paraGroup": the parameter groups, a folder each.
    static QString groupRoot();
    // "paraGroup/<name>"
    static QString groupFolder(const QString &name);
    // "default": the factory group, which is neither overwritten nor deleted.
    static QString defaultGroup();
    // "paraGroup/default": the factory databases and the factory package.
    static QString defaultGroupFolder();
    // "replay": a folder of stored frames for each replay camera.
    static QString replayFolder();
    // "replay/scene.txt": what the replay cameras show.
    static QString replaySceneFile();
};
