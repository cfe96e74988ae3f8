/*
 * Drives the area editor's menu column. Combo boxes choose the picture source, camera and
 * detection; buttons draw, copy and delete regions, step through or delete templates, and decide
 * alarms. open and close bracket a session. Each change of source, camera or detection runs
 * resetViews, then showSource, which asks showOn for every camera's picture and status line, then
 * syncLists, which mirrors the state into the lists and the image picker; SlotChangePage shows
 * only the controls that visibleControls names. Browsing positions per camera live in m_states and
 * the record file list in m_records. Destructive or protected actions go through ask and
 * afterLogin, whose callbacks run later and so check again the state they captured.
 */
#include "ui/areaeditor/drawroiwidget.h"

#include "base/datafolders.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "cycle/detectioncycle.h"
#include "cycle/machinesignals.h"
#include "detect/templateset.h"
#include "monitor/mouldmonitor.h"
#include "params/session.h"
#include "records/imagearchive.h"
#include "records/operationrecord.h"
#include "ui/areaeditor/imagepickform.h"
#include "ui/camerawgt_datawidget.h"
#include "ui/camerawgt_datawidget_title.h"
#include "ui/camerawgtbox.h"
#include "ui/cammerwidget.h"
#include "ui/frameimage.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <opencv2/core/mat.hpp>

namespace {

constexpr int kButtonHeight = 60;
constexpr int kStepButtonWidth = 80;

// These object names are also the keys of m_controls and the entries of visibleControls, so a
// control is shown only if the two spellings match.
const char *const kSourceList = "pComboChangeSource";
const char *const kCameraList = "pComboChangeCamera";
const char *const kDetectList = "pComboChangeDetect";
const char *const kReturn = "pCButtonReturn";
const char *const kNoCheck = "pCButtonNoCheckCur";
const char *const kAddTemp = "pCButtonAddTemp";
const char *const kAutoChange = "pCButtonAutoChange";
const char *const kDrawRect = "pCButtonDrawRect";
const char *const kDrawCircle = "pCButtonDrawCircle";
const char *const kDrawPolygon = "pCButtonDrawPloygn";
const char *const kDrawHand = "pCButtonDrawHand";
const char *const kCopy = "pCButtonCopyArea";
const char *const kDelete = "pCButtonDeleteROI";
const char *const kDeleteAll = "pCButtonDeleteAllROI";
const char *const kTempLast = "pCButtonTempLast";
const char *const kTempNext = "pCButtonTempNext";
const char *const kTempDelete = "pCButtonTempDeleteCur";
const char *const kTempDeleteAll = "pCButtonTempDeleteAll";
const char *const kReCheck = "pCButtonReCheck";
const char *const kHelp = "pCButtonHelp";
const char *const kShowHide = "pCButtonShowHide";

// Warning raised by doorAllowsClearing when clearing an alarm still needs the safety door to be
// opened first.
QString doorFirstText()
{
    return QObject::tr("先开安全门才能解除警报");
}

} // namespace

// m_states holds one entry per camera core. Every camera view forwards its refusals as warnings.
// The widget starts hidden until open is called.
DrawROIWidget::DrawROIWidget(MouldMonitor &monitor, CameraWgtBox *cameras, QWidget *parent)
    : QWidget(parent), m_monitor(monitor), m_cameras(cameras), m_states(monitor.cores().size()),
      m_sourceList(new QComboBox(this)), m_cameraList(new QComboBox(this)),
      m_detectList(new QComboBox(this))
{
    setObjectName(QStringLiteral("drawRoiWidget"));
    setAttribute(Qt::WA_StyledBackground);
    // The main menu's look, so that the column does not jump when the page changes.
    setStyleSheet(QStringLiteral(
            "DrawROIWidget { background: #262E34; }"
            "QPushButton { background: #2687F2; color: white; border: none; border-radius: 4px;"
            " font-family: SimHei; font-size: 22px; }"
            "QPushButton:pressed { background: #FFC107; }"
            "QComboBox { background: #353D45; color: white; font-family: SimHei;"
            " font-size: 22px; min-height: 50px; }"
            "QComboBox QAbstractItemView { background: #353D45; color: white;"
            " selection-background-color: #2687F2; }"));
    buildControls();
    for (int c = 0; c < m_monitor.cores().size(); ++c) {
        CammerWidget *camera = view(c);
        if (!camera)
            continue;
        connect(camera, &CammerWidget::sigRefused, this, &DrawROIWidget::sigWarning);
        // A polygon that the view ends by itself puts the toggle button back to its start caption;
        // otherwise only SlotDrawPloygn does that.
        connect(camera, &CammerWidget::sigPolygonEnded, this,
                [this] { m_polygonButton->setText(text(Msg::DrawPolygon)); });
    }
    connect(m_cameras, &CameraWgtBox::sigSelectedCameraChanged, this,
            &DrawROIWidget::cameraSelected);
    hide();
}

