#pragma once

#include "store/TableDictionary.h"

#include <vector>

inline constexpr const char* kOpersTable = "opers_dbt";
inline constexpr const char* kKeywordsTable = "keywords_dbt";
inline constexpr const char* kDatesTable = "dates_dbt";
inline constexpr const char* kOpersItTable = "opersit_dbt";

// The tables of the loaded days: the documents (`opers_dbt`), the search keys of each document (`keywords_dbt`),
// the days themselves (`dates_dbt`) and the documents the rules marked (`opersit_dbt`).
//
// A document keeps the fields of the exchange record under the names and types of the message and participant
// tables, so that the transfer copies a marked document into a message field by field.
std::vector<TableDef> DayTableDefs();
