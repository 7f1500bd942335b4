#pragma once

#include "common/Dates.h"

#include <QDate>
#include <QString>

// The document confirming a foreigner's right to stay. kindIndex is the entry of the ".\docsstay.txt" list, -1 for
// none. VD_OTKAZ is carried by the payer of a refusal message only.
struct StayDocData
{
    int kindIndex = -1;
    QString VD05;
    QDate VD06 = ZeroDate();
    QDate VD07 = ZeroDate();
    QString VD_OTKAZ;

    bool operator==(const StayDocData&) const = default;
};
