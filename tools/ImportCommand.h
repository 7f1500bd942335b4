#pragma once

#include <QStringList>

class QTextStream;

// `import FILE.dbf... [--workdir DIR] [--no-control]`: every record of regulator-format files becomes a message
// of the working folder's database, with its five participants, put through the control (unless --no-control) and
// saved as it stands. One JSON line per record {"file", "record", "id", "errors"}. Exit 0 when every record imported
// and passed, 1 when any failed, 2 when a file or the working folder could not be read.
int ImportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
