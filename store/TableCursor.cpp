/*
 * Implements a cursor over one table of the dictionary that holds one record's values in m_Values
 * and moves by querying for the records after or before the current key. The view is the key
 * order, the range and the filter, kept as field indexes and normalised values. Any change to the
 * view sets m_SqlDirty, so the next read rebuilds the SQL texts, and BindRangeAndFilter binds the
 * range and filter parameters first in every query. Edit and Append move the cursor from Browse to
 * an editing state and save the previous values in m_Saved for Cancel; Post writes the new values.
 * m_Stamp, checked through the store's IsCurrent, tells when the held values still match the
 * stored record, so Refresh, Edit and GotoBookmark can skip a read.
 */
#include "store/TableCursor.h"

#include "store/KeyedStore.h"
#include "store/KeysetSql.h"
#include "store/StoreError.h"

#include <QRegularExpression>
#include <array>

TableCursor::TableCursor(KeyedStore& store, const QString& table, bool readOnly)
    : m_Store(store), m_Def(nullptr), m_ReadOnly(readOnly)
{
    BindTable(table);
    // Starts on the dictionary's first key order, or on ID when the table has none, and then on
    // the first record.
    SetIndexFieldNames(m_Def->keyOrders.empty() ? QStringLiteral("ID") : m_Def->keyOrders.front().fields);
    First();
}

void TableCursor::BindTable(const QString& table)
{
    // "schema.table" names the table of an attached file; the dictionary knows it by its own name.
    const qsizetype dot = table.indexOf(u'.');
    // Worked example: "arch.docs" gives the schema "arch", the definition of "docs", and the name
    // "arch.docs".
    const QString schema = dot < 0 ? QString() : table.left(dot);
    const TableDef* def = FindTable(dot < 0 ? table : table.mid(dot + 1));
    if (!def)
        throw StoreError(QStringLiteral("Таблица \"%1\" не найдена.").arg(table));
    // When rebinding, only the same definition is accepted, so SwitchTable can move between
    // schemas of one table but never to another table.
    if (m_Def && def != m_Def)
        throw StoreError(QStringLiteral("Курсоры разных таблиц: \"%1\" и \"%2\".").arg(TableName(), table));
    m_Def = def;
    m_TableName = schema.isEmpty() ? def->name : schema + u'.' + def->name;
    m_QuotedTable = KeysetSql::Table(schema, def->name);
    std::vector<int> all;
    m_FieldIndex.clear();
    for (size_t i = 0; i < m_Def->fields.size(); ++i) {
        // Names are stored in upper case; FieldIndex tries the name as given first and the
        // upper-cased name second.
        m_FieldIndex.insert(m_Def->fields[i].name.toUpper(), static_cast<int>(i));
        all.push_back(static_cast<int>(i));
    }
    m_IdIndex = FieldIndex(QStringLiteral("ID"));
    m_TableSlot = m_Store.TableSlot(m_Def->name);
    // ID is required: bookmarks, loads, updates and deletes all go by it.
    if (m_IdIndex < 0)
        throw StoreError(QStringLiteral("В таблице \"%1\" нет поля ID.").arg(m_QuotedTable));
    // Every statement lists all columns in dictionary order, so ReadRow reads column i into field
    // i.
    KeysetSql::RecordStatements statements =
        KeysetSql::ForRecords(m_QuotedTable, KeysetSql::Columns(*m_Def, all), m_IdIndex);
    m_SelectSql = std::move(statements.select);
    m_SqlById = std::move(statements.byId);
    m_SqlUpdate = std::move(statements.update);
    m_SqlInsert = std::move(statements.insert);
    m_SqlInsertAutoId = std::move(statements.insertAutoId);
    m_SqlDelete = std::move(statements.deleteById);
    m_SqlUpdateFields.clear();
    m_EmptyRecord.clear();
    for (int i = 0; i < FieldCount(); ++i)
        m_EmptyRecord.push_back(EmptyValue(i));
    m_Values = m_EmptyRecord;
    m_SqlDirty = true;
}

void TableCursor::SwitchTable(const QString& table)
{
    // Drops any pending edit before the definition is bound again.
    Cancel();
    BindTable(table);
    ClearPosition();
    First();
}

TableCursor::~TableCursor() = default;

