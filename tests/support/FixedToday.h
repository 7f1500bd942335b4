#pragma once

#include "common/Clock.h"

// Fixes the program's today for the life of the object.
class FixedToday
{
public:
    explicit FixedToday(const QDate& date) { SetFixedToday(date); }
    ~FixedToday() { SetFixedToday(std::nullopt); }
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;
};
