/*
 * Writes a table's records straight through SQLite statements prepared once and kept for the
 * appender's life. The constructor looks up the table's definition, builds the statement texts,
 * and opens a TableCursor in insert state that is used only to convert values the typed setters
 * cannot take. The setters fill m_Values, one Value per field. Insert, InsertOrReplace, Holds and
 * Undo then bind from m_Values, with every text encoded into one shared UTF-8 buffer that SQLite
 * reads in place. Statements are prepared lazily into slots, one per kind or per field, and all of
 * them are finalised in the destructor.
 */
#include "store/RecordAppender.h"

#include "common/Dates.h"
#include "store/KeyedStore.h"
#include "store/KeysetSql.h"
#include "store/StoreError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace {
// The most a date's text takes: "yyyy-MM-dd", or less for a year out of four digits.
constexpr size_t kDateRoom = 16;

// Writes the text as UTF-8 from `out` and returns the end: at most three bytes for each UTF-16 unit. Qt's own
// encoder takes a text with surrogates, so that a pair or a lone one is written as everywhere else.
char* AppendUtf8(char* out, QStringView text)
{
    // Kept so that, at a surrogate, the whole text can be encoded again from the start over what
    // was already written.
    char* const begin = out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Worked example: U+00E9 is below 0x800, so it becomes the two bytes 0xC0|3 = 0xC3 and
        // 0x80|0x29 = 0xA9.
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            // The bytes written so far are dropped, and Qt encodes the whole text; a pair takes
            // four bytes for two units, which stays within the three bytes per unit that Room
            // reserves.
            const QByteArray utf8 = text.toUtf8();
            std::memcpy(begin, utf8.constData(), static_cast<size_t>(utf8.size()));
            return begin + utf8.size();
        } else {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // The caller takes the length as the distance between this end and its own start pointer.
    return out;
}

bool IsInteger(FieldType type)
{
    return type == FieldType::Int16 || type == FieldType::Int32;
}

bool IsReal(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Currency;
}
} // namespace

// The converter is built after m_Def, and it throws when the table is unknown, so m_Def is never
// used while null.
RecordAppender::RecordAppender(KeyedStore& store, const QString& table)
    : m_Store(store), m_Def(FindTable(table)), m_Converter(store, table)
{
    // The cursor has found the table or thrown.
    m_Table = KeysetSql::Quote(m_Def->name);
    // The position of ID decides which statement Insert uses. ID is left out of the auto-ID insert
    // and of the update that InsertOrReplace runs.
    m_IdIndex = m_Def->FieldIndex(QStringLiteral("ID"));
    for (const FieldDef& field : m_Def->fields)
        m_Columns.append(KeysetSql::Quote(field.name));
    m_Statements = KeysetSql::ForRecords(m_Table, m_Columns, m_IdIndex);
    // Date fields start at the zero date, not at a null QDate, so a cleared field binds the same
    // text as SetDate does for an invalid date.
    for (const FieldDef& field : m_Def->fields) {
        Value empty;
        if (field.type == FieldType::Date)
            empty.date = ZeroDate();
        m_Empty.push_back(empty);
    }
    m_Values = m_Empty;
    m_ZeroDate = ZeroDate();
    // The zero date's text is encoded once. Bind compares each date with m_ZeroDate and binds
    // these bytes directly instead of formatting them again.
    m_ZeroDateText = DateToStoreText(m_ZeroDate).toUtf8();
    const size_t count = m_Def->fields.size();
    // Each slot stays null until its first use. All the slots are finalised in the destructor, and
    // finalising a null statement does nothing in SQLite.
    m_Holds.assign(count, nullptr);
    m_Largest.assign(count, nullptr);
    m_Replace.assign(count, nullptr);
    // Puts the converter into insert state so that its fields can be set. It is never posted, so
    // nothing it holds reaches the table.
    m_Converter.Append();
}

RecordAppender::~RecordAppender()
{
    // Slots never prepared are still null here, which sqlite3_finalize accepts.
    for (sqlite3_stmt* statement : {m_Insert, m_InsertWithId, m_Undo})
        sqlite3_finalize(statement);
    for (const auto* list : {&m_Holds, &m_Largest, &m_Replace}) {
        for (sqlite3_stmt* statement : *list)
            sqlite3_finalize(statement);
    }
}