int TableCursor::FieldIndex(const QString& name) const
{
    // Most names come again and again as the very same characters (names built once, literals): a name met before
    // is known by where its characters lie, and the field found then is taken once its name is seen to be this one.
    struct Slot
    {
        QString name;
        int index = -1;
    };
    thread_local std::array<Slot, 256> recent;
    // The address of the name's characters is mixed with the definition, so the same literal used
    // on two tables falls into different slots.
    const auto place = reinterpret_cast<quintptr>(name.constData()) ^ reinterpret_cast<quintptr>(m_Def);
    Slot& slot = recent[(place >> 4) % recent.size()];
    // A hit needs the same address, an index in range and equal text, so a reused address holding
    // other characters misses and is looked up again.
    if (slot.name.constData() == name.constData() && slot.index >= 0 && slot.index < FieldCount()
        && FieldAt(slot.index).name == name)
        return slot.index;
    // Callers nearly always spell the name as the dictionary does; only other spellings pay for the case folding.
    const auto found = m_FieldIndex.constFind(name);
    // Worked example: "docdate" is not a key in the map, but "DOCDATE" is.
    const int index = found != m_FieldIndex.cend() ? *found : m_FieldIndex.value(name.toUpper(), -1);
    // Only names that were found are cached; an unknown name is looked up again on every call.
    if (index >= 0)
        slot = Slot{name, index};
    return index;
}

FieldRef TableCursor::Field(const QString& name)
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw StoreError(QStringLiteral("Поле \"%1\" не найдено в таблице \"%2\".").arg(name, TableName()));
    return FieldRef(*this, index);
}

QStringList TableCursor::FieldNames() const
{
    QStringList names;
    for (const FieldDef& field : m_Def->fields)
        names.append(field.name);
    return names;
}

bool TableCursor::IsCurrent() const
{
    return m_HasRecord && m_Store.IsCurrent(m_Stamp, m_TableSlot);
}

void TableCursor::RequireWritable(const char* operation) const
{
    if (m_ReadOnly)
        throw StoreError(QStringLiteral("Таблица \"%1\" открыта только для чтения (%2).")
                             .arg(TableName(), QString::fromLatin1(operation)));
}

void TableCursor::RequireEditing() const
{
    if (m_State == State::Browse)
        throw StoreError(QStringLiteral("Таблица \"%1\" не в режиме редактирования.").arg(TableName()));
}

void TableCursor::SetIndexFieldNames(const QString& keyOrder)
{
    // The requested order is accepted only when it is ID alone or matches one of the dictionary's
    // key orders field by field, ignoring case.
    const QStringList requested = SplitKeyFields(keyOrder);
    auto same = [&](const QString& order) {
        const QStringList fields = SplitKeyFields(order);
        if (fields.size() != requested.size())
            return false;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields[i].compare(requested[i], Qt::CaseInsensitive) != 0)
                return false;
        }
        return true;
    };
    bool known = requested.size() == 1 && requested[0].compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
    for (const KeyOrderDef& order : m_Def->keyOrders)
        known = known || same(order.fields);
    if (!known)
        throw StoreError(QStringLiteral("Для таблицы \"%1\" нет индекса \"%2\".").arg(TableName(), keyOrder));

    m_KeyFields.clear();
    m_OrderIndexes.clear();
    for (const QString& field : requested) {
        const int index = FieldIndex(field);
        // Each key field is kept in the dictionary's own spelling.
        m_KeyFields.append(FieldAt(index).name);
        m_OrderIndexes.push_back(index);
    }
    // ID is appended so that the order is total and records with equal keys are still told apart.
    // Worked example: an order of DATE and NUM gives m_OrderIndexes {DATE, NUM, ID}.
    if (m_OrderIndexes.back() != m_IdIndex)
        m_OrderIndexes.push_back(m_IdIndex);
    // The range is dropped because its bounds were paired with the old order's leading fields.
    m_RangeLow.clear();
    m_RangeHigh.clear();
    m_SqlDirty = true;
    // A held record is kept, and the next step goes from its key in the new order.
    if (!m_HasRecord)
        First();
    else
        m_Bof = m_Eof = false;
}

void TableCursor::SetIndexName(const QString& name)
{
    for (const KeyOrderDef& order : m_Def->keyOrders) {
        if (!order.name.isEmpty() && order.name.compare(name, Qt::CaseInsensitive) == 0) {
            SetIndexFieldNames(order.fields);
            return;
        }
    }
    throw StoreError(QStringLiteral("Для таблицы \"%1\" нет индекса \"%2\".").arg(TableName(), name));
}

