#pragma once

#include "store/TableDictionary.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class KeyedStore;
class Statement;
class TableCursor;

// One field of a cursor's current record.
class FieldRef
{
public:
    FieldRef(TableCursor& cursor, int index) : m_Cursor(&cursor), m_Index(index) {}

    const QString& Name() const;
    FieldType Type() const;
    int Size() const;

    // A date reads as text "dd.MM.yyyy", the zero date as an empty text; a number in its shortest exact form.
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    double AsCurrency() const;
    // Text fields holding "dd.MM.yyyy" or ISO dates convert; anything else reads as ZeroDate.
    QDate AsDate() const;
    QVariant AsVariant() const;

    // Text is cut to the field's width and stored without trailing blanks. Throws StoreError when the cursor is
    // not being edited or the value does not fit the field's type.
    void SetAsString(const QString& value);
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsCurrency(double value);
    void SetAsDate(const QDate& value);
    void SetAsVariant(const QVariant& value);
    // The field's empty value: "", 0 or ZeroDate.
    void Clear();

private:
    TableCursor* m_Cursor;
    int m_Index;
};

// A cursor on one table: its own key order, range, filter and position. Several cursors may be open on the same
// table; a bookmark (the record's ID) taken on one positions another. Navigation asks the database for the
// neighbour of the current key, so nothing loads a whole table.
//
// Eof and Bof follow the usual data-set rules: First sets Bof, Last sets Eof, Next past the last record sets Eof
// and stays on it, Prior before the first sets Bof; so `First(); while (!Eof()) { ...; Next(); }` visits each
// record once.
class TableCursor
{
public:
    enum class State { Browse, Insert, Edit };

    TableCursor(KeyedStore& store, const QString& table, bool readOnly = false);
    ~TableCursor();
    TableCursor(const TableCursor&) = delete;
    TableCursor& operator=(const TableCursor&) = delete;

    const TableDef& Def() const { return *m_Def; }
    // The table as the cursor was given it: "mirta_dbt", or "schema.mirta_dbt" for the table of an attached file.
    const QString& TableName() const { return m_TableName; }
    KeyedStore& Store() const { return m_Store; }
    // Points the cursor at another copy of the same dictionary table (see TableName); key order, range and filter
    // stay, an edit in progress is cancelled, and the cursor moves to the first record.
    void SwitchTable(const QString& table);
    bool ReadOnly() const { return m_ReadOnly; }

    // Fields joined by ";"; the order must be one of the table's key orders (each has an index). The current
    // record stays current.
    void SetIndexFieldNames(const QString& keyOrder);
    QString IndexFieldNames() const { return m_KeyFields.join(u';'); }
    // By the name given to a key order in the dictionary.
    void SetIndexName(const QString& name);

    // Values of the leading key fields. FindKey positions on the first record with exactly these values;
    // FindNearest on the first record not below them, or on the last record with Eof set when there is none.
    bool FindKey(const QVariantList& values);
    void FindNearest(const QVariantList& values);

    // Inclusive range on the leading key fields; RecordCount and navigation then cover the range only. Positions
    // on the first record of the range.
    void SetRange(const QVariantList& low, const QVariantList& high);
    void CancelRange();
    bool HasRange() const { return !m_RangeLow.isEmpty(); }
    const QVariantList& RangeLow() const { return m_RangeLow; }
    const QVariantList& RangeHigh() const { return m_RangeHigh; }
    // Takes the key order, range and filter of another cursor on the same table.
    void CopyViewOf(const TableCursor& other);

    // A filter "FIELD=value" (a number, or text in single quotes), e.g. "TU=2"; it takes effect while Filtered.
    void SetFilter(const QString& expression);
    QString Filter() const { return m_FilterText; }
    void SetFiltered(bool on);
    bool Filtered() const { return m_Filtered; }

