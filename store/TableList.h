#pragma once

#include "store/TableDictionary.h"

#include <vector>

// The program's tables are handed to the store by whoever starts the program's code (the program, the tool, a test
// run), once, before the first database is opened: the store knows no subsystem that keeps a table. A store refuses
// to open while the list is empty.
void InstallTables(std::vector<TableDef> tables);
