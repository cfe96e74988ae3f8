/*
 * Assembles the running monitor and keeps it in step with the operator's changes. build creates,
 * in this order, the record, the IO port, the cameras with one core each, the Modbus map, the
 * image folders and writer, and the detection cycle, because later pieces take earlier ones. start
 * then sets them running. Saves of regions, the custom process and system parameters go to the
 * parameter database and refresh the notices that depend on them. Each notice is raised and
 * withdrawn through sigNotice by the same text, and the current one is held in a member so that a
 * change withdraws the old text first.
 */
#include "monitor/mouldmonitor.h"

#include "base/datafolders.h"
#include "base/freespacewatch.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "base/panel.h"
#include "base/panelsettings.h"
#include "base/systemcommands.h"
#include "camera/camerachannel.h"
#include "camera/cameraregistry.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "cycle/customprocess.h"
#include "cycle/detectioncycle.h"
#include "cycle/ionames.h"
#include "cycle/machinesignals.h"
#include "detect/regionchangelog.h"
#include "monitor/groupcheck.h"
#include "monitor/uncheckedrun.h"
#include "params/parameterchanges.h"
#include "params/parametermanager.h"
#include "params/session.h"
#include "records/alarmimagequeue.h"
#include "records/cyclecounters.h"
#include "records/imagearchive.h"
#include "records/operationrecord.h"
#include "records/savefialimagethread.h"
#include "remote/modbusmap.h"

#include <QDir>
#include <algorithm>

namespace {

// Converts the minimum free space setting from megabytes to bytes, and available bytes back to
// whole megabytes for notices.
constexpr qint64 kBytesPerMegabyte = 1024 * 1024;

} // namespace

MouldMonitor::MouldMonitor(ParameterManager &parameters, OperatorQuestion &questions,
                           QObject *parent)
    : QObject(parent), m_manager(parameters), m_questions(questions),
      m_session(new Session(parameters.live(), this)),
      m_freeSpace(new FreeSpaceWatch(QStringLiteral("."),
                                     PanelSettings::minFreeSpaceMegabytes() * kBytesPerMegabyte,
                                     this))
{
    connect(m_freeSpace, &FreeSpaceWatch::sigLowChanged, this, &MouldMonitor::followFreeSpace);
}

MouldMonitor::~MouldMonitor()
{
    // m_imageWriter is null when build stopped before startImageWriter, for example on a camera
    // restart. Otherwise the writer is stopped here, before QObject deletes it as a child.
    if (m_imageWriter)
        m_imageWriter->stop();
}

const SystemParameters &MouldMonitor::parameters() const
{
    return m_manager.live();
}

// The record and the counters are one file each in the data folder, shared by every part of
// the program that writes or shows them.
OperationRecord &MouldMonitor::record() const
{
    return OperationRecord::instance();
}

CycleCounters &MouldMonitor::counters() const
{
    return CycleCounters::instance();
}

// The record opens first so later steps can write to it. The port and cores exist before
// createCycle hands them to the cycle, and m_modbus exists before connectCycle uses it. A false
// return after a camera restart leaves the later members null, so start must not follow.
bool MouldMonitor::build()
{
    openRecord();
    createIoLink();
    if (!createCameras())
        return false;
    createModbusBinding();
    createImageFolders();
    startImageWriter();
    createCycle();
    record().startDayCheck();
    connectCycle();
    return true;
}

void MouldMonitor::start()
{
    // Needs everything build made; the port starts last, after the cycle and the Modbus map are
    // set up.
    m_cycle->start();
    loadCounters();
    publishProcessRefusal();
    publishUncheckedDetections();
    publishDamagedRows();
    m_modbus->setRunning(true);
    m_modbus->setParameterGroup(parameters().parameterGroup);
    m_freeSpace->start();
    m_port->start();
}

void MouldMonitor::openRecord()
{
    OperationRecord &operations = record();
    // The level is read through the session whenever the record calls this source, not copied
    // once.
    operations.setLoginLevelSource([this] { return m_session->level(); });
    // A restart, a power-off or an export finds the parameter database complete on disk.
    operations.setDatabaseCloser([this] { m_manager.closeParameterDatabase(); });
    operations.open();
}

void MouldMonitor::createIoLink()
{
    const SystemParameters &params = parameters();
    // The link starts with the clamp and ejector permits withheld.
    m_port = new ControlPort(IoPortSettings::fromPanel(params.ioPort),
                             IoEncoding::fromParameters(params), this);
    // The IO thread tries the port again until it opens. Meanwhile no frame reaches the board,
    // and a board with a link watchdog withholds the permits on its own.
    connect(m_port, &ControlPort::sigPortError, this,
            [this](const QString &message) { replaceNotice(m_portNotice, message); });
    connect(m_port, &ControlPort::sigPortOpened, this,
            [this] { replaceNotice(m_portNotice, QString()); });
    connect(m_port, &ControlPort::sigBoardResponding, this, &MouldMonitor::sigBoardResponding);
}

