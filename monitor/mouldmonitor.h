#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class CameraCore;
class CameraRegistry;
class ControlPort;
class CycleCounters;
class DetectionCycle;
class FreeSpaceWatch;
class ModbusMap;
class OperationRecord;
class OperatorQuestion;
class ParameterManager;
class SaveFialImageThread;
struct IoNames;
struct ParameterChanges;
class Session;
struct SystemParameters;

// The monitor without its panel: the IO link, the cameras and their cores, the detection cycle,
// the alarm-image writer, the operation record, the counters and the Modbus binding, built in
// their start-up order from the parameters handed in and wired together. The window shows it
// and adds the screens; a test or a panel-less installation runs it as it is.
class MouldMonitor : public QObject
{
    Q_OBJECT

public:
    // parameters must be initialised; questions answers what building must ask (the camera
    // checks).
    MouldMonitor(ParameterManager &parameters, OperatorQuestion &questions,
                 QObject *parent = nullptr);
    ~MouldMonitor() override;

    // Builds everything in the start-up order; nothing runs yet. False when the program is to
    // restart instead (the cameras changed and their binding was cleared).
    bool build();
    // Starts the cycle, then the IO link. Connect whatever follows the cycle before: starting
    // may bring back an alarm.
    void start();

    ParameterManager &parameterManager() const { return m_manager; }
    const SystemParameters &parameters() const;
    Session &session() const { return *m_session; }
    OperationRecord &record() const;
    CycleCounters &counters() const;
    ControlPort &ioLink() const { return *m_port; }
    CameraRegistry &cameras() const { return *m_cameras; }
    const QList<CameraCore *> &cores() const { return m_cores; }
    DetectionCycle &cycle() const { return *m_cycle; }
    ModbusMap &modbus() const { return *m_modbus; }
    FreeSpaceWatch &freeSpace() const { return *m_freeSpace; }
    // How the monitor asks the operator; the screens ask the same way.
    OperatorQuestion &questions() const { return m_questions; }

    // The area editor changes each camera's working regions, which the cycle judges with at
    // once; these keep the stored copy in step with them. A camera whose stored rows are damaged
    // counts as edited, so that storing writes them whole again.
    bool regionsEdited() const;
    // Writes the regions of every edited camera, each camera in one transaction, and records
    // line by line what changed. Stops at the first camera that cannot be written (error says
    // why): its edits stay in memory and unsaved, the cameras before it are stored.
    bool storeEditedRegions(QString *error = nullptr);
    // Puts every camera's stored regions back in place of its edits.
    void restoreRegions();

    // The operator has decided, behind the login rule, that the camera's detections without
    // regions run unchecked: stored with the parameters and recorded. False, with error, when
    // it could not be stored; nothing changes then.
    bool runUnchecked(int camera, QString *error = nullptr);

    // Start-up: reads the custom IO process from the parameter database and, in mode 3, gives
    // the live record its detection count and enables.
    static void loadCustomProcess(ParameterManager &parameters);
    // Stores the custom IO process as the dialogs changed it, with a record line. False, with
    // error, when it could not be stored; the process is then read back as it is stored.
    bool storeCustomProcess(QString *error = nullptr);
    // Stores the live record (the settings' confirmed change of before), together with what the
    // custom IO process keeps of it, in one transaction. False, with error, when nothing was
    // stored.
    bool saveSystemParameters(const SystemParameters &before, QString *error = nullptr);
    // The names of the inputs and outputs as the machine type gives them.
    IoNames ioNames() const;

    // What the running cameras and detections must do about a confirmed change of the system
    // parameters (the live record already holds it); side is what the cycle assignment chose.
    void applyParameterChanges(const ParameterChanges &changes, std::optional<int> side);
    // Sets the camera settings named by flags (CameraSetting) on a camera from record.
    void applyCameraSettings(int camera, int flags, const SystemParameters &record);

public slots:
    // The active alarm could not be written to "alarm.txt" (reason says why): it holds in
    // memory only, and a notice says that a restart would not bring it back, until this is
    // called with an empty reason (the alarm was stored after all, or cleared).
    void setAlarmNotStored(const QString &reason);

signals:
    // A notice to show until it is withdrawn (shown false): the cycle's, the IO port that cannot
    // be opened, low disk space, an alarm that could not be stored, and at start the counters'
    // load, the factory defaults put in after damage and each damaged stored row until it is
    // saved again.
    void sigNotice(const QString &text, bool shown);
    // The IO board answers again, or has fallen silent.
    void sigBoardResponding(bool responding);
    // Stored regions changed: what checks nothing may have changed with them.
    void sigRegionsStored();

private:
    void openRecord();
    void createIoLink();
    bool createCameras();
    void createModbusBinding();
    void createImageFolders();
    void startImageWriter();
    void createCycle();
    void connectCycle();
    void loadCounters();
    // Says in register 3 and in a notice what checks nothing.
    void publishUncheckedDetections();
    // Drops the decisions on detections that have regions again.
    void pruneUncheckedDecisions();
    void publishCheck();
    // Mode 3 with a refused custom process: a notice until a usable process is set.
    void publishProcessRefusal();
    // A notice per damaged system parameter row and per camera detection with damaged region
    // rows, withdrawn once a save has written them again.
    void publishDamagedRows();
    void followFreeSpace(bool low, qint64 availableBytes);
    // Shows notice in place of the one held (withdrawn); an empty notice only withdraws.
    void replaceNotice(QString &held, const QString &notice);

    ParameterManager &m_manager;
    OperatorQuestion &m_questions;
    Session *m_session = nullptr;
    ControlPort *m_port = nullptr;
    CameraRegistry *m_cameras = nullptr;
    QList<CameraCore *> m_cores;
    ModbusMap *m_modbus = nullptr;
    SaveFialImageThread *m_imageWriter = nullptr;
    DetectionCycle *m_cycle = nullptr;
    FreeSpaceWatch *m_freeSpace = nullptr;
    QString m_processNotice;
    QStringList m_damageNotices;
    QString m_portNotice;
    QString m_freeSpaceNotice;
    QString m_alarmNotStoredNotice;
};
