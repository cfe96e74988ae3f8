/*
 * Builds the camera page of the settings dialog: a header with the camera title, its enable switch
 * and commands, a column of number boxes and a grid of switches. Per-camera values live in arrays
 * of the edited SystemParameters indexed by m_camera. Each number box and per-camera switch writes
 * its slot of the array and at once calls applyCameraSettings, so the live camera shows the
 * change. Switches shared by all cameras are bound through m_sharedSwitches, which loads and
 * stores them together. loadFromRecord fills the widgets without emitting changes, switchCamera
 * moves m_camera and refills them, and defaults come back later through sigDefaultsLoaded.
 */
#include "ui/settings/cameraparamwidget.h"

#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "camera/camerachannel.h"
#include "cycle/cameracore.h"
#include "monitor/mouldmonitor.h"
#include "params/parameterchanges.h"
#include "ui/settings/widgetchangecamera.h"
#include "ui/toolkit/checkbox.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/editbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Fixed size of every command button on the page, in the header and beside the reordering label.
constexpr int kButtonWidth = 170;
constexpr int kButtonHeight = 50;
// The cameraType value that showCameraKind treats as a thermal camera.
constexpr int kThermal = 2;

// Lets one table create and bind the shared switches: a label and the int member of
// SystemParameters that the switch edits.
struct SwitchRow
{
    Msg::Entry label;
    // Applied to edit() in addSharedSwitch, so the switch edits the dialog's working copy and not
    // a stored record.
    int SystemParameters::*field;
};

// The shared switches below automatic shading, lens optimisation and the colour camera.
const SwitchRow kAlgorithmSwitches[] = {
        {Msg::GrayChannel, &SystemParameters::grayChannel},
        {Msg::UseExternalTrigger, &SystemParameters::externalTrigger},
        {Msg::DisplayAllParameters, &SystemParameters::showAllAlgorithmParameters},
        {Msg::EnableDefectAlgorithm, &SystemParameters::defectAlgorithmEnabled},
        {Msg::EnableSpotAlgorithm, &SystemParameters::spotAlgorithmEnabled},
        {Msg::EnableIgnoreAreaAlgorithm, &SystemParameters::ignoreAreaEnabled},
        {Msg::EnableManualLocateArea, &SystemParameters::positionAreaEnabled},
        {Msg::EnableBlackArea, &SystemParameters::blackAreaEnabled},
        {Msg::EnableWhiteArea, &SystemParameters::whiteAreaEnabled},
        {Msg::EnableSimilarity, &SystemParameters::similarityEnabled},
        {Msg::EnableWhiteNumber, &SystemParameters::whiteNumberEnabled},
        {Msg::Temperature, &SystemParameters::temperatureAlarmEnabled},
        {Msg::MatchTemplateBrightness, &SystemParameters::matchTemplateBrightness},
        {Msg::AngleCorrection, &SystemParameters::angleCorrectionEnabled},
};

} // namespace

// The header goes on top; the number column and the switch grid sit side by side beneath it, and
// the trailing stretch keeps them on the left.
CameraParamWidget::CameraParamWidget(MouldMonitor &monitor, SystemParameters &edit,
                                     int selectedCamera, QWidget *parent)
    : TabParamWidget(monitor, edit, parent)
{
    // With every camera on view the page starts on the first.
    m_camera = selectedCamera >= 0 && selectedCamera < cameraPositions() ? selectedCamera : 0;

    auto *body = new QHBoxLayout;
    body->setSpacing(60);
    body->addWidget(createNumberBoxes(), 0, Qt::AlignTop);
    body->addWidget(createSwitches(), 0, Qt::AlignTop);
    body->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(20);
    layout->addWidget(createHeader());
    layout->addLayout(body, 1);

    // Each channel's signal is bound with its own index captured. An answer for a camera other
    // than the one shown still lands in that camera's array slot.
    for (int camera = 0; camera < cameraPositions(); ++camera)
        connect(cameraChannel(camera), &CameraChannel::sigDefaultsLoaded, this,
                [this, camera](const CameraSettings &loaded) { takeDefaults(camera, loaded); });
}