// The activated index of the source list is taken as the source value itself, so the items have to
// stay in the order of the source values from TemplateSource to NgRecordSource.
void DrawROIWidget::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    m_sourceList->setObjectName(kSourceList);
    m_sourceList->addItems({text(Msg::Template), text(Msg::LiveImage), QObject::tr("最近NG图"),
                            text(Msg::OkImageRecords), text(Msg::NgImageRecords)});
    m_cameraList->setObjectName(kCameraList);
    // One entry per core and then an all-cameras entry, whose index equals the core count;
    // SlotChangeCamera treats that index as out of range.
    for (int c = 0; c < m_monitor.cores().size(); ++c)
        m_cameraList->addItem(QObject::tr("    %1 号相机").arg(c + 1));
    m_cameraList->addItem(text(Msg::AllCameras));
    m_detectList->setObjectName(kDetectList);
    // Bounded by both detectionCount and kDetections, so a list index is the detection number.
    for (int j = 0; j < detectionCount && j < kDetections; ++j)
        m_detectList->addItem(QObject::tr("    %1检测").arg(m_monitor.cycle().detectionName(j)));
    for (QComboBox *list : {m_sourceList, m_cameraList, m_detectList}) {
        layout->addWidget(list);
        m_controls.insert(list->objectName(), list);
    }
    connect(m_sourceList, QOverload<int>::of(&QComboBox::activated), this,
            &DrawROIWidget::SlotChangeSource);
    connect(m_cameraList, QOverload<int>::of(&QComboBox::activated), this,
            &DrawROIWidget::SlotChangeCamera);
    connect(m_detectList, QOverload<int>::of(&QComboBox::activated), this,
            &DrawROIWidget::SlotChangeDetect);

    layout->addWidget(addButton(kReturn, text(Msg::EndSet), &DrawROIWidget::SlotReturn));
    layout->addWidget(addButton(kNoCheck, text(Msg::DontDetect), &DrawROIWidget::SlotNoCheckCur));
    layout->addWidget(addButton(kAddTemp, text(Msg::AddAsTemplate), &DrawROIWidget::SlotAddTemp));
    layout->addWidget(
            addButton(kAutoChange, QObject::tr("实时↔模板"), &DrawROIWidget::SlotAutoChange));
    layout->addWidget(addButton(kDrawRect, text(Msg::DrawRectangle), &DrawROIWidget::SlotDrawRect));
    layout->addWidget(
            addButton(kDrawCircle, text(Msg::DrawCircle), &DrawROIWidget::SlotDrawCircle));
    // Kept so that the caption can toggle between starting and ending a polygon.
    m_polygonButton =
            addButton(kDrawPolygon, text(Msg::DrawPolygon), &DrawROIWidget::SlotDrawPloygn);
    layout->addWidget(m_polygonButton);
    layout->addWidget(addButton(kDrawHand, text(Msg::DrawGesture), &DrawROIWidget::SlotDrawHand));
    layout->addWidget(addButton(kCopy, text(Msg::CopyCurrent), &DrawROIWidget::SlotCopyArea));
    layout->addWidget(addButton(kDelete, text(Msg::DeleteThisRoi), &DrawROIWidget::SlotDeleteROI));
    layout->addWidget(
            addButton(kDeleteAll, text(Msg::DeleteAllRois), &DrawROIWidget::SlotDeleteAllROI));
    auto *steps = new QHBoxLayout;
    steps->setSpacing(6);
    for (QPushButton *step :
         {addButton(kTempLast, QStringLiteral("<"), &DrawROIWidget::SlotTempLast),
          addButton(kTempNext, QStringLiteral(">"), &DrawROIWidget::SlotTempNext)}) {
        step->setFixedWidth(kStepButtonWidth);
        steps->addWidget(step);
    }
    layout->addLayout(steps);
    layout->addWidget(
            addButton(kTempDelete, text(Msg::DeleteTemplate), &DrawROIWidget::SlotTempDeleteCur));
    layout->addWidget(addButton(kTempDeleteAll, QObject::tr("删除其余模板"),
                                &DrawROIWidget::SlotTempDeleteAll));
    layout->addWidget(addButton(kReCheck, text(Msg::Redetected), &DrawROIWidget::SlotReCheck));
    layout->addWidget(addButton(kHelp, text(Msg::Help), &DrawROIWidget::SlotHelp));
    layout->addWidget(addButton(kShowHide, QObject::tr("图片浏览"), &DrawROIWidget::SlotShowHide));
    layout->addStretch();
}

// Creates a button, names it, connects it to the slot and registers it in m_controls under its
// object name, so SlotChangePage can show or hide it.
QPushButton *DrawROIWidget::addButton(const char *objectName, const QString &caption,
                                      void (DrawROIWidget::*slot)())
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedHeight(kButtonHeight);
    connect(button, &QPushButton::clicked, this, slot);
    m_controls.insert(button->objectName(), button);
    return button;
}

// With a null question, ask and SlotSaveData do nothing at all.
void DrawROIWidget::setQuestion(OperatorQuestion *question)
{
    m_question = question;
    // The views ask where a copy goes.
    for (int c = 0; c < m_cameras->cameraCount(); ++c) {
        if (CammerWidget *camera = view(c))
            camera->setQuestion(question);
    }
}