void TableCursor::SetRange(const QVariantList& low, const QVariantList& high)
{
    // One to as many bounds as there are key fields, each paired with the leading order field at
    // the same place. For example, on DATE and NUM, a single pair of bounds limits DATE alone.
    if (low.isEmpty() || low.size() != high.size() || low.size() > m_KeyFields.size())
        throw StoreError(QStringLiteral("Неверные границы диапазона для индекса \"%1\".").arg(IndexFieldNames()));
    m_RangeLow.clear();
    m_RangeHigh.clear();
    for (qsizetype i = 0; i < low.size(); ++i) {
        m_RangeLow.append(Normalize(m_OrderIndexes[static_cast<size_t>(i)], low[i]));
        m_RangeHigh.append(Normalize(m_OrderIndexes[static_cast<size_t>(i)], high[i]));
    }
    m_SqlDirty = true;
    First();
}

void TableCursor::CancelRange()
{
    if (!HasRange())
        return;
    m_RangeLow.clear();
    m_RangeHigh.clear();
    m_SqlDirty = true;
    if (!m_HasRecord)
        First();
    else
        m_Bof = m_Eof = false;
}

void TableCursor::SetFilter(const QString& expression)
{
    // Accepts only a field name compared with a quoted text or a number. Examples are "STATUS =
    // 'A'" and "NUM = -12.5".
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*(?:'([^']*)'|(-?\\d+(?:\\.\\d+)?))\\s*$"));
    if (expression.trimmed().isEmpty()) {
        m_FilterText.clear();
        m_FilterField = -1;
    } else {
        const auto match = pattern.match(expression);
        const int field = match.hasMatch() ? FieldIndex(match.captured(1)) : -1;
        if (field < 0)
            throw StoreError(QStringLiteral("Неверное выражение фильтра \"%1\".").arg(expression));
        m_FilterField = field;
        // Checking the start position, not the text, lets an empty quoted value '' still select
        // group 2.
        m_FilterValue = Normalize(field, match.capturedStart(2) >= 0 ? match.captured(2) : match.captured(3));
        m_FilterText = expression;
    }
    m_SqlDirty = true;
    // A new expression moves the cursor only while filtering is on; SetFiltered repositions when
    // filtering is switched.
    if (m_Filtered)
        First();
}

void TableCursor::SetFiltered(bool on)
{
    if (m_Filtered == on)
        return;
    m_Filtered = on;
    m_SqlDirty = true;
    First();
}

std::vector<qint64>
TableCursor::KeyRangeIntegers(int field, const QVariantList& equal, const QVariant& low, const QVariant& high)
{
    const int compared = static_cast<int>(equal.size());
    // The value pair bounds the order field at position `compared`, which must come before the
    // appended ID. Worked example: with order {DATE, NUM, ID}, `compared` may be 0 or 1, and 2
    // throws.
    if (compared >= static_cast<int>(m_OrderIndexes.size()) - 1)
        throw StoreError(QStringLiteral("Порядок \"%1\" таблицы \"%2\" короче %3 полей.")
                             .arg(IndexFieldNames(), TableName())
                             .arg(compared + 1));
    if (m_SqlDirty)
        RebuildSql();
    // Cached per pair of returned field and count of equal fields.
    QString& sql = m_SqlKeyRange[{field, compared}];
    if (sql.isEmpty()) {
        sql = KeysetSql::Select({KeysetSql::Quote(FieldAt(field).name)}, m_QuotedTable)
              + WhereClause(KeysetSql::KeyLevel(KeysetSql::Columns(*m_Def, m_OrderIndexes, compared + 1),
                                                KeysetSql::Last::Between))
              + KeysetSql::OrderBy(KeysetSql::Columns(*m_Def, m_OrderIndexes), false);
    }
    Statement statement = m_Store.Prepare(sql);
    // Parameters go in this order: range and filter first, then the equal values for the leading
    // fields, then the low and high bounds for the next field. The field's values come back in key
    // order.
    int position = BindRangeAndFilter(statement);
    for (int i = 0; i < compared; ++i) {
        const int index = m_OrderIndexes[static_cast<size_t>(i)];
        BindTyped(statement, position++, index, Normalize(index, equal[i]));
    }
    const int last = m_OrderIndexes[static_cast<size_t>(compared)];
    BindTyped(statement, position++, last, Normalize(last, low));
    BindTyped(statement, position, last, Normalize(last, high));
    std::vector<qint64> values;
    while (statement.Step())
        values.push_back(statement.ColumnInt(0));
    return values;
}

