#pragma once

#include "store/NewMessageRecords.h"

#include <QDate>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class DbfFile;
class KeyedStore;
class TableCursor;
struct TableDef;

// How the fields of a regulator-format file reach a new message: each file field goes, by its exact name, to the
// first of "mirta_dbt", "u0_dbt" … "u4_dbt" that has a field of that name. A file without "VO" is a refusal file:
// its message gets VO "0000", and its fields are tried once more against "u0_dbt" with "0" appended ("MK" as
// "RESRV0"), since a refusal names the client's fields without the role digit.
class ImportMapping
{
public:
    explicit ImportMapping(const DbfFile& file);

    bool IsRefusalFile() const { return m_Refusal; }
    // False when no field of the file is a message's: its records would be empty messages.
    bool MapsAnyField() const { return !m_Targets.empty(); }

    // The message table's cursor and the five participant tables' cursors of one import.
    using Tables = MessageCursors;

    // The file's current record as a new message: a new record in each participant table and in the message
    // table, the fields copied, the participants posted, IDU0 … IDU4 linked, the message posted; the message
    // cursor stays on it. NUMB_P and DATE_P come from the file when `keepNumbers`, else 0 and `today`; ACTION is
    // "1" whatever the file says. A failed post is thrown (StoreError); the records posted before it stay.
    void ImportRecord(const DbfFile& file, const Tables& tables, bool keepNumbers, const QDate& today) const;
    // The same records filled and left unposted on their cursors (AppendNewMessage): the caller posts them, or has
    // the message object write them once.
    void AppendRecord(const DbfFile& file, const Tables& tables, bool keepNumbers, const QDate& today) const;

    // A table has a field of exactly this name (case counts).
    static bool HasField(const TableDef& table, const QString& name);

private:
    void
    Fill(const DbfFile& file, const std::array<TableCursor*, 6>& cursors, bool keepNumbers, const QDate& today) const;

    struct Target
    {
        int fileField;
        int table;              // 0 the message table, 1 … 5 participants 0 … 4
        int column;             // the field's place in its table, as its cursors number fields
        bool evenBlank = false; // another target writes the same field before this one
    };
    std::vector<Target> m_Targets;
    bool m_Refusal = false;
    int m_NumberField = -1; // NUMB_P of the file, -1 when it has none
    int m_DateField = -1;   // DATE_P
};
