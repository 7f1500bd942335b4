#pragma once

#include <QStringList>

class QTextStream;

// `orgs find [TEXT] [--inn INN] [--type N] [--workdir DIR]`: the organisations list's records of the type filter
// entry N (0 every record, 1 to 4 one type) whose name contains TEXT, ignoring case, and whose INN is INN, one JSON
// line per record in the list's order. `orgs import FILE [--workdir DIR]`: the older program's list added to the
// working folder's list, all or nothing. Exit 0 done, 1 a wrong command line, 2 when the database or the file
// cannot be used (nothing imported).
int OrgsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
