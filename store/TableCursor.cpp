#include "store/TableCursor.h"

#include "common/Dates.h"
#include "store/KeyedStore.h"
#include "store/StoreError.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
QString Quote(const QString& identifier)
{
    return u'"' + identifier + u'"';
}

QString Placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(u',');
}

// Empty text is the zero date; ISO, "dd.MM.yyyy" and "dd.MM.yy" are read; anything else gives an invalid date.
QDate DateFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return ZeroDate();
    QDate date = QDate::fromString(trimmed, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid() && trimmed.size() == 8 && ParseDate(trimmed) != ZeroDate())
        date = ParseDate(trimmed);
    return date;
}
} // namespace

// --- FieldRef ----------------------------------------------------------------------------------------------------

const QString& FieldRef::Name() const
{
    return m_Cursor->FieldAt(m_Index).name;
}

FieldType FieldRef::Type() const
{
    return m_Cursor->FieldAt(m_Index).type;
}

int FieldRef::Size() const
{
    return m_Cursor->FieldAt(m_Index).width;
}

QVariant FieldRef::AsVariant() const
{
    return m_Cursor->m_Values[static_cast<size_t>(m_Index)];
}

QString FieldRef::AsString() const
{
    const QVariant& value = m_Cursor->m_Values[static_cast<size_t>(m_Index)];
    switch (Type()) {
    case FieldType::Text:
        return value.toString();
    case FieldType::Int16:
    case FieldType::Int32:
        return QString::number(value.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        return QString::number(value.toDouble(), 'g', 15);
    case FieldType::Date: {
        const QDate date = value.toDate();
        return date == ZeroDate() ? QString() : date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    }
    return {};
}

qint64 FieldRef::AsInteger() const
{
    const QVariant& value = m_Cursor->m_Values[static_cast<size_t>(m_Index)];
    switch (Type()) {
    case FieldType::Text:
        return value.toString().trimmed().toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
        return static_cast<qint64>(std::llround(value.toDouble()));
    case FieldType::Date:
        return value.toDate().toJulianDay() - ZeroDate().toJulianDay();
    default:
        return value.toLongLong();
    }
}

double FieldRef::AsFloat() const
{
    const QVariant& value = m_Cursor->m_Values[static_cast<size_t>(m_Index)];
    if (Type() == FieldType::Text)
        return value.toString().trimmed().replace(u',', u'.').toDouble();
    if (Type() == FieldType::Date)
        return static_cast<double>(AsInteger());
    return value.toDouble();
}

double FieldRef::AsCurrency() const
{
    return std::round(AsFloat() * 10000.0) / 10000.0;
}

QDate FieldRef::AsDate() const
{
    const QVariant& value = m_Cursor->m_Values[static_cast<size_t>(m_Index)];
    if (Type() == FieldType::Date)
        return value.toDate();
    if (Type() == FieldType::Text) {
        const QDate date = DateFromText(value.toString());
        return date.isValid() ? date : ZeroDate();
    }
    return ZeroDate().addDays(AsInteger());
}

void FieldRef::SetAsVariant(const QVariant& value)
{
    m_Cursor->SetValue(m_Index, value);
}

void FieldRef::SetAsString(const QString& value)
{
    m_Cursor->SetValue(m_Index, value);
}

void FieldRef::SetAsInteger(qint64 value)
{
    m_Cursor->SetValue(m_Index, value);
}

void FieldRef::SetAsFloat(double value)
{
    m_Cursor->SetValue(m_Index, value);
}

void FieldRef::SetAsCurrency(double value)
{
    m_Cursor->SetValue(m_Index, std::round(value * 10000.0) / 10000.0);
}

void FieldRef::SetAsDate(const QDate& value)
{
    m_Cursor->SetValue(m_Index, value.isValid() ? value : ZeroDate());
}

void FieldRef::Clear()
{
    m_Cursor->SetValue(m_Index, m_Cursor->EmptyValue(m_Index));
}

// --- TableCursor -------------------------------------------------------------------------------------------------

TableCursor::TableCursor(KeyedStore& store, const QString& table, bool readOnly)
    : m_Store(store), m_Def(nullptr), m_ReadOnly(readOnly)
{
    BindTable(table);
    SetIndexFieldNames(m_Def->keyOrders.empty() ? QStringLiteral("ID") : m_Def->keyOrders.front().fields);
    First();
}

void TableCursor::BindTable(const QString& table)
{
    // "schema.table" names the table of an attached file; the dictionary knows it by its own name.
    const qsizetype dot = table.indexOf(u'.');
    const QString schema = dot < 0 ? QString() : table.left(dot);
    const TableDef* def = FindTable(dot < 0 ? table : table.mid(dot + 1));
    if (!def)
        throw StoreError(QStringLiteral("Таблица \"%1\" не найдена.").arg(table));
    if (m_Def && def != m_Def)
        throw StoreError(QStringLiteral("Курсоры разных таблиц: \"%1\" и \"%2\".").arg(TableName(), table));
    m_Def = def;
    m_TableName = schema.isEmpty() ? def->name : schema + u'.' + def->name;
    m_QuotedTable = schema.isEmpty() ? Quote(def->name) : Quote(schema) + u'.' + Quote(def->name);
    QStringList columns;
    m_FieldIndex.clear();
    for (size_t i = 0; i < m_Def->fields.size(); ++i) {
        m_FieldIndex.insert(m_Def->fields[i].name.toUpper(), static_cast<int>(i));
        columns.append(Quote(m_Def->fields[i].name));
    }
    m_IdIndex = FieldIndex(QStringLiteral("ID"));
    m_TableSlot = m_Store.TableSlot(m_Def->name);
    const QString& quotedTable = m_QuotedTable;
    m_SelectSql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), quotedTable);
    m_SqlById = m_SelectSql + QLatin1String(" WHERE \"ID\" = ?");
    QStringList assignments;
    for (const QString& column : columns)
        assignments.append(column + QLatin1String("=?"));
    m_SqlUpdate = QStringLiteral("UPDATE %1 SET %2 WHERE \"ID\"=?").arg(quotedTable, assignments.join(u','));
    m_SqlInsert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quotedTable, columns.join(u','), Placeholders(static_cast<int>(columns.size())));
    QStringList withoutId = columns;
    if (m_IdIndex < 0)
        throw StoreError(QStringLiteral("В таблице \"%1\" нет поля ID.").arg(quotedTable));
    withoutId.removeAt(m_IdIndex);
    m_SqlInsertAutoId = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quotedTable, withoutId.join(u','), Placeholders(static_cast<int>(withoutId.size())));
    m_SqlDelete = QStringLiteral("DELETE FROM %1 WHERE \"ID\"=?").arg(quotedTable);
    m_SqlUpdateFields.clear();
    m_EmptyRecord.clear();
    for (int i = 0; i < FieldCount(); ++i)
        m_EmptyRecord.push_back(EmptyValue(i));
    m_Values = m_EmptyRecord;
    m_SqlDirty = true;
}

