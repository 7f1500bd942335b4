#pragma once

#include <QStringList>

class QTextStream;

// `check FILE.dbf [--workdir DIR] [--today YYYY-MM-DD]`: each record of a regulator-format file mapped into a
// message as the import maps it and put through the control with the working folder's settings and directories;
// one JSON line per record with its error texts. Exit 0 when every record passes, 1 when any fails, 2 when the file
// or the working folder cannot be read.
int CheckCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
