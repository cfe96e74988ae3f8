/*
 * Sets the system date and time with date -s in yyyy-MM-dd hh:mm:ss form, then copies that time to
 * the hardware clock with hwclock --systohc, giving each command 3000 ms.
 */
#include "ui/toolkit/systemclock.h"

#include "base/systemcommands.h"

bool applyToSystemClock(const QDateTime &dateTime)
{
    if (!dateTime.isValid()) {
        qWarning("The system clock is not set: no valid date and time was given");
        return false;
    }
    SystemCommands &commands = SystemCommands::instance();
    commands.run(QStringLiteral("date"),
                 {QStringLiteral("-s"), dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                 3000);
    commands.run(QStringLiteral("hwclock"), {QStringLiteral("--systohc")}, 3000);
    return true;
}