void TableCursor::SwitchTable(const QString& table)
{
    Cancel();
    BindTable(table);
    ClearPosition();
    First();
}

TableCursor::~TableCursor() = default;

int TableCursor::FieldIndex(const QString& name) const
{
    // Callers nearly always spell the name as the dictionary does; only other spellings pay for the case folding.
    if (const auto found = m_FieldIndex.constFind(name); found != m_FieldIndex.cend())
        return *found;
    return m_FieldIndex.value(name.toUpper(), -1);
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

QVariant TableCursor::EmptyValue(int index) const
{
    switch (FieldAt(index).type) {
    case FieldType::Text:
        return QString();
    case FieldType::Int16:
    case FieldType::Int32:
        return qint64(0);
    case FieldType::Float:
    case FieldType::Currency:
        return 0.0;
    case FieldType::Date:
        return ZeroDate();
    }
    return {};
}

// Converts a value to the field's type, or throws when it does not fit.
QVariant TableCursor::Normalize(int index, const QVariant& value) const
{
    const FieldDef& field = FieldAt(index);
    auto fail = [&] {
        return StoreError(
            QStringLiteral("Значение \"%1\" не подходит для поля \"%2\".").arg(value.toString(), field.name));
    };
    if (!value.isValid() || value.isNull())
        return EmptyValue(index);
    const bool isText = value.typeId() == QMetaType::QString;
    if (isText && field.type == FieldType::Text) {
        // Most values are texts that fit their field as they are: kept without a copy.
        const auto& text = *static_cast<const QString*>(value.constData());
        if ((field.width <= 0 || text.size() <= field.width) && (text.isEmpty() || text.back() != u' '))
            return value;
    }
    switch (field.type) {
    case FieldType::Text: {
        QString text = value.typeId() == QMetaType::QDate ? value.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                                          : value.toString();
        if (field.width > 0 && text.size() > field.width)
            text.truncate(field.width);
        while (!text.isEmpty() && text.back() == u' ')
            text.chop(1);
        return text;
    }
    case FieldType::Int16:
    case FieldType::Int32: {
        qint64 number = 0;
        if (isText) {
            const QString text = value.toString().trimmed();
            bool ok = text.isEmpty();
            if (!ok)
                number = text.toLongLong(&ok);
            if (!ok)
                throw fail();
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            if (!std::isfinite(d) || std::abs(d) > 9.0e18)
                throw fail();
            number = std::llround(d);
        } else {
            bool ok = false;
            number = value.toLongLong(&ok);
            if (!ok)
                throw fail();
        }
        const qint64 limit =
            field.type == FieldType::Int16 ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
        if (number > limit || number < -limit - 1)
            throw StoreError(
                QStringLiteral("Значение %1 вне допустимого диапазона поля \"%2\".").arg(number).arg(field.name));
        return number;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        double number = 0;
        bool ok = true;
        if (isText) {
            const QString text = value.toString().trimmed().replace(u',', u'.');
            if (!text.isEmpty())
                number = text.toDouble(&ok);
        } else {
            number = value.toDouble(&ok);
        }
        if (!ok || !std::isfinite(number))
            throw fail();
        return number;
    }
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? value.toDate() : ZeroDate();
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        if (isText) {
            const QDate date = DateFromText(value.toString());
            if (!date.isValid())
                throw fail();
            return date;
        }
        throw fail();
    }
    }
    return value;
}

