#pragma once

#include "params/systemparameters.h"

#include <QByteArray>
#include <QString>
#include <array>

// The production counters that survive restarts. The result evaluation counts on the GUI thread
// and persists them with CountWrite after each complete cycle; they are shown on the main window
// and served to the Modbus registers.
class CycleCounters
{
public:
    static CycleCounters &instance();

    static QString fileName() { return QStringLiteral("count.txt"); }
    // Largest per-camera count taken from the file; anything above (or negative) loads as 0.
    static constexpr int kCameraCountLimit = 100000000;
    static constexpr int kValueCount = 2 * kCameraPositions + 2;

    std::array<int, kCameraPositions> cycles {};
    std::array<int, kCameraPositions> ngCycles {};
    int totalCycles = 0;
    int totalNgCycles = 0;

    // Loads "count.txt"; a missing or empty file gives zeros, an unusable value gives 0 for
    // that counter alone.
    void CountRead();
    // Replaces "count.txt" as a whole: cycles and NG cycles of cameras 0..7 in turn, then the
    // two totals, each in decimal followed by one space.
    bool CountWrite() const;
    // Sets every counter to 0, records that in the operation record and saves.
    bool clearCounters();

    // The file's content for the current counters.
    QByteArray fileText() const;

private:
    CycleCounters() = default;
};
