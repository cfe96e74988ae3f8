/*
 * Turns the monitor's state into register values and carries out the commands a host writes. The
 * set and update methods write the server's read table at fixed register numbers and strides. A
 * held write arrives as a queued call to SlotModbusDataChange, which claims its ticket, may refuse
 * a group switch before anything changes, runs each written command and answers once. A committed
 * group switch answers from inside its own handler and zeroes the ticket, so the closing answer is
 * skipped.
 */
#include "remote/modbusmap.h"

#include "base/messagecatalogue.h"
#include "params/parametergroups.h"
#include "params/parametermanager.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"

namespace {

quint16 verdict(bool ok)
{
    return ok ? 1 : 2;
}

// An IPv4 client on a dual-stack socket shows as ::ffff:a.b.c.d; the plant knows it as a.b.c.d.
QString addressText(const QHostAddress &client)
{
    bool isIPv4 = false;
    const quint32 ipv4 = client.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : client.toString();
}

} // namespace

ModbusMap::ModbusMap(const ModbusServer::Options &options, QObject *parent)
    : QObject(parent), m_server(options)
{
    // The signal is emitted in the server's worker thread; queued, the slot runs in this object's
    // thread.
    connect(&m_server, &ModbusServer::sigWriteChange, this, &ModbusMap::SlotModbusDataChange,
            Qt::QueuedConnection);
    // Connected first, so no held write is announced before a receiver exists; from here on each
    // write's answer waits for completeWrite.
    m_server.attachWriteHandler();
}

void ModbusMap::setAlarmActiveSource(std::function<bool()> source)
{
    m_alarmActive = std::move(source);
}

void ModbusMap::setGroupCheck(std::function<QString(const QString &group)> check)
{
    m_groupCheck = std::move(check);
}

void ModbusMap::setRunning(bool running)
{
    m_server.setReadRegister(RunningRegister, running ? 1 : 0);
}

void ModbusMap::setAlarmStop(int value)
{
    m_server.setReadRegister(AlarmStopRegister, static_cast<quint16>(value));
}

void ModbusMap::setParameterGroup(int index)
{
    m_server.setReadRegister(ParameterGroupRegister, static_cast<quint16>(index));
}

void ModbusMap::setUncheckedDetections(int cameraMask, bool factoryDefaults)
{
    // Only the low eight bits carry cameras: mask 0x105 with factory defaults gives 0x05 | 0x8000
    // = 0x8005.
    m_server.setReadRegister(UncheckedRegister,
                             static_cast<quint16>((cameraMask & 0xFF) | (factoryDefaults << 15)));
}

void ModbusMap::updateModbusCounters(int cameras)
{
    // Kept so that clearCounters republishes the same number of cameras.
    m_cameras = qBound(0, cameras, kCameraPositions);
    const CycleCounters &counters = CycleCounters::instance();
    for (int i = 0; i < m_cameras; ++i) {
        // Six registers per camera, three values of two registers each: camera index 1 has cycles
        // at 62, NG cycles at 64 and good cycles at 66.
        const int row = CameraCountersRegister + 6 * i;
        m_server.setReadValue32(row, counters.cycles[i]);
        m_server.setReadValue32(row + 2, counters.ngCycles[i]);
        m_server.setReadValue32(row + 4, counters.cycles[i] - counters.ngCycles[i]);
    }
    m_server.setReadValue32(CountersRegister, counters.totalCycles);
    m_server.setReadValue32(CountersRegister + 2, counters.totalNgCycles);
    m_server.setReadValue32(CountersRegister + 4, counters.totalCycles - counters.totalNgCycles);
}

void ModbusMap::updateModbusTemperatures(const QVector<int> &temperatures)
{
    // The value at k starts at 200 + 2k, so the third starts at 204.
    for (int k = 0; k < temperatures.size(); ++k)
        m_server.setReadValue32(TemperatureRegister + 2 * k, temperatures.at(k));
}

void ModbusMap::publishCheck(const QVector<CameraCheck> &cameras)
{
    // Every verdict starts true and is ANDed per camera, so one failing camera fails the total;
    // with no cameras all totals pass.
    CameraCheck all;
    for (int i = 0; i < cameras.size(); ++i) {
        const CameraCheck &camera = cameras.at(i);
        // Camera index i takes 153 + 3i to 155 + 3i, e.g. index 2 takes 159 to 161, behind the
        // totals at 150 to 152.
        m_server.setReadRegisters(
                CameraCheckRegister + 3 * i,
                {verdict(camera.ok), verdict(camera.imageOk), verdict(camera.temperatureOk)});
        all.ok = all.ok && camera.ok;
        all.imageOk = all.imageOk && camera.imageOk;
        all.temperatureOk = all.temperatureOk && camera.temperatureOk;
    }
    m_server.setReadRegisters(CheckResultRegister,
                              {verdict(all.ok), verdict(all.imageOk), verdict(all.temperatureOk)});
}

