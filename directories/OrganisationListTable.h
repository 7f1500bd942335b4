#pragma once

#include "store/TableDictionary.h"

#include <vector>

inline constexpr const char* kOrganisationListTable = "listorg_dbt";

// The organisations list: every participant ever saved in a message, offered for picking in later messages.
std::vector<TableDef> OrganisationListTableDefs();