void RecordAppender::Clear()
{
    // The copied empty texts share their data, so a clear costs no text copies.
    m_Values = m_Empty;
}

void RecordAppender::SetText(int field, const QString& value)
{
    const FieldDef& def = m_Def->fields[static_cast<size_t>(field)];
    // Any field that is not text takes the cursor's conversion, for example a text written into a
    // date field.
    if (def.type != FieldType::Text)
        return SetConverted(field, value);
    QString& text = m_Values[static_cast<size_t>(field)].text;
    // Most texts fit as they are and are shared, not copied.
    if ((def.width <= 0 || value.size() <= def.width) && (value.isEmpty() || value.back() != u' ')) {
        text = value;
        return;
    }
    // Worked example: "abcdefg " with width 5 is cut to 5 units, ending in 'e', which gives
    // "abcde". "ab   " with width 10 keeps 5 units, and the blanks are stripped to give "ab".
    qsizetype size = def.width > 0 ? std::min<qsizetype>(value.size(), def.width) : value.size();
    while (size > 0 && value[size - 1] == u' ')
        --size;
    text = value.left(size);
}

void RecordAppender::SetInteger(int field, qint64 value)
{
    const FieldType type = m_Def->fields[static_cast<size_t>(field)].type;
    // Int16 allows -32768 to 32767; any other type uses the qint32 range. For a type that is not
    // an integer the limit does not matter, because IsInteger sends the value to SetConverted
    // anyway.
    const qint64 limit =
        type == FieldType::Int16 ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
    // A number out of the field's range is refused by the cursor, in its words.
    if (!IsInteger(type) || value > limit || value < -limit - 1)
        return SetConverted(field, value);
    m_Values[static_cast<size_t>(field)].integer = value;
}

void RecordAppender::SetFloat(int field, double value)
{
    // NaN and infinities, like numbers meant for other field types, are left to the cursor's
    // conversion.
    if (!IsReal(m_Def->fields[static_cast<size_t>(field)].type) || !std::isfinite(value))
        return SetConverted(field, value);
    m_Values[static_cast<size_t>(field)].real = value;
}

void RecordAppender::SetDate(int field, const QDate& value)
{
    if (m_Def->fields[static_cast<size_t>(field)].type != FieldType::Date)
        return SetConverted(field, value);
    // An invalid date is held as the zero date, the same value a cleared field holds.
    m_Values[static_cast<size_t>(field)].date = value.isValid() ? value : ZeroDate();
}

void RecordAppender::SetVariant(int field, const QVariant& value)
{
    // Only these four exact types take a typed path. An int (QMetaType::Int), for example, goes
    // through SetConverted rather than SetInteger.
    switch (value.typeId()) {
    case QMetaType::QString:
        // Reads the QString held in the variant in place instead of asking the variant to convert
        // it.
        return SetText(field, *static_cast<const QString*>(value.constData()));
    case QMetaType::LongLong:
        return SetInteger(field, value.toLongLong());
    case QMetaType::Double:
        return SetFloat(field, value.toDouble());
    case QMetaType::QDate:
        return SetDate(field, value.toDate());
    default:
        return SetConverted(field, value);
    }
}

void RecordAppender::SetConverted(int field, const QVariant& value)
{
    // The converter's setter decides whether the value fits. If it throws, the held value has not
    // been touched yet, so the field keeps what it had.
    FieldRef converted = m_Converter.Field(field);
    converted.SetAsVariant(value);
    // The value is read back from the converter so that the held value is exactly what a cursor
    // would store.
    const QVariant normal = converted.AsVariant();
    Value& held = m_Values[static_cast<size_t>(field)];
    // The field's type selects the one Value member that Bind reads for that type.
    switch (converted.Type()) {
    case FieldType::Text:
        held.text = normal.toString();
        break;
    case FieldType::Int16:
    case FieldType::Int32:
        held.integer = normal.toLongLong();
        break;
    case FieldType::Float:
    case FieldType::Currency:
        held.real = normal.toDouble();
        break;
    case FieldType::Date:
        held.date = normal.toDate();
        break;
    }
}

const QString& RecordAppender::Text(int field) const
{
    return m_Values[static_cast<size_t>(field)].text;
}

