#pragma once

#include "store/TableDictionary.h"

#include <vector>

// The table of exchange files whose messages are marked while the file may not stand under its name yet (see
// exchange/ExportPending.h, which reads and writes it).
inline constexpr const char* kExportPendingTable = "exportpending_dbt";

std::vector<TableDef> ExportPendingTableDefs();
