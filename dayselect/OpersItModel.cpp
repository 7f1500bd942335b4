/*
 * Presents a cursor's rows as a 27-column grid, whose column order and titles are fixed here and
 * do not follow the cursor's field order. The constructor looks up each field's position by name
 * once. data() then reads the cached record CursorRows yields for a row and formats its dates and
 * amounts, and the rule's row colour becomes the background. Refresh and SetDetached wrap the
 * cache reset in beginResetModel and endResetModel, so attached views drop their indexes and ask
 * for the count again.
 */
#include "dayselect/OpersItModel.h"

#include "common/Dates.h"

#include <QBrush>
#include <QColor>
#include <QLocale>
#include <array>

namespace {
struct Column
{
    const char* field;
    const char* title; // nullptr: the field name is the title
};

// The position in this array is the grid column; ColumnField and headerData read it by that
// position.
const std::array<Column, 27> kColumns{{
    {"Group", "Группа"},
    {"VO", "Код ВО"},
    {"DOP_V", "Доп.коды"},
    {"DATA", "Дата операции"},
    {"SUME", "Сумма (руб.)"},
    {"SUM", "Сумма (вал.)"},
    {"CURREN", "Валюта"},
    {"METAL", "Метал.код"},
    {"PRIM_1", "Назначение платежа"},
    {"PRIZ6001", "Необычные коды"},
    {"B_PAYER", "Плат.тип"},
    {"B_RECIP", "Получ.тип"},
    {"DESCR_1", "Доп. информация"},
    {"TU0", nullptr},
    {"PRU0", nullptr},
    {"NAMEU0", "Плательщик"},
    {"ND0", "ИНН плательщика"},
    {"GR0", "Дата регистрации"},
    {"ACC_B0", "Счет плательщика"},
    {"BIK_B0", "БИК плательщика"},
    {"TU3", nullptr},
    {"PRU3", nullptr},
    {"NAMEU3", "Наименование получателя"},
    {"ND3", "ИНН получателя"},
    {"GR3", "Дата рег. получателя"},
    {"ACC_B3", "Счет получателя"},
    {"BIK_B3", "БИК получателя"},
}};
} // namespace

QVariant RowColor(qint64 value)
{
    // Beyond 0xRRGGBB lie the older program's system colours, its "clWindow" (0xFF000005, stored signed) among
    // them, which rules carried over from it still hold: read as colours they paint a row black.
    if (value <= 0 || value > 0xFFFFFF)
        return {};
    // The stored value carries no alpha byte, so full opacity is set: 0x00FF00 becomes an opaque
    // green.
    return QBrush(QColor::fromRgb(static_cast<QRgb>(value) | 0xFF000000u));
}

OpersItModel::OpersItModel(TableCursor& cursor, QObject* parent)
    : QAbstractTableModel(parent), m_Cursor(cursor), m_Rows(cursor, kMaxBlocks)
{
    const QStringList names = cursor.FieldNames();
    // m_ColumnFieldIndex maps each grid column to the cursor's field position, so data() indexes
    // the record directly.
    for (const Column& column : kColumns)
        m_ColumnFieldIndex.push_back(static_cast<int>(names.indexOf(QLatin1String(column.field))));
    m_IdIndex = static_cast<int>(names.indexOf(QLatin1String("ID")));
    m_ColorIndex = static_cast<int>(names.indexOf(QLatin1String("Color")));
}

void OpersItModel::Refresh()
{
    beginResetModel();
    m_Rows.Reset();
    endResetModel();
}

void OpersItModel::SetDetached(bool detached)
{
    beginResetModel();
    // While detached, rowCount reports 0 and data and BookmarkAt return nothing, so the view reads
    // no records.
    m_Detached = detached;
    m_Rows.Reset();
    endResetModel();
}

int OpersItModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || m_Detached ? 0 : m_Rows.Count();
}

int OpersItModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(kColumns.size());
}

QString OpersItModel::ColumnField(int column) const
{
    return column >= 0 && column < columnCount() ? QString::fromLatin1(kColumns[static_cast<size_t>(column)].field)
                                                 : QString();
}

qint64 OpersItModel::BookmarkAt(int row) const
{
    if (m_Detached)
        return 0;
    const TableCursor::Record* record = m_Rows.At(row);
    // 0 also means "no document" for a row outside the range or one CursorRows yields no record
    // for.
    return record ? record->at(static_cast<size_t>(m_IdIndex)).toLongLong() : 0;
}

QVariant OpersItModel::data(const QModelIndex& index, int role) const
{
    if (m_Detached || !index.isValid() || index.column() >= columnCount())
        return {};
    const TableCursor::Record* record = m_Rows.At(index.row());
    if (!record)
        return {};
    const QVariant& value = record->at(static_cast<size_t>(m_ColumnFieldIndex[static_cast<size_t>(index.column())]));
    switch (role) {
    case Qt::DisplayRole:
        switch (value.typeId()) {
        case QMetaType::QDate:
            // ZeroDate marks an empty date and shows as a blank cell.
            return value.toDate() == ZeroDate() ? QString() : value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        case QMetaType::Double:
            // Amounts use the Russian locale with two decimals, so 1234.5 shows with its group
            // separator and a decimal comma, as 1 234,50.
            return QLocale(QLocale::Russian).toString(value.toDouble(), 'f', 2);
        default:
            return value.toString();
        }
    case Qt::TextAlignmentRole:
        // Only numeric values align right; dates and text keep the view's default alignment.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        // A highlighted row keeps the highlight: the view paints the selection over this.
        return RowColor(record->at(static_cast<size_t>(m_ColorIndex)).toLongLong());
    default:
        return {};
    }
}

QVariant OpersItModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    const Column& column = kColumns[static_cast<size_t>(section)];
    // A column without a title shows its field name, as TU0 does.
    return QString::fromUtf8(column.title ? column.title : column.field);
}
