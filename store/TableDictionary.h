#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class KeyedStore;

enum class FieldType { Text, Int16, Int32, Float, Currency, Date };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int width = 0; // characters, for text fields
};

// A key order: field names joined by ";". Every order is backed by an index whose last column is ID.
struct KeyOrderDef
{
    QString name;   // index name, may be empty
    QString fields; // "DATE_P;NUMFILE;NUMB_P"
    // No two records share the values of these fields: the store refuses a record that would repeat them.
    bool unique = false;
};

struct TableDef
{
    QString name; // "mirta_dbt"
    std::vector<FieldDef> fields; // in the table's order, ID among them
    std::vector<KeyOrderDef> keyOrders;
    // Fills a reference table once, in the transaction that creates it; never again, so the officer's edits stay.
    std::function<void(KeyedStore&)> fill;

    // Index of the field, ignoring case; -1 when absent.
    int FieldIndex(const QString& fieldName) const;
};

// Every table the program keeps, as installed (see TableList.h); empty before that.
const std::vector<TableDef>& AllTables();
// nullptr when the name is unknown (case is ignored).
const TableDef* FindTable(const QString& name);

// Splits "A;B;C" into trimmed field names.
QStringList SplitKeyFields(const QString& keyOrder);
