#pragma once

#include <QStringList>

class QTextStream;

// `keywords EXPR TEXT... [--whole-word]`: 1 or 0 per text; `keywords --check EXPR`: the syntax check's messages,
// exit 1 when there are any.
int KeywordsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// `screen LIST.dbf [FILE]`: for each line of FILE (or of standard input), UTF-8, the index of the first matching
// entry of the terrorist list and its name separated by a tab, or -1. Exit 2 when the list cannot be read.
int ScreenCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