QWidget *CameraParamWidget::createHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("cameraTitle"));
    m_title->setStyleSheet(QStringLiteral("QLabel{color: #2687F2;font-family: SimHei;"
                                          "font-size: 30px;font-weight: bold;}"));
    m_title->setMinimumWidth(200);
    // Registered as a per-camera switch with the setting argument at its default, so loadCamera
    // refreshes it for each camera in turn.
    m_enabled = addCameraSwitch(QObject::tr("启用"), &SystemParameters::cameraEnabled);
    m_enabled->setMinimumWidth(110);
    row->addWidget(m_title);
    row->addWidget(m_enabled);
    row->addStretch();

    // Buttons are added to the row in call order, so the calls below fix their order from left to
    // right. The button is returned so that callers can keep one, as m_showMode is kept for
    // relabelling.
    auto addButton = [this, header, row](Msg::Entry label, const char *name,
                                         void (CameraParamWidget::*command)()) {
        auto *button = new ColorButton(::text(label), header);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(kButtonWidth, kButtonHeight);
        connect(button, &QPushButton::clicked, this, command);
        row->addWidget(button);
        return button;
    };
    addButton(Msg::RestoreDefaults, "pCButtonRestoreDefaultSettings",
              &CameraParamWidget::restoreDefaults);
    addButton(Msg::AutoExposeOnce, "pCButtonOpenAutoExposeTime", &CameraParamWidget::autoExpose);
    m_showMode = addButton(Msg::SimpleDisplay, "pCButtonShowMode",
                           &CameraParamWidget::SlotChangeShowMode);
    addButton(Msg::SwitchCamera, "pCButtonCamera", &CameraParamWidget::switchCamera);
    return header;
}

QWidget *CameraParamWidget::createNumberBoxes()
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    // Each call appends to m_previewBoxes. Call order is therefore both the order in the column
    // and the order in which loadCamera fills the boxes.
    m_exposure = addPreviewBox(::text(Msg::Exposure), 1, 100, &SystemParameters::exposeTime,
                               CameraSetting::Exposure);
    m_gain = addPreviewBox(::text(Msg::Gain), 0, 64, &SystemParameters::adjustPlus,
                           CameraSetting::Gain);
    m_sharpness = addPreviewBox(::text(Msg::Clarity), 0, 100, &SystemParameters::sharp,
                                CameraSetting::Sharpness);
    m_contrast = addPreviewBox(::text(Msg::Truth), 0, 200, &SystemParameters::contrast,
                               CameraSetting::Contrast);
    // Shown in place of the other boxes on a thermal camera; it uses the same field and setting as
    // the contrast box, so both show the same array slot.
    m_temperatureRange = addPreviewBox(::text(Msg::TemperatureRange), 0, 2,
                                       &SystemParameters::contrast, CameraSetting::Contrast);
    m_gamma = addPreviewBox(::text(Msg::Gamma), 0, 250, &SystemParameters::gamma,
                            CameraSetting::Gamma);
    for (const PreviewBox &preview : qAsConst(m_previewBoxes))
        layout->addWidget(preview.box);
    // Not a preview box: no camera setting is applied while it changes. Its value reaches
    // grabSpeed only in storeToRecord.
    m_speed = new EditBox(::text(Msg::GrabSpeed), 0, 32, column);
    layout->addWidget(m_speed);

    // Kept as one widget so that simple display can hide the reordering row in a single call.
    m_ordering = new QWidget(column);
    auto *ordering = new QHBoxLayout(m_ordering);
    ordering->setContentsMargins(40, 0, 0, 0);
    ordering->setSpacing(20);
    auto *order = new ColorButton(QObject::tr("排序"), m_ordering);
    order->setObjectName(QStringLiteral("pCButtonCameraOrder"));
    order->setFixedSize(kButtonWidth, kButtonHeight);
    connect(order, &QPushButton::clicked, this, &CameraParamWidget::openCameraOrder);
    ordering->addWidget(new QLabel(::text(Msg::Reordering), m_ordering));
    ordering->addWidget(order);
    ordering->addStretch();
    layout->addSpacing(20);
    layout->addWidget(m_ordering);
    return column;
}

