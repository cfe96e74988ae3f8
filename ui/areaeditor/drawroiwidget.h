#pragma once

#include "ui/areaeditor/editorsources.h"

#include <QHash>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

class CameraCore;
class CameraWgtBox;
class CammerWidget;
class ImagePickForm;
class MouldMonitor;
class OperatorQuestion;
class QComboBox;
class QPushButton;
class TemplateSet;

// The area editor: the menu column's page while an engineer sets up regions and templates (area
// settings, and the area check that follows a resample) and while the operator decides an alarm.
// It works on the camera views of the monitoring screen: the view of the camera being edited
// draws and changes that camera's working regions, which the cycle judges with at once. Finishing
// stores them, with the change log in the operation record, or leaves them in memory until the
// editor opens again, which starts from the stored regions.
class DrawROIWidget : public QWidget, public EditorSources
{
    Q_OBJECT

public:
    // Why the editor is open.
    enum Purpose { AreaSettings, AreaCheck, AlarmReview };

    DrawROIWidget(MouldMonitor &monitor, CameraWgtBox *cameras, QWidget *parent = nullptr);

    // Asks the confirmations; without one nothing that needs a confirmation is done.
    void setQuestion(OperatorQuestion *question);
    // The image browser beside the views; the editor shows it and follows its choices.
    void setImagePicker(ImagePickForm *picker);

    // Opens the editor, or switches an open one to purpose. source NoSource takes the usual one:
    // the live picture in an alarm review, the templates otherwise.
    void open(Purpose purpose, int source = NoSource);
    // Closes without saving: the alarm that opened the review is over.
    void close();
    bool isOpen() const { return m_source != NoSource; }
    Purpose purpose() const { return m_purpose; }
    int source() const { return m_source; }
    int detection() const { return m_detection; }
    // The camera being edited: the one on view, or -1 while every camera is on view.
    int editedCamera() const;
    CammerWidget *view(int camera) const;

    // The object names of the controls on view for a source, during an alarm review or not,
    // with cameraCount cameras.
    static QStringList visibleControls(int source, bool alarmReview, int cameraCount);

signals:
    // The status text of the camera being edited: its template, recent NG picture or record.
    void recentNgImg(QString imgInfo);
    // A refusal or a note for the operator, shown in a warning box.
    void sigWarning(const QString &text);
    void sigSourceChanged(int source);
    void sigHelp();
    // The editor is done; after an area check detection may go on with the new templates.
    void sigClosed(Purpose purpose);

public slots:
    void SlotShowHide();
    void SlotReturn();
    void SlotChangeSource(int source);
    void SlotChangeCamera(int index);
    void SlotChangeDetect(int index);
    void SlotCopyArea();
    void SlotDrawHand();
    void SlotDrawRect();
    void SlotDrawCircle();
    void SlotDrawPloygn();
    void SlotDeleteROI();
    void SlotDeleteAllROI();
    void SlotTempLast();
    void SlotTempNext();
    void SlotTempList(int index);
    void SlotTempDeleteCur();
    void SlotTempDeleteAll();
    void SlotNoCheckCur();
    void SlotAddTemp();
    void SlotReCheck();
    void privateSlotReCheck();
    void SlotHelp();
    void SlotAutoChange();
    void SlotChangePage();
    // Stores the edits after asking, then runs then (also when nothing was edited or the
    // operator declined).
    void SlotSaveData(const std::function<void()> &then = {});
    // The record pictures of the camera being edited, newest first.
    void LoadPic();
    // Time stamp of template slot n of camera c and detection d.
    QString GetTempTIme(int c, int d, int n) const;

private:
    struct CameraState
    {
        int templateSlot = 0;
        int recentNg = 0;
    };

    void buildControls();
    QPushButton *addButton(const char *objectName, const QString &text,
                           void (DrawROIWidget::*slot)());
    void applySource(int source);
    // Shows what the source gives on every view, with its status text.
    void showSource();
    QString showOn(int camera);
    void cameraSelected(int selected);
    void syncLists();
    CameraCore *core(int camera) const;
    const TemplateSet &templates(int camera) const;
    QVector<int> templateSlots(int camera) const;
    bool isCameraEnabled(int camera) const;
    bool isDetectionEnabled(int detection) const;
    int enabledDetection(int detection) const;
    // The view regions are drawn on: the camera being edited while its templates are shown.
    CammerWidget *drawingView() const;
    bool startDrawing(int tool, bool gesture = false);
    void resetViews();
    void stepPicture(int step);
    bool alarmCamera(int camera) const;
    bool doorAllowsClearing();
    void ask(const QString &question, const std::function<void()> &then);
    void afterLogin(int protectedBySetting, const std::function<void()> &then);
    void record(const QString &line) const;

    MouldMonitor &m_monitor;
    CameraWgtBox *m_cameras;
    ImagePickForm *m_picker = nullptr;
    OperatorQuestion *m_question = nullptr;
    Purpose m_purpose = AreaSettings;
    int m_source = NoSource;
    int m_detection = 0;
    bool m_sharedNoteShown = false;
    QVector<CameraState> m_states;
    QStringList m_records;
    int m_recordOnView = 0;

    QComboBox *m_sourceList;
    QComboBox *m_cameraList;
    QComboBox *m_detectList;
    QHash<QString, QWidget *> m_controls;
    QPushButton *m_polygonButton = nullptr;
};