bool MouldMonitor::createCameras()
{
    m_cameras = new CameraRegistry(
            m_manager.live(),
            [this](const std::array<QString, kSerialPositions> &table) {
                return m_manager.saveSerialNumbers(table);
            },
            CameraKinds::standard(), cameraKindMask, this);
    connect(m_cameras, &CameraRegistry::sigRecord, &record(), &OperationRecord::InsertRecord);
    if (m_cameras->start(m_questions) == CameraStartup::Restart) {
        // The serial binding was cleared because the cameras changed: start again with them.
        record().FLushAll();
        pauseBeforeRestart();
        SystemCommands::instance().restart();
        return false;
    }
    const QList<CameraChannel *> channels = m_cameras->cameras();
    for (int camera = 0; camera < channels.size(); ++camera) {
        CameraChannel *channel = channels.at(camera);
        channel->applyCameraParameters();
        channel->startSupervision();
        // Core i wraps channel i, so a camera index is the same in m_cores as in the registry.
        // applyCameraSettings and publishCheck rely on that order.
        auto *core = new CameraCore(camera, channel, parameters(), this);
        // 1500 ms is the fallback passed for the frameMaxAgeMs setting.
        core->setFrameMaxAge(PanelSettings::positiveNumber(QStringLiteral("frameMaxAgeMs"), 1500));
        connect(core, &CameraCore::sigRecordLine, &record(), &OperationRecord::InsertRecord);
        core->loadDetections(m_manager.parameterDatabase());
        m_cores << core;
    }
    return true;
}

void MouldMonitor::createModbusBinding()
{
    m_modbus = new ModbusMap(ModbusServer::Options::fromSettings(), this);
}

void MouldMonitor::createImageFolders()
{
    ImageArchive::createFolders(cameraCount);
    QDir data;
    data.mkpath(DataFolders::recordFolder());
    data.mkpath(DataFolders::statisticsFolder());
}

void MouldMonitor::startImageWriter()
{
    m_imageWriter = new SaveFialImageThread(AlarmImageQueue::instance(), parameters(), this);
    m_imageWriter->start();
}

void MouldMonitor::createCycle()
{
    m_cycle = new DetectionCycle(*m_port, parameters(), m_cores, this);
    m_cycle->setQuestion(&m_questions);
    m_cycle->setSession(m_session);
    m_cycle->setCustomProcess(&CustomProcess::instance());
    m_cycle->setUncheckedDecisions(UncheckedRun::load(m_manager.parameterDatabase()));
    pruneUncheckedDecisions();
}

void MouldMonitor::pruneUncheckedDecisions()
{
    const DetectionCycle::UncheckedDecisions needed =
            UncheckedRun::stillNeeded(*m_cycle, m_cycle->uncheckedDecisions());
    // Unchanged decisions are not written again.
    if (needed == m_cycle->uncheckedDecisions())
        return;
    QString error;
    // A failed store is only logged; the cycle still gets the pruned decisions.
    if (!UncheckedRun::store(m_manager.parameterDatabase(), needed, &error))
        qWarning("The decisions to run unchecked cannot be stored: %s", qUtf8Printable(error));
    m_cycle->setUncheckedDecisions(needed);
}

bool MouldMonitor::runUnchecked(int camera, QString *error)
{
    const QList<int> unchecked = m_cycle->uncheckedDetections(camera);
    if (unchecked.isEmpty())
        return true;
    DetectionCycle::UncheckedDecisions decisions = m_cycle->uncheckedDecisions();
    QStringList names;
    for (int k : unchecked) {
        // Each camera's decisions are a bit mask of detections. Unchecked detections 0 and 2 OR in
        // 0b101 (5) over the bits already set.
        decisions[size_t(camera)] |= quint8(1u << k);
        names << m_cycle->detectionName(k);
    }
    // The decisions are stored before the cycle sees them. A failed store leaves the cycle
    // unchanged and returns false.
    if (!UncheckedRun::store(m_manager.parameterDatabase(), decisions, error))
        return false;
    m_manager.keepGoodCopy();
    m_cycle->setUncheckedDecisions(decisions);
    record().InsertRecord(QObject::tr("%1号相机的%2检测没有区域：操作员决定不检查，给合模许可")
                                  .arg(camera + 1)
                                  .arg(names.join(QLatin1Char('/'))));
    publishUncheckedDetections();
    return true;
}