bool TableCursor::IsCurrent() const
{
    return m_HasRecord && m_Store.IsCurrent(m_Stamp, m_TableSlot);
}

bool TableCursor::ReadsBackAsWritten(int index, const QVariant& value) const
{
    switch (FieldAt(index).type) {
    case FieldType::Text: {
        // Stored as UTF-8, which has no form for a lone surrogate.
        const auto* text = static_cast<const QString*>(value.constData());
        return value.typeId() == QMetaType::QString && text->isValidUtf16();
    }
    case FieldType::Float:
    case FieldType::Currency: {
        // SQLite keeps a whole REAL as an integer, which reads back without the sign of a zero.
        const double number = value.toDouble();
        return !(number == 0.0 && std::signbit(number));
    }
    case FieldType::Date: {
        // The store's text holds four-digit years.
        const int year = value.toDate().year();
        return year >= 1 && year <= 9999;
    }
    case FieldType::Int16:
    case FieldType::Int32:
        return true;
    }
    return false;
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

void TableCursor::SetValue(int index, const QVariant& value)
{
    RequireEditing();
    m_Values[static_cast<size_t>(index)] = Normalize(index, value);
}

// --- key orders, ranges, filters ---------------------------------------------------------------------------------

void TableCursor::SetIndexFieldNames(const QString& keyOrder)
{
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
        m_KeyFields.append(FieldAt(index).name);
        m_OrderIndexes.push_back(index);
    }
    if (m_OrderIndexes.back() != m_IdIndex)
        m_OrderIndexes.push_back(m_IdIndex);
    m_RangeLow.clear();
    m_RangeHigh.clear();
    m_SqlDirty = true;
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
        m_FilterValue = Normalize(field, match.capturedStart(2) >= 0 ? match.captured(2) : match.captured(3));
        m_FilterText = expression;
    }
    m_SqlDirty = true;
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

// --- queries -----------------------------------------------------------------------------------------------------

void TableCursor::RebuildSql()
{
    m_SqlDirty = false;
    ++m_ViewGeneration;
    const int orderSize = static_cast<int>(m_OrderIndexes.size());
    m_SqlFirst = SeekSql(Direction::Forward, "", 0);
    m_SqlLast = SeekSql(Direction::Backward, "", 0);
    m_SqlNextLevels.clear();
    m_SqlPriorLevels.clear();
    m_SqlSeekKey.clear();
    m_SqlKeyRange.clear();
    for (int level = 0; level < orderSize; ++level) {
        m_SqlNextLevels.append(LevelSql(Direction::Forward, level));
        m_SqlPriorLevels.append(LevelSql(Direction::Backward, level));
    }
    m_SqlCount = QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_QuotedTable) + WhereClause({});
    m_SqlExists = QStringLiteral("SELECT 1 FROM %1").arg(m_QuotedTable) + WhereClause({}) + QLatin1String(" LIMIT 1");
    m_SqlBlockOffset = m_SqlFirst.left(m_SqlFirst.size() - 1) + QLatin1String("? OFFSET ?");
    QStringList names;
    for (int index : m_OrderIndexes)
        names.append(Quote(FieldAt(index).name));
    m_SqlRowOf = QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_QuotedTable)
                 + WhereClause(u'(' + names.join(u',') + QLatin1String(") < (")
                               + Placeholders(static_cast<int>(names.size())) + u')');
}