void TableCursor::CopyViewOf(const TableCursor& other)
{
    if (other.m_Def != m_Def)
        throw StoreError(QStringLiteral("Курсоры разных таблиц: \"%1\" и \"%2\".").arg(TableName(), other.TableName()));
    // Copies the order, range and filter, but not the position or the held record.
    m_KeyFields = other.m_KeyFields;
    m_OrderIndexes = other.m_OrderIndexes;
    m_RangeLow = other.m_RangeLow;
    m_RangeHigh = other.m_RangeHigh;
    m_FilterText = other.m_FilterText;
    m_FilterField = other.m_FilterField;
    m_FilterValue = other.m_FilterValue;
    m_Filtered = other.m_Filtered;
    m_SqlDirty = true;
}

qint64 TableCursor::RowOf()
{
    // Without a record there is no position, and -1 is returned.
    if (!m_HasRecord)
        return -1;
    if (m_SqlDirty)
        RebuildSql();
    // The position query is bound with the current record's whole key, ID included.
    Statement statement = m_Store.Prepare(m_SqlRowOf);
    int position = BindRangeAndFilter(statement);
    for (int index : m_OrderIndexes)
        BindTyped(statement, position++, index, m_Values[static_cast<size_t>(index)]);
    statement.Step();
    return statement.ColumnInt(0);
}

std::vector<TableCursor::Record> TableCursor::ReadRecords(qint64 offset, int count, const Record* previous)
{
    if (m_SqlDirty)
        RebuildSql();
    std::vector<Record> records;
    if (count <= 0 || offset < 0)
        return records;
    records.reserve(static_cast<size_t>(count));
    // With a previous record, reading goes on after its key, as Next does, and the offset is
    // ignored.
    if (previous) {
        QVariantList values;
        for (int index : m_OrderIndexes)
            values.append(previous->at(static_cast<size_t>(index)));
        ReadAfter(Direction::Forward, values, count, &records);
        return records;
    }
    Statement statement = m_Store.Prepare(m_SqlBlockOffset);
    int position = BindRangeAndFilter(statement);
    // The block query takes the count before the offset.
    statement.BindInt(position++, count);
    statement.BindInt(position, offset);
    while (statement.Step()) {
        records.emplace_back();
        ReadRow(statement, records.back());
    }
    return records;
}

int TableCursor::BindRangeAndFilter(Statement& statement) const
{
    int position = 1;
    // Low bounds come first, then high bounds, each paired with the leading order fields; the
    // filter value is bound only while filtering is on. Worked example: a two-field range with
    // filtering on uses positions 1 to 5 and returns 6.
    for (const QVariantList* bound : {&m_RangeLow, &m_RangeHigh}) {
        for (qsizetype i = 0; i < bound->size(); ++i)
            BindTyped(statement, position++, m_OrderIndexes[static_cast<size_t>(i)], bound->at(i));
    }
    if (m_Filtered && m_FilterField >= 0)
        BindTyped(statement, position++, m_FilterField, m_FilterValue);
    return position;
}

void TableCursor::ReadRow(const Statement& statement)
{
    ReadRow(statement, m_Values);
    m_HasRecord = true;
    // Reading into m_Values also takes a stamp, so IsCurrent can later tell whether the store has
    // changed since.
    m_Stamp = m_Store.Stamp();
}