// The picker is dereferenced without a check, so a null picker must not be passed. Its signals go
// to the same slots as the combo boxes.
void DrawROIWidget::setImagePicker(ImagePickForm *picker)
{
    m_picker = picker;
    m_picker->setCameraCount(m_monitor.cores().size());
    QStringList names;
    for (int j = 0; j < detectionCount && j < kDetections; ++j)
        names << m_monitor.cycle().detectionName(j);
    m_picker->setDetectionNames(names);
    m_picker->hide();
    connect(m_picker, &ImagePickForm::sourceChange, this, &DrawROIWidget::SlotChangeSource);
    connect(m_picker, &ImagePickForm::cameraChange, this, &DrawROIWidget::SlotChangeCamera);
    connect(m_picker, &ImagePickForm::detectChange, this, &DrawROIWidget::SlotChangeDetect);
    connect(m_picker, &ImagePickForm::imageChange, this, &DrawROIWidget::SlotTempList);
}

// Out of range the container's value gives a null pointer, which callers such as showOn and
// alarmCamera test for.
CameraCore *DrawROIWidget::core(int camera) const
{
    return m_monitor.cores().value(camera);
}

CammerWidget *DrawROIWidget::view(int camera) const
{
    CameraWgt_DataWidget *panel = m_cameras->panel(camera);
    return panel ? panel->view() : nullptr;
}

// A selection at or beyond the camera count is the all-cameras layout and gives -1; for example,
// with 2 cameras a selection of 2 gives -1.
int DrawROIWidget::editedCamera() const
{
    const int selected = m_cameras->selectedCamera();
    return selected < m_cameras->cameraCount() ? selected : -1;
}

// Drawing happens only on template pictures and only in the view of a single edited camera; in any
// other case this is null.
CammerWidget *DrawROIWidget::drawingView() const
{
    if (m_source != TemplateSource)
        return nullptr;
    return view(editedCamera());
}

// Requires core(camera) to be non-null and m_detection to be a valid index.
const TemplateSet &DrawROIWidget::templates(int camera) const
{
    return core(camera)->templates().at(size_t(m_detection));
}

// Occupied slot numbers in ascending order; a slot's position in this list is the number the
// operator sees. With slots 0, 2 and 5 valid, slot 5 shows as 3 of 3.
QVector<int> DrawROIWidget::templateSlots(int camera) const
{
    QVector<int> occupied;
    const TemplateSet &set = templates(camera);
    for (int slot = 0; slot < set.slotCount(); ++slot) {
        if (set.isValid(slot))
            occupied << slot;
    }
    return occupied;
}

bool DrawROIWidget::isCameraEnabled(int camera) const
{
    return camera >= 0 && camera < m_monitor.cores().size()
            && m_monitor.parameters().cameraEnabled[size_t(camera)] != 0;
}

bool DrawROIWidget::isDetectionEnabled(int detection) const
{
    return detection >= 0 && detection < detectionCount && detection < kDetections
            && m_monitor.parameters().detectionEnabled[size_t(detection)] != 0;
}

// Falls back to the first enabled detection, and if none is enabled clamps into range. For
// example, if detection 3 is disabled and detection 1 is enabled the result is 1; if nothing is
// enabled, -1 gives 0.
int DrawROIWidget::enabledDetection(int detection) const
{
    if (isDetectionEnabled(detection))
        return detection;
    for (int j = 0; j < detectionCount && j < kDetections; ++j) {
        if (isDetectionEnabled(j))
            return j;
    }
    return qBound(0, detection, kDetections - 1);
}

// A pure function of its arguments. The camera list appears only when there is more than one
// camera, help appears only in alarm review, and the picture browser toggle appears for every
// known source. An unknown source gives an empty list, which hides every control.
QStringList DrawROIWidget::visibleControls(int source, bool alarmReview, int cameraCount)
{
    QStringList shown {kSourceList};
    if (cameraCount > 1)
        shown << kCameraList;
    switch (source) {
    case TemplateSource:
        shown << kDetectList << kReturn << kDrawRect << kDrawCircle << kDrawPolygon << kDrawHand
              << kCopy << kDelete << kDeleteAll << kTempLast << kTempNext << kTempDelete;
        // Pruning every template is setting up, not deciding an alarm.
        if (alarmReview)
            shown << kAutoChange;
        else
            shown << kTempDeleteAll;
        break;
    case LiveSource:
        if (alarmReview)
            shown << kAddTemp << kNoCheck << kAutoChange << kReCheck;
        else
            // Outside an alarm the live picture needs a way back as much as the others.
            shown << kReturn;
        break;
    case RecentNgSource:
        shown << kDetectList << kReturn << kTempLast << kTempNext << kAddTemp;
        break;
    case OkRecordSource:
    case NgRecordSource:
        shown << kDetectList << kReturn << kTempLast << kTempNext;
        break;
    default:
        return {};
    }
    if (alarmReview)
        shown << kHelp;
    shown << kShowHide;
    return shown;
}