std::vector<qint64>
TableCursor::KeyRangeIntegers(int field, const QVariantList& equal, const QVariant& low, const QVariant& high)
{
    const int compared = static_cast<int>(equal.size());
    if (compared >= static_cast<int>(m_OrderIndexes.size()) - 1)
        throw StoreError(QStringLiteral("Порядок \"%1\" таблицы \"%2\" короче %3 полей.")
                             .arg(IndexFieldNames(), TableName())
                             .arg(compared + 1));
    if (m_SqlDirty)
        RebuildSql();
    QString& sql = m_SqlKeyRange[{field, compared}];
    if (sql.isEmpty()) {
        QStringList conditions;
        QStringList order;
        for (int i = 0; i <= compared; ++i) {
            const QString name = Quote(FieldAt(m_OrderIndexes[static_cast<size_t>(i)]).name);
            conditions.append(name + (i < compared ? QStringLiteral(" = ?") : QStringLiteral(" BETWEEN ? AND ?")));
        }
        for (int index : m_OrderIndexes)
            order.append(Quote(FieldAt(index).name));
        sql = QStringLiteral("SELECT %1 FROM %2").arg(Quote(FieldAt(field).name), m_QuotedTable)
              + WhereClause(conditions.join(QLatin1String(" AND "))) + QLatin1String(" ORDER BY ") + order.join(u',');
    }
    Statement statement = m_Store.Prepare(sql);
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

std::optional<TableCursor::Record> TableCursor::ValuesById(qint64 id, const std::vector<int>& fields)
{
    QString& sql = m_SqlValuesById[fields];
    if (sql.isEmpty()) {
        QStringList columns;
        for (int index : fields)
            columns.append(Quote(FieldAt(index).name));
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?").arg(columns.join(u','), Quote(TableName()));
    }
    Statement statement = m_Store.Prepare(sql);
    statement.BindInt(1, id);
    if (!statement.Step())
        return std::nullopt;
    Record values(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        ReadColumn(statement, static_cast<int>(i), fields[i], values[i]);
    return values;
}

bool TableCursor::UpdateById(qint64 id, const std::vector<int>& fields, const Record& values)
{
    RequireWritable("изменение");
    QString& sql = m_SqlUpdateById[fields];
    if (sql.isEmpty()) {
        QStringList assignments;
        for (int index : fields)
            assignments.append(Quote(FieldAt(index).name) + QLatin1String("=?"));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE \"ID\"=?").arg(Quote(TableName()), assignments.join(u','));
    }
    Statement statement = m_Store.Prepare(sql);
    int position = 1;
    for (size_t i = 0; i < fields.size(); ++i)
        BindTyped(statement, position++, fields[i], Normalize(fields[i], values[i]));
    statement.BindInt(position, id);
    statement.Step();
    return m_Store.LastChanges() > 0;
}

bool TableCursor::InsertCopyOf(const TableCursor& source,
                               qint64 id,
                               const std::vector<int>& fields,
                               const Record& values)
{
    RequireWritable("добавление");
    QString& sql = m_SqlInsertCopy[{source.TableName(), fields}];
    if (sql.isEmpty()) {
        QStringList targets;
        QStringList sources;
        for (int i = 0; i < FieldCount(); ++i) {
            const QString& name = FieldAt(i).name;
            if (std::find(fields.begin(), fields.end(), i) != fields.end()) {
                targets.append(Quote(name));
                sources.append(QStringLiteral("?"));
            } else if (source.FieldIndex(name) >= 0) {
                targets.append(Quote(name));
                sources.append(Quote(name));
            }
        }
        // The parameters stand in the order of this table's fields, which is the order `fields` is bound in below.
        sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE \"ID\" = ?")
                  .arg(Quote(TableName()), targets.join(u','), sources.join(u','), Quote(source.TableName()));
    }
    std::vector<size_t> order(fields.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fields[a] < fields[b]; });
    Statement statement = m_Store.Prepare(sql);
    int position = 1;
    for (size_t i : order)
        BindTyped(statement, position++, fields[i], Normalize(fields[i], values[i]));
    statement.BindInt(position, id);
    statement.Step();
    return m_Store.LastChanges() > 0;
}

