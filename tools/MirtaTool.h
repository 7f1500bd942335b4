#pragma once

#include <QStringList>

class QTextStream;

// The headless companion's command line: `dbf dump [--csv] FILE`, `keywords …`, `screen …` (see ListCommands.h).
// Returns the exit code: 0 done, 1 a wrong command line, 2 a file that cannot be read or is no regular file (the
// reason goes to `err`).
int RunMirtaTool(const QStringList& arguments, QTextStream& out, QTextStream& err);
