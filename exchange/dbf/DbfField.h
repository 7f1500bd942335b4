#pragma once

#include <QString>

// One field of a DBF table as its descriptor gives it.
struct DbfField
{
    QString name;    // upper case
    char type = 'C'; // C, N, F, D, L or M
    int length = 0;
    int decimals = 0;
    int offset = 0; // in the record, the deletion flag being at 0
};
