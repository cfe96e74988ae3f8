/*
 * Compares the live system parameter record with an edited copy and sums up the difference as
 * ParameterChanges. The result says whether any stored row changes, gives an operation-record line
 * naming each changed value, sets per-camera flags for the camera settings to apply again, holds a
 * few booleans on groups of fields, and lists the restart notices. ChangeText builds the line by
 * appending a message fragment only for values that differ, in the order that describe asks for
 * them. The helpers work through pointers to members of SystemParameters, so one list pairs a
 * label or flag with a field and reads it from both records. refusal judges an edit on its own and
 * names the first reason it cannot be accepted.
 */
#include "params/parameterchanges.h"

#include "base/messagecatalogue.h"
#include "params/parametermanager.h"

#include <QMap>
#include <QObject>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

using P = SystemParameters;
using Field = int P::*;
using CameraField = P::CameraArray P::*;

// Reads one camera's entry of a per-camera array member; camera must lie in 0..kCameraPositions-1.
int at(const P &record, CameraField field, int camera)
{
    return (record.*field)[size_t(camera)];
}

// The operation-record line: one fragment per differing value, in the order they are asked for.
class ChangeText
{
public:
    // Only references are held, so both records must outlive the object.
    ChangeText(const P &live, const P &edit) : m_live(live), m_edit(edit) { }

    QString result() const { return m_text; }

    void append(const QString &fragment) { m_text += fragment; }

    // A template with the label as %1 and old and new value as %2 and %3.
    void fromTo(const QString &fragment, const QString &label, int old, int now)
    {
        // Equal values add nothing. With label "Mould", old 30 and now 50, the template's %1, %2
        // and %3 become "Mould", "30" and "50".
        if (old != now)
            m_text += fragment.arg(label, QString::number(old), QString::number(now));
    }
    void value(const QString &label, int old, int now)
    {
        fromTo(::text(Msg::SettingChangedFromTo), label, old, now);
    }
    void values(std::initializer_list<std::pair<QString, Field>> fields)
    {
        // Fragments are appended in the order of the list.
        for (const auto &[label, field] : fields)
            value(label, m_live.*field, m_edit.*field);
    }

    // "，%1 改为" and the word for the new state.
    void switched(const QString &label, int old, int now, Msg::Entry word)
    {
        // The caller picks the state word from the new value, which lets a field whose "on" is not
        // simply nonzero choose its own word.
        if (old != now)
            m_text += ::text(Msg::SettingChangedTo).arg(label) + ::text(word);
    }
    void switches(std::initializer_list<std::pair<QString, Field>> fields)
    {
        // Any nonzero new value counts as active.
        for (const auto &[label, field] : fields)
            switched(label, m_live.*field, m_edit.*field,
                     m_edit.*field ? Msg::Active : Msg::Deactive);
    }

    // Camera by camera, each camera's values in the order given; a label's %1 takes the camera
    // number.
    void cameraValues(std::initializer_list<std::pair<QString, CameraField>> fields)
    {
        // The order is camera by camera: every field of camera 1, then every field of camera 2.
        // Camera index 0 is shown as 1.
        for (int camera = 0; camera < kCameraPositions; ++camera) {
            for (const auto &[label, field] : fields)
                value(label.arg(camera + 1), at(m_live, field, camera), at(m_edit, field, camera));
        }
    }

private:
    const P &m_live;
    const P &m_edit;
    // The text starts with the heading, so result() is never empty, even when no fragment follows.
    QString m_text = ::text(Msg::ModifiedSystemParameters);
};