void TableCursor::ReadRow(const Statement& statement, Record& into) const
{
    into.resize(static_cast<size_t>(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i)
        ReadColumn(statement, i, i, into[static_cast<size_t>(i)]);
}

void TableCursor::ClearPosition()
{
    m_HasRecord = false;
    m_Values = m_EmptyRecord;
    // A stamp of 0 never counts as current.
    m_Stamp = 0;
}

// Runs a seek query: range and filter values first, then the values compared with the leading order fields.
bool TableCursor::Seek(const QString& sql, const QVariantList& compareValues)
{
    Statement statement = m_Store.Prepare(sql);
    int position = BindRangeAndFilter(statement);
    for (qsizetype i = 0; i < compareValues.size(); ++i)
        BindTyped(statement, position++, m_OrderIndexes[static_cast<size_t>(i)], compareValues[i]);
    if (!statement.Step())
        return false;
    ReadRow(statement);
    return true;
}

// The records after (or before) a key, in order. A comparison of the whole key as one row value lets SQLite seek on
// its first column only, which turns a walk through many equal dates into a scan per step; so the key is taken
// level by level instead: the same leading fields and a greater next field, from the deepest level up. Each level
// is an exact index seek, and together they give the records in key order.
int TableCursor::ReadAfter(Direction direction, const QVariantList& key, int limit, std::vector<Record>* into)
{
    // Level L binds L+1 key values: the first L equal and the next greater or smaller. Worked
    // example: on {DATE, ID}, level 1 reads the same DATE with a greater ID, and level 0 reads
    // greater DATEs; the deepest level comes first, which gives key order.
    const QStringList& levels = direction == Direction::Forward ? m_SqlNextLevels : m_SqlPriorLevels;
    int found = 0;
    for (int level = static_cast<int>(levels.size()) - 1; level >= 0 && found < limit; --level) {
        Statement statement = m_Store.Prepare(levels[level]);
        int position = BindRangeAndFilter(statement);
        for (int i = 0; i <= level; ++i)
            BindTyped(statement, position++, m_OrderIndexes[static_cast<size_t>(i)], key[i]);
        // Each level may return only the records still wanted.
        statement.BindInt(position, limit - found);
        while (statement.Step()) {
            // Without `into`, each row overwrites m_Values, so the cursor ends on the last row
            // read.
            if (into) {
                into->emplace_back();
                ReadRow(statement, into->back());
            } else {
                ReadRow(statement);
            }
            ++found;
        }
    }
    return found;
}

// Next and Prior read a few records ahead and serve the following steps from them while nothing has been written
// through the store and the view is the same: a walk then costs one query per stretch instead of one per step.
bool TableCursor::SeekFromCurrent(Direction direction)
{
    if (m_SqlDirty)
        RebuildSql();
    const qint64 changes = m_Store.ChangeCount();
    // The read-ahead is reused only when records are left, the direction and the view are the
    // same, there has been no write through the store, and the cursor is still on the record it
    // last served.
    const bool ahead = m_AheadNext < m_Ahead.size() && m_AheadDirection == direction && m_AheadChanges == changes
                       && m_AheadView == m_ViewGeneration && m_AheadFrom == Bookmark();
    if (!ahead) {
        QVariantList values;
        for (int index : m_OrderIndexes)
            values.append(m_Values[static_cast<size_t>(index)]);
        m_Ahead.clear();
        m_AheadNext = 0;
        // When no record lies beyond, the cursor keeps its values and false is returned.
        if (ReadAfter(direction, values, kReadAhead, &m_Ahead) == 0)
            return false;
        m_AheadStamp = m_Store.Stamp();
        m_AheadDirection = direction;
        m_AheadChanges = changes;
        m_AheadView = m_ViewGeneration;
    }
    m_Values = std::move(m_Ahead[m_AheadNext++]);
    m_HasRecord = true;
    // A record served from the read-ahead carries the stamp taken when it was read.
    m_Stamp = m_AheadStamp;
    // Remembers the record served, so a move elsewhere, such as GotoBookmark, stops the read-ahead
    // from being reused.
    m_AheadFrom = Bookmark();
    return true;
}

bool TableCursor::SeekEnd(Direction direction)
{
    if (m_SqlDirty)
        RebuildSql();
    return Seek(direction == Direction::Forward ? m_SqlFirst : m_SqlLast, {});
}

bool TableCursor::SeekKey(const char* op, const QVariantList& values)
{
    if (m_SqlDirty)
        RebuildSql();
    // Each value takes the form of the order field at its place.
    QVariantList normalized;
    for (qsizetype i = 0; i < values.size(); ++i)
        normalized.append(Normalize(m_OrderIndexes[static_cast<size_t>(i)], values[i]));
    // A lookup by key is what the organisations list does for every participant saved: its text is built once.
    QString& sql = m_SqlSeekKey[{std::string(op), static_cast<int>(values.size())}];
    if (sql.isEmpty())
        sql = SeekSql(Direction::Forward, op, static_cast<int>(values.size()));
    return Seek(sql, normalized);
}

void TableCursor::First()
{
    // Moving away from an edit cancels it.
    if (m_State != State::Browse)
        Cancel();
    if (!SeekEnd(Direction::Forward))
        ClearPosition();
    m_Bof = true;
    // After First, Bof is always true, and Eof is true only when no record is in view.
    m_Eof = !m_HasRecord;
}

void TableCursor::Last()
{
    if (m_State != State::Browse)
        Cancel();
    if (!SeekEnd(Direction::Backward))
        ClearPosition();
    m_Eof = true;
    m_Bof = !m_HasRecord;
}

void TableCursor::Next()
{
    if (m_State != State::Browse)
        Cancel();
    // Without a record, Next only sets Eof.
    if (m_HasRecord && SeekFromCurrent(Direction::Forward)) {
        m_Bof = m_Eof = false;
        return;
    }
    m_Eof = true;
}

void TableCursor::Prior()
{
    if (m_State != State::Browse)
        Cancel();
    if (m_HasRecord && SeekFromCurrent(Direction::Backward)) {
        m_Bof = m_Eof = false;
        return;
    }
    m_Bof = true;
}

bool TableCursor::FindKey(const QVariantList& values)
{
    if (values.isEmpty() || values.size() > m_KeyFields.size())
        throw StoreError(QStringLiteral("Неверный ключ поиска для индекса \"%1\".").arg(IndexFieldNames()));
    // The position is saved so that a row that does not match can be undone; when SeekKey finds no
    // row at all, it has read nothing.
    const std::vector<QVariant> before = m_Values;
    const bool hadRecord = m_HasRecord;
    const quint64 stampBefore = m_Stamp;
    if (!SeekKey("=", values))
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const int index = m_OrderIndexes[static_cast<size_t>(i)];
        // Each leading field of the row found is compared with the normalised key; any difference
        // puts back the values, the record flag and the stamp.
        if (m_Values[static_cast<size_t>(index)] != Normalize(index, values[i])) {
            m_Values = before; // not found: the cursor stays where it was
            m_HasRecord = hadRecord;
            m_Stamp = stampBefore;
            return false;
        }
    }
    m_Bof = m_Eof = false;
    return true;
}

