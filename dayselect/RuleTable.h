#pragma once

#include "store/TableDictionary.h"

#include <vector>

inline constexpr const char* kRulesTable = "rules_dbt";

// The selection rules: one record per rule, applied in the order of ID.
std::vector<TableDef> RuleTableDefs();