void TableCursor::CopyViewOf(const TableCursor& other)
{
    if (other.m_Def != m_Def)
        throw StoreError(QStringLiteral("Курсоры разных таблиц: \"%1\" и \"%2\".").arg(TableName(), other.TableName()));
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
    if (!m_HasRecord)
        return -1;
    if (m_SqlDirty)
        RebuildSql();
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
    if (previous) {
        QVariantList values;
        for (int index : m_OrderIndexes)
            values.append(previous->at(static_cast<size_t>(index)));
        ReadAfter(Direction::Forward, values, count, &records);
        return records;
    }
    Statement statement = m_Store.Prepare(m_SqlBlockOffset);
    int position = BindRangeAndFilter(statement);
    statement.BindInt(position++, count);
    statement.BindInt(position, offset);
    while (statement.Step()) {
        records.emplace_back();
        ReadRow(statement, records.back());
    }
    return records;
}

QString TableCursor::WhereClause(const QString& extra) const
{
    QStringList conditions;
    if (HasRange()) {
        QStringList names;
        for (qsizetype i = 0; i < m_RangeLow.size(); ++i)
            names.append(Quote(FieldAt(m_OrderIndexes[static_cast<size_t>(i)]).name));
        const QString tuple = u'(' + names.join(u',') + u')';
        const QString marks = u'(' + Placeholders(static_cast<int>(names.size())) + u')';
        conditions.append(tuple + QLatin1String(" >= ") + marks);
        conditions.append(tuple + QLatin1String(" <= ") + marks);
    }
    if (m_Filtered && m_FilterField >= 0)
        conditions.append(Quote(FieldAt(m_FilterField).name) + QLatin1String(" = ?"));
    if (!extra.isEmpty())
        conditions.append(extra);
    return conditions.isEmpty() ? QString() : QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
}

void TableCursor::BindTyped(Statement& statement, int position, int fieldIndex, const QVariant& value) const
{
    switch (FieldAt(fieldIndex).type) {
    case FieldType::Text:
        statement.BindText(position, value.toString());
        break;
    case FieldType::Int16:
    case FieldType::Int32:
        statement.BindInt(position, value.toLongLong());
        break;
    case FieldType::Float:
    case FieldType::Currency:
        statement.BindDouble(position, value.toDouble());
        break;
    case FieldType::Date:
        statement.BindText(position, DateToStoreText(value.toDate()));
        break;
    }
}

int TableCursor::BindRangeAndFilter(Statement& statement) const
{
    int position = 1;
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
    m_Stamp = m_Store.Stamp();
}

