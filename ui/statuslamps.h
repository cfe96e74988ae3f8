#pragma once

#include <QObject>

class DetectionCycle;
struct SystemParameters;

// The panel's four status lamps, driven through the GPIO library as the cycle goes: red and
// green for the verdict shown and the alarm, the running and stopped lamps for the operator's
// start and stop. Without the library nothing is lit and nothing is said.
class StatusLamps : public QObject
{
    Q_OBJECT

public:
    enum Lamp { Red = 0, Green = 1, StoppedLamp = 2, RunningLamp = 3 };

    // Lights every lamp, as the panel shows that the monitor is up, and follows the cycle from
    // then on. parameters is the live record.
    StatusLamps(const DetectionCycle &cycle, const SystemParameters &parameters,
                QObject *parent = nullptr);

private:
    void showVerdict(bool ok);
    void showRunning(bool running);

    const SystemParameters &m_parameters;
};