// A registered control that is absent from the list is hidden, so a new control has to be added to
// visibleControls or it never appears.
void DrawROIWidget::SlotChangePage()
{
    const QStringList shown =
            visibleControls(m_source, m_purpose == AlarmReview, m_cameras->cameraCount());
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        it.value()->setVisible(shown.contains(it.key()));
}

// Only the first opening restores the stored regions and clears per-camera positions; opening
// again while open, for example for an alarm during set-up, keeps the unsaved edits. NoSource
// picks the live picture for an alarm and the templates otherwise.
void DrawROIWidget::open(Purpose purpose, int source)
{
    if (!isOpen()) {
        // Edits left unsaved last time are dropped: the editor starts from what is stored.
        m_monitor.restoreRegions();
        m_states.fill(CameraState());
        m_sharedNoteShown = false;
    }
    // An alarm that comes while regions are being set up is reviewed on its own detection.
    if (!isOpen() || purpose == AlarmReview)
        m_detection = enabledDetection(m_monitor.cycle().currentDetection());
    m_purpose = purpose;
    if (source == NoSource)
        source = purpose == AlarmReview ? LiveSource : TemplateSource;
    show();
    // In an alarm every camera's picture counts: the browser waits for the operator to ask.
    if (m_picker) {
        m_picker->setVisible(purpose != AlarmReview);
        m_picker->raise();
    }
    applySource(source);
}

// Does nothing when already closed. Otherwise it drops tools and selections, takes every view out
// of editing and off any source, hides the picker and itself, and reports NoSource.
void DrawROIWidget::close()
{
    if (!isOpen())
        return;
    resetViews();
    m_source = NoSource;
    for (int c = 0; c < m_cameras->cameraCount(); ++c) {
        if (CammerWidget *camera = view(c)) {
            camera->setImageSource(NoSource);
            camera->setEditing(false);
        }
    }
    if (m_picker)
        m_picker->hide();
    hide();
    emit sigSourceChanged(NoSource);
}

void DrawROIWidget::resetViews()
{
    for (int c = 0; c < m_cameras->cameraCount(); ++c) {
        if (CammerWidget *camera = view(c)) {
            camera->armCopy(false);
            camera->setTool(CammerWidget::NoTool);
            camera->clearSelection();
        }
    }
    m_polygonButton->setText(text(Msg::DrawPolygon));
}

// A closed editor or an out-of-range source only puts the lists back. In alarm review, leaving the
// live picture switches the alarm output off. Templates then need a login, and the source is
// applied only if the login is granted and the editor is still open when the callback runs.
void DrawROIWidget::SlotChangeSource(int source)
{
    if (!isOpen() || source < TemplateSource || source > NgRecordSource) {
        syncLists();
        return;
    }
    if (m_purpose == AlarmReview) {
        if (source != LiveSource) {
            // The operator has seen the alarm: the horn may stop.
            m_monitor.ioLink().setOutput(Machine::AlarmOutput, false);
            m_monitor.ioLink().commitOutputs();
        }
        if (source == TemplateSource) {
            syncLists();
            m_monitor.session().requestLogin(false, this, [this](bool granted) {
                if (granted && isOpen())
                    applySource(TemplateSource);
            });
            return;
        }
    }
    applySource(source);
}

// For still pictures, an all-cameras layout is replaced by the first enabled camera, or by camera
// 0 if none is enabled. Record sources reload their file list and start at the first file.
void DrawROIWidget::applySource(int source)
{
    resetViews();
    m_source = source;
    // Still pictures are one camera's.
    if (source != LiveSource && editedCamera() < 0) {
        int first = 0;
        while (first < m_cameras->cameraCount() && !isCameraEnabled(first))
            ++first;
        m_cameras->slotChangeCameraLayout(first < m_cameras->cameraCount() ? first : 0);
    }
    if (source == OkRecordSource || source == NgRecordSource) {
        LoadPic();
        m_recordOnView = 0;
    }
    emit sigSourceChanged(source);
    showSource();
    SlotChangePage();
}

void DrawROIWidget::cameraSelected(int)
{
    if (!isOpen())
        return;
    resetViews();
    if (m_source == OkRecordSource || m_source == NgRecordSource) {
        LoadPic();
        m_recordOnView = 0;
    }
    showSource();
}

// Every panel title gets its camera's status. Only the edited camera's status is emitted, and it
// is empty in the all-cameras layout, since -1 matches no camera.
void DrawROIWidget::showSource()
{
    QString edited;
    for (int c = 0; c < m_cameras->cameraCount() && c < m_monitor.cores().size(); ++c) {
        const QString status = showOn(c);
        if (CameraWgt_DataWidget *panel = m_cameras->panel(c))
            panel->setRoiTitle()->setStatusText(status);
        if (c == editedCamera())
            edited = status;
    }
    syncLists();
    if (m_picker)
        m_picker->reload();
    emit recentNgImg(edited);
}