void MouldMonitor::connectCycle()
{
    // A group switch restarts the program: never while an alarm holds the machine.
    m_modbus->setAlarmActiveSource(
            [this] { return m_cycle->runStatus() == DetectionCycle::Alarm; });
    // Nor into a group that would leave a camera's detection unchecked after the restart:
    // running unchecked is for an operator to decide on the panel.
    m_modbus->setGroupCheck([this](const QString &group) {
        // The camera count is the number of cores, one per started camera.
        return GroupCheck::refusal(group, static_cast<int>(m_cores.size()));
    });
    connect(m_cycle, &DetectionCycle::sigRunningChanged, m_modbus, &ModbusMap::setRunning);
    connect(m_cycle, &DetectionCycle::sigAlarmStopChanged, m_modbus, &ModbusMap::setAlarmStop);
    connect(m_cycle, &DetectionCycle::sigChecksJudged, this, &MouldMonitor::publishCheck);
    connect(m_cycle, &DetectionCycle::sigCountersChanged, m_modbus,
            [this] { m_modbus->updateModbusCounters(cameraCount); });
    connect(m_cycle, &DetectionCycle::sigNotice, this, &MouldMonitor::sigNotice);
    connect(m_cycle, &DetectionCycle::sigAlarmNotStored, this, &MouldMonitor::setAlarmNotStored);
    connect(&CustomProcess::instance(), &CustomProcess::sigRefusalChanged, this,
            &MouldMonitor::publishProcessRefusal);
    connect(m_cycle, &DetectionCycle::sigSaveCameraSerials, m_cameras,
            [this] { m_cameras->saveCameraSerials(false); });
}

void MouldMonitor::publishCheck()
{
    QVector<ModbusMap::CameraCheck> checks;
    // One entry per core, in m_cores order, which is camera order.
    for (const CameraCore *core : qAsConst(m_cores))
        checks.append({core->resultOk(), core->imageOk(), core->temperatureOk()});
    m_modbus->publishCheck(checks);
}

void MouldMonitor::loadCounters()
{
    CycleCounters &count = counters();
    count.CountRead();
    // Counts that could not be read are never zeroed in silence.
    const QString notice = count.loadNotice();
    if (!notice.isEmpty()) {
        record().InsertRecord(notice);
        emit sigNotice(notice, true);
    }
    // The Modbus counters are filled after the counts are read, also when reading reported a
    // problem.
    m_modbus->updateModbusCounters(cameraCount);
}

namespace {

// A camera whose stored rows are damaged is stored as it runs, which writes them whole again.
bool needsStoring(const CameraCore *core)
{
    return core->regionsEdited() || core->storedRegions().damagedDetections() != 0;
}

} // namespace

bool MouldMonitor::regionsEdited() const
{
    return std::any_of(m_cores.cbegin(), m_cores.cend(), needsStoring);
}

bool MouldMonitor::storeEditedRegions(QString *error)
{
    bool stored = true;
    for (CameraCore *core : qAsConst(m_cores)) {
        if (!needsStoring(core))
            continue;
        // The change log compares with the stored copy, which saving replaces.
        QStringList log;
        // Bounded by kDetections as well, so a larger detectionCount cannot go past it.
        for (int j = 0; j < detectionCount && j < kDetections; ++j) {
            const QString prefix = text(Msg::DetectionOfCamera)
                                           .arg(core->camera() + 1)
                                           .arg(m_cycle->detectionName(j));
            log << RegionChangeLog::lines(core->storedRegions(), core->regions(), j, prefix);
        }
        // On a failed save the loop stops, later cameras stay unsaved and false is returned.
        // Pruning, the good copy and the notices below still run.
        if (!core->saveRegions(m_manager.parameterDatabase(), error)) {
            stored = false;
            break;
        }
        // Change lines are recorded only for a camera whose save succeeded.
        for (const QString &line : qAsConst(log))
            record().InsertRecord(line);
    }
    pruneUncheckedDecisions();
    // The plant's regions are what a damaged database must be restored with.
    m_manager.keepGoodCopy();
    publishUncheckedDetections();
    publishDamagedRows();
    emit sigRegionsStored();
    return stored;
}

void MouldMonitor::restoreRegions()
{
    for (CameraCore *core : qAsConst(m_cores)) {
        // Only cameras with unsaved edits are restored; cameras that are damaged but unedited are
        // left as they are.
        if (core->regionsEdited())
            core->restoreRegions();
    }
}

