#pragma once

#include <QStringList>

class QTextStream;

// `archive new-year OUT.dbt [--workdir DIR]`: the working folder's messages written to an archive file, the message
// table emptied and "Prop"/"NUMB_P" set to 1, as the register's new year does once the officer has said yes.
// Prints {"archive", "messages", "emptied"}; exit 0 when done, 1 when the archive was written but the table could
// not be emptied, 2 when the archive could not be written (nothing changed) or the command line is wrong.
// `archive check FILE.dbt`: whether the register would open the file. Prints {"file", "messages"}; exit 0 when it
// is an archive, 1 when it is not (the reason on stderr), 2 when it cannot be read.
int ArchiveCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
