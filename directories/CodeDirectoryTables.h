#pragma once

#include "store/TableDictionary.h"

#include <vector>

inline constexpr const char* kCurrencyTable = "cur_dbt";
inline constexpr const char* kCountryTable = "oksm_dbt";

// The currency and country tables, filled from the shipped reference data when the database creates them.
std::vector<TableDef> CodeDirectoryTableDefs();