QString describe(const P &live, const P &edit)
{
    // The order of the calls below is the order of the fragments in the record line.
    // trigInDelay[0] is labelled as the product delay and trigInDelay[1] as the mould delay.
    ChangeText t(live, edit);
    t.fromTo(text(Msg::DetectionDelayChanged), text(Msg::Product), live.trigInDelay[0],
             edit.trigInDelay[0]);
    t.fromTo(text(Msg::DetectionDelayChanged), text(Msg::Mould), live.trigInDelay[1],
             edit.trigInDelay[1]);
    t.fromTo(text(Msg::RedetectTimesChanged), text(Msg::Mould), live.mouldRecheckCount,
             edit.mouldRecheckCount);
    t.values({{text(Msg::FilterSize), &P::filterSize}, {text(Msg::Area), &P::alarmArea}});
    t.switches({{text(Msg::Semiauto), &P::semiAuto},
                {text(Msg::EnableProductDetection), &P::productDetectionEnabled},
                {QObject::tr("启用二次检测"), &P::secondDetectionEnabled}});
    // Stored as 0 for on and -1 for off.
    t.switched(text(Msg::MotionCorrection), live.motionCorrection, edit.motionCorrection,
               edit.motionCorrection == 0 ? Msg::Active : Msg::Deactive);
    t.switches({{text(Msg::TwoSameParameters), &P::syncMouldWithProduct},
                {text(Msg::TemplateAutoUpdate), &P::templateAutoUpdate}});

    // Here the camera number is the label, and each template places it. The loop below goes camera
    // by camera and, within each camera, follows this order.
    const std::pair<Msg::Entry, CameraField> cameraFragments[] = {
            {Msg::CameraExposureChanged, &P::exposeTime}, {Msg::CameraGainChanged, &P::adjustPlus},
            {Msg::CameraClarityChanged, &P::sharp},       {Msg::CameraTruthChanged, &P::contrast},
            {Msg::CameraGammaChanged, &P::gamma},
    };
    for (int camera = 0; camera < kCameraPositions; ++camera) {
        for (const auto &[fragment, field] : cameraFragments)
            t.fromTo(text(fragment), QString::number(camera + 1), at(live, field, camera),
                     at(edit, field, camera));
    }

    t.values({{text(Msg::GrabSpeed), &P::grabSpeed}});
    t.switches({{text(Msg::GrayChannel), &P::grayChannel},
                {text(Msg::MatchTemplateBrightness), &P::matchTemplateBrightness},
                {text(Msg::AutomaticShading), &P::autoShading},
                {text(Msg::NoLensOptimization), &P::noLensOptimization},
                {text(Msg::UseExternalTrigger), &P::externalTrigger},
                {text(Msg::EnableDefectAlgorithm), &P::defectAlgorithmEnabled},
                {text(Msg::EnableSpotAlgorithm), &P::spotAlgorithmEnabled},
                {text(Msg::EnableIgnoreAreaAlgorithm), &P::ignoreAreaEnabled},
                {text(Msg::EnableManualLocateArea), &P::positionAreaEnabled},
                {QObject::tr("角度矫正"), &P::angleCorrectionEnabled},
                {QObject::tr("快速角度校正"), &P::registrationMethod},
                {text(Msg::DisplayAllParameters), &P::showAllAlgorithmParameters},
                {text(Msg::EnableBlackArea), &P::blackAreaEnabled},
                {text(Msg::EnableWhiteArea), &P::whiteAreaEnabled},
                {text(Msg::EnableWhiteNumber), &P::whiteNumberEnabled},
                {text(Msg::EnableSimilarity), &P::similarityEnabled},
                {text(Msg::Temperature), &P::temperatureAlarmEnabled}});

    t.values({{text(Msg::IoPort), &P::ioPort},
              {text(Msg::InputTimeout), &P::inputTimeout},
              {text(Msg::PreCut), &P::preCutClamp},
              {text(Msg::EjectorPulse), &P::ejectorPulse},
              {text(Msg::ClampPulse), &P::clampPulse},
              {text(Msg::Input4UsedFor), &P::input4UsedAs},
              {text(Msg::Output4UsedFor), &P::output4UsedAs}});
    // These four entries cover outputs 0 to 3 of outputInitialState; index 4 is recorded further
    // down with its own label.
    const Msg::Entry initialStates[] = {Msg::Output1InitialState, Msg::Output2InitialState,
                                        Msg::AlarmInitialState, Msg::Output4InitialState};
    // An index beyond outputInitialState's size would read out of range, so the label array must
    // not grow past it.
    for (size_t output = 0; output < std::size(initialStates); ++output)
        t.value(text(initialStates[output]), live.outputInitialState[output],
                edit.outputInitialState[output]);
    t.values({{QObject::tr("检测模式"), &P::detectionSubMode}});

    t.switches({{text(Msg::CutEjectorWhenClamping), &P::cutEjectorWhenClamping}});
    // This setting has its own pair of words, because "active" and "inactive" would not read as
    // prohibiting or allowing clamping.
    t.switched(text(Msg::StopClampingWhenStopped), live.stopClampWhenStopped,
               edit.stopClampWhenStopped,
               edit.stopClampWhenStopped ? Msg::ProhibitClamp : Msg::AllowClamp);
    t.switches({{text(Msg::NoEjectorControlInProduct), &P::noEjectorControlInProduct},
                {text(Msg::EjectorPulseOnProductNg), &P::ejectorPulseOnProductNg},
                {text(Msg::CutClampAfterMouldOk), &P::cutClampAfterMouldOk},
                {text(Msg::SafetyDoorClearsAlarm), &P::safetyDoorClearsAlarm},
                {text(Msg::SafetyDoorTriggersDetection), &P::safetyDoorTriggersDetection},
                {text(Msg::OkNgOutputPulses), &P::okNgOutputPulses}});
    t.values({{text(Msg::TemplateNumber), &P::maxTemplates},
              {text(Msg::NgRecordCount), &P::ngImageRecords},
              {text(Msg::OkRecordCount), &P::okImageRecords},
              {text(Msg::Amplify), &P::amplify},
              {text(Msg::AutoLogout), &P::autoLogoutSeconds},
              {text(Msg::Offset), &P::maxOffset},
              {text(Msg::ScreenOff), &P::screenOffSeconds},
              {text(Msg::MinSpot), &P::minSpot},
              {text(Msg::Angle), &P::rotationAngle}});
    t.switches({{QObject::tr("图像放大缩小"), &P::imageZoom},
                {text(Msg::NoDetectPasswordProtection), &P::noDetectPassword},
                {text(Msg::AddTemplatePasswordProtection), &P::addTemplatePassword},
                {text(Msg::EnablePassword), &P::isPswUsed}});
    // Only the fact: the record is read by anyone at the panel.
    if (live.password != edit.password)
        t.append(text(Msg::PasswordModified));

    // The plant's documents list the changes above. The settings pages edit the following
    // fields too; they are recorded after those so that no change goes unrecorded.
    t.value(text(Msg::ThirdDelay), live.trigInDelay[2], edit.trigInDelay[2]);
    // trigInDelay[2] and [3] use their own labels, unlike [0] and [1] above, which share one
    // template.
    t.value(text(Msg::FourthDelay), live.trigInDelay[3], edit.trigInDelay[3]);
    t.value(QObject::tr("相机盖一次延时"), live.coverDelay[0], edit.coverDelay[0]);
    t.value(QObject::tr("相机盖二次延时"), live.coverDelay[1], edit.coverDelay[1]);
    t.values({{text(Msg::DebounceTime), &P::debounceTime},
              {QObject::tr("报警时长"), &P::alarmDuration}});
    // Outputs 6..10 follow output 5.
    t.value(text(Msg::OutputNInitialState).arg(5), live.outputInitialState[4],
            edit.outputInitialState[4]);
    t.values({{QObject::tr("系统功能"), &P::detectionModeSetting}});
    t.cameraValues({{QObject::tr("%1号相机启用"), &P::cameraEnabled},
                    {QObject::tr("%1号相机彩色相机"), &P::colorCamera},
                    {QObject::tr("%1号相机水平镜像"), &P::mirrorHorizontal},
                    {QObject::tr("%1号相机垂直镜像"), &P::mirrorVertical}});
    t.switches({{text(Msg::ContinuousTimedDetection), &P::continuousTimedDetection},
                {text(Msg::CutEjectorAfterProductOk), &P::cutEjectorAfterProductOk},
                {text(Msg::CutEjectorOnProductAlarm), &P::cutEjectorOnProductAlarm},
                {text(Msg::CutClampOnMouldAlarm), &P::cutClampOnMouldAlarm},
                {QObject::tr("检测信号分离"), &P::separateDetectionSignals},
                {QObject::tr("温度检测报警不停机"), &P::temperatureAlarmNoStop},
                {text(Msg::DisplayFactoryParam), &P::showFactoryParameters},
                {text(Msg::DisplayManualSnapshot), &P::showManualSnapshot},
                {text(Msg::StopDetectPasswordProtection), &P::stopDetectPassword},
                {text(Msg::NgImage), &P::templateIsNgImage},
                {text(Msg::RealtimeDisplayRoi), &P::realtimeRoiDisplay},
                {text(Msg::UseStatistic), &P::statisticsEnabled},
                {text(Msg::UseLog), &P::logEnabled},
                {text(Msg::TemperatureWaveform), &P::temperatureWaveform},
                {QObject::tr("显示缺陷算法参数说明"), &P::showAlgorithmHelp}});
    return t.result();
}

