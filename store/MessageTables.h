#pragma once

#include "store/TableDictionary.h"

#include <QString>
#include <vector>

// The message table and the five participant tables.
inline constexpr const char* kMessageTable = "mirta_dbt";
inline constexpr int kParticipantCount = 5;

// "u0_dbt" … "u4_dbt"; participant numbers: 0 payer, 1 payer's representative, 2 recipient's representative,
// 3 recipient, 4 principal.
QString ParticipantTable(int participant);

std::vector<TableDef> MessageTableDefs();