void TableCursor::ReadRow(const Statement& statement, Record& into) const
{
    into.resize(static_cast<size_t>(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i)
        ReadColumn(statement, i, i, into[static_cast<size_t>(i)]);
}

void TableCursor::ReadColumn(const Statement& statement, int column, int fieldIndex, QVariant& value) const
{
    switch (FieldAt(fieldIndex).type) {
    case FieldType::Text:
        value = statement.ColumnText(column);
        break;
    case FieldType::Int16:
    case FieldType::Int32:
        value = statement.ColumnInt(column);
        break;
    case FieldType::Float:
    case FieldType::Currency:
        value = statement.ColumnDouble(column);
        break;
    case FieldType::Date:
        value = DateFromStoreText(statement.ColumnText(column));
        break;
    }
}

void TableCursor::ClearPosition()
{
    m_HasRecord = false;
    m_Values = m_EmptyRecord;
    m_Stamp = 0;
}

QString TableCursor::SeekSql(Direction direction, const char* op, int compareCount) const
{
    const bool forward = direction == Direction::Forward;
    QString extra;
    if (compareCount > 0) {
        QStringList names;
        for (int i = 0; i < compareCount; ++i)
            names.append(Quote(FieldAt(m_OrderIndexes[static_cast<size_t>(i)]).name));
        extra = u'(' + names.join(u',') + QLatin1String(") ") + QLatin1String(op) + QLatin1String(" (")
                + Placeholders(compareCount) + u')';
    }
    QStringList order;
    for (int index : m_OrderIndexes)
        order.append(Quote(FieldAt(index).name) + (forward ? QString() : QStringLiteral(" DESC")));
    return m_SelectSql + WhereClause(extra) + QLatin1String(" ORDER BY ") + order.join(u',')
           + QLatin1String(" LIMIT 1");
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
    const QStringList& levels = direction == Direction::Forward ? m_SqlNextLevels : m_SqlPriorLevels;
    int found = 0;
    for (int level = static_cast<int>(levels.size()) - 1; level >= 0 && found < limit; --level) {
        Statement statement = m_Store.Prepare(levels[level]);
        int position = BindRangeAndFilter(statement);
        for (int i = 0; i <= level; ++i)
            BindTyped(statement, position++, m_OrderIndexes[static_cast<size_t>(i)], key[i]);
        statement.BindInt(position, limit - found);
        while (statement.Step()) {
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

QString TableCursor::LevelSql(Direction direction, int level) const
{
    const bool forward = direction == Direction::Forward;
    QStringList conditions;
    for (int i = 0; i <= level; ++i) {
        const QString name = Quote(FieldAt(m_OrderIndexes[static_cast<size_t>(i)]).name);
        conditions.append(name
                          + (i < level ? QStringLiteral(" = ?")
                             : forward ? QStringLiteral(" > ?")
                                       : QStringLiteral(" < ?")));
    }
    QStringList order;
    for (int index : m_OrderIndexes)
        order.append(Quote(FieldAt(index).name) + (forward ? QString() : QStringLiteral(" DESC")));
    return m_SelectSql + WhereClause(conditions.join(QLatin1String(" AND "))) + QLatin1String(" ORDER BY ")
           + order.join(u',') + QLatin1String(" LIMIT ?");
}

// Next and Prior read a few records ahead and serve the following steps from them while nothing has been written
// through the store and the view is the same: a walk then costs one query per stretch instead of one per step.
bool TableCursor::SeekFromCurrent(Direction direction)
{
    if (m_SqlDirty)
        RebuildSql();
    const qint64 changes = m_Store.ChangeCount();
    const bool ahead = m_AheadNext < m_Ahead.size() && m_AheadDirection == direction && m_AheadChanges == changes
                       && m_AheadView == m_ViewGeneration && m_AheadFrom == Bookmark();
    if (!ahead) {
        QVariantList values;
        for (int index : m_OrderIndexes)
            values.append(m_Values[static_cast<size_t>(index)]);
        m_Ahead.clear();
        m_AheadNext = 0;
        if (ReadAfter(direction, values, kReadAhead, &m_Ahead) == 0)
            return false;
        m_AheadStamp = m_Store.Stamp();
        m_AheadDirection = direction;
        m_AheadChanges = changes;
        m_AheadView = m_ViewGeneration;
    }
    m_Values = std::move(m_Ahead[m_AheadNext++]);
    m_HasRecord = true;
    m_Stamp = m_AheadStamp;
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
    if (m_State != State::Browse)
        Cancel();
    if (!SeekEnd(Direction::Forward))
        ClearPosition();
    m_Bof = true;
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
    const std::vector<QVariant> before = m_Values;
    const bool hadRecord = m_HasRecord;
    const quint64 stampBefore = m_Stamp;
    if (!SeekKey("=", values))
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const int index = m_OrderIndexes[static_cast<size_t>(i)];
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
    QStringList order;
    for (int i : m_OrderIndexes)
        order.append(Quote(FieldAt(i).name));
    const QString sql = m_SelectSql + WhereClause(Quote(FieldAt(index).name) + QLatin1String(" = ?"))
                        + QLatin1String(" ORDER BY ") + order.join(u',') + QLatin1String(" LIMIT 1");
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
    const QString column = Quote(FieldAt(index).name);
    QString text = column;
    switch (FieldAt(index).type) {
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
    const QString contains = QStringLiteral("mirta_contains(%1, ?)").arg(text);
    QStringList order;
    for (int i : m_OrderIndexes)
        order.append(Quote(FieldAt(i).name));
    const QString orderBy = QLatin1String(" ORDER BY ") + order.join(u',') + QLatin1String(" LIMIT 1");
    auto found = [&](Statement& statement) {
        if (!statement.Step())
            return false;
        ReadRow(statement);
        m_Bof = m_Eof = false;
        return true;
    };
    if (!m_HasRecord) {
        Statement statement = m_Store.Prepare(m_SelectSql + WhereClause(contains) + orderBy);
        statement.BindText(BindRangeAndFilter(statement), part);
        return found(statement);
    }
    // Level by level after the current key, as Next reads (see ReadAfter): the deepest level holds the nearest
    // records, so the first level that finds one gives the next match in key order.
    const std::vector<QVariant> current = m_Values;
    for (int level = static_cast<int>(m_OrderIndexes.size()) - 1; level >= 0; --level) {
        QStringList conditions;
        for (int i = 0; i <= level; ++i)
            conditions.append(Quote(FieldAt(m_OrderIndexes[static_cast<size_t>(i)]).name)
                              + (i < level ? QStringLiteral(" = ?") : QStringLiteral(" > ?")));
        conditions.append(contains);
        Statement statement =
            m_Store.Prepare(m_SelectSql + WhereClause(conditions.join(QLatin1String(" AND "))) + orderBy);
        int position = BindRangeAndFilter(statement);
        for (int i = 0; i <= level; ++i) {
            const int key = m_OrderIndexes[static_cast<size_t>(i)];
            BindTyped(statement, position++, key, current[static_cast<size_t>(key)]);
        }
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
    Statement statement = m_Store.Prepare(m_SqlById);
    statement.BindInt(1, id);
    if (!statement.Step())
        return false;
    ReadRow(statement);
    return true;
}

void TableCursor::Refresh()
{
    if (m_State != State::Browse || !m_HasRecord || IsCurrent())
        return;
    if (!LoadById(Bookmark()))
        First();
}

qint64 TableCursor::Bookmark() const
{
    return m_HasRecord ? m_Values[static_cast<size_t>(m_IdIndex)].toLongLong() : 0;
}

bool TableCursor::GotoBookmark(qint64 id)
{
    if (m_State != State::Browse)
        Cancel();
    if (id <= 0)
        return false;
    if (!(id == Bookmark() && IsCurrent()) && !LoadById(id))
        return false;
    m_Bof = m_Eof = false;
    return true;
}

// --- writes ------------------------------------------------------------------------------------------------------

void TableCursor::Append()
{
    RequireWritable("добавление");
    if (m_State != State::Browse)
        Cancel();
    m_Saved.swap(m_Values);
    m_SavedHasRecord = m_HasRecord;
    m_SavedStamp = m_Stamp;
    m_Values = m_EmptyRecord;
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
        const bool autoId = m_Values[static_cast<size_t>(m_IdIndex)].toLongLong() == 0;
        Statement statement = m_Store.Prepare(autoId ? m_SqlInsertAutoId : m_SqlInsert);
        int position = 1;
        for (int i = 0; i < FieldCount(); ++i) {
            if (!(autoId && i == m_IdIndex)) {
                BindTyped(statement, position++, i, m_Values[static_cast<size_t>(i)]);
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
            if (m_Values[static_cast<size_t>(i)] != m_Saved[static_cast<size_t>(i)])
                changed.push_back(i);
            exact = exact && ReadsBackAsWritten(i, m_Values[static_cast<size_t>(i)]);
        }
        if (!changed.empty())
            UpdateFields(changed);
    } else {
        Statement statement = m_Store.Prepare(m_SqlUpdate);
        for (int i = 0; i < FieldCount(); ++i) {
            BindTyped(statement, i + 1, i, m_Values[static_cast<size_t>(i)]);
            exact = exact && ReadsBackAsWritten(i, m_Values[static_cast<size_t>(i)]);
        }
        statement.BindInt(FieldCount() + 1, m_EditId);
        statement.Step();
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
    QString& sql = m_SqlUpdateFields[fields];
    if (sql.isEmpty()) {
        QStringList assignments;
        for (int i : fields)
            assignments.append(Quote(FieldAt(i).name) + QLatin1String("=?"));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE \"ID\"=?").arg(m_QuotedTable, assignments.join(u','));
    }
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
        Cancel();
        return;
    }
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

void TableCursor::EmptyTable()
{
    RequireWritable("очистка");
    Cancel();
    m_Store.Exec(QStringLiteral("DELETE FROM %1").arg(m_QuotedTable));
    ClearPosition();
    m_Bof = m_Eof = true;
}
