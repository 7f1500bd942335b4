#include "common/Clock.h"

#include <QDateTime>
#include <atomic>

namespace {
std::atomic<qint64> g_FixedJulianDay{0};
}

QDate Today()
{
    const qint64 fixed = g_FixedJulianDay.load();
    if (fixed != 0)
        return QDate::fromJulianDay(fixed);
    // The local date asks the system for its time zone (a look at the zone file) at every call, and a message's
    // control asks for today several times: the date is kept for the second it was taken in. A day begins on a
    // whole second, so the date kept is today's for all of that second.
    thread_local qint64 second = -1;
    thread_local QDate date;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        date = QDate::currentDate();
        second = now;
    }
    return date;
}

void SetFixedToday(std::optional<QDate> date)
{
    g_FixedJulianDay.store(date && date->isValid() ? date->toJulianDay() : 0);
}
