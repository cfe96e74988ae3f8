#pragma once

#include "params/systemparameters.h"
#include "ui/settings/recordfields.h"
#include "ui/settings/tabparamwidget.h"

#include <QList>

class CameraChannel;
struct CameraSettings;
class CheckBox;
class ColorButton;
class EditBox;
class QLabel;

// The camera page: the image settings of one camera at a time, the algorithm switches every
// camera shares, and the camera order. The image settings and the per-camera switches are
// written into the edit copy as they change, and those the operator must see (exposure, gain,
// sharpness, contrast, gamma, mirroring, automatic shading) go to the camera at once; the
// shared switches and the grab speed are written when the dialog stores its pages.
class CameraParamWidget : public TabParamWidget
{
    Q_OBJECT

public:
    CameraParamWidget(MouldMonitor &monitor, SystemParameters &edit, int selectedCamera,
                      QWidget *parent = nullptr);

    void loadFromRecord() override;
    void storeToRecord() override;

    // The camera position the page shows.
    int camera() const { return m_camera; }
    bool simpleDisplay() const { return m_simple; }

public slots:
    // "简易显示" / "完整显示".
    void SlotChangeShowMode();

signals:
    // 1 simple display, 0 complete display.
    void showModeChange(int mode);
    // The page moved to another camera: the window shows it.
    void sigShowCamera(int camera);

protected:
    // 0 simulated, 1 visible, 2 thermal: the kind of the camera at a position.
    virtual int cameraType(int camera) const;

private:
    // A number box that previews its setting on the camera as it changes.
    struct PreviewBox
    {
        EditBox *box;
        SystemParameters::CameraArray SystemParameters::*field;
        int setting; // CameraSetting flag
    };
    // A switch of one camera, written as it changes and applied when setting is not 0.
    struct CameraSwitch
    {
        CheckBox *box;
        SystemParameters::CameraArray SystemParameters::*field;
        int setting; // CameraSetting flag
    };

    QWidget *createHeader();
    QWidget *createNumberBoxes();
    QWidget *createSwitches();
    EditBox *addPreviewBox(const QString &label, int minimum, int maximum,
                           SystemParameters::CameraArray SystemParameters::*field, int setting);
    CheckBox *addCameraSwitch(const QString &text,
                              SystemParameters::CameraArray SystemParameters::*field,
                              int setting = 0);
    CheckBox *addSharedSwitch(const QString &text, int SystemParameters::*field);

    // The title, the labels and the rows that fit the camera's kind.
    void showCameraKind();
    // The camera's own controls from the edit copy, without previews.
    void loadCamera();
    CameraChannel *cameraChannel(int camera) const;
    int cameraPositions() const;

    void switchCamera();
    void restoreDefaults();
    // The device's stored settings as it gave them back: into the edit copy.
    void takeDefaults(int camera, const CameraSettings &loaded);
    void autoExpose();
    void openCameraOrder();
    void offerPowerOff();

    int m_camera = 0;
    bool m_simple = false;

    QLabel *m_title = nullptr;
    CheckBox *m_enabled = nullptr;
    ColorButton *m_showMode = nullptr;

    QList<PreviewBox> m_previewBoxes;
    EditBox *m_exposure = nullptr;
    EditBox *m_gain = nullptr;
    EditBox *m_sharpness = nullptr;
    // Truth on a visible-light camera, temperature range (0..2) on a thermal one.
    EditBox *m_contrast = nullptr;
    EditBox *m_temperatureRange = nullptr;
    EditBox *m_gamma = nullptr;
    EditBox *m_speed = nullptr;

    QWidget *m_switches = nullptr;
    // The switches every camera shares, written when the pages are stored.
    RecordFields m_sharedSwitches;
    QList<CameraSwitch> m_cameraSwitches;
    CheckBox *m_angleCorrection = nullptr;
    CheckBox *m_fastRegistration = nullptr;
    CheckBox *m_autoShading = nullptr;
    QWidget *m_ordering = nullptr;
};
