#pragma once

#include <QStringList>

class DbfFile;
class QTextStream;

// The text as a JSON string, quotes included.
QString JsonString(const QString& text);
// The texts as a JSON array of strings, brackets included.
QString JsonStringArray(const QStringList& texts);

// The live records of a DBF file as one JSON object: version, language driver, code page, fields and records.
// Written record by record, so the output of a large file never sits in memory.
void DumpDbfJson(DbfFile& file, QTextStream& out);
// The same as CSV: a header line with the field names, then one line per live record.
void DumpDbfCsv(DbfFile& file, QTextStream& out);
