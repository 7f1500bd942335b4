/*
 * Builds the SQL text the table cursor runs from small string helpers. Names are quoted by Quote,
 * and each value is a "?" placeholder, bound later in the order the fragments appear. The
 * namespace functions return fragments that are concatenated, which is why Where and the limit
 * helpers begin with a space. TableCursor::RebuildSql composes these fragments into the cached
 * statements of the current view. WhereClause adds the same range and filter conditions to each
 * statement, so their parameters always come before those of the statement's own condition.
 */
#include "store/KeysetSql.h"

#include "common/Dates.h"
#include "store/TableCursor.h"

namespace KeysetSql {

namespace {
// Gives count question marks joined by commas: 3 gives "?,?,?", and zero or less gives an empty
// string.
QString Placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(u',');
}

// Puts "=?" after each column, already quoted: "A","B" gives "A"=?,"B"=?, one bound value per
// column in order.
QString Assignments(const QStringList& columns)
{
    QStringList assignments;
    for (const QString& column : columns)
        assignments.append(column + QLatin1String("=?"));
    return assignments.join(u',');
}

// Binds one value per column, in the order of columns: table t with A,B gives INSERT INTO t (A,B)
// VALUES (?,?).
QString Insert(const QString& table, const QStringList& columns)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(u','), Placeholders(static_cast<int>(columns.size())));
}
} // namespace

QString Quote(const QString& identifier)
{
    return u'"' + identifier + u'"';
}

// Schema s and name m give "s"."m"; an empty schema leaves the table unqualified.
QString Table(const QString& schema, const QString& name)
{
    return schema.isEmpty() ? Quote(name) : Quote(schema) + u'.' + Quote(name);
}

QStringList Columns(const TableDef& def, const std::vector<int>& indexes, int count)
{
    QStringList columns;
    // A negative count takes every index; otherwise count must not exceed indexes.size(), and each
    // index must be a position in def.fields.
    const size_t size = count < 0 ? indexes.size() : static_cast<size_t>(count);
    for (size_t i = 0; i < size; ++i)
        columns.append(Quote(def.fields[static_cast<size_t>(indexes[i])].name));
    return columns;
}

RecordStatements ForRecords(const QString& table, const QStringList& columns, int idIndex)
{
    RecordStatements statements;
    statements.select = Select(columns, table);
    // Built from select so that byId returns the fields in the same order as select.
    statements.byId = statements.select + QLatin1String(" WHERE \"ID\" = ?");
    statements.update = UpdateById(table, columns);
    statements.insert = Insert(table, columns);
    // Works on a copy so update and insert keep every column; idIndex must be the position of the
    // ID column in columns, and insertAutoId then binds one value fewer.
    QStringList withoutId = columns;
    withoutId.removeAt(idIndex);
    statements.insertAutoId = Insert(table, withoutId);
    statements.deleteById = QStringLiteral("DELETE FROM %1 WHERE \"ID\"=?").arg(table);
    return statements;
}

QString SelectById(const QString& table, const QStringList& columns)
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?").arg(columns.join(u','), table);
}

// The column values bind first, in order, and the record's ID is the last parameter.
QString UpdateById(const QString& table, const QStringList& columns)
{
    return QStringLiteral("UPDATE %1 SET %2 WHERE \"ID\"=?").arg(table, Assignments(columns));
}

// A column marked bound becomes a parameter in the SELECT list, and any other copies the source
// record's own column. For example, ("A",true),("B",false) from s gives INSERT OR FAIL INTO t
// (A,B) SELECT ?,B FROM s WHERE "ID" = ?. The bound values therefore come first and the source ID
// last.
QString InsertCopy(const QString& table, const std::vector<std::pair<QString, bool>>& columns, const QString& source)
{
    QStringList targets;
    QStringList sources;
    for (const auto& [column, bound] : columns) {
        targets.append(column);
        sources.append(bound ? QStringLiteral("?") : column);
    }
    // One record at most, and every constraint is checked before anything of it is written: FAIL then undoes the
    // same as ABORT, without the statement journal ABORT asks for. Inside a savepoint that journal is cut back to
    // its start when each statement ends, a walk over all the savepoint has changed so far, so a savepoint of
    // thousands of copies would cost the square of their number.
    return QStringLiteral("INSERT OR FAIL INTO %1 (%2) SELECT %3 FROM %4 WHERE \"ID\" = ?")
        .arg(table, targets.join(u','), sources.join(u','), source);
}