void MouldMonitor::applyParameterChanges(const ParameterChanges &changes, std::optional<int> side)
{
    const SystemParameters &p = parameters();
    if (side)
        m_cycle->setSideSelector(*side);
    // Only trigger mode and frame rate changes are applied to cameras here; other setting bits are
    // masked off.
    constexpr int sharedSettings = CameraSetting::TriggerMode | CameraSetting::FrameRate;
    for (int camera = 0; camera < m_cores.size(); ++camera)
        applyCameraSettings(camera, changes.cameraSettings[size_t(camera)] & sharedSettings, p);

    // Sync must be on, and the mode must be 0 with product detection enabled, or 1, or 2. Any
    // other mode gives false.
    const bool mouldFollowsProduct = p.syncMouldWithProduct
            && ((p.detectionMode == 0 && p.productDetectionEnabled) || p.detectionMode == 1
                || p.detectionMode == 2);
    for (CameraCore *core : qAsConst(m_cores)) {
        // Saving copies the product regions to the mould detections. A camera with edits the
        // engineer declined keeps them unstored: they would be saved along with the copy.
        if (changes.detectionSharingChanged && mouldFollowsProduct && !core->regionsEdited()) {
            QString error;
            if (!core->saveRegions(m_manager.parameterDatabase(), &error))
                qWarning("Camera %d: the shared regions could not be stored: %s", core->camera(),
                         qUtf8Printable(error));
        }
        // Detections are prepared again when alignment, sharing or amplification changed, also for
        // cameras the save above skipped.
        if (changes.alignmentChanged || changes.detectionSharingChanged || changes.amplifyChanged)
            core->prepareEnabledDetections();
    }
    if (changes.detectionSharingChanged && mouldFollowsProduct)
        m_manager.keepGoodCopy();
    // Damage notices are refreshed on every call, since the saves above can write damaged rows
    // whole again.
    publishDamagedRows();
}

void MouldMonitor::loadCustomProcess(ParameterManager &parameters)
{
    CustomProcess &process = CustomProcess::instance();
    process.load(parameters.parameterDatabase());
    // The process's detection settings apply only in the custom sequence mode.
    if (parameters.live().detectionMode == Machine::CustomSequence)
        process.applyDetectionSettings(parameters.live());
}

bool MouldMonitor::storeCustomProcess(QString *error)
{
    CustomProcess &process = CustomProcess::instance();
    if (!process.save(m_manager.parameterDatabase(), error)) {
        // What runs is what is stored: the change goes with the failed save.
        process.load(m_manager.parameterDatabase());
        return false;
    }
    // The good copy and the record entry follow only a successful save.
    m_manager.keepGoodCopy();
    record().InsertRecord(::text(Msg::ModifiedSystemParameters) + QObject::tr("，自定义IO流程"));
    return true;
}

bool MouldMonitor::saveSystemParameters(const SystemParameters &before, QString *error)
{
    SystemParameters &live = m_manager.live();
    CustomProcess &process = CustomProcess::instance();
    // processRow gets the process's JSON only when followSwitchedOff(live, before) returns true
    // and the process is usable. It is then saved in the same call as the parameters.
    QMap<QString, QString> processRow;
    // A refused process is not written over: its stored text waits for the engineer.
    if (process.followSwitchedOff(live, before) && process.usable())
        processRow.insert(CustomProcess::rowName(), QString::fromUtf8(process.toJson()));
    if (!m_manager.saveSystemParameters(live, error, processRow)) {
        // On failure, followSwitchedOff runs again with the two parameter sets swapped, and false
        // is returned before any settings are applied.
        process.followSwitchedOff(before, live);
        return false;
    }
    if (live.detectionMode == Machine::CustomSequence)
        process.applyDetectionSettings(live);
    publishDamagedRows();
    return true;
}

IoNames MouldMonitor::ioNames() const
{
    // In the custom sequence, the process's own IO names are used instead of the stored name
    // lines.
    if (parameters().detectionMode == Machine::CustomSequence)
        return CustomProcess::instance().ioNames();
    return IoNames::forMode(parameters().detectionMode, m_manager.ioNameLines());
}

void MouldMonitor::publishProcessRefusal()
{
    const CustomProcess &process = CustomProcess::instance();
    const bool refused = parameters().detectionMode == Machine::CustomSequence && !process.usable();
    const QString notice = refused ? ::text(Msg::SystemParameterFileError) + QLatin1Char('\n')
                    + QObject::tr("自定义IO流程无效：%"
                                  "1。不检测，合模保持切断，请在“IO设置”中重新设定。")
                              .arg(process.refusal())
                                   : QString();
    // An unchanged notice returns here, so the critical log line is written once per change rather
    // than on every call.
    if (notice == m_processNotice)
        return;
    if (refused)
        qCritical("Mode 3 runs no cycle: %s", qUtf8Printable(process.refusal()));
    replaceNotice(m_processNotice, notice);
}

