#pragma once

#include "ui/areaeditor/editorsources.h"

#include <QWidget>

class ImagePickForm_List;
class ImagePickForm_Source;

// The area editor's image browser: which pictures the editor shows (templates, the live
// picture, the recent NG pictures, the OK or NG records), of which camera and detection, and
// the list of template or record pictures to pick from. A window of its own, kept above the
// window it belongs to; the editor shows, hides and places it.
//
// A tap reports the operator's choice through the signals; the editor decides what follows and
// sets the state it settled on through the setters, which never emit. The list always follows
// the chosen source, camera and detection, read from the data folder (the current folder).
class ImagePickForm : public QWidget, public EditorSources
{
    Q_OBJECT

public:
    static constexpr int kWidth = 420;
    // The browser is this much shorter than the screen.
    static constexpr int kScreenMargin = 60;

    explicit ImagePickForm(QWidget *parent = nullptr);

    // Camera buttons 0..count-1 and "all cameras", whose index is count. A chosen camera that is
    // gone falls back to the first.
    void setCameraCount(int count);
    // One detection button per name (the cycle's detection names, e.g. "左成品"), reading the
    // name followed by "检测".
    void setDetectionNames(const QStringList &names);

    void setSource(int source);
    // 0-based; the camera count stands for all cameras.
    void setCamera(int camera);
    void setDetection(int detection);
    // The row on view, -1 for none.
    void setCurrentImage(int row);
    // Reads the listed folder again, after templates were added or deleted or records written.
    void reload();

    int source() const;
    int camera() const;
    int detection() const;
    int currentImage() const;
    // The rows of the list: for templates each file name, a blank and its modification time
    // ("template1.bmp 2024-03-02 08.05.09"), in name order; for records the picture names
    // without ".jpg", newest first; nothing for the live and the recent NG pictures.
    QStringList entries() const;

signals:
    void sourceChange(int source);
    void cameraChange(int camera);
    void detectChange(int detection);
    void imageChange(int row);

private:
    ImagePickForm_Source *m_choices;
    ImagePickForm_List *m_list;
};
