#pragma once

#include "remote/modbusserver.h"

#include <QList>
#include <QObject>
#include <QVector>

// What the monitor publishes over Modbus and what it does when a host writes: the register
// layout (run state, alarm stop, parameter group, counters, check results, temperatures) and
// the two commands (register 0 clears the counters, register 1 switches the parameter group).
// It lives on the GUI thread; the server's announcements reach it queued.
class ModbusMap : public QObject
{
    Q_OBJECT

public:
    enum Register {
        RunningRegister = 0,
        AlarmStopRegister = 1,
        ParameterGroupRegister = 2,
        CountersRegister = 50,
        CameraCountersRegister = 56,
        CheckResultRegister = 150,
        CameraCheckRegister = 153,
        TemperatureRegister = 200,
    };

    explicit ModbusMap(const ModbusServer::Options &options = ModbusServer::Options::fromSettings(),
                       QObject *parent = nullptr);

    ModbusServer &server() { return m_server; }

    void setRunning(bool running);
    void setAlarmStop(int value);
    void setParameterGroup(int index);
    // Totals and the cameras in use, from the process-wide counters.
    void updateModbusCounters(int cameras);
    // One value per measured temperature region, in measuring order.
    void updateModbusTemperatures(const QVector<int> &temperatures);
    // The last check: per camera its overall, image-region and temperature-region verdicts.
    struct CameraCheck
    {
        bool ok = true;
        bool imageOk = true;
        bool temperatureOk = true;
    };
    void publishCheck(const QVector<CameraCheck> &cameras);

public slots:
    void SlotModbusDataChange(QList<int> chg_WriteData_index);

signals:
    // The counters were cleared by a host; screens showing them refresh.
    void sigCountersCleared();

private:
    ModbusServer m_server;
    int m_cameras = 0;
};