// Example: held "A" and notice "B" emit ("A", false) then ("B", true). Notice "" emits only ("A",
// false), and equal texts emit nothing.
void MouldMonitor::replaceNotice(QString &held, const QString &notice)
{
    if (notice == held)
        return;
    if (!held.isEmpty())
        emit sigNotice(held, false);
    held = notice;
    if (!notice.isEmpty())
        emit sigNotice(notice, true);
}

void MouldMonitor::followFreeSpace(bool low, qint64 availableBytes)
{
    // Integer division: 1610612736 available bytes give 1536 MB.
    const qint64 megabytes = availableBytes / kBytesPerMegabyte;
    // The notice keeps the figures of the moment the space ran low, so that it is withdrawn by
    // the same text.
    replaceNotice(m_freeSpaceNotice,
                  low ? text(Msg::LowDiskSpace)
                                  .arg(megabytes)
                                  .arg(m_freeSpace->minimumBytes() / kBytesPerMegabyte)
                      : QString());
    // The record gets a line on every call, both when space runs low and when it recovers.
    record().InsertRecord(
            text(low ? Msg::LowDiskSpaceRecord : Msg::DiskSpaceRecoveredRecord).arg(megabytes));
}

void MouldMonitor::setAlarmNotStored(const QString &reason)
{
    const QString notice = reason.isEmpty() ? QString() : text(Msg::AlarmNotStored).arg(reason);
    // The record gets the notice once per distinct reason; an empty reason only withdraws the held
    // notice.
    if (!notice.isEmpty() && notice != m_alarmNotStoredNotice)
        record().InsertRecord(notice);
    replaceNotice(m_alarmNotStoredNotice, notice);
}

void MouldMonitor::publishDamagedRows()
{
    // Old and new lists are compared by text. Notices no longer present are withdrawn, new ones
    // are raised, and the cycle learns whether any damage remains.
    QStringList notices = m_manager.damagedRows();
    for (const CameraCore *core : qAsConst(m_cores))
        notices << core->storedRegions().damageTexts();
    for (const QString &notice : qAsConst(m_damageNotices)) {
        if (!notices.contains(notice))
            emit sigNotice(notice, false);
    }
    for (const QString &notice : qAsConst(notices)) {
        if (!m_damageNotices.contains(notice))
            emit sigNotice(notice, true);
    }
    m_damageNotices = notices;
    m_cycle->setDamagedParameters(!notices.isEmpty());
}

void MouldMonitor::applyCameraSettings(int camera, int flags, const SystemParameters &record)
{
    // Zero flags, or a camera index outside m_cores, does nothing.
    if (flags != 0 && camera >= 0 && camera < m_cores.size())
        m_cores.at(camera)->channel()->applySettings(flags, record);
}

void MouldMonitor::publishUncheckedDetections()
{
    const int unchecked = m_cycle->uncheckedCameras();
    int enabledCameras = 0;
    // Bit c marks enabled camera c, so cameras 0 and 2 give 0b101. With unchecked 0b001, enabled &
    // ~unchecked is 0b100, and the defaults marker is cleared.
    for (int camera = 0; camera < cameraCount && camera < kCameraPositions; ++camera)
        enabledCameras |= parameters().cameraEnabled[size_t(camera)] ? 1 << camera : 0;
    // Factory defaults put in after damage hold no regions; once an enabled camera checks
    // something again, the engineer has set the monitor up anew.
    if (m_manager.runningOnDefaults() && (enabledCameras & ~unchecked) != 0)
        m_manager.clearDefaultsMarker();
    // Read after the possible clearing, so Modbus and the notice see the new state.
    const bool defaults = m_manager.runningOnDefaults();
    // Modbus and the notice below both get defaults. The notice is sent on every call, raised
    // while defaults is true and withdrawn otherwise.
    m_modbus->setUncheckedDetections(unchecked, defaults);
    if (unchecked)
        qWarning("Detections without regions check nothing: cameras 0x%x", unchecked);
    // Also after the area editor stored regions: the notice goes once the regions are back.
    emit sigNotice(
            QObject::tr(
                    "参数文件损坏，已恢复出厂默认参数：没有检测区域，合模许可撤回，直到设置区域。"),
            defaults);
}
