/*
 * Runs camera start-up in three steps. discover asks each enabled kind's prototype for its devices
 * and orders them by the serial binding. createCameras opens one channel per device up to the
 * position limit, or simulated cameras when none opens. checkConsistency asks the operator about a
 * binding that no longer fits. The prototypes stay registered by kind id because creation asks
 * them for each device's adapter. The channels are owned here in screen order, and
 * saveCameraSerials writes the binding back through the store, using the camera slots the order
 * dialog sets.
 */
#include "camera/cameraregistry.h"

#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "camera/camerachannel.h"
#include "camera/camerainterface.h"
#include "camera/simulatecamera.h"

namespace {

// Only table entries with 9 to 99 characters count as a bound serial, so the "0" of a cleared
// table binds nothing.
constexpr int kBoundMin = 9;
constexpr int kBoundMax = 99;

} // namespace

CameraRegistry::CameraRegistry(SystemParameters &parameters, SerialStore store,
                               QList<CameraKind> kinds, int kindMask, QObject *parent)
    : QObject(parent), m_parameters(parameters), m_serialStore(std::move(store)),
      m_kinds(std::move(kinds)), m_kindMask(kindMask)
{ }

CameraRegistry::~CameraRegistry()
{
    // The cameras go before the prototypes their kinds' libraries may depend on.
    qDeleteAll(m_cameras);
}

CameraStartup CameraRegistry::start(OperatorQuestion &question)
{
    discover();
    createCameras();
    return checkConsistency(question);
}

void CameraRegistry::discover()
{
    m_found.clear();
    m_kindCounts.clear();
    m_configuredKinds.clear();
    // Kinds are searched in list order; a kind whose bit is not in the mask builds no prototype at
    // all.
    for (const CameraKind &kind : m_kinds) {
        if (!(kind.maskBit & m_kindMask))
            continue;
        std::unique_ptr<CameraInterface> prototype = kind.makePrototype();
        const QList<CameraDescriptor> devices = prototype->enumerate();
        m_found << devices;
        // Only kinds that found devices get a count, but a configured kind is remembered even when
        // it found none.
        if (!devices.isEmpty())
            m_kindCounts << CameraKindCount {prototype->kindId(), int(devices.size())};
        if (kind.configured)
            m_configuredKinds << prototype->kindId();
        // The prototype outlives the search because createFrom asks it for each device's adapter;
        // a later prototype with the same kind id replaces the earlier one.
        registerPrototype(std::move(prototype));
    }
    orderForPositions(m_found, m_parameters.serialNumbers, m_configuredKinds);
}

void CameraRegistry::createCameras()
{
    m_simulationMode = false;
    // The simulated fallback ignores the colour flags.
    if (createFrom(m_found, true) == 0) {
        auto simulated = std::make_unique<SimulateCamera>();
        m_found = simulated->enumerate();
        m_kindCounts << CameraKindCount {CameraKindId::simulated, int(m_found.size())};
        registerPrototype(std::move(simulated));
        m_simulationMode = true;
        createFrom(m_found, false);
    }
    cameraCount = m_cameras.size();
    ::simulationMode = m_simulationMode;
    emit sigRecord(text(Msg::SystemReady).arg(cameraCount));
}

int CameraRegistry::createFrom(const QList<CameraDescriptor> &descriptors, bool useColourFlags)
{
    for (const CameraDescriptor &descriptor : descriptors) {
        if (m_cameras.size() == kMaxCameras)
            break;
        CameraInterface *kind = prototype(descriptor.kindId);
        if (!kind)
            continue;
        // The position is the number of cameras already opened, so a device that fails to open
        // leaves its position to the next one: with A, B, C found and B failing, C becomes camera
        // 2 and reads colour flag 1.
        const int position = m_cameras.size();
        std::unique_ptr<CameraInterface> camera = kind->create(descriptor);
        camera->setColorMode(useColourFlags && m_parameters.colorCamera[position] != 0);
        auto channel = std::make_unique<CameraChannel>(position, std::move(camera), m_parameters);
        // A channel that fails to open is destroyed here, which ends its thread.
        if (!channel->open())
            continue;
        // Logs whether the device sits at the position its serial binds; it may not, after
        // ordering closed up the position of an absent camera.
        const bool bound = isBound(descriptor.serial)
                && m_parameters.serialNumbers[size_t(position)] == descriptor.serial;
        qInfo("Camera %d: %s %s, %s", position + 1, qUtf8Printable(descriptor.kindId),
              qUtf8Printable(channel->serialNumber()), bound ? "bound here" : "not bound here");
        channel->setParent(this);
        connect(channel.get(), &CameraChannel::sigRecord, this, &CameraRegistry::sigRecord);
        m_cameras << channel.release();
    }
    // Answers the total opened so far, not only the cameras of this call.
    return m_cameras.size();
}

