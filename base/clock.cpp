#include "base/clock.h"

#include <atomic>

namespace {
// Milliseconds since the epoch of the pinned time; 0 while the real clock is used.
std::atomic<qint64> pinnedMsecs {0};
} // namespace

QDateTime Clock::now()
{
    const qint64 pinned = pinnedMsecs.load();
    return pinned ? QDateTime::fromMSecsSinceEpoch(pinned) : QDateTime::currentDateTime();
}

void Clock::setNow(const QDateTime &time)
{
    pinnedMsecs.store(time.isValid() ? time.toMSecsSinceEpoch() : 0);
}

void Clock::reset()
{
    pinnedMsecs.store(0);
}
