#pragma once

#include "exchange/ExchangeSigning.h"

#include <QStringList>
#include <functional>

class QTextStream;

// What `export --sign` hands the written file to; empty while the tool has no signing.
struct ExportSigning
{
    std::function<bool(const SigningJob&)> sign;
    std::function<bool()> readSplitSignAndCrypt;
};

// `export (--unsent | --ids ID,...) [--workdir DIR] [--date YYYY-MM-DD] [--number N] [--sign]`: the register's
// export of messages into one exchange file, without windows. --unsent takes the messages not yet exported
// (STATUS 0) in the register's first order, by DATE_P and then ID; --ids the messages named, in the order given.
// --date and --number are the file's date and number of the day (default: today and the next number of the
// day). Where the register would ask (a number already given, a file sent again, an archive to replace) the
// command refuses with the question on stderr. Prints {"file", "records", "selected"} on stdout. Exit 0 when every
// message is in the file, 1 when the export refused or left messages out, 2 when the settings, a template, the
// export folder or the database were not fit to run.
int ExportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err, const ExportSigning& signing);