CameraStartup CameraRegistry::checkConsistency(OperatorQuestion &question)
{
    if (m_simulationMode) {
        if (question.confirm(text(Msg::NoCameraClearSerials)))
            saveCameraSerials(true);
        return CameraStartup::Continue;
    }
    const int bound = m_parameters.boundSerialCount;
    // Compares the found devices, not the opened ones, with the bound count; the operator is asked
    // only when something was bound and the counts differ.
    if (bound > 0 && bound != m_found.size() && question.confirm(text(Msg::CameraCountChanged))) {
        saveCameraSerials(true);
        return CameraStartup::Restart;
    }
    return CameraStartup::Continue;
}

bool CameraRegistry::saveCameraSerials(bool clear)
{
    std::array<QString, kSerialPositions> &table = m_parameters.serialNumbers;
    // "0" is not a bound entry, so every position no camera writes stays unbound.
    table.fill(QStringLiteral("0"));
    if (!clear) {
        for (const CameraChannel *channel : qAsConst(m_cameras))
            table[m_cameraSlot[channel->position()]] = channel->serialNumber();
    }
    // A missing store counts as a failure; nothing is recorded then.
    if (!m_serialStore || !m_serialStore(table)) {
        qCritical("The camera serial numbers could not be saved");
        return false;
    }
    for (int position = 0; position < m_cameras.size(); ++position)
        emit sigRecord(QStringLiteral("Save SN %1: %2").arg(position + 1).arg(table[position]));
    return true;
}

bool CameraRegistry::isBound(const QString &entry)
{
    return entry.size() >= kBoundMin && entry.size() <= kBoundMax;
}

void CameraRegistry::orderForPositions(QList<CameraDescriptor> &found,
                                       const std::array<QString, kSerialPositions> &table,
                                       const QStringList &configuredKinds)
{
    std::array<QList<CameraDescriptor>, kSerialPositions> bound;
    QList<CameraDescriptor> configured;
    QList<CameraDescriptor> searched;
    for (const CameraDescriptor &device : qAsConst(found)) {
        int position = 0;
        // The first position whose bound entry equals the serial takes the device.
        while (position < kSerialPositions
               && !(isBound(table[position]) && device.serial == table[position]))
            ++position;
        // Every device with the serial goes there, so one found twice keeps both entries.
        if (position < kSerialPositions)
            bound[position] << device;
        else if (configuredKinds.contains(device.kindId))
            configured << device;
        else
            searched << device;
    }
    QList<CameraDescriptor> unbound = configured + searched;
    found.clear();
    // Example: table A, "0", B with the later entries unbound, and X (searched), B, A, R (replay)
    // found, gives A, R, B, X; with B absent, position 2 adds nothing and X follows R.
    for (int position = 0; position < kSerialPositions; ++position) {
        if (isBound(table[position]))
            found << bound[position];
        else if (!unbound.isEmpty())
            found << unbound.takeFirst();
    }
    // Devices left over once the positions run out are appended after them.
    found << unbound;
}

CameraInterface *CameraRegistry::prototype(const QString &kindId) const
{
    const auto it = m_prototypes.find(kindId);
    return it == m_prototypes.end() ? nullptr : it->second.get();
}

void CameraRegistry::setCameraSlot(int camera, int position)
{
    // Out-of-range arguments are ignored without notice.
    if (camera >= 0 && camera < kMaxCameras && position >= 0 && position < kMaxCameras)
        m_cameraSlot[camera] = position;
}

void CameraRegistry::resetCameraSlots()
{
    for (int camera = 0; camera < kMaxCameras; ++camera)
        m_cameraSlot[camera] = camera;
}

void CameraRegistry::registerPrototype(std::unique_ptr<CameraInterface> prototype)
{
    const QString kindId = prototype->kindId();
    m_prototypes[kindId] = std::move(prototype);
}
