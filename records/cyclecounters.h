#pragma once

#include "params/systemparameters.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

// The production counters that survive restarts. The result evaluation counts on the GUI thread
// and persists them with CountWrite after each complete cycle; they are shown on the main window
// and served to the Modbus registers. Months of counts must never be replaced by zeros unnoticed:
// a damaged file is kept aside and counting goes on from the last good copy.
class CycleCounters
{
public:
    // What CountRead found.
    enum class LoadOutcome {
        Loaded, // the file as it was written
        Missing, // no file (or only white space) and no copy: counting starts at 0
        RestoredFromCopy, // the file missing, empty or damaged; the last good copy was taken
        Damaged, // the file damaged and no good copy: counting starts at 0
    };

    static CycleCounters &instance();

    static QString fileName() { return QStringLiteral("count.txt"); }
    // A copy of the last successful save, taken when the file itself cannot be used.
    static QString goodCopyName() { return fileName() + QStringLiteral(".good"); }
    // Largest per-camera count taken from the file; anything above (or negative) loads as 0.
    static constexpr int kCameraCountLimit = 100000000;
    static constexpr int kValueCount = 2 * kCameraPositions + 2;

    std::array<int, kCameraPositions> cycles {};
    std::array<int, kCameraPositions> ngCycles {};
    int totalCycles = 0;
    int totalNgCycles = 0;

    // Loads "count.txt". A file that cannot be read or is not kValueCount whole numbers is
    // damaged: it is renamed to "count.txt.damaged-<time>" and, like a missing or empty file,
    // replaced by the last good copy when there is one (and written back at once); otherwise
    // every counter is 0. A number out of its range gives 0 for that counter alone.
    LoadOutcome CountRead();
    // What the operator is told about the last CountRead, empty when there is nothing to tell.
    QString loadNotice() const;
    // Replaces "count.txt" as a whole: cycles and NG cycles of cameras 0..7 in turn, then the
    // two totals, each in decimal followed by one space. Then the good copy gets the same text.
    bool CountWrite() const;
    // Sets every counter to 0, records that in the operation record (the line followed by by,
    // which says who cleared them when it was not the panel) and saves.
    bool clearCounters(const QString &by = QString());

    // The file's content for the current counters.
    QByteArray fileText() const;

private:
    CycleCounters() = default;

    void take(const QList<QByteArray> &words);

    LoadOutcome m_loadOutcome = LoadOutcome::Missing;
    QString m_keptAside; // where the damaged file went
};
