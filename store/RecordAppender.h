#pragma once

#include "store/KeysetSql.h"
#include "store/TableCursor.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

class KeyedStore;
struct sqlite3_stmt;

// Adds records to one table through statements prepared once, the values bound by the field's position: for a run
// that writes many new records and reads none back (a day's documents and their keys), which a cursor would give
// a record of variants, look-ups by name and a read after each write. A value is taken as a cursor's setter takes
// it (text cut to the field's width without its trailing blanks, numbers within the field's range, dates in any
// form a cursor reads) and a record is stored exactly as a cursor's Post would store it. The writes go through the
// store's connection like a cursor's, so the cursors open on the table see them.
class RecordAppender
{
public:
    RecordAppender(KeyedStore& store, const QString& table);
    ~RecordAppender();
    RecordAppender(const RecordAppender&) = delete;
    RecordAppender& operator=(const RecordAppender&) = delete;

    const TableDef& Def() const { return *m_Def; }

    // Every field to its empty value; ID to 0, which the database replaces by the next free one.
    void Clear();
    // Each throws StoreError when the value does not fit the field, as the cursor's setters do; the other fields
    // keep what they hold.
    void SetText(int field, const QString& value);
    void SetInteger(int field, qint64 value);
    void SetFloat(int field, double value);
    void SetDate(int field, const QDate& value);
    // A value of any type, by the setter of its type.
    void SetVariant(int field, const QVariant& value);

    // What a field of that type holds, as a cursor would read it back.
    const QString& Text(int field) const;
    qint64 Integer(int field) const;
    QDate Date(int field) const;

    // Whether the table has a record whose `field` equals the value held in that field.
    bool Holds(int field);
    // The largest value of an integer field in the table; 0 when the table is empty.
    qint64 Largest(int field);
    // Adds the record and returns its ID.
    qint64 Insert();
    // Gives every field but ID of the first record (in the order of ID) whose `key` equals the value held in that
    // field, or adds the record when there is none; returns the ID of the record written.
    qint64 InsertOrReplace(int key);
    // Deletes the record `id` within the transaction the store has open: undoes an Insert whose companions could
    // not be written. False when SQLite has ended the transaction, which took the record with it.
    bool Undo(qint64 id);

private:
    // One value per field, in the column its type keeps.
    struct Value
    {
        QString text; // text fields
        qint64 integer = 0;
        double real = 0;
        QDate date;
    };
    // A value of a type the field does not keep, converted by a cursor's rules.
    void SetConverted(int field, const QVariant& value);
    // The bytes the field's text takes at most in UTF-8.
    size_t Room(int field) const;
    // Binds the field's value; a text is written at `out`, which moves past it.
    void Bind(sqlite3_stmt* statement, int position, int field, char*& out) const;
    // Binds the fields in their order from position 1, ID among them when `withId`. Returns the next position.
    int BindRecord(sqlite3_stmt* statement, bool withId);
    void BindOne(sqlite3_stmt* statement, int position, int field);
    // The buffer the texts of one statement are written to, at least `size` bytes.
    char* Utf8Room(size_t size);
    sqlite3_stmt* Prepared(sqlite3_stmt*& slot, const QString& sql);
    void Run(sqlite3_stmt* statement);

    KeyedStore& m_Store;
    const TableDef* m_Def;
    QString m_Table;
    QStringList m_Columns;
    KeysetSql::RecordStatements m_Statements;
    int m_IdIndex = -1;
    std::vector<Value> m_Values;
    std::vector<Value> m_Empty;
    QDate m_ZeroDate;
    QByteArray m_ZeroDateText;
    // The UTF-8 of the texts bound, which SQLite reads where it is until the statement is reset: a record binds a
    // hundred fields, and a buffer each would be most of the binding.
    std::vector<char> m_Utf8;
    // Converts what the typed setters leave to a cursor: one held in Insert, never posted.
    TableCursor m_Converter;

    sqlite3_stmt* m_Insert = nullptr;
    sqlite3_stmt* m_InsertWithId = nullptr;
    sqlite3_stmt* m_Undo = nullptr;
    std::vector<sqlite3_stmt*> m_Holds;   // by field
    std::vector<sqlite3_stmt*> m_Largest; // by field
    std::vector<sqlite3_stmt*> m_Replace; // by key field
};