    // First record in the current order, range and filter whose field equals the value.
    bool Locate(const QString& field, const QVariant& value);
    // The first record after the current one (from the first record when there is none) in the current order,
    // range and filter whose field contains `part`, ignoring case; the database walks, so a long list is searched
    // without reading it here. A field that is not text is searched in its AsString form ("dd.MM.yyyy", "1234.5").
    // False leaves the cursor where it was.
    bool FindContaining(const QString& field, const QString& part);

    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_Eof; }
    bool Bof() const { return m_Bof; }
    bool HasRecord() const { return m_HasRecord; }
    bool IsEmpty();
    qint64 RecordCount();
    // The number of records before the current one in the current order, range and filter; -1 without a record.
    qint64 RowOf();

    // Whole records for a grid: `count` records from row `offset` of the current order, range and filter. When the
    // record just before that row is known (`previous`), the read starts from its key instead of counting rows.
    // Each record holds the values in the order of FieldNames(). The cursor does not move.
    using Record = std::vector<QVariant>;
    std::vector<Record> ReadRecords(qint64 offset, int count, const Record* previous = nullptr);
    // One integer field of the records whose leading key fields equal `equal` and whose next key field lies
    // between `low` and `high` (both included), in key order, within the range and filter. One prepared query that
    // reads no more than that field: for look-ups that only ask which records match. The cursor does not move.
    std::vector<qint64>
    KeyRangeIntegers(int field, const QVariantList& equal, const QVariant& low, const QVariant& high);
    // Reads the current record again (after another cursor changed it).
    void Refresh();

    // Lean reads and writes by ID, for a run that touches a few fields of many records: none reads or binds the
    // whole record, and none moves the cursor; range and filter do not apply.
    // The values of `fields` of the record `id`, as the cursor would read them; nothing when there is none.
    std::optional<Record> ValuesById(qint64 id, const std::vector<int>& fields);
    // Sets `fields` of the record `id` to `values`; false when there is no such record.
    bool UpdateById(qint64 id, const std::vector<int>& fields, const Record& values);
    // Adds a copy of the record `id` of `source`'s table made by the database: every field of this table that the
    // source has (by name) from the source, `fields` set to `values`, any other field empty. False when the source
    // has no such record.
    bool InsertCopyOf(const TableCursor& source, qint64 id, const std::vector<int>& fields, const Record& values);

    State GetState() const { return m_State; }
    void Append();
    void Edit();
    // Writes the record; a new record whose ID is 0 receives the next free ID, readable afterwards.
    void Post();
    // Whether every value of the record held now would read back from the store exactly as held once posted, so
    // that what is read from the cursor before the post is what a read after it would give.
    bool ReadsBackAsHeld() const;
    void Cancel();
    // Deletes the current record and moves to the next one (or to the new last one, with Eof set).
    void Delete();
    // Deletes every record of the table, whatever the range.
    void EmptyTable();
    // Deletes every record of the current range and filter by one statement, which a long range needs: deleting
    // them one by one seeks the next record after each. Returns how many went; the cursor is left without a record.
    qint64 DeleteRange();

    FieldRef Field(const QString& name);
    FieldRef Field(int index) { return FieldRef(*this, index); }
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    QStringList FieldNames() const;
    int FieldCount() const { return static_cast<int>(m_Def->fields.size()); }

    // The current record's ID; 0 when there is none.
    qint64 Bookmark() const;
    bool GotoBookmark(qint64 id);