void TableCursor::FindNearest(const QVariantList& values)
{
    if (values.isEmpty() || values.size() > m_KeyFields.size())
        throw StoreError(QStringLiteral("Неверный ключ поиска для индекса \"%1\".").arg(IndexFieldNames()));
    // Moves to the first record whose key is at or after the values. When there is none, it moves
    // to the last record, which leaves the cursor empty in an empty view.
    if (SeekKey(">=", values)) {
        m_Bof = m_Eof = false;
        return;
    }
    Last();
}

bool TableCursor::Locate(const QString& field, const QVariant& value)
{
    const int index = FieldIndex(field);
    if (index < 0)
        throw StoreError(QStringLiteral("Поле \"%1\" не найдено в таблице \"%2\".").arg(field, TableName()));
    if (m_SqlDirty)
        RebuildSql();
    // Finds the first match in the current order, within the range and filter. The text is built
    // on every call and is not cached.
    const QString sql = m_SelectSql + WhereClause(KeysetSql::Equals(KeysetSql::Quote(FieldAt(index).name)))
                        + KeysetSql::OrderBy(KeysetSql::Columns(*m_Def, m_OrderIndexes), false) + KeysetSql::LimitOne();
    Statement statement = m_Store.Prepare(sql);
    const int position = BindRangeAndFilter(statement);
    BindTyped(statement, position, index, Normalize(index, value));
    if (!statement.Step())
        return false;
    ReadRow(statement);
    m_Bof = m_Eof = false;
    return true;
}

bool TableCursor::FindContaining(const QString& field, const QString& part)
{
    const int index = FieldIndex(field);
    if (index < 0)
        throw StoreError(QStringLiteral("Поле \"%1\" не найдено в таблице \"%2\".").arg(field, TableName()));
    if (m_State != State::Browse)
        Cancel();
    if (m_SqlDirty)
        RebuildSql();
    // The field's text as AsString gives it, so that a date is searched as "dd.MM.yyyy" and a number as it reads.
    const QString contains = KeysetSql::Contains(KeysetSql::Quote(FieldAt(index).name), FieldAt(index).type);
    const QString orderBy =
        KeysetSql::OrderBy(KeysetSql::Columns(*m_Def, m_OrderIndexes), false) + KeysetSql::LimitOne();
    auto found = [&](Statement& statement) {
        if (!statement.Step())
            return false;
        ReadRow(statement);
        m_Bof = m_Eof = false;
        return true;
    };
    // Without a current record, the search starts at the beginning of the view.
    if (!m_HasRecord) {
        Statement statement = m_Store.Prepare(m_SelectSql + WhereClause(contains) + orderBy);
        statement.BindText(BindRangeAndFilter(statement), part);
        return found(statement);
    }
    // Level by level after the current key, as Next reads (see ReadAfter): the deepest level holds the nearest
    // records, so the first level that finds one gives the next match in key order.
    const std::vector<QVariant> current = m_Values;
    // Each level reads one row after the current key in the same way ReadAfter does, with the text
    // condition added.
    for (int level = static_cast<int>(m_OrderIndexes.size()) - 1; level >= 0; --level) {
        const QString after =
            KeysetSql::KeyLevel(KeysetSql::Columns(*m_Def, m_OrderIndexes, level + 1), KeysetSql::Last::Greater);
        Statement statement = m_Store.Prepare(m_SelectSql + WhereClause(KeysetSql::And({after, contains})) + orderBy);
        int position = BindRangeAndFilter(statement);
        for (int i = 0; i <= level; ++i) {
            const int key = m_OrderIndexes[static_cast<size_t>(i)];
            BindTyped(statement, position++, key, current[static_cast<size_t>(key)]);
        }
        // The part searched for is bound last, after the key values.
        statement.BindText(position, part);
        if (found(statement))
            return true;
    }
    return false;
}