// Stops at the first field that differs; an empty list gives false.
bool differs(const P &live, const P &edit, std::initializer_list<Field> fields)
{
    for (Field field : fields) {
        if (live.*field != edit.*field)
            return true;
    }
    return false;
}

// Gives each camera the CameraSetting flags whose values changed. The flags shared by all cameras
// go to every camera, and each camera adds its own differing fields. If grabSpeed and camera 2's
// gamma changed, every camera gets FrameRate, and camera 2 (index 1) also gets Gamma.
std::array<int, kCameraPositions> cameraSettingFlags(const P &live, const P &edit)
{
    // Both mirror fields map to the same Mirror flag, so a change in either sets it.
    const std::pair<CameraSetting::Flag, CameraField> ownSettings[] = {
            {CameraSetting::Exposure, &P::exposeTime},
            {CameraSetting::Gain, &P::adjustPlus},
            {CameraSetting::Sharpness, &P::sharp},
            {CameraSetting::Contrast, &P::contrast},
            {CameraSetting::Gamma, &P::gamma},
            {CameraSetting::Mirror, &P::mirrorHorizontal},
            {CameraSetting::Mirror, &P::mirrorVertical},
    };
    // One value for every camera, so each camera takes it again.
    const std::pair<CameraSetting::Flag, Field> sharedSettings[] = {
            {CameraSetting::WideDynamicRange, &P::autoShading},
            {CameraSetting::TriggerMode, &P::externalTrigger},
            {CameraSetting::FrameRate, &P::grabSpeed},
    };
    // Each shared field adds its flag only when it differs, so shared stays 0 when none changed.
    int shared = 0;
    for (const auto &[flag, field] : sharedSettings)
        shared |= live.*field != edit.*field ? flag : 0;

    std::array<int, kCameraPositions> flags {};
    for (int camera = 0; camera < kCameraPositions; ++camera) {
        int &cameraFlags = flags[size_t(camera)];
        cameraFlags = shared;
        for (const auto &[flag, field] : ownSettings)
            cameraFlags |= at(live, field, camera) != at(edit, field, camera) ? flag : 0;
    }
    return flags;
}