qint64 RecordAppender::Integer(int field) const
{
    return m_Values[static_cast<size_t>(field)].integer;
}

QDate RecordAppender::Date(int field) const
{
    return m_Values[static_cast<size_t>(field)].date;
}

// Worked example: a text of 10 UTF-16 units reserves 30 bytes and a date reserves 16. Numbers
// reserve nothing, since they are bound as numbers.
size_t RecordAppender::Room(int field) const
{
    switch (m_Def->fields[static_cast<size_t>(field)].type) {
    case FieldType::Text:
        // UTF-8 takes at most three bytes for a UTF-16 unit.
        return 3 * static_cast<size_t>(m_Values[static_cast<size_t>(field)].text.size());
    case FieldType::Date:
        return kDateRoom;
    default:
        return 0;
    }
}

// Texts are written into the shared buffer and bound SQLITE_STATIC, so the buffer must not move or
// change until the statement has run and been reset.
void RecordAppender::Bind(sqlite3_stmt* statement, int position, int field, char*& out) const
{
    const Value& value = m_Values[static_cast<size_t>(field)];
    auto bindText = [&](const QString& text) {
        char* const begin = out;
        out = AppendUtf8(out, text);
        sqlite3_bind_text(statement, position, begin, static_cast<int>(out - begin), SQLITE_STATIC);
    };
    switch (m_Def->fields[static_cast<size_t>(field)].type) {
    case FieldType::Text:
        bindText(value.text);
        break;
    case FieldType::Int16:
    case FieldType::Int32:
        sqlite3_bind_int64(statement, position, value.integer);
        break;
    case FieldType::Float:
    case FieldType::Currency:
        sqlite3_bind_double(statement, position, value.real);
        break;
    case FieldType::Date:
        // Only dates other than the zero date are formatted, and their text fits within kDateRoom.
        if (value.date == m_ZeroDate)
            sqlite3_bind_text(statement, position, m_ZeroDateText.constData(), static_cast<int>(m_ZeroDateText.size()),
                              SQLITE_STATIC);
        else
            bindText(DateToStoreText(value.date));
        break;
    }
}

// The room of every field is summed first, so one Utf8Room call covers the whole record. Growing
// the buffer halfway through would move bytes that earlier fields are already bound to.
int RecordAppender::BindRecord(sqlite3_stmt* statement, bool withId)
{
    const int count = static_cast<int>(m_Def->fields.size());
    size_t room = 0;
    for (int i = 0; i < count; ++i)
        room += Room(i);
    char* out = Utf8Room(room);
    // Worked example: 5 fields with ID at index 0 and withId false bind fields 1 to 4 at positions
    // 1 to 4 and return 5, where InsertOrReplace binds the ID.
    int position = 1;
    for (int i = 0; i < count; ++i) {
        if (withId || i != m_IdIndex)
            Bind(statement, position++, i, out);
    }
    return position;
}

void RecordAppender::BindOne(sqlite3_stmt* statement, int position, int field)
{
    char* out = Utf8Room(Room(field));
    Bind(statement, position, field, out);
}

char* RecordAppender::Utf8Room(size_t size)
{
    // Grown, never shrunk: the statement bound last has run and been reset before the next one binds. Never empty,
    // since SQLite takes an empty text at no address for NULL.
    if (m_Utf8.size() < size || m_Utf8.empty())
        m_Utf8.resize(std::max({size, 2 * m_Utf8.size(), size_t(256)}));
    return m_Utf8.data();
}

sqlite3_stmt* RecordAppender::Prepared(sqlite3_stmt*& slot, const QString& sql)
{
    // Each statement is prepared once with SQLITE_PREPARE_PERSISTENT and kept in its slot. A
    // failed prepare leaves the slot null, so a later call prepares again, and the failure is
    // handed to the store's Fail.
    if (!slot) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(m_Store.Handle(), utf8.constData(), static_cast<int>(utf8.size()),
                               SQLITE_PREPARE_PERSISTENT, &slot, nullptr)
            != SQLITE_OK) {
            slot = nullptr;
            m_Store.Fail({});
        }
    }
    return slot;
}