QString DeleteAll(const QString& table)
{
    return QStringLiteral("DELETE FROM %1").arg(table);
}

// Every column but the last must equal its bound value, and the last is compared: A,B,C with
// Greater gives A = ? AND B = ? AND C > ?. Between takes two parameters for the last column, low
// then high; an empty list gives an empty string.
QString KeyLevel(const QStringList& columns, Last last)
{
    QStringList conditions;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i + 1 < columns.size())
            conditions.append(columns[i] + QStringLiteral(" = ?"));
        else if (last == Last::Greater)
            conditions.append(columns[i] + QStringLiteral(" > ?"));
        else if (last == Last::Less)
            conditions.append(columns[i] + QStringLiteral(" < ?"));
        else
            conditions.append(columns[i] + QStringLiteral(" BETWEEN ? AND ?"));
    }
    return And(conditions);
}

// Compares the columns as one SQLite row value, in key order: (A,B) < (?,?) holds when A is less,
// or A is equal and B less. op is put in as written.
QString RowCompare(const QStringList& columns, const char* op)
{
    return u'(' + columns.join(u',') + QLatin1String(") ") + QLatin1String(op) + QLatin1String(" (")
           + Placeholders(static_cast<int>(columns.size())) + u')';
}

QString Equals(const QString& column)
{
    return column + QLatin1String(" = ?");
}

// Wraps the column's text in mirta_contains, which must be a function known to the connection. A
// date stored as YYYY-MM-DD is rearranged by substr into DD.MM.YYYY from characters 9–10, 6–7 and
// 1–4, and the zero date becomes empty text. Float and Currency are printed with at most 15
// significant digits and no trailing zeros, so 2.50 is searched as 2.5. Other types pass the
// column as it is.
QString Contains(const QString& column, FieldType type)
{
    QString text = column;
    switch (type) {
    case FieldType::Date:
        text = QStringLiteral("CASE WHEN %1 = '%2' THEN '' ELSE substr(%1, 9, 2) || '.' || substr(%1, 6, 2) || '.' || "
                              "substr(%1, 1, 4) END")
                   .arg(column, DateToStoreText(ZeroDate()));
        break;
    case FieldType::Float:
    case FieldType::Currency:
        text = QStringLiteral("printf('%.15g', %1)").arg(column);
        break;
    default:
        break;
    }
    return QStringLiteral("mirta_contains(%1, ?)").arg(text);
}

// Starts with a space so it can follow a table name directly; an empty list leaves the statement
// without a WHERE.
QString Where(const QStringList& conditions)
{
    return conditions.isEmpty() ? QString() : QLatin1String(" WHERE ") + And(conditions);
}

QString And(const QStringList& conditions)
{
    return conditions.join(QLatin1String(" AND "));
}

// descending adds DESC to every column, so a backward walk reverses the whole key order, not its
// last column only.
QString OrderBy(const QStringList& columns, bool descending)
{
    QStringList order;
    for (const QString& column : columns)
        order.append(column + (descending ? QStringLiteral(" DESC") : QString()));
    return QLatin1String(" ORDER BY ") + order.join(u',');
}

QString Select(const QStringList& columns, const QString& table)
{
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), table);
}

QString Count(const QString& table)
{
    return QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
}

QString Exists(const QString& table)
{
    return QStringLiteral("SELECT 1 FROM %1").arg(table);
}

QString LimitOne()
{
    return QStringLiteral(" LIMIT 1");
}

QString LimitBound()
{
    return QStringLiteral(" LIMIT ?");
}

