#include "exchange/ImportMapping.h"

#include "exchange/dbf/DbfFile.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"
#include "store/TableDictionary.h"

#include <stdexcept>

namespace {
constexpr int kTables = 6;

const TableDef& Table(int index)
{
    const QString name = index == 0 ? QString::fromLatin1(kMessageTable) : ParticipantTable(index - 1);
    const TableDef* def = FindTable(name);
    if (!def)
        throw std::logic_error("message table missing from the dictionary");
    return *def;
}

// Fields of the store's own bookkeeping, never taken from a file: the record's key and the links that the import
// sets itself.
bool IsOwnField(const QString& name)
{
    static const QStringList kOwn{QStringLiteral("ID"),   QStringLiteral("IDU0"), QStringLiteral("IDU1"),
                                  QStringLiteral("IDU2"), QStringLiteral("IDU3"), QStringLiteral("IDU4")};
    return kOwn.contains(name);
}

// The place of the field of exactly this name, -1 when the table has none.
int FieldPosition(const TableDef& table, const QString& name)
{
    for (size_t i = 0; i < table.fields.size(); ++i) {
        if (table.fields[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace

bool ImportMapping::HasField(const TableDef& table, const QString& name)
{
    return FieldPosition(table, name) >= 0;
}

ImportMapping::ImportMapping(const DbfFile& file)
{
    m_Refusal = true;
    for (int i = 0; i < file.FieldCount(); ++i) {
        const QString name = file.FieldName(i);
        if (name == QLatin1String("VO"))
            m_Refusal = false;
        if (name == QLatin1String("NUMB_P"))
            m_NumberField = i;
        if (name == QLatin1String("DATE_P"))
            m_DateField = i;
        if (IsOwnField(name) || name == QLatin1String("NUMB_P") || name == QLatin1String("DATE_P")
            || name == QLatin1String("ACTION"))
            continue;
        for (int table = 0; table < kTables; ++table) {
            if (const int column = FieldPosition(Table(table), name); column >= 0) {
                m_Targets.push_back({i, table, column});
                break;
            }
        }
    }
    if (m_Refusal) {
        const TableDef& payer = Table(1);
        for (int i = 0; i < file.FieldCount(); ++i) {
            const QString name = file.FieldName(i);
            const QString target = name == QLatin1String("MK") ? QStringLiteral("RESRV0") : name + u'0';
            if (const int column = FieldPosition(payer, target); column >= 0 && !IsOwnField(target))
                m_Targets.push_back({i, 1, column});
        }
    }
    // A blank field of the file reads as its field's empty value, which a new record holds already; only a target
    // that overwrites another's value must be set, blank or not, since the last of them wins.
    for (size_t i = 0; i < m_Targets.size(); ++i) {
        for (size_t j = i + 1; j < m_Targets.size(); ++j) {
            if (m_Targets[j].table == m_Targets[i].table && m_Targets[j].column == m_Targets[i].column)
                m_Targets[j].evenBlank = true;
        }
    }
}

void ImportMapping::ImportRecord(const DbfFile& file, const Tables& tables, bool keepNumbers, const QDate& today) const
{
    PostNewMessage(tables,
                   [&](const std::array<TableCursor*, kTables>& cursors) { Fill(file, cursors, keepNumbers, today); });
}

void ImportMapping::AppendRecord(const DbfFile& file, const Tables& tables, bool keepNumbers, const QDate& today) const
{
    AppendNewMessage(
        tables, [&](const std::array<TableCursor*, kTables>& cursors) { Fill(file, cursors, keepNumbers, today); });
}

void ImportMapping::Fill(const DbfFile& file,
                         const std::array<TableCursor*, kTables>& cursors,
                         bool keepNumbers,
                         const QDate& today) const
{
    TableCursor& message = *cursors[0];
    // A value that does not fit its field (a letter in a number, a date that is none) throws here.
    for (const Target& target : m_Targets) {
        if (target.evenBlank || !file.IsBlank(target.fileField))
            cursors[static_cast<size_t>(target.table)]->Field(target.column).SetAsVariant(file.Value(target.fileField));
    }
    if (keepNumbers && m_NumberField >= 0)
        message.Field(QStringLiteral("NUMB_P")).SetAsVariant(file.Value(m_NumberField));
    else
        message.Field(QStringLiteral("NUMB_P")).SetAsInteger(0);
    if (keepNumbers && m_DateField >= 0)
        message.Field(QStringLiteral("DATE_P")).SetAsVariant(file.Value(m_DateField));
    else
        message.Field(QStringLiteral("DATE_P")).SetAsDate(today);
    message.Field(QStringLiteral("ACTION")).SetAsString(QStringLiteral("1"));
    if (m_Refusal)
        message.Field(QStringLiteral("VO")).SetAsString(QStringLiteral("0000"));
}
