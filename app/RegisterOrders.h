#pragma once

#include <QString>

// The key order the register takes when a column title is clicked: by the clicked field, whether the date filter is
// on, and the current order. An empty result leaves the order as it is (columns that do not sort).
QString KeyOrderForColumn(const QString& field, bool filterOn, const QString& currentOrder);
