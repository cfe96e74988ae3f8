#pragma once

#include <QDateTime>

// Sets the system clock and the hardware clock to dateTime through the command seam. A date and
// time that is not valid sets nothing and gives false; the commands' own results are not
// examined (a command that fails or hangs is abandoned after 3 s).
bool applyToSystemClock(const QDateTime &dateTime);
