#pragma once

#include <QDate>
#include <QDateTime>

// The one source of the local time for day changes, archives, time-stamped names and the
// advanced password. Tests pin it; setting the machine's clock goes through SystemCommands.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Pins the time until reset() (tests and the offline tools).
    static void setNow(const QDateTime &time);
    static void reset();
};