void RecordAppender::Run(sqlite3_stmt* statement)
{
    // The store's statement reports a failure as every other write does, and resets the statement after it.
    Statement(statement, &m_Store).Step();
}

bool RecordAppender::Holds(int field)
{
    sqlite3_stmt* statement = m_Holds[static_cast<size_t>(field)];
    if (!statement) {
        const QString column = KeysetSql::Quote(m_Def->fields[static_cast<size_t>(field)].name);
        // Builds one existence query per field, an equality on that column limited to one row, and
        // keeps it for later calls.
        statement = Prepared(m_Holds[static_cast<size_t>(field)], KeysetSql::Exists(m_Table)
                                                                      + KeysetSql::Where({KeysetSql::Equals(column)})
                                                                      + KeysetSql::LimitOne());
    }
    BindOne(statement, 1, field);
    // Wrapping the kept statement in a Statement steps it and reports failures as other reads do.
    // True as soon as one matching row exists.
    Statement query(statement, &m_Store);
    return query.Step();
}

qint64 RecordAppender::Largest(int field)
{
    sqlite3_stmt* statement = m_Largest[static_cast<size_t>(field)];
    if (!statement) {
        const QStringList column = {KeysetSql::Quote(m_Def->fields[static_cast<size_t>(field)].name)};
        statement =
            Prepared(m_Largest[static_cast<size_t>(field)],
                     KeysetSql::Select(column, m_Table) + KeysetSql::OrderBy(column, true) + KeysetSql::LimitOne());
    }
    Statement query(statement, &m_Store);
    return query.Step() ? query.ColumnInt(0) : 0;
}

qint64 RecordAppender::Insert()
{
    // An ID of 0 means none was given: the auto-ID insert leaves ID out, and the ID the database
    // picks is read back afterwards. Each case keeps its own statement.
    const bool withId = m_Values[static_cast<size_t>(m_IdIndex)].integer != 0;
    sqlite3_stmt*& slot = withId ? m_InsertWithId : m_Insert;
    if (!slot)
        Prepared(slot, withId ? m_Statements.insert : m_Statements.insertAutoId);
    BindRecord(slot, withId);
    Run(slot);
    return withId ? m_Values[static_cast<size_t>(m_IdIndex)].integer : m_Store.LastInsertId();
}

qint64 RecordAppender::InsertOrReplace(int key)
{
    const QString keyColumn = KeysetSql::Quote(m_Def->fields[static_cast<size_t>(key)].name);
    const QString idColumn = KeysetSql::Quote(m_Def->fields[static_cast<size_t>(m_IdIndex)].name);
    qint64 id = 0;
    {
        // Finds the first match in key-then-ID order. This query is prepared through the store on
        // each call rather than kept in a slot.
        Statement first =
            m_Store.Prepare(KeysetSql::Select({idColumn}, m_Table) + KeysetSql::Where({KeysetSql::Equals(keyColumn)})
                            + KeysetSql::OrderBy({keyColumn, idColumn}, false) + KeysetSql::LimitOne());
        BindOne(first.Handle(), 1, key);
        if (first.Step())
            id = first.ColumnInt(0);
    }
    // When no record matches, id stays 0 and the record is added as new.
    if (id == 0)
        return Insert();
    sqlite3_stmt* statement = m_Replace[static_cast<size_t>(key)];
    if (!statement) {
        // The replacement sets every column but ID, so the record found keeps its ID and every
        // other field takes the held value; the ID held in the appender is ignored.
        QStringList columns = m_Columns;
        columns.removeAt(m_IdIndex);
        statement = Prepared(m_Replace[static_cast<size_t>(key)], KeysetSql::UpdateById(m_Table, columns));
    }
    const int last = BindRecord(statement, false);
    // The found ID is bound after the last field, at the position BindRecord returns.
    sqlite3_bind_int64(statement, last, id);
    Run(statement);
    return id;
}

bool RecordAppender::Undo(qint64 id)
{
    // Outside a transaction the statement would start one of its own, which no longer holds the record.
    if (sqlite3_get_autocommit(m_Store.Handle()) != 0)
        return false;
    // Kept in m_Undo for later calls.
    Prepared(m_Undo, m_Statements.deleteById);
    sqlite3_bind_int64(m_Undo, 1, id);
    Run(m_Undo);
    return true;
}
