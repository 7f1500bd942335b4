#pragma once

#include <QStringList>

class QTextStream;

// `xlsx --ids ID,... [--workdir DIR] OUT.xlsx`: the register's "Передать в Excel" without windows, for a bank's
// archives: the messages named, in the order given, into a new workbook with the columns of the working folder's
// database. Prints {"file", "rows"} on stdout. Exit 0 when the book is written, 2 when the command line, a message
// ID, the database or the output file was not fit (the reason on stderr).
int XlsxCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
