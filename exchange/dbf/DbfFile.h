#pragma once

#include "exchange/dbf/DbfError.h"
#include "exchange/dbf/DbfField.h"
#include "exchange/dbf/DbfTextCodec.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QVariant>
#include <memory>
#include <vector>

// How a new table is laid out on disk.
struct DbfCreateOptions
{
    unsigned char version = 0x03; // a version whose low three bits are 4 gives the dBASE 7 layout
    unsigned char languageDriver = 0x26;
    QByteArray driverName = "DB866RU0"; // dBASE 7 only
    // The refusal template ends right after its header; the first Append writes the end-of-file byte.
    bool endOfFileByte = true;
    // The header's date of last update; today when invalid. Files the project ships carry a fixed one, so that
    // writing them again gives the same bytes.
    QDate lastUpdate;
};

// A dBASE table, read as a stream: the header and descriptors are checked when the file is opened, and records
// are read in blocks as the caller moves on, so memory does not grow with the file. Every damage the header can
// carry is refused at Open with DbfError; nothing is read outside the file.
class DbfFile
{
public:
    static constexpr int kMaxFields = 4095;

    // Opens folder/fileName (an empty folder: the name alone) and positions on the first live record.
    static std::unique_ptr<DbfFile> Open(const QString& folder, const QString& fileName, bool readOnly = true);
    // Writes a table with no records. Throws DbfError when the file cannot be written.
    static void Create(const QString& path, const std::vector<DbfField>& fields, const DbfCreateOptions& options = {});

    // Writes what is still collected (see Post); an error is swallowed here, so a writer calls Close to learn of it.
    ~DbfFile();
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;
    // Flushes and closes the file. The file is closed even when the flush fails; then DbfError is thrown.
    void Close();

    const QString& FileName() const { return m_FileName; }
    unsigned char Version() const { return m_Version; }
    unsigned char LanguageDriver() const { return m_LanguageDriver; }
    // The code page the file's text is in: 866 when the file does not say.
    int CodePage() const { return m_Codec.CodePage(); }
    QDate LastUpdate() const { return m_LastUpdate; }
    // Records in the file, deleted ones included.
    qint64 StoredRecordCount() const { return m_StoredCount; }

    const std::vector<DbfField>& Fields() const { return m_Fields; }
    int FieldCount() const { return static_cast<int>(m_Fields.size()); }
    QString FieldName(int index) const { return FieldAt(index).name; }
    // Case is ignored; -1 when there is no such field.
    int FieldIndex(const QString& name) const;
    // Throws DbfError naming the field when there is none.
    int RequireField(const QString& name) const;

    // Navigation over live records; a record marked deleted is never current.
    void First();
    void Next();
    bool Eof() const { return m_Eof; }
    // Live records; counted once by a pass over the deletion flags.
    qint64 RecordCount();

    // Values of the current record (or of the record being appended).
    bool IsBlank(int field) const;
    // "C": the text without trailing blanks, converted from the file's code page; other types: the trimmed text.
    QString AsString(int field) const;
    // Numbers that do not parse read as 0.
    qint64 AsInteger(int field) const;
    double AsFloat(int field) const;
    // ZeroDate for a blank or impossible date.
    QDate AsDate(int field) const;
    bool AsBoolean(int field) const;
    // The value by the field's type: QString, qint64 (N without decimals), double, QDate or bool; an invalid
    // QVariant for a blank field other than text, and for a memo.
    QVariant Value(int field) const;
    QString AsString(const QString& name) const { return AsString(RequireField(name)); }
    QVariant Value(const QString& name) const { return Value(RequireField(name)); }

    // Writing: Append starts a record with every field blank, the setters fill it, Post adds it to the end. Posted
    // records are collected and written a block at a time; every such write puts the end-of-file byte after them
    // and the record count and the date into the header. Reading and moving about see posted records as stored.
    void Append();
    void SetBlank(int field);
    // "C": cut to the length. Other types take the text as it is written in a field of theirs.
    void SetString(int field, const QString& value);
    void SetInteger(int field, qint64 value);
    // Throws DbfError when the number needs more characters than the field has.
    void SetFloat(int field, double value);
    // ZeroDate and an invalid date leave the field blank.
    void SetDate(int field, const QDate& value);
    void SetBoolean(int field, bool value);
    // Throws DbfError when a full block cannot be written; the record is not posted then.
    void Post();
    bool Appending() const { return m_Appending; }
    // Writes the posted records still collected. Throws DbfError when the file cannot be written; the records stay
    // collected then, for another try.
    void Flush();

private:
    DbfFile() = default;
    void ReadHeader();
    [[noreturn]] void Fail(DbfFault fault, const QString& what) const;
    const DbfField& FieldAt(int index) const
    {
        if (index < 0 || index >= FieldCount()) [[unlikely]]
            NoSuchField(index);
        return m_Fields[static_cast<size_t>(index)];
    }
    [[noreturn]] void NoSuchField(int index) const;
    const char* Record() const;
    char* NewRecordField(int field, const char* operation);
    void LoadRecord(qint64 number);
    void MoveToLive(qint64 from);
    void WriteAt(qint64 position, const char* data, qint64 size);

    QString m_FileName;
    QFile m_File;
    bool m_ReadOnly = true;
    qint64 m_FileSize = 0;

    unsigned char m_Version = 0;
    unsigned char m_LanguageDriver = 0;
    QDate m_LastUpdate;
    QDate m_AppendDay; // the date appends stamp into the header, taken at the first one
    qint64 m_HeaderSize = 0;
    qint64 m_RecordSize = 0;
    qint64 m_StoredCount = 0;
    qint64 m_LiveCount = -1;
    std::vector<DbfField> m_Fields;
    QHash<QString, int> m_FieldIndex;
    DbfTextCodec m_Codec{866};

    QByteArray m_Block; // records [m_BlockFirst, m_BlockFirst + m_BlockCount)
    qint64 m_BlockFirst = 0;
    qint64 m_BlockCount = 0;
    qint64 m_Current = -1;
    bool m_Eof = true;

    QByteArray m_NewRecord;
    bool m_Appending = false;
    std::vector<char> m_WriteBuffer; // posted records that follow record m_WrittenCount, not yet in the file
    qint64 m_WrittenCount = 0;       // records the file itself holds
};