// Drops the final character of the statement, the "1" of LimitOne, and adds two parameters: "...
// LIMIT 1" becomes "... LIMIT ? OFFSET ?", the row count bound before the offset.
QString Block(const QString& limitedToOne)
{
    return limitedToOne.left(limitedToOne.size() - 1) + QLatin1String("? OFFSET ?");
}

} // namespace KeysetSql

using namespace KeysetSql;

// --- the statements of the cursor's view: key order, range and filter --------------------------------------------

void TableCursor::RebuildSql()
{
    m_SqlDirty = false;
    ++m_ViewGeneration;
    const int orderSize = static_cast<int>(m_OrderIndexes.size());
    // The first and last row of the view: with a compare count of zero no key condition is added
    // and op is unused, so only range and filter restrict them, ordered ascending or descending
    // over the whole key.
    m_SqlFirst = SeekSql(Direction::Forward, "", 0);
    m_SqlLast = SeekSql(Direction::Backward, "", 0);
    m_SqlNextLevels.clear();
    m_SqlPriorLevels.clear();
    // The seek and key-range statements are only emptied here, not rebuilt.
    m_SqlSeekKey.clear();
    m_SqlKeyRange.clear();
    // One next and one prior statement per key level: with key A,B, level 0 compares A > ? and
    // level 1 compares A = ? AND B > ?.
    for (int level = 0; level < orderSize; ++level) {
        m_SqlNextLevels.append(LevelSql(Direction::Forward, level));
        m_SqlPriorLevels.append(LevelSql(Direction::Backward, level));
    }
    m_SqlCount = Count(m_QuotedTable) + WhereClause({});
    m_SqlExists = Exists(m_QuotedTable) + WhereClause({}) + LimitOne();
    m_SqlDeleteRange = DeleteAll(m_QuotedTable) + WhereClause({});
    // Built from the first-row statement so block reads keep its conditions and its ascending
    // order.
    m_SqlBlockOffset = Block(m_SqlFirst);
    // Counts the view's rows whose whole key is below a bound key, which is the zero-based
    // position of the record with that key.
    m_SqlRowOf = Count(m_QuotedTable) + WhereClause(RowCompare(Columns(*m_Def, m_OrderIndexes), "<"));
}

// Range conditions bind first, the low bound then the high bound over the first m_RangeLow.size()
// key columns, then the filter value, then whatever extra binds.
QString TableCursor::WhereClause(const QString& extra) const
{
    QStringList conditions;
    if (HasRange()) {
        const QStringList names = Columns(*m_Def, m_OrderIndexes, static_cast<int>(m_RangeLow.size()));
        conditions.append(RowCompare(names, ">="));
        conditions.append(RowCompare(names, "<="));
    }
    if (m_Filtered && m_FilterField >= 0)
        conditions.append(Equals(Quote(FieldAt(m_FilterField).name)));
    if (!extra.isEmpty())
        conditions.append(extra);
    return Where(conditions);
}

// Only the first compareCount key columns take part in the comparison, but the order always covers
// the whole key, so ties on those columns still come out in key order.
QString TableCursor::SeekSql(Direction direction, const char* op, int compareCount) const
{
    const QString extra = compareCount > 0 ? RowCompare(Columns(*m_Def, m_OrderIndexes, compareCount), op) : QString();
    return m_SelectSql + WhereClause(extra) + OrderBy(Columns(*m_Def, m_OrderIndexes), direction == Direction::Backward)
           + LimitOne();
}

// Ends in LIMIT ?, so the row count is bound after the key values; backward walks use < with
// descending order.
QString TableCursor::LevelSql(Direction direction, int level) const
{
    const bool forward = direction == Direction::Forward;
    return m_SelectSql
           + WhereClause(KeyLevel(Columns(*m_Def, m_OrderIndexes, level + 1), forward ? Last::Greater : Last::Less))
           + OrderBy(Columns(*m_Def, m_OrderIndexes), !forward) + LimitBound();
}