bool TableCursor::IsEmpty()
{
    if (m_SqlDirty)
        RebuildSql();
    Statement statement = m_Store.Prepare(m_SqlExists);
    BindRangeAndFilter(statement);
    // True when no record lies within the range and filter.
    return !statement.Step();
}

qint64 TableCursor::RecordCount()
{
    if (m_SqlDirty)
        RebuildSql();
    Statement statement = m_Store.Prepare(m_SqlCount);
    BindRangeAndFilter(statement);
    statement.Step();
    return statement.ColumnInt(0);
}

bool TableCursor::LoadById(qint64 id)
{
    // Reads by ID alone, whatever the range and filter.
    Statement statement = m_Store.Prepare(m_SqlById);
    statement.BindInt(1, id);
    if (!statement.Step())
        return false;
    ReadRow(statement);
    return true;
}

void TableCursor::Refresh()
{
    // Reloads only in browse mode, with a record held, when the store reports a change; when the
    // record is gone, the cursor moves to the first record.
    if (m_State != State::Browse || !m_HasRecord || IsCurrent())
        return;
    if (!LoadById(Bookmark()))
        First();
}

qint64 TableCursor::Bookmark() const
{
    // The bookmark is the record's ID, or 0 without a record, which GotoBookmark refuses.
    return m_HasRecord ? m_Values[static_cast<size_t>(m_IdIndex)].toLongLong() : 0;
}

bool TableCursor::GotoBookmark(qint64 id)
{
    if (m_State != State::Browse)
        Cancel();
    if (id <= 0)
        return false;
    // When the record asked for is the one held and still current, nothing is read.
    if (!(id == Bookmark() && IsCurrent()) && !LoadById(id))
        return false;
    m_Bof = m_Eof = false;
    return true;
}

void TableCursor::Append()
{
    RequireWritable("добавление");
    if (m_State != State::Browse)
        Cancel();
    // Swapping hands the current record to m_Saved without a copy, so Cancel can put it back.
    m_Saved.swap(m_Values);
    m_SavedHasRecord = m_HasRecord;
    m_SavedStamp = m_Stamp;
    m_Values = m_EmptyRecord;
    // A stamp of 0 marks the new values as not stored.
    m_Stamp = 0;
    m_State = State::Insert;
}

void TableCursor::Edit()
{
    RequireWritable("изменение");
    if (m_State != State::Browse)
        return;
    if (!m_HasRecord)
        throw StoreError(QStringLiteral("В таблице \"%1\" нет текущей записи.").arg(TableName()));
    const qint64 id = Bookmark();
    // The values edited are those stored, unless the store says the record held here still is.
    if (!IsCurrent() && !LoadById(id))
        throw StoreError(QStringLiteral("Запись %1 таблицы \"%2\" удалена.").arg(id).arg(TableName()));
    m_Saved = m_Values;
    m_SavedHasRecord = true;
    m_SavedStamp = m_Stamp;
    m_Stamp = 0; // the values held now are being changed
    m_EditId = id;
    m_State = State::Edit;
}

void TableCursor::Cancel()
{
    if (m_State == State::Browse)
        return;
    m_Values = m_Saved;
    m_HasRecord = m_SavedHasRecord;
    m_Stamp = m_SavedStamp;
    m_State = State::Browse;
}

