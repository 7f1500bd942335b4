#pragma once

#include "common/Dates.h"

#include <QDate>
#include <QString>

// A migration card: number and the stay it allows.
struct MigrationCardData
{
    QString number;
    QDate start = ZeroDate();
    QDate end = ZeroDate();

    bool operator==(const MigrationCardData&) const = default;
};