// Each notice appears at most once. colorCamera is compared apart because differs takes only plain
// int fields, not the per-camera arrays.
QStringList noticesFor(const P &live, const P &edit)
{
    QStringList notices;
    if (differs(live, edit, {&P::maxTemplates, &P::ngImageRecords, &P::okImageRecords}))
        notices << text(Msg::RestartForTemplateLimits);
    if (differs(live, edit, {&P::ioPort, &P::grayChannel, &P::noLensOptimization})
        || live.colorCamera != edit.colorCamera)
        notices << text(Msg::RestartForIoChange);
    return notices;
}

} // namespace

// Only the change text depends on any. The flags and booleans below are computed field by field in
// every case.
ParameterChanges ParameterChanges::between(const SystemParameters &live,
                                           const SystemParameters &edit)
{
    ParameterChanges changes;
    // The row values are exactly what a save writes, the password included, so a field added to
    // the record and its rows is compared without being named here.
    changes.any = ParameterManager::rowValues(live) != ParameterManager::rowValues(edit);
    if (changes.any)
        changes.changeText = describe(live, edit);
    changes.cameraSettings = cameraSettingFlags(live, edit);
    changes.cameraEnabledChanged = live.cameraEnabled != edit.cameraEnabled;
    changes.colorCameraChanged = live.colorCamera != edit.colorCamera;
    // detectionSubMode belongs to both this group and the sharing group below, so a change to it
    // sets both.
    changes.alignmentChanged =
            differs(live, edit,
                    {&P::motionCorrection, &P::rotationAngle, &P::detectionSubMode, &P::maxOffset,
                     &P::angleCorrectionEnabled, &P::registrationMethod});
    changes.detectionSharingChanged =
            differs(live, edit,
                    {&P::productDetectionEnabled, &P::syncMouldWithProduct, &P::detectionSubMode});
    // A one-field list keeps the comparison in the same form as the groups.
    changes.amplifyChanged = differs(live, edit, {&P::amplify});
    changes.detectionSwitchesChanged =
            differs(live, edit, {&P::productDetectionEnabled, &P::secondDetectionEnabled});
    changes.restartNotices = noticesFor(live, edit);
    return changes;
}

// Returns an empty string when the edit is accepted. Otherwise it returns the first reason found:
// no detecting algorithm, then no enabled camera among the first cameraCount positions, then the
// product delay exceeding the mould delay in mode 0 with product detection on.
QString ParameterChanges::refusal(const SystemParameters &edit, int cameraCount)
{
    // Ignore areas, positioning and angle correction only help the algorithms below; on their
    // own they find nothing.
    const bool detects = edit.defectAlgorithmEnabled || edit.spotAlgorithmEnabled
            || edit.whiteAreaEnabled || edit.whiteNumberEnabled || edit.blackAreaEnabled
            || edit.similarityEnabled || edit.temperatureAlarmEnabled;
    if (!detects)
        return text(Msg::NoDetectionAlgorithm);

    // Only positions below both cameraCount and kCameraPositions are checked. With cameraCount 3
    // and cameraEnabled starting 0, 0, 1, the third camera passes, and any later entries are
    // ignored. A count of zero or less checks nothing, so the edit is refused.
    const int cameras = std::min(cameraCount, kCameraPositions);
    const auto enabled = edit.cameraEnabled.cbegin();
    if (std::none_of(enabled, enabled + std::max(cameras, 0), [](int on) { return on != 0; }))
        return QObject::tr("所有相机均未启用，请重新确认要启用的相机");

    // The standard machine grabs the product and then the mould after the same input.
    if (edit.detectionModeSetting == 0 && edit.productDetectionEnabled
        && edit.trigInDelay[0] > edit.trigInDelay[1])
        return text(Msg::ProductDelayTooLong);
    // A default-constructed QString is empty, which callers take as acceptance.
    return {};
}
