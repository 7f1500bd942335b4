#pragma once

#include "exchange/dbf/DbfFile.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <vector>

// A field descriptor for fixtures.
inline DbfField DbfFieldOf(const char* name, char type, int length, int decimals = 0)
{
    DbfField field;
    field.name = QString::fromLatin1(name);
    field.type = type;
    field.length = length;
    field.decimals = decimals;
    return field;
}

inline DbfField TextField(const char* name, int length)
{
    return DbfFieldOf(name, 'C', length);
}

inline DbfField NumberField(const char* name, int length)
{
    return DbfFieldOf(name, 'N', length);
}

// Writes a small DBF table of text and numeric fields with our own writer: one QStringList per record, values in
// field order. The language driver 0 marks no code page, as the bank directory from the Bank of Russia does.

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
    file->Close();
}

// Sets a written file's language driver byte to the mark another program put there, leaving its text's bytes as
// they are.
inline bool MarkLanguageDriver(const QString& path, unsigned char mark)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(29))
        return false;
    const char byte = static_cast<char>(mark);
    return file.write(&byte, 1) == 1;
}
