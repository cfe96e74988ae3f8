#pragma once

#include "camera/cameradescriptor.h"
#include "camera/camerakinds.h"
#include "params/systemparameters.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>

class CameraChannel;
class CameraInterface;
class OperatorQuestion;

// What start-up does after the cameras' consistency check.
enum class CameraStartup {
    Continue,
    // The operator cleared the serial binding because the number of cameras changed: the
    // caller closes the parameter and record databases, waits 500 ms and restarts.
    Restart,
};

// Finds the cameras at start-up, gives them screen positions by the serials bound to them,
// opens up to eight of them (or two simulated cameras when none is found) and keeps the
// binding table. Filled once on the GUI thread; the cameras are not searched again while the
// process runs. Operation-record lines, including those of the cameras, leave through
// sigRecord.
class CameraRegistry : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxCameras = kCameraPositions;

    // Stores the serial binding (the table of serial numbers by position); false on failure.
    using SerialStore = std::function<bool(const std::array<QString, kSerialPositions> &)>;

    // parameters is the live record: colour flags, camera settings and the serial binding, which
    // store keeps in the parameter database.
    CameraRegistry(SystemParameters &parameters, SerialStore store,
                   QList<CameraKind> kinds = CameraKinds::standard(), int kindMask = cameraKindMask,
                   QObject *parent = nullptr);
    ~CameraRegistry() override;

    // Discovery with ordering, creation with the simulated fallback, the consistency check.
    CameraStartup start(OperatorQuestion &question);

    // Searches the kinds of the mask in their order and puts the found devices in screen order
    // (orderForPositions).
    void discover();
    // Opens up to eight cameras from the found list; falls back to two simulated cameras when
    // none opens. Sets cameraCount and simulationMode.
    void createCameras();
    // Asks whether to clear the serial binding when the cameras are simulated or when the
    // number of devices differs from the number of bound serials.
    CameraStartup checkConsistency(OperatorQuestion &question);

    // Writes the binding table into "SN.db": "0" everywhere when clear, else each camera's
    // serial at the position its cameraSlot names. Records one line per camera position.
    bool saveCameraSerials(bool clear);

    // Puts the found devices in screen order. A device whose serial is bound to position n
    // goes to position n; the unbound devices take, in order, the positions no entry binds:
    // first those of the configured kinds (configuredKinds, the replay folders), then those a
    // search found, each in discovery order. So an unbound device never pushes a bound one off
    // its position. A position bound to an absent device is closed up, which moves the bound
    // devices behind it forward. Only entries of 9..99 characters bind.
    static void orderForPositions(QList<CameraDescriptor> &found,
                                  const std::array<QString, kSerialPositions> &table,
                                  const QStringList &configuredKinds = {});
    static bool isBound(const QString &entry);

    const QList<CameraDescriptor> &found() const { return m_found; }
    const QList<CameraKindCount> &kindCounts() const { return m_kindCounts; }
    // Screen order; their number is cameraCount.
    const QList<CameraChannel *> &cameras() const { return m_cameras; }
    bool simulationMode() const { return m_simulationMode; }
    CameraInterface *prototype(const QString &kindId) const;

    // The screen position whose binding entry receives camera c's serial (the camera-order
    // dialog edits it; it starts as the camera's own position).
    int cameraSlot(int camera) const { return m_cameraSlot[camera]; }
    void setCameraSlot(int camera, int position);
    void resetCameraSlots();

signals:
    void sigRecord(const QString &text);

private:
    void registerPrototype(std::unique_ptr<CameraInterface> prototype);
    int createFrom(const QList<CameraDescriptor> &descriptors, bool useColourFlags);

    SystemParameters &m_parameters;
    SerialStore m_serialStore;
    const QList<CameraKind> m_kinds;
    const int m_kindMask;
    QStringList m_configuredKinds;
    std::map<QString, std::unique_ptr<CameraInterface>> m_prototypes;
    QList<CameraDescriptor> m_found;
    QList<CameraKindCount> m_kindCounts;
    QList<CameraChannel *> m_cameras;
    bool m_simulationMode = false;
    std::array<int, kMaxCameras> m_cameraSlot {0, 1, 2, 3, 4, 5, 6, 7};
};
