#pragma once

#include <QString>

// One address in the eight parts the exchange format keeps: country code, region code, district, settlement,
// street, house, building, apartment or office.
struct AddressData
{
    QString KOD;
    QString S;
    QString R;
    QString G;
    QString U;
    QString D;
    QString K;
    QString O;

    bool operator==(const AddressData&) const = default;
};
