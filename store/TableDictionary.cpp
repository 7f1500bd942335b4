#include "store/TableDictionary.h"

#include "dayselect/DayTables.h"
#include "dayselect/RuleTable.h"
#include "directories/CodeDirectoryTables.h"
#include "directories/OrganisationListTable.h"
#include "reports/ExcelColumns.h"
#include "store/ExportPendingTable.h"
#include "store/MessageTables.h"
#include "store/NewYearPending.h"

int TableDef::FieldIndex(const QString& fieldName) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

const std::vector<TableDef>& AllTables()
{
    static const std::vector<TableDef> tables = [] {
        std::vector<TableDef> all;
        for (TableDef& def : MessageTableDefs())
            all.push_back(std::move(def));
        for (TableDef& def : CodeDirectoryTableDefs())
            all.push_back(std::move(def));
        for (TableDef& def : OrganisationListTableDefs())
            all.push_back(std::move(def));
        for (TableDef& def : DayTableDefs())
            all.push_back(std::move(def));
        for (TableDef& def : RuleTableDefs())
            all.push_back(std::move(def));
        for (TableDef& def : ExcelColumnTableDefs())
            all.push_back(std::move(def));
        for (TableDef& def : ExportPendingTableDefs())
            all.push_back(std::move(def));
        for (TableDef& def : NewYearPending::TableDefs())
            all.push_back(std::move(def));
        return all;
    }();
    return tables;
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
    for (const QString& part : keyOrder.split(u';', Qt::SkipEmptyParts)) {
        const QString field = part.trimmed();
        if (!field.isEmpty())
            fields.append(field);
    }
    return fields;
}