QWidget *CameraParamWidget::createSwitches()
{
    // The shared switches in one column under the heading; the mirrors and the continuous
    // acquisition in a second column beside them.
    m_switches = new QWidget(this);
    // Row 0 holds the heading, so the switches start at row 1 in both columns.
    auto *grid = new QGridLayout(m_switches);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(60);
    grid->setVerticalSpacing(2);
    grid->addWidget(groupHeading(QObject::tr("参数开关"), m_switches), 0, 0);

    m_autoShading = addSharedSwitch(::text(Msg::AutomaticShading), &SystemParameters::autoShading);
    // Shading is shared by every camera and shown on all of them while the operator decides.
    connect(m_autoShading, &QCheckBox::toggled, this, [this](bool on) {
        edit().autoShading = on ? 1 : 0;
        for (int camera = 0; camera < cameraPositions(); ++camera)
            monitor().applyCameraSettings(camera, CameraSetting::WideDynamicRange, edit());
    });
    QList<CheckBox *> column {
            m_autoShading,
            addSharedSwitch(::text(Msg::NoLensOptimization), &SystemParameters::noLensOptimization),
            addCameraSwitch(::text(Msg::ColorCamera), &SystemParameters::colorCamera),
    };
    // The angle correction box is found by comparing member pointers, so it stays found whatever
    // its position in the table.
    for (const SwitchRow &row : kAlgorithmSwitches) {
        column << addSharedSwitch(::text(row.label), row.field);
        if (row.field == &SystemParameters::angleCorrectionEnabled)
            m_angleCorrection = column.last();
    }
    for (int row = 0; row < column.size(); ++row)
        grid->addWidget(column.at(row), row + 1, 0);

    const QList<CheckBox *> second {
            addCameraSwitch(QObject::tr("水平镜像"), &SystemParameters::mirrorHorizontal,
                            CameraSetting::Mirror),
            addCameraSwitch(QObject::tr("垂直镜像"), &SystemParameters::mirrorVertical,
                            CameraSetting::Mirror),
            addSharedSwitch(::text(Msg::ContinuousTimedDetection),
                            &SystemParameters::continuousTimedDetection),
            // Angle correction by shift and turn alone: a fraction of the cost of matching
            // features, for cameras that look straight at the mould.
            m_fastRegistration = addSharedSwitch(QObject::tr("快速角度校正"),
                                                 &SystemParameters::registrationMethod),
    };
    // It chooses how angle correction works, so it means nothing without it.
    connect(m_angleCorrection, &QCheckBox::toggled, m_fastRegistration, &QWidget::setEnabled);
    for (int row = 0; row < second.size(); ++row)
        grid->addWidget(second.at(row), row + 1, 1);
    return m_switches;
}

// The lambda reads m_camera when the value changes, not when the box is made. If m_camera is 1 and
// exposure is set to 40, exposeTime[1] becomes 40 and applyCameraSettings(1, Exposure, edit())
// runs. The box has no parent until the column layout adopts it.
EditBox *CameraParamWidget::addPreviewBox(const QString &label, int minimum, int maximum,
                                          SystemParameters::CameraArray SystemParameters::*field,
                                          int setting)
{
    auto *box = new EditBox(label, minimum, maximum);
    connect(box, &EditBox::valueChanged, this, [this, field, setting](int value) {
        (edit().*field)[size_t(m_camera)] = value;
        monitor().applyCameraSettings(m_camera, setting, edit());
    });
    m_previewBoxes.append({box, field, setting});
    return box;
}