// Points the view at the current detection and source and returns the status line. In templates, a
// remembered slot that is no longer occupied falls back to the first occupied one, or to 0. With
// occupied {0, 3} and slot 3, the status reads 2 of 2.
QString DrawROIWidget::showOn(int camera)
{
    CammerWidget *v = view(camera);
    CameraCore *c = core(camera);
    if (!v || !c)
        return {};
    CameraState &state = m_states[camera];
    v->setDetection(m_detection);
    v->setImageSource(m_source);
    v->setEditing(m_source == TemplateSource && camera == editedCamera());
    switch (m_source) {
    case TemplateSource: {
        const QVector<int> occupied = templateSlots(camera);
        if (!occupied.contains(state.templateSlot))
            state.templateSlot = occupied.value(0, 0);
        v->setStillImage(frameImage(templates(camera).slot(state.templateSlot)));
        return text(Msg::TemplateStatus)
                .arg(occupied.indexOf(state.templateSlot) + 1)
                .arg(occupied.size())
                .arg(GetTempTIme(camera, m_detection, state.templateSlot));
    }
    case LiveSource:
        v->setStillImage({});
        // Back on the live picture the NG cameras blink again.
        if (m_purpose == AlarmReview)
            v->setAlarmBlinking(!c->resultOk());
        return text(Msg::LiveImage);
    case RecentNgSource: {
        const auto &frames = c->ngFrames(m_detection);
        const int count = int(frames.size());
        // The remembered index is clamped to the current frame count; with no frames it is 0, the
        // picture is empty and the status reads 0 of 0.
        state.recentNg = count ? qBound(0, state.recentNg, count - 1) : 0;
        v->setStillImage(count ? frameImage(frames.at(size_t(state.recentNg))) : QImage());
        return text(Msg::RecentNgStatus)
                .arg(m_monitor.cycle().detectionName(m_detection))
                .arg(count ? state.recentNg + 1 : 0)
                .arg(count);
    }
    case OkRecordSource:
    case NgRecordSource: {
        // Records belong to the edited camera alone; every other view is left blank.
        if (camera != editedCamera()) {
            v->setStillImage({});
            return {};
        }
        const bool ok = m_source == OkRecordSource;
        if (m_records.isEmpty()) {
            v->setStillImage({});
            return ok ? QObject::tr("OK记录共0张图片") : QObject::tr("NG记录共0张图片");
        }
        // m_recordOnView is kept in range by being reset to 0 after each LoadPic and by the modulo
        // in stepPicture.
        const QString path = m_records.at(m_recordOnView);
        v->setStillImage(QImage(path));
        const QString format = ok ? QObject::tr("OK记录共%1张图片 当前为第%2张 %3")
                                  : QObject::tr("NG记录共%1张图片 当前为第%2张 %3");
        return format.arg(m_records.size()).arg(m_recordOnView + 1).arg(QFileInfo(path).fileName());
    }
    default:
        return {};
    }
}

// The lists' signals are blocked while their indices are set. A negative source shows as the first
// entry, and a selection equal to the camera count shows as the all-cameras entry.
void DrawROIWidget::syncLists()
{
    const int selected = m_cameras->selectedCamera();
    {
        const QSignalBlocker blockSource(m_sourceList);
        const QSignalBlocker blockCamera(m_cameraList);
        const QSignalBlocker blockDetect(m_detectList);
        m_sourceList->setCurrentIndex(qMax(0, m_source));
        m_cameraList->setCurrentIndex(selected);
        m_detectList->setCurrentIndex(m_detection);
    }
    if (!m_picker)
        return;
    m_picker->setSource(qMax(0, m_source));
    m_picker->setCamera(selected);
    m_picker->setDetection(m_detection);
}

// The list is always emptied first, and it stays empty in the all-cameras layout. The folder
// depends on the camera, the detection and whether OK or NG records are shown.
void DrawROIWidget::LoadPic()
{
    m_records.clear();
    const int camera = editedCamera();
    if (camera < 0)
        return;
    const QString folder =
            DataFolders::alarmFolder(camera, m_detection, m_source == OkRecordSource);
    for (const QFileInfo &file : ImageArchive::alarmImages(folder))
        m_records << file.filePath();
}

QString DrawROIWidget::GetTempTIme(int c, int d, int n) const
{
    return ImageArchive::templateTime(c, d, n);
}

// The all-cameras entry switches the layout only on the live picture; elsewhere the list is just
// put back. A disabled camera brings a warning instead.
void DrawROIWidget::SlotChangeCamera(int index)
{
    if (!isOpen())
        return;
    const int count = m_cameras->cameraCount();
    if (index >= count || index < 0) {
        // Only the live picture shows every camera at once.
        if (m_source == LiveSource)
            m_cameras->slotChangeCameraLayout(-1);
        syncLists();
        return;
    }
    if (!isCameraEnabled(index)) {
        emit sigWarning(QObject::tr("此相机未启用"));
        syncLists();
        return;
    }
    m_cameras->slotChangeCameraLayout(index);
}

