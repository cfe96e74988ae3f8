#pragma once

#include "remote/modbusserver.h"

#include <QList>
#include <QObject>
#include <QVector>
#include <functional>

// What the monitor publishes over Modbus and what it does when a host writes: the register
// layout (run state, alarm stop, parameter group, counters, check results, temperatures) and
// the two commands (write register 0 clears the counters, write register 1 switches the
// parameter group). It lives on the GUI thread; the server's announcements reach it queued, and
// the server holds each write's answer until the command has been carried out (a write the
// server has meanwhile answered as failed, because this thread was held up, is not carried out):
// - Clearing the counters is answered once the counters read 0.
// - A group switch is refused with exception 06 (server device busy) while the monitor is in
//   an alarm, and with exception 04 (server device failure) when the group check finds that
//   the group would leave something unchecked; a refused request changes nothing, and the
//   second refusal is recorded. Otherwise the switch is answered once the new group has been
//   committed, just before the program restarts (a switch to the current group or to a number
//   beyond the list is answered and does nothing; one that fails is answered with exception
//   04). The connection then closes with the restart; register 2 shows the new group once the
//   program is back, which is when register 0 reads 1 again.
// Whatever a write changes goes into the operation record with the address of the client.
class ModbusMap : public QObject
{
    Q_OBJECT

public:
    enum Register {
        RunningRegister = 0,
        AlarmStopRegister = 1,
        ParameterGroupRegister = 2,
        UncheckedRegister = 3,
        CountersRegister = 50,
        CameraCountersRegister = 56,
        CheckResultRegister = 150,
        CameraCheckRegister = 153,
        TemperatureRegister = 200,
    };
    // Write-table registers a host writes to give a command.
    enum Command {
        ClearCountersCommand = 0,
        SwitchGroupCommand = 1,
    };

    explicit ModbusMap(const ModbusServer::Options &options = ModbusServer::Options::fromSettings(),
                       QObject *parent = nullptr);

    ModbusServer &server() { return m_server; }

    // Asked on the GUI thread when a host asks for a group switch; without a source no alarm
    // is assumed.
    void setAlarmActiveSource(std::function<bool()> source);
    // Asked on the GUI thread with the name of the group a host's switch would restore: empty
    // when the switch may go ahead, else why not (a text for the operation record). Without a
    // check every group is taken.
    void setGroupCheck(std::function<QString(const QString &group)> check);

    void setRunning(bool running);
    void setAlarmStop(int value);
    void setParameterGroup(int index);
    // Register 3: bit c while camera c + 1 is enabled and one of its enabled detections has no
    // region, so that it checks nothing; bit 15 while the parameters are the factory defaults
    // put in after the database was damaged.
    void setUncheckedDetections(int cameraMask, bool factoryDefaults);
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
    // Carries out one write request's commands in register order and answers the host.
    void SlotModbusDataChange(QList<int> chg_WriteData_index, quint64 ticket, QHostAddress client);

signals:
    // The counters were cleared by a host; screens showing them refresh.
    void sigCountersCleared();

private:
    // The exception a switch to the group at number asked for by client is refused with, or 0.
    quint8 groupSwitchRefusal(int number, const QString &client);
    // by: who cleared them, for the operation record.
    quint8 clearCounters(const QString &by);
    // Answers the host itself when the switch goes ahead, and then clears ticket.
    quint8 switchParameterGroup(int number, quint64 &ticket, const QString &by);

    ModbusServer m_server;
    std::function<bool()> m_alarmActive;
    std::function<QString(const QString &)> m_groupCheck;
    int m_cameras = 0;
};
