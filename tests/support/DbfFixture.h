#pragma once

#include "exchange/dbf/DbfFile.h"

#include <QString>
#include <QStringList>
#include <vector>

// Writes a small DBF table of text and numeric fields with our own writer: one QStringList per record, values in
// field order. The language driver 0 marks no code page, as the bank directory from the Bank of Russia does.
inline DbfField TextField(const char* name, int length)
{
    DbfField field;
    field.name = QString::fromLatin1(name);
    field.type = 'C';
    field.length = length;
    return field;
}

inline DbfField NumberField(const char* name, int length)
{
    DbfField field = TextField(name, length);
    field.type = 'N';
    return field;
}

inline void WriteDbf(const QString& path, const std::vector<DbfField>& fields, const std::vector<QStringList>& rows)
{
    DbfCreateOptions options;
    options.languageDriver = 0;
    DbfFile::Create(path, fields, options);
    auto file = DbfFile::Open({}, path, false);
    for (const QStringList& row : rows) {
        file->Append();
        for (int i = 0; i < row.size(); ++i)
            file->SetString(i, row[i]);
        file->Post();
    }
}
