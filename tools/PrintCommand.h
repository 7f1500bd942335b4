#pragma once

#include <QStringList>

class QTextStream;

// `print (reestr|stat|message) --ids ID,... [--workdir DIR] --pdf OUT.pdf`: the register's three prints without
// windows, written as one PDF file (the message forms one after the other). Prints {"pdf", "pages", "messages"} on
// stdout. Exit 0 when written, 2 when the command line is wrong or the settings, a template, a message or the file
// were not fit. Needs a Qt GUI application object (the offscreen platform serves).
int PrintCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