// Same pattern as addPreviewBox: the checked state is stored as 1 or 0 in the shown camera's slot
// and then applied to that camera.
CheckBox *CameraParamWidget::addCameraSwitch(const QString &text,
                                             SystemParameters::CameraArray SystemParameters::*field,
                                             int setting)
{
    auto *box = new CheckBox(text);
    connect(box, &QCheckBox::toggled, this, [this, field, setting](bool on) {
        (edit().*field)[size_t(m_camera)] = on ? 1 : 0;
        monitor().applyCameraSettings(m_camera, setting, edit());
    });
    m_cameraSwitches.append({box, field, setting});
    return box;
}

// The first argument of option is left empty, so the switch carries only the given text; the int
// field is bound by address.
CheckBox *CameraParamWidget::addSharedSwitch(const QString &text, int SystemParameters::*field)
{
    CheckBox *box = m_sharedSwitches.option(QString(), text, &(edit().*field));
    // The column holds seventeen of them.
    box->setMinimumHeight(0);
    return box;
}

// showCameraKind must come first, so the title and visible rows match m_camera before values are
// filled. The speed box is blocked so that loading it emits no change. Fast registration is
// enabled here explicitly, because its connection only follows toggles and loading may set angle
// correction silently.
void CameraParamWidget::loadFromRecord()
{
    showCameraKind();
    loadCamera();
    {
        const QSignalBlocker blocker(m_speed);
        m_speed->setValue(edit().grabSpeed);
    }
    m_sharedSwitches.load();
    m_fastRegistration->setEnabled(m_angleCorrection->isChecked());
}

// The test is taken once before and once after the shared switches are stored. Example: all five
// off before and spot turned on in the dialog sets showAllAlgorithmParameters to 1; if spot was
// already on, that field keeps whatever the operator chose.
void CameraParamWidget::storeToRecord()
{
    SystemParameters &p = edit();
    const auto tunedWithAllParameters = [&p] {
        return p.spotAlgorithmEnabled || p.whiteAreaEnabled || p.blackAreaEnabled
                || p.whiteNumberEnabled || p.temperatureAlarmEnabled;
    };
    const bool tunedBefore = tunedWithAllParameters();
    p.grabSpeed = m_speed->value();
    m_sharedSwitches.store();
    // These algorithms are tuned with parameters that are shown only with all parameters, so
    // switching the first of them on shows them. Only then: all parameters also make the defect
    // regions judge by their own filter size and alarm area, and a confirmation of something
    // else must not change what the regions are judged by.
    if (!tunedBefore && tunedWithAllParameters())
        p.showAllAlgorithmParameters = 1;
}

// Relabels the title as the shown camera's one-based number, then swaps the number boxes for a
// thermal camera. Gamma's box is kept and renamed for distance.
void CameraParamWidget::showCameraKind()
{
    const bool thermal = cameraType(m_camera) == kThermal;
    m_title->setText(QObject::tr("%1 号相机").arg(m_camera + 1));
    // A thermal camera is set by its temperature range and its distance to the target alone.
    for (EditBox *row : {m_exposure, m_gain, m_sharpness, m_contrast, m_speed})
        row->setVisible(!thermal);
    m_temperatureRange->setVisible(thermal);
    m_gamma->setText(thermal ? ::text(Msg::Distance) : ::text(Msg::Gamma));
}

// Fills every preview box and per-camera switch from slot m_camera without emitting, so no
// applyCameraSettings call is made while the page only displays values.
void CameraParamWidget::loadCamera()
{
    const size_t camera = size_t(m_camera);
    for (const PreviewBox &preview : qAsConst(m_previewBoxes)) {
        const QSignalBlocker blocker(preview.box);
        preview.box->setValue((edit().*preview.field)[camera]);
    }
    for (const CameraSwitch &cameraSwitch : qAsConst(m_cameraSwitches))
        cameraSwitch.box->setCheckedSilently((edit().*cameraSwitch.field)[camera] != 0);
}

