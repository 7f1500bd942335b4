/*
 * Gathers the table definitions of every subsystem into one list, appending each subsystem's
 * definitions in the fixed order shown.
 */
#include "app/ProgramTables.h"

#include "dayselect/DayTables.h"
#include "dayselect/RuleTable.h"
#include "directories/CodeDirectoryTables.h"
#include "directories/OrganisationListTable.h"
#include "reports/ExcelColumns.h"
#include "store/ExportPendingTable.h"
#include "store/MessageTables.h"
#include "store/NewYearPending.h"

std::vector<TableDef> ProgramTables()
{
    std::vector<TableDef> all;
    // The initializer list's vectors are const, so each part is copied by value here, and its
    // definitions are then moved out of that copy rather than copied again.
    for (std::vector<TableDef> part :
         {MessageTableDefs(), CodeDirectoryTableDefs(), OrganisationListTableDefs(), DayTableDefs(), RuleTableDefs(),
          ExcelColumnTableDefs(), ExportPendingTableDefs(), NewYearPending::TableDefs()}) {
        for (TableDef& def : part)
            all.push_back(std::move(def));
    }
    return all;
}
