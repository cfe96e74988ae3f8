#include "ui/statuslamps.h"

#include "base/gpiolibrary.h"
#include "cycle/detectioncycle.h"
#include "params/systemparameters.h"

StatusLamps::StatusLamps(const DetectionCycle &cycle, const SystemParameters &parameters,
                         QObject *parent)
    : QObject(parent), m_parameters(parameters)
{
    for (int lamp = RunningLamp; lamp >= Red; --lamp)
        setStatusLed(lamp, 1);

    connect(&cycle, &DetectionCycle::sigResultShown, this,
            [this](int, bool ok) { showVerdict(ok); });
    // Both lamps lit: back to watching.
    connect(&cycle, &DetectionCycle::sigResultShowEnded, this, [] {
        setStatusLed(Green, 1);
        setStatusLed(Red, 1);
    });
    connect(&cycle, &DetectionCycle::sigAlarmRaised, this, [] {
        setStatusLed(Green, 0);
        setStatusLed(Red, 1);
    });
    connect(&cycle, &DetectionCycle::sigRunningChanged, this, &StatusLamps::showRunning);
}

void StatusLamps::showVerdict(bool ok)
{
    // With the OK and NG pulses the lamps tell OK from NG; otherwise a shown result is green.
    const bool green = !m_parameters.okNgOutputPulses || ok;
    setStatusLed(Green, green ? 1 : 0);
    setStatusLed(Red, green ? 0 : 1);
}

void StatusLamps::showRunning(bool running)
{
    setStatusLed(RunningLamp, running ? 1 : 0);
    setStatusLed(StoppedLamp, running ? 0 : 1);
}
