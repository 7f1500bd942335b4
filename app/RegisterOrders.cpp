/*
 * Chooses the key order for a clicked column from a table of four rules, one per column that
 * sorts.
 */
#include "app/RegisterOrders.h"

namespace {
struct Rule
{
    const char* field;
    const char* filterOff;
    const char* test;       // filter on: when the current order contains this text ...
    const char* whenFound;  // ... this order
    const char* otherwise;  // else this one
};

const Rule kRules[] = {
    {"DATA", "DATA;ID", "NUMB_P", "DATA;NUMFILE;NUMB_P", "DATA;NUMFILE;ID"},
    {"NUMB_P", "NUMB_P", "DATA", "DATA;NUMFILE;NUMB_P", "DATE_P;NUMFILE;NUMB_P"},
    {"DATE_P", "DATE_P;ID", "NUMB_P", "DATE_P;NUMFILE;NUMB_P", "DATE_P;NUMFILE;ID"},
    {"STATUS", "DATE_P;ID", "DATA", "DATA;NUMFILE;ID", "DATE_P;NUMFILE;ID"},
};
} // namespace

QString KeyOrderForColumn(const QString& field, bool filterOn, const QString& currentOrder)
{
    for (const Rule& rule : kRules) {
        if (field != QLatin1String(rule.field))
            continue;
        if (!filterOn)
            return QString::fromLatin1(rule.filterOff);
        // With the filter on, the current order decides the result: clicking DATA while the order
        // holds NUMB_P gives "DATA;NUMFILE;NUMB_P", otherwise "DATA;NUMFILE;ID".
        return QString::fromLatin1(currentOrder.contains(QLatin1String(rule.test)) ? rule.whenFound : rule.otherwise);
    }
    // A field with no rule gives an empty order.
    return {};
}
