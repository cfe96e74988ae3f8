#pragma once

class ControlPort;

// The operator-defined IO process of detection mode 3, as the cycle uses it. Steps are named by
// their position in the process; -1 is no step. The cycle calls it only when the mode is 3 and
// a process is installed; without one, mode 3 starts no cycle and so releases nothing.
class CustomIoProcess
{
public:
    virtual ~CustomIoProcess() = default;

    // Whether an accepted edge of input n starts a cycle.
    virtual bool trigger(int input) const = 0;
    // The first armed step, or -1.
    virtual int firstArmedStep() const = 0;
    // The step that belongs to detection j.
    virtual int stepOf(int detection) const = 0;
    virtual int detectIndex(int step) const = 0;
    virtual int trigSignal(int step) const = 0;
    // The input the process asks to be treated as fired at the next step; -1 none.
    virtual int requestedTrigger() const = 0;
    virtual void setRequestedTrigger(int input) = 0;
    // Moves past the first armed step.
    virtual void advance() = 0;
    virtual void reset() = 0;

    // Output actions; the caller commits.
    virtual void applyStartOutputs(ControlPort &port) = 0;
    virtual void applyDirectOutputs(ControlPort &port, int step) = 0;
    virtual void applyOkOutputs(ControlPort &port, int step) = 0;
    virtual void applyNgOutputs(ControlPort &port, int step) = 0;
};