// Returns 0 when no channel exists at that position, which showCameraKind treats as not thermal.
int CameraParamWidget::cameraType(int camera) const
{
    const CameraChannel *channel = cameraChannel(camera);
    return channel ? channel->cameraType() : 0;
}

CameraChannel *CameraParamWidget::cameraChannel(int camera) const
{
    const QList<CameraCore *> &cores = monitor().cores();
    // Out-of-range indices give null instead of touching the core list, so callers test the
    // result.
    return camera >= 0 && camera < cores.size() ? cores.at(camera)->channel() : nullptr;
}

int CameraParamWidget::cameraPositions() const
{
    return int(monitor().cores().size());
}

// Cycles through the positions: with three cameras, index 2 wraps to 0. The early return for zero
// cameras avoids a modulo by zero.
void CameraParamWidget::switchCamera()
{
    const int count = cameraPositions();
    if (count == 0)
        return;
    m_camera = (m_camera + 1) % count;
    emit sigShowCamera(m_camera);
    showCameraKind();
    loadCamera();
}

// The camera is captured when the question is asked. Confirming after a switch still resets the
// camera that was shown when the button was pressed.
void CameraParamWidget::restoreDefaults()
{
    const int camera = m_camera;
    ask(::text(Msg::ConfirmRestoreDefaults), [this, camera] {
        // The camera reloads them on its own thread and answers with sigDefaultsLoaded.
        if (CameraChannel *channel = cameraChannel(camera))
            channel->loadDefaults(edit());
    });
}

// Writes the five reloaded values into the camera's array slots. The widgets are refreshed only
// when that camera is the one shown; otherwise the values appear on the next switch to it.
void CameraParamWidget::takeDefaults(int camera, const CameraSettings &loaded)
{
    const size_t n = size_t(camera);
    edit().exposeTime[n] = loaded.exposure;
    edit().adjustPlus[n] = loaded.gain;
    edit().sharp[n] = loaded.sharpness;
    edit().contrast[n] = loaded.contrast;
    edit().gamma[n] = loaded.gamma;
    if (camera == m_camera)
        loadCamera();
}

// Does nothing when the shown position has no channel.
void CameraParamWidget::autoExpose()
{
    if (CameraChannel *channel = cameraChannel(m_camera))
        channel->autoAdjust(true);
}

// Simple display hides the switch grid and the reordering row, leaving the header and number
// boxes. The button text names the mode a press will switch to.
void CameraParamWidget::SlotChangeShowMode()
{
    m_simple = !m_simple;
    for (QWidget *part : {m_switches, m_ordering})
        part->setVisible(!m_simple);
    m_showMode->setText(::text(m_simple ? Msg::CompleteDisplay : Msg::SimpleDisplay));
    // The live picture behind the dialog shows through while the boxes are adjusted.
    setStyleSheet(m_simple ? QStringLiteral("CameraParamWidget{background-color: transparent;}")
                           : QString());
    emit showModeChange(m_simple ? 1 : 0);
}

// The ordering dialog is window-modal and deletes itself on close. open returns at once; a save is
// reported through sigSaved.
void CameraParamWidget::openCameraOrder()
{
    auto *order = new WidgetChangeCamera(monitor().cameras(), this);
    order->setAttribute(Qt::WA_DeleteOnClose);
    order->setWindowModality(Qt::WindowModal);
    connect(order, &WidgetChangeCamera::sigSaved, this, &CameraParamWidget::offerPowerOff);
    order->open();
}

// Only the monitor is captured, not the widget. The emitted action is handed to the dialog, which
// runs it after its accept, so pending changes are decided first.
void CameraParamWidget::offerPowerOff()
{
    ask(::text(Msg::ConfirmPowerOff), [this] {
        MouldMonitor &monitor = this->monitor();
        emit sigAcceptThen([&monitor] { restartOrPowerOff(monitor); });
    });
}