private:
    friend class FieldRef;

    enum class Direction { Forward, Backward };
    int FieldIndex(const QString& name) const;
    const FieldDef& FieldAt(int index) const { return m_Def->fields[static_cast<size_t>(index)]; }
    QVariant Normalize(int index, const QVariant& value) const;
    QVariant EmptyValue(int index) const;
    void SetValue(int index, const QVariant& value);
    void RequireWritable(const char* operation) const;
    void RequireEditing() const;

    void RebuildSql();
    QString WhereClause(const QString& extra) const;
    int BindRangeAndFilter(Statement& statement) const;
    void BindTyped(Statement& statement, int position, int fieldIndex, const QVariant& value) const;
    QString SeekSql(Direction direction, const char* op, int compareCount) const;
    bool Seek(const QString& sql, const QVariantList& compareValues);
    bool SeekFromCurrent(Direction direction);
    QString LevelSql(Direction direction, int level) const;
    // Reads up to `limit` records after (before) the key into `into`, or the first one into the current record
    // when `into` is null; returns how many it read.
    int ReadAfter(Direction direction, const QVariantList& key, int limit, std::vector<Record>* into);
    bool SeekEnd(Direction direction);
    bool SeekKey(const char* op, const QVariantList& values);
    void ReadRow(const Statement& statement);
    void ReadRow(const Statement& statement, Record& into) const;
    void ReadColumn(const Statement& statement, int column, int fieldIndex, QVariant& value) const;
    bool LoadById(qint64 id);
    // Writes these fields of the record being edited, which the store still holds as it was read.
    void UpdateFields(const std::vector<int>& fields);
    void ClearPosition();
    // Sets the table and the statements that name it.
    void BindTable(const QString& table);
    // The current record is the one the store holds (see KeyedStore::Stamp), so it need not be read again.
    bool IsCurrent() const;
    // Whether the value reads back from the store exactly as it is held here.
    bool ReadsBackAsWritten(int index, const QVariant& value) const;

    KeyedStore& m_Store;
    const TableDef* m_Def;
    QString m_TableName;
    QString m_QuotedTable;
    bool m_ReadOnly;
    int m_IdIndex = -1;
    QHash<QString, int> m_FieldIndex;

    QStringList m_KeyFields;
    std::vector<int> m_OrderIndexes; // key fields, then ID as the tie-breaker
    QVariantList m_RangeLow;
    QVariantList m_RangeHigh;
    QString m_FilterText;
    int m_FilterField = -1;
    QVariant m_FilterValue;
    bool m_Filtered = false;

    // Statements that do not change with the key order, built once.
    QString m_SelectSql;
    QString m_SqlById;
    QString m_SqlInsert;
    QString m_SqlInsertAutoId;
    QString m_SqlUpdate;
    QString m_SqlDelete;
    QString m_SqlDeleteRange;
    std::map<std::vector<int>, QString> m_SqlUpdateFields;                   // by the fields written
    std::map<std::vector<int>, QString> m_SqlValuesById;                     // ValuesById: the fields read
    std::map<std::vector<int>, QString> m_SqlUpdateById;                     // UpdateById: the fields written
    std::map<std::pair<QString, std::vector<int>>, QString> m_SqlInsertCopy; // InsertCopyOf: source table, fields set
    // Statements of the current key order, range and filter, built again when those change.
    QString m_SqlFirst;
    QString m_SqlLast;
    QStringList m_SqlNextLevels; // one statement per level of the key, see ReadAfter
    QStringList m_SqlPriorLevels;
    std::map<std::pair<std::string, int>, QString> m_SqlSeekKey; // FindKey and FindNearest: operator, key fields
    std::map<std::pair<int, int>, QString> m_SqlKeyRange;        // KeyRangeIntegers: field, equal key fields
    QString m_SqlCount;
    QString m_SqlExists;
    QString m_SqlBlockOffset;
    QString m_SqlRowOf;
    bool m_SqlDirty = true;

    std::vector<QVariant> m_EmptyRecord;

    // Records read ahead by Next or Prior, valid while the store has not changed, the view is the same and the
    // cursor still stands where the last of them was served.
    static constexpr int kReadAhead = 32;
    std::vector<Record> m_Ahead;
    size_t m_AheadNext = 0;
    Direction m_AheadDirection = Direction::Forward;
    qint64 m_AheadChanges = -1;
    quint64 m_AheadView = 0;
    qint64 m_AheadFrom = 0;
    quint64 m_ViewGeneration = 0;

    int m_TableSlot = 0;
    quint64 m_Stamp = 0;      // when the current record was read or written, for IsCurrent
    quint64 m_SavedStamp = 0; // that of m_Saved
    quint64 m_AheadStamp = 0; // that of the records read ahead

    std::vector<QVariant> m_Values;
    std::vector<QVariant> m_Saved; // the record before Append or Edit, for Cancel
    qint64 m_EditId = 0;
    bool m_HasRecord = false;
    bool m_SavedHasRecord = false;
    bool m_Eof = true;
    bool m_Bof = true;
    State m_State = State::Browse;
};