// Ignored on the live picture and for the detection already shown. When mould and product
// parameters are synced, the note on shared parameters appears once per opening, and only on
// templates.
void DrawROIWidget::SlotChangeDetect(int index)
{
    if (!isOpen() || m_source == LiveSource || index == m_detection) {
        syncLists();
        return;
    }
    if (!isDetectionEnabled(index)) {
        emit sigWarning(QObject::tr("警告：此次检测没有启用！"));
        syncLists();
        return;
    }
    const SystemParameters &p = m_monitor.parameters();
    if (p.syncMouldWithProduct && m_source == TemplateSource && !m_sharedNoteShown) {
        m_sharedNoteShown = true;
        emit sigWarning(text(p.detectionMode == 1 || p.detectionMode == 2
                                     ? Msg::SameParametersLeftRightNote
                                     : Msg::SameParametersNote));
    }
    resetViews();
    m_detection = index;
    if (m_source == OkRecordSource || m_source == NgRecordSource) {
        LoadPic();
        m_recordOnView = 0;
    }
    showSource();
}

void DrawROIWidget::SlotDrawRect()
{
    startDrawing(CammerWidget::RectangleTool);
}

void DrawROIWidget::SlotDrawCircle()
{
    startDrawing(CammerWidget::CircleTool);
}

void DrawROIWidget::SlotDrawHand()
{
    startDrawing(CammerWidget::PolygonTool, true);
}

// Returns false when there is no drawing view. Clearing the selection first keeps the region panel
// off the drawing.
bool DrawROIWidget::startDrawing(int tool, bool gesture)
{
    CammerWidget *v = drawingView();
    if (!v)
        return false;
    // The selected region's panel would stand where the finger draws.
    v->clearSelection();
    v->setTool(tool, gesture);
    return true;
}

// A second press while a click-drawn polygon is in progress saves it. A gesture polygon started by
// SlotDrawHand does not count, so pressing here starts a click polygon instead.
void DrawROIWidget::SlotDrawPloygn()
{
    CammerWidget *v = drawingView();
    if (!v)
        return;
    if (v->tool() == CammerWidget::PolygonTool && !v->isGesture()) {
        v->SavePolygon();
        m_polygonButton->setText(text(Msg::DrawPolygon));
        return;
    }
    startDrawing(CammerWidget::PolygonTool);
    m_polygonButton->setText(text(Msg::EndPolygon));
}

// Copying is armed only when the edited camera has at least one region for this detection.
void DrawROIWidget::SlotCopyArea()
{
    CammerWidget *v = drawingView();
    if (v && core(editedCamera())->regions().regionCount(m_detection) > 0)
        v->armCopy(true);
}

// Camera, detection and selection are captured now, because the confirmation comes later. The
// callback checks again that the index still lies within the region count, and it shows an error
// only when one is given.
void DrawROIWidget::SlotDeleteROI()
{
    CammerWidget *v = drawingView();
    if (!v)
        return;
    const int selected = v->selectedRegion();
    if (selected < 0) {
        emit sigWarning(text(Msg::NoAreaSelected));
        return;
    }
    const int camera = editedCamera();
    const int detection = m_detection;
    ask(text(Msg::ConfirmDeleteSelectedArea), [this, camera, detection, selected] {
        CameraRegionSet &regions = core(camera)->regions();
        if (selected >= regions.regionCount(detection))
            return;
        view(camera)->clearSelection();
        QString error;
        if (!regions.deleteRegion(detection, selected, &error) && !error.isEmpty())
            emit sigWarning(error);
        view(camera)->update();
    });
}

void DrawROIWidget::SlotDeleteAllROI()
{
    if (!drawingView())
        return;
    const int camera = editedCamera();
    const int detection = m_detection;
    ask(text(Msg::ConfirmDeleteAllAreas), [this, camera, detection] {
        view(camera)->clearSelection();
        QString error;
        if (!core(camera)->regions().deleteAllRegions(detection, &error) && !error.isEmpty())
            emit sigWarning(error);
        view(camera)->update();
    });
}

// Steps wrap around; adding the count keeps the index non-negative. With 3 pictures at index 0, a
// step of -1 gives (0 - 1 + 3) % 3 = 2. A template slot that is not found counts as position 0.
void DrawROIWidget::stepPicture(int step)
{
    const int camera = editedCamera();
    if (!isOpen() || camera < 0)
        return;
    CameraState &state = m_states[camera];
    switch (m_source) {
    case TemplateSource: {
        const QVector<int> occupied = templateSlots(camera);
        if (occupied.isEmpty())
            return;
        const int at = qMax(0, occupied.indexOf(state.templateSlot));
        state.templateSlot = occupied.at((at + step + occupied.size()) % occupied.size());
        break;
    }
    case RecentNgSource: {
        const int count = int(core(camera)->ngFrames(m_detection).size());
        if (count == 0)
            return;
        state.recentNg = (state.recentNg + step + count) % count;
        break;
    }
    case OkRecordSource:
    case NgRecordSource:
        if (m_records.isEmpty())
            return;
        m_recordOnView = (m_recordOnView + step + m_records.size()) % m_records.size();
        break;
    default:
        return;
    }
    showSource();
}

