#pragma once

#include <QDate>
#include <optional>

// Today's date as the program sees it. The control compares dates with today, so tests fix it.
QDate Today();

// Replaces the system date for Today(); std::nullopt returns to the system clock.
void SetFixedToday(std::optional<QDate> date);