void ModbusMap::SlotModbusDataChange(QList<int> chg_WriteData_index, quint64 ticket,
                                     QHostAddress client)
{
    qInfo("DiVeDuradi::SlotModbusDataChange");
    // Stops the hold timer so no failure is answered while the commands run; false means that
    // answer was already sent or the connection closed.
    if (!m_server.claimWrite(ticket)) {
        // The host has been told it failed, or has gone; it will ask again if it still wants.
        qWarning("Modbus write not carried out: answered as failed or its host left first");
        return;
    }
    const QString address = addressText(client);
    // Read once: the group checked must be the group switched to, whatever another host
    // writes meanwhile.
    quint16 group = 0;
    m_server.writtenRegister(SwitchGroupCommand, group);
    // Checked before anything is done, so that a refused request changes nothing at all.
    if (chg_WriteData_index.contains(SwitchGroupCommand)) {
        if (const quint8 refusal = groupSwitchRefusal(group, address)) {
            m_server.completeWrite(ticket, refusal);
            return;
        }
    }
    const QString by = QObject::tr("（Modbus客户端%1）").arg(address);
    quint8 outcome = 0;
    // Indexes come in the order the write stored them; outcome keeps the first failure, so a
    // failed clear followed by a good switch is answered with 04.
    for (int index : chg_WriteData_index) {
        quint8 failure = 0;
        if (index == ClearCountersCommand)
            failure = clearCounters(by);
        else if (index == SwitchGroupCommand)
            failure = switchParameterGroup(group, ticket, by);
        if (outcome == 0)
            outcome = failure;
    }
    // After a committed switch ticket is 0 here, and the server ignores a completion for ticket 0.
    m_server.completeWrite(ticket, outcome);
}

quint8 ModbusMap::groupSwitchRefusal(int number, const QString &client)
{
    // Only logged; the group-check refusal below is also recorded.
    if (m_alarmActive && m_alarmActive()) {
        qWarning("Parameter group switch by a Modbus host refused: the monitor is in an alarm");
        return ModbusProtocol::ServerDeviceBusy;
    }
    // An empty name gives no reason, so the switch goes ahead and switchParameterGroup decides.
    const QString group = ParameterGroups::switchTarget(number);
    const QString reason = group.isEmpty() || !m_groupCheck ? QString() : m_groupCheck(group);
    if (reason.isEmpty())
        return 0;
    qWarning("Parameter group switch to %s by Modbus client %s refused: %s", qUtf8Printable(group),
             qUtf8Printable(client), qUtf8Printable(reason));
    OperationRecord::instance().InsertRecord(
            QObject::tr("Modbus客户端%1要求切换到参数组“%2”，已拒绝：%3")
                    .arg(client, group, reason));
    return ModbusProtocol::ServerDeviceFailure;
}

quint8 ModbusMap::clearCounters(const QString &by)
{
    qInfo("clear count");
    const bool saved = CycleCounters::instance().clearCounters(by);
    // Republished before answering, so a host reading after its answer sees 0.
    updateModbusCounters(m_cameras);
    emit sigCountersCleared();
    if (saved)
        return 0;
    // The registers read 0, but the old counts would come back with the next start.
    qWarning("Counters cleared by a Modbus host could not be saved");
    return ModbusProtocol::ServerDeviceFailure;
}

quint8 ModbusMap::switchParameterGroup(int number, quint64 &ticket, const QString &by)
{
    ParameterGroups groups;
    // Emitted once the switch is committed and only the restart is left: the host gets its
    // answer while the program still runs.
    connect(&groups, &ParameterGroups::sigRestored, this,
            [this, &ticket, &by](const QString &name) {
                OperationRecord &record = OperationRecord::instance();
                record.InsertRecord(text(Msg::GroupRestoredTo).arg(name) + by);
                record.FLushAll();
                // The default exception code sends the held success reply; the record is flushed
                // first because the restart follows.
                m_server.completeWrite(ticket);
                ticket = 0;
            });
    // A switch to the current group or to a number with no group is answered as a success; any
    // other result gets 04.
    switch (groups.switchParameterGroup(number)) {
    case GroupResult::Done:
    case GroupResult::SameGroup:
    case GroupResult::NoSuchGroup:
        return 0;
    default:
        qWarning("Parameter group switch to number %d by a Modbus host failed", number);
        return ModbusProtocol::ServerDeviceFailure;
    }
}
