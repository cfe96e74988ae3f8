#pragma once

#include <QWidget>

class QButtonGroup;
class QGridLayout;

// The image browser's choices: which pictures (source), of which camera and of which
// detection. Each is a captioned group of buttons; the chosen button carries the property
// "choose" (drawn blue). A tap chooses its button and reports it; the choose*() setters only
// move the mark.
class ImagePickForm_Source : public QWidget
{
    Q_OBJECT

public:
    explicit ImagePickForm_Source(QWidget *parent = nullptr);

    // One button per camera and one for all cameras, whose id is count.
    void setCameraCount(int count);
    int cameraCount() const;
    // One button per detection, reading its name followed by "检测".
    void setDetectionNames(const QStringList &names);

    // -1 (or any id without a button) leaves the group without a chosen button.
    void chooseSource(int id);
    void chooseCamera(int id);
    void chooseDetection(int id);
    int source() const;
    int camera() const;
    int detection() const;

signals:
    void sourceTapped(int source);
    void cameraTapped(int camera);
    void detectionTapped(int detection);

private:
    struct Entry
    {
        QString objectName;
        QString text;
    };

    struct Group
    {
        QButtonGroup *buttons = nullptr;
        QGridLayout *grid = nullptr;
    };

    Group addGroup(const QString &objectName, const QString &caption);
    // Replaces the group's buttons, none of them chosen.
    void fill(const Group &group, const QList<Entry> &entries);

    Group m_sources;
    Group m_cameras;
    Group m_detections;
};