void DrawROIWidget::SlotTempLast()
{
    stepPicture(-1);
}

void DrawROIWidget::SlotTempNext()
{
    stepPicture(1);
}

// The first word of a picker entry is a template file name that names its slot; a slot that is not
// occupied is ignored.
void DrawROIWidget::SlotTempList(int index)
{
    const int camera = editedCamera();
    if (!isOpen() || camera < 0 || index < 0)
        return;
    if (m_source == TemplateSource && m_picker) {
        // The browser lists the files; each names its slot.
        const QString name = m_picker->entries().value(index).section(QLatin1Char(' '), 0, 0);
        const int slot = DataFolders::templateSlot(name);
        if (templateSlots(camera).contains(slot))
            m_states[camera].templateSlot = slot;
    } else if ((m_source == OkRecordSource || m_source == NgRecordSource)
               && index < m_records.size()) {
        m_recordOnView = index;
    } else {
        return;
    }
    showSource();
}

// Slot 0 cannot be deleted here. The position is worked out again at confirmation time. Afterwards
// the view shows the template now at the same position, or the last one. For example, deleting 2
// from {0, 2, 5} leaves {0, 5}, and index min(1, 1) = 1 shows slot 5.
void DrawROIWidget::SlotTempDeleteCur()
{
    const int camera = editedCamera();
    if (m_source != TemplateSource || camera < 0)
        return;
    const int slot = m_states[camera].templateSlot;
    if (slot == 0) {
        emit sigWarning(text(Msg::FirstTemplateNeedsResample));
        return;
    }
    const int detection = m_detection;
    ask(text(Msg::ConfirmDeleteCurrentTemplate), [this, camera, detection, slot] {
        const QVector<int> occupied = templateSlots(camera);
        const int number = occupied.indexOf(slot) + 1;
        if (number == 0 || !core(camera)->deleteTemplate(detection, slot))
            return;
        record(text(Msg::CameraDeletedTemplate).arg(camera + 1).arg(number));
        // The next template takes the deleted one's place on view.
        const QVector<int> left = templateSlots(camera);
        m_states[camera].templateSlot = left.value(qMin(number - 1, left.size() - 1), 0);
        showSource();
    });
}

void DrawROIWidget::SlotTempDeleteAll()
{
    if (m_source != TemplateSource)
        return;
    // Runs over every camera and every detection, not just the ones on view.
    ask(text(Msg::ConfirmDeleteAllTemplates), [this] {
        // The first template stays: only a resample replaces it, since without it a detection
        // would judge against nothing.
        for (int c = 0; c < m_monitor.cores().size(); ++c) {
            for (int j = 0; j < kDetections; ++j) {
                const TemplateSet &set = core(c)->templates().at(size_t(j));
                for (int slot = 1; slot < set.slotCount(); ++slot) {
                    if (set.isValid(slot))
                        core(c)->deleteTemplate(j, slot);
                }
            }
        }
        record(text(Msg::DeleteAllTemplates));
        showSource();
    });
}

// An alarm camera is an existing camera whose result is not OK.
bool DrawROIWidget::alarmCamera(int camera) const
{
    return camera >= 0 && core(camera) && !core(camera)->resultOk();
}

// When the parameter asks for it, the safety door must have been opened before an alarm can be
// cleared; otherwise clearing is allowed at once.
bool DrawROIWidget::doorAllowsClearing()
{
    if (!m_monitor.parameters().safetyDoorClearsAlarm || m_monitor.ioLink().doorOpened())
        return true;
    emit sigWarning(doorFirstText());
    return false;
}

// Works from the live picture and from recent NG frames. When reviewing an alarm on the live
// picture, the camera must be an alarm camera and the door rule must hold. A template limit of 1
// or less refuses at once. The source, detection and frame index are captured at the click.
void DrawROIWidget::SlotAddTemp()
{
    const int camera = editedCamera();
    const bool reviewing = m_purpose == AlarmReview && m_source == LiveSource;
    if (!isOpen() || (m_source != LiveSource && m_source != RecentNgSource))
        return;
    if (reviewing && !alarmCamera(camera)) {
        emit sigWarning(text(Msg::SwitchToAlarmCameraTip));
        return;
    }
    if (camera < 0 || (reviewing && !doorAllowsClearing()))
        return;
    const SystemParameters &p = m_monitor.parameters();
    if (p.maxTemplates <= 1) {
        emit sigWarning(text(Msg::MaxTemplateNumberIsOne));
        return;
    }
    const int detection = m_detection;
    const int source = m_source;
    const int recentNg = m_states[camera].recentNg;
    afterLogin(p.addTemplatePassword, [=] {
        ask(text(Msg::ConfirmAddToTemplateLibrary), [=] {
            // Dropped if the source has changed meanwhile, or if the reviewed alarm is over. An NG
            // index that is out of range gives an empty frame, and addTemplate's negative result
            // reports the failure.
            if (m_source != source
                || (reviewing && m_monitor.cycle().runStatus() != DetectionCycle::Alarm))
                return;
            CameraCore *c = core(camera);
            const auto &frames = c->ngFrames(detection);
            const cv::Mat frame = source == LiveSource
                    ? c->frame()
                    : (size_t(recentNg) < frames.size() ? frames.at(size_t(recentNg)) : cv::Mat());
            QString error;
            if (c->addTemplate(detection, frame, &error) < 0) {
                emit sigWarning(error);
                return;
            }
            // In review, nothing is recorded and the page is not shown again; the cycle's re-check
            // takes over.
            if (reviewing) {
                // Learned: the re-check judges against it at once.
                m_monitor.cycle().templateLearned(camera);
                return;
            }
            record(text(Msg::CameraAddedTemplate).arg(camera + 1));
            showSource();
        });
    });
}

