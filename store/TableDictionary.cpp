/*
 * Keeps the program's table definitions in one function-local static vector, which InstallTables
 * replaces as a whole and AllTables and FindTable read. Table and field lookups ignore case and
 * return the first match. SplitKeyFields turns a semicolon-joined key order into trimmed field
 * names.
 */
#include "store/TableDictionary.h"
#include "store/TableList.h"

int TableDef::FieldIndex(const QString& fieldName) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

namespace {
std::vector<TableDef>& Installed()
{
    static std::vector<TableDef> tables;
    return tables;
}
} // namespace

void InstallTables(std::vector<TableDef> tables)
{
    Installed() = std::move(tables);
}

const std::vector<TableDef>& AllTables()
{
    return Installed();
}

const TableDef* FindTable(const QString& name)
{
    for (const TableDef& def : AllTables()) {
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    }
    return nullptr;
}

QStringList SplitKeyFields(const QString& keyOrder)
{
    QStringList fields;
    // SkipEmptyParts drops the gap in "A;;B", and the check below drops parts that were only
    // spaces, so " A ; ;B" gives A and B.
    for (const QString& part : keyOrder.split(u';', Qt::SkipEmptyParts)) {
        const QString field = part.trimmed();
        if (!field.isEmpty())
            fields.append(field);
    }
    return fields;
}
