#include "common/Clock.h"

#include <atomic>

namespace {
std::atomic<qint64> g_FixedJulianDay{0};
}

QDate Today()
{
    const qint64 fixed = g_FixedJulianDay.load();
    return fixed != 0 ? QDate::fromJulianDay(fixed) : QDate::currentDate();
}

void SetFixedToday(std::optional<QDate> date)
{
    g_FixedJulianDay.store(date && date->isValid() ? date->toJulianDay() : 0);
}