void TableCursor::Post()
{
    RequireEditing();
    bool exact = true;
    if (m_State == State::Insert) {
        // When ID is 0, it is left out of the insert, and the ID the database picks is put into
        // the held record.
        const bool autoId = m_Values[static_cast<size_t>(m_IdIndex)].toLongLong() == 0;
        Statement statement = m_Store.Prepare(autoId ? m_SqlInsertAutoId : m_SqlInsert);
        int position = 1;
        for (int i = 0; i < FieldCount(); ++i) {
            if (!(autoId && i == m_IdIndex)) {
                BindTyped(statement, position++, i, m_Values[static_cast<size_t>(i)]);
                // exact stays true only if every value written reads back unchanged.
                exact = exact && ReadsBackAsWritten(i, m_Values[static_cast<size_t>(i)]);
            }
        }
        statement.Step();
        if (autoId)
            m_Values[static_cast<size_t>(m_IdIndex)] = m_Store.LastInsertId();
    } else if (m_Store.IsCurrent(m_SavedStamp, m_TableSlot)) {
        // The record edited is still the one stored, so the fields left as they were need not be written: an
        // update of all of them binds every value again and rewrites every index entry of the record.
        std::vector<int> changed;
        for (int i = 0; i < FieldCount(); ++i) {
            // Only fields that differ from the saved values are written; a Post with nothing
            // changed writes nothing.
            if (m_Values[static_cast<size_t>(i)] != m_Saved[static_cast<size_t>(i)])
                changed.push_back(i);
            exact = exact && ReadsBackAsWritten(i, m_Values[static_cast<size_t>(i)]);
        }
        if (!changed.empty())
            UpdateFields(changed);
    } else {
        // When the store has changed since Edit, all fields are written by the edited ID.
        Statement statement = m_Store.Prepare(m_SqlUpdate);
        for (int i = 0; i < FieldCount(); ++i) {
            BindTyped(statement, i + 1, i, m_Values[static_cast<size_t>(i)]);
            exact = exact && ReadsBackAsWritten(i, m_Values[static_cast<size_t>(i)]);
        }
        statement.BindInt(FieldCount() + 1, m_EditId);
        statement.Step();
        // No row changed means the record was deleted. The throw comes before the state changes,
        // so the edit stays open.
        if (m_Store.LastChanges() == 0)
            throw StoreError(QStringLiteral("Запись %1 таблицы \"%2\" удалена.").arg(m_EditId).arg(TableName()));
    }
    m_State = State::Browse;
    m_HasRecord = true;
    // What was written is what a read would give: the next Edit or GotoBookmark in this transaction need not read.
    m_Stamp = exact ? m_Store.Stamp() : 0;
    m_Bof = m_Eof = false;
}

void TableCursor::UpdateFields(const std::vector<int>& fields)
{
    // Many changes go the way of the update of every field, whose statement is shared; the statements of a few
    // fields are kept per set of fields, which a run of saves of the same kind repeats.
    if (fields.size() * 2 > static_cast<size_t>(FieldCount())) {
        Statement statement = m_Store.Prepare(m_SqlUpdate);
        for (int i = 0; i < FieldCount(); ++i)
            BindTyped(statement, i + 1, i, m_Values[static_cast<size_t>(i)]);
        statement.BindInt(FieldCount() + 1, m_EditId);
        statement.Step();
        return;
    }
    // Cached per set of changed fields.
    QString& sql = m_SqlUpdateFields[fields];
    if (sql.isEmpty())
        sql = KeysetSql::UpdateById(m_QuotedTable, KeysetSql::Columns(*m_Def, fields));
    Statement statement = m_Store.Prepare(sql);
    int position = 1;
    for (int i : fields)
        BindTyped(statement, position++, i, m_Values[static_cast<size_t>(i)]);
    statement.BindInt(position, m_EditId);
    statement.Step();
}

void TableCursor::Delete()
{
    RequireWritable("удаление");
    if (m_State == State::Insert) {
        // Deleting a record being inserted only discards it.
        Cancel();
        return;
    }
    // Cancelling first restores the stored values, so the ID deleted and the key searched from are
    // those of the stored record.
    Cancel();
    if (!m_HasRecord)
        throw StoreError(QStringLiteral("В таблице \"%1\" нет текущей записи.").arg(TableName()));
    Statement statement = m_Store.Prepare(m_SqlDelete);
    statement.BindInt(1, Bookmark());
    statement.Step();
    // Move to the neighbour of the deleted key.
    if (SeekFromCurrent(Direction::Forward)) {
        m_Bof = m_Eof = false;
    } else if (SeekFromCurrent(Direction::Backward)) {
        m_Bof = false;
        m_Eof = true;
    } else {
        ClearPosition();
        m_Bof = m_Eof = true;
    }
}

qint64 TableCursor::DeleteRange()
{
    RequireWritable("удаление");
    Cancel();
    if (m_SqlDirty)
        RebuildSql();
    // Deletes every record within the range and filter, returns how many were deleted, and leaves
    // the cursor without a record.
    Statement statement = m_Store.Prepare(m_SqlDeleteRange);
    BindRangeAndFilter(statement);
    statement.Step();
    ClearPosition();
    m_Bof = m_Eof = true;
    return m_Store.LastChanges();
}

void TableCursor::EmptyTable()
{
    RequireWritable("очистка");
    Cancel();
    // Deletes the whole table, whatever the range and filter.
    m_Store.Exec(KeysetSql::DeleteAll(m_QuotedTable));
    ClearPosition();
    m_Bof = m_Eof = true;
}
