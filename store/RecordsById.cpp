// Reads and writes by ID for runs that touch a few fields of many records; none moves the cursor.
#include "store/TableCursor.h"

#include "store/KeyedStore.h"
#include "store/KeysetSql.h"

#include <algorithm>

std::optional<TableCursor::Record> TableCursor::ValuesById(qint64 id, const std::vector<int>& fields)
{
    // Statement texts are cached per list of fields. The first call for a list finds an empty
    // entry and builds the text, and later runs over the same fields reuse it.
    QString& sql = m_SqlValuesById[fields];
    if (sql.isEmpty())
        sql = KeysetSql::SelectById(KeysetSql::Quote(TableName()), KeysetSql::Columns(*m_Def, fields));
    Statement statement = m_Store.Prepare(sql);
    statement.BindInt(1, id);
    // No record with this ID gives nullopt. Otherwise values[i] belongs to fields[i], in the order
    // the caller gave.
    if (!statement.Step())
        return std::nullopt;
    Record values(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        ReadColumn(statement, static_cast<int>(i), fields[i], values[i]);
    return values;
}

bool TableCursor::UpdateById(qint64 id, const std::vector<int>& fields, const Record& values)
{
    // A read-only cursor throws here, before anything is prepared or written.
    RequireWritable("изменение");
    QString& sql = m_SqlUpdateById[fields];
    if (sql.isEmpty())
        sql = KeysetSql::UpdateById(KeysetSql::Quote(TableName()), KeysetSql::Columns(*m_Def, fields));
    Statement statement = m_Store.Prepare(sql);
    int position = 1;
    for (size_t i = 0; i < fields.size(); ++i)
        BindTyped(statement, position++, fields[i], Normalize(fields[i], values[i]));
    statement.BindInt(position, id);
    statement.Step();
    // False when no row changed, as when no record has this ID.
    return m_Store.LastChanges() > 0;
}

bool TableCursor::InsertCopyOf(const TableCursor& source,
                               qint64 id,
                               const std::vector<int>& fields,
                               const Record& values)
{
    RequireWritable("добавление");
    // Cached per pair of source table and field list, since the copied columns depend on both.
    QString& sql = m_SqlInsertCopy[{source.TableName(), fields}];
    if (sql.isEmpty()) {
        std::vector<std::pair<QString, bool>> columns;
        // Columns follow this table's order. Listed fields take a parameter (true). Other fields
        // come from the source's column of the same name (false). Fields the source lacks are left
        // out of the insert.
        for (int i = 0; i < FieldCount(); ++i) {
            const QString& name = FieldAt(i).name;
            if (std::find(fields.begin(), fields.end(), i) != fields.end())
                columns.emplace_back(KeysetSql::Quote(name), true);
            else if (source.FieldIndex(name) >= 0)
                columns.emplace_back(KeysetSql::Quote(name), false);
        }
        // The parameters stand in the order of this table's fields, which is the order `fields` is bound in below.
        sql = KeysetSql::InsertCopy(KeysetSql::Quote(TableName()), columns, KeysetSql::Quote(source.TableName()));
    }
    std::vector<size_t> order(fields.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts the positions of `fields` by field index. Worked example: fields {7, 2} with values
    // {a, b} give order {1, 0}, so field 2 gets b at ?1, field 7 gets a at ?2, and the ID goes at
    // ?3.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fields[a] < fields[b]; });
    Statement statement = m_Store.Prepare(sql);
    int position = 1;
    for (size_t i : order)
        BindTyped(statement, position++, fields[i], Normalize(fields[i], values[i]));
    statement.BindInt(position, id);
    statement.Step();
    // True only when a row was added.
    return m_Store.LastChanges() > 0;
}
