#pragma once

#include <QString>

// Where the IO board is and how the IO thread paces its conversation with it.
struct IoPortSettings
{
    // Serial device of the board; "panel.ini" key "ioDevice", by default the serial port
    // numbered by the ioPort parameter.
    QString devicePath;
    // One poll per interval.
    int exchangeIntervalMs = 5;
    // The exchange pauses while the GUI thread has not stepped for longer than this, so a hung
    // monitor stops answering the machine instead of holding stale permits.
    int watchdogTimeoutMs = 10000;
    // The IO thread withholds the guarded permits when the judging side has not stepped for
    // longer than this while one is given; "panel.ini" key "judgeStallLimitMs". Well under one
    // machine cycle, and above the longest judging of one detection.
    int judgeStallLimitMs = 1000;
    // While paused, the stamp is checked (and the pause logged) this often.
    int watchdogRetryMs = 1000;
    // A port that could not be opened, or failed, is tried again this often.
    int reopenIntervalMs = 1000;
    // The board counts as silent after this long without a valid frame.
    int silenceTimeoutMs = 500;

    static QString defaultDevicePath(int ioPort);
    // The panel's settings for the port numbered ioPort.
    static IoPortSettings fromPanel(int ioPort);
};