// Only in alarm review. Camera -1, the all-cameras layout, skips every camera, and only after any
// region edits have been answered; a single camera is skipped at once.
void DrawROIWidget::SlotNoCheckCur()
{
    if (m_purpose != AlarmReview || !isOpen())
        return;
    const int camera = editedCamera();
    if (camera >= 0 && !alarmCamera(camera)) {
        emit sigWarning(text(Msg::SwitchToAlarmCameraTip));
        return;
    }
    if (!doorAllowsClearing())
        return;
    afterLogin(m_monitor.parameters().noDetectPassword, [this, camera] {
        const QString question = camera < 0 ? text(Msg::ConfirmSkipMouldAllCameras)
                                            : text(Msg::ConfirmSkipMouldCamera).arg(camera + 1);
        ask(question, [this, camera] {
            // The alarm may have ended while the login and question were open.
            if (m_monitor.cycle().runStatus() != DetectionCycle::Alarm)
                return;
            if (camera >= 0) {
                m_monitor.cycle().skipCamera(camera);
                return;
            }
            SlotSaveData([this] { m_monitor.cycle().skipCamera(-1); });
        });
    });
}

// Unsaved region edits are offered for saving before the cycle re-checks.
void DrawROIWidget::SlotReCheck()
{
    SlotSaveData([this] { privateSlotReCheck(); });
}

void DrawROIWidget::privateSlotReCheck()
{
    m_monitor.cycle().ReCheck();
}

void DrawROIWidget::SlotHelp()
{
    emit sigHelp();
}

void DrawROIWidget::SlotShowHide()
{
    if (m_picker) {
        m_picker->setVisible(!m_picker->isVisible());
        m_picker->raise();
    }
}

// Only in alarm review: switches between the live picture and the templates, with the same login
// rule as the source list.
void DrawROIWidget::SlotAutoChange()
{
    if (m_purpose == AlarmReview)
        SlotChangeSource(m_source == LiveSource ? TemplateSource : LiveSource);
}

// Zoom and tools are reset before the save question. isOpen is checked again because the answer
// can come after the editor has closed. In alarm review the editor goes back to the live picture
// instead of closing; otherwise it closes and reports the purpose it had.
void DrawROIWidget::SlotReturn()
{
    if (!isOpen())
        return;
    if (m_picker)
        m_picker->hide();
    resetViews();
    for (int c = 0; c < m_cameras->cameraCount(); ++c) {
        if (CammerWidget *v = view(c))
            v->resetZoom();
    }
    SlotSaveData([this] {
        if (!isOpen())
            return;
        if (m_purpose == AlarmReview) {
            applySource(LiveSource);
            return;
        }
        const Purpose purpose = m_purpose;
        close();
        emit sigClosed(purpose);
    });
}

// Without edits, then runs at once. Without a question object nothing is saved and then never
// runs. Answering no skips the store but still runs then.
void DrawROIWidget::SlotSaveData(const std::function<void()> &then)
{
    if (!m_monitor.regionsEdited()) {
        if (then)
            then();
        return;
    }
    if (!m_question)
        return;
    m_question->ask(text(Msg::SaveParameterQuestion), this, [this, then](bool yes) {
        QString error;
        if (yes && !m_monitor.storeEditedRegions(&error))
            emit sigWarning(error);
        if (then)
            then();
    });
}

// A no answer drops then.
void DrawROIWidget::ask(const QString &question, const std::function<void()> &then)
{
    if (!m_question)
        return;
    m_question->ask(question, this, [then](bool yes) {
        if (yes)
            then();
    });
}

// For example, a non-zero setting while isPswUsed is false forces the password; with isPswUsed
// true the session's own rule decides.
void DrawROIWidget::afterLogin(int protectedBySetting, const std::function<void()> &then)
{
    // A command with its own protection asks for the password every time while the general
    // protection is off; otherwise the login rule applies.
    const bool force = protectedBySetting && !m_monitor.parameters().isPswUsed;
    m_monitor.session().requestLogin(force, this, [then](bool granted) {
        if (granted)
            then();
    });
}

void DrawROIWidget::record(const QString &line) const
{
    m_monitor.record().InsertRecord(line);
}
