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

} // namespace

ModbusMap::ModbusMap(const ModbusServer::Options &options, QObject *parent)
    : QObject(parent), m_server(options)
{
    connect(&m_server, &ModbusServer::sigWriteChange, this, &ModbusMap::SlotModbusDataChange,
            Qt::QueuedConnection);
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

void ModbusMap::updateModbusCounters(int cameras)
{
    m_cameras = qBound(0, cameras, kCameraPositions);
    const CycleCounters &counters = CycleCounters::instance();
    for (int i = 0; i < m_cameras; ++i) {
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
    for (int k = 0; k < temperatures.size(); ++k)
        m_server.setReadValue32(TemperatureRegister + 2 * k, temperatures.at(k));
}

void ModbusMap::publishCheck(const QVector<CameraCheck> &cameras)
{
    CameraCheck all;
    for (int i = 0; i < cameras.size(); ++i) {
        const CameraCheck &camera = cameras.at(i);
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

void ModbusMap::SlotModbusDataChange(QList<int> chg_WriteData_index)
{
    qInfo("DiVeDuradi::SlotModbusDataChange");
    for (int index : chg_WriteData_index) {
        if (index == 0) {
            qInfo("clear count");
            CycleCounters::instance().clearCounters();
            updateModbusCounters(m_cameras);
            emit sigCountersCleared();
        } else if (index == 1) {
            quint16 group = 0;
            m_server.writtenRegister(1, group);
            ParameterGroups groups;
            connect(&groups, &ParameterGroups::sigRestored, this, [](const QString &name) {
                OperationRecord &record = OperationRecord::instance();
                record.InsertRecord(text(Msg::GroupRestoredTo).arg(name));
                record.FLushAll();
            });
            groups.switchParameterGroup(group);
        }
    }
}
