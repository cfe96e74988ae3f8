// Stand-in for the monitor at the moment the power goes: records numbered lines, saves the
// counters after each and archives the record day every few lines, over and over in the data
// folder it is given, until it is killed.
//
// recordpowercutchild <folder> <first line number>
//
// Prints each line number once its line is committed, and "ready" after the first round.

#include "base/atomicfile.h"
#include "base/clock.h"
#include "base/globals.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

constexpr int kLinesPerDay = 4;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    bool numbered = false;
    const int first = arguments.value(2).toInt(&numbered);
    if (arguments.size() != 3 || !numbered || !QDir::setCurrent(arguments.at(1)))
        return 2;
    languageIndex = 1;

    // The record day carries on from the folder, so that every run archives further days.
    const QDate day = QDate::fromString(
            QString::fromUtf8(AtomicFile::read(OperationRecord::dayFile()).value_or("2024-01-01")),
            QStringLiteral("yyyy-MM-dd"));
    Clock::setNow(QDateTime(day.isValid() ? day : QDate(2024, 1, 1), QTime(12, 0)));
    OperationRecord &record = OperationRecord::instance();
    if (!record.open())
        return 3;
    record.SlotCheckDate();
    CycleCounters &counters = CycleCounters::instance();

    for (int number = first;; ++number) {
        if (!record.InsertRecord(
                    QStringLiteral("line %1: it's \"quoted\"\nand broken").arg(number)))
            return 3;
        std::printf("%d\n", number);
        std::fflush(stdout);
        counters.cycles.fill(number);
        counters.ngCycles.fill(number);
        counters.totalCycles = counters.totalNgCycles = number;
        if (!counters.CountWrite())
            return 3;
        if (number % kLinesPerDay == 0) {
            Clock::setNow(Clock::now().addDays(1));
            record.SlotCheckDate();
        }
        if (number == first) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
