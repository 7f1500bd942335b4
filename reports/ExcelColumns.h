#pragma once

#include "store/TableDictionary.h"

#include <QString>
#include <vector>

class KeyedStore;

inline constexpr const char* kExcelColumnsTable = "excelexp_dbt";

// One column of the spreadsheet export of messages, as "excelexp_dbt" keeps it.
struct ExcelColumn
{
    qint64 id = 0;
    int typeRep = 0;
    bool enable = false;
    QString field;     // the source field; "PRIM"/"DESCR" the whole texts, "AMR…"/"ADRESS…" a composed address
    QString nameField; // the title
    int pos = 0;
    int width = 0;     // 0: the default width
    int typeField = 0; // 0 text, 2 amount, 3 date, anything else general
    int blockU = 0;    // 0 the message, 1 … 5 participants 0 … 4
};

// The column table, filled from the shipped list (data/excelexp.tsv) when the database creates it: every field of
// a message and of its participants that an officer may want in a workbook, a few of them switched on.
std::vector<TableDef> ExcelColumnTableDefs();

// Every column in the order the column dialog lists them: by TypeRep, the enabled ones first, then by Pos.
std::vector<ExcelColumn> ReadExcelColumns(KeyedStore& store);
// The columns the export writes: the enabled ones, by TypeRep and Pos.
std::vector<ExcelColumn> EnabledExcelColumns(KeyedStore& store);
// Writes the dialog's order and switches: the k-th column given (by ID) gets Pos k, and Enable as given. One
// transaction; columns that are not in the table are passed over.
void SaveExcelColumns(KeyedStore& store, const std::vector<std::pair<qint64, bool>>& order);

// The shipped list, built into the program (see CMakeLists.txt).
const char* ExcelColumnsTsv();
