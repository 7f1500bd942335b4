#pragma once

#include "store/TableDictionary.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The SQL text the table cursor runs, all of it in one place, so that another SQL dialect has one file to answer
// for. Names go in quoted by Quote; every value is a "?" the caller binds, never text put into the statement.
namespace KeysetSql {

QString Quote(const QString& identifier);
// The table as a statement names it: "schema"."table", or "table" without a schema.
QString Table(const QString& schema, const QString& name);
// The quoted names of the fields at `indexes` of `def`, the first `count` of them (all when count < 0).
QStringList Columns(const TableDef& def, const std::vector<int>& indexes, int count = -1);

// The statements on the whole record that do not change with the key order.
struct RecordStatements
{
    QString select;       // every field, no condition
    QString byId;         // every field of the record ?
    QString update;       // every field of the record ?
    QString insert;       // every field
    QString insertAutoId; // every field but ID, which the database gives
    QString deleteById;
};
RecordStatements ForRecords(const QString& table, const QStringList& columns, int idIndex);

QString SelectById(const QString& table, const QStringList& columns);
QString UpdateById(const QString& table, const QStringList& columns);
// Adds a copy of the record ? of `source`: each column either bound (true) or taken from the source's own column.
QString InsertCopy(const QString& table, const std::vector<std::pair<QString, bool>>& columns, const QString& source);
QString DeleteAll(const QString& table);

// The conditions of a keyset walk: the key's leading columns equal, the last one compared as `last` says.
enum class Last { Greater, Less, Between };
QString KeyLevel(const QStringList& columns, Last last);
// "(A,B) op (?,?)", the row value compared as a whole.
QString RowCompare(const QStringList& columns, const char* op);
QString Equals(const QString& column);
// Whether the field's text, as the cursor shows it (a date "dd.MM.yyyy", a number in its shortest form), holds ?.
QString Contains(const QString& column, FieldType type);
// " WHERE a AND b", or nothing without conditions.
QString Where(const QStringList& conditions);
QString And(const QStringList& conditions);
QString OrderBy(const QStringList& columns, bool descending);
QString Select(const QStringList& columns, const QString& table);
QString Count(const QString& table);
QString Exists(const QString& table);
QString LimitOne();
QString LimitBound();
// A statement that ends in LimitOne, reading ? records from row ? instead.
QString Block(const QString& limitedToOne);

} // namespace KeysetSql
