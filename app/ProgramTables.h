#pragma once

#include "store/TableList.h"

#include <vector>

// Every table the program keeps, gathered from the subsystems that own them. Whatever starts the program's code
// (the program, mirta-tool, the tests, the benchmarks, the fuzz driver) hands this list to the store before it
// opens a database: the store sits below those subsystems and cannot ask them itself.
std::vector<TableDef> ProgramTables();
