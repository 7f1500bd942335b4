/*
 * Shows the register's fixed set of 32 columns over records read through the browsing cursor, and
 * CursorRows fetches and caches them in blocks. Each column is matched to the cursor's field
 * position once, at construction. data formats dates and amounts, gives the status column a
 * picture and colours refusal rows (VO "0000"). Refresh must follow any change to the cursor's
 * view, so the cached rows and the count are read again.
 */
#include "app/RegisterModel.h"

#include "app/StatusPictures.h"
#include "common/Dates.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <array>

namespace {
// A column's field name in the table and its title in the header.
struct Column
{
    const char* field;
    const char* title; // nullptr: the field name is the title
};

// The register's columns, in their order.
const std::array<Column, 32> kColumns{{
    {"STATUS", "Стат"},
    {"NUMB_P", "Номер"},
    {"TERROR", "Т"},
    {"VO", "Оп."},
    {"DATA", "Дата"},
    {"PRIZ_SD", "Признак сделки"},
    {"DATE_P", "Отправка"},
    {"CURREN", "Вал."},
    {"SUME", "Руб. сумма"},
    {"SUM", "Вал. сумма"},
    {"PRIM_1", "Основание"},
    {"DESCR_1", "Доп. информация"},
    {"METAL", "Вал. драг"},
    {"DOP_V", "Дополнительные коды"},
    {"NUMFILE", "Номер файла"},
    {"PRIZ6001", "Необычные коды"},
    {"DATE_S", "Дата выявления"},
    {"ACTION", nullptr},
    {"DESCR_2", nullptr},
    {"PRIM_2", nullptr},
    {"CURREN_CON", "Валюта конверсии"},
    {"SUM_CON", "Сумма конверсии"},
    {"NUM_PAY_D", "Ном. платежки"},
    {"DATE_PAY_D", "Дата платежки"},
    {"REGN", nullptr},
    {"KTU_S", nullptr},
    {"BIK_S", nullptr},
    {"NUMBF_S", nullptr},
    {"BRANCH", nullptr},
    {"KTU_SS", nullptr},
    {"BIK_SS", nullptr},
    {"PART", nullptr},
}};
} // namespace

// The model keeps a reference to the cursor, which must outlive it; CursorRows reads through the
// same cursor and keeps at most kMaxBlocks blocks.
RegisterModel::RegisterModel(TableCursor& cursor, QObject* parent)
    : QAbstractTableModel(parent), m_Cursor(cursor), m_Rows(cursor, kMaxBlocks)
{
    const QStringList names = cursor.FieldNames();
    // Positions are looked up once here, so data relies on the cursor's field list staying as it
    // was at construction.
    for (const Column& column : kColumns)
        m_ColumnFieldIndex.push_back(static_cast<int>(names.indexOf(QLatin1String(column.field))));
    m_IdIndex = static_cast<int>(names.indexOf(QLatin1String("ID")));
    m_StatusIndex = static_cast<int>(names.indexOf(QLatin1String("STATUS")));
    m_VoIndex = static_cast<int>(names.indexOf(QLatin1String("VO")));
}

void RegisterModel::Refresh()
{
    // Wrapping the reset in beginResetModel and endResetModel makes attached views drop their
    // indexes and ask rowCount again.
    beginResetModel();
    m_Rows.Reset();
    endResetModel();
}

int RegisterModel::rowCount(const QModelIndex& parent) const
{
    // A table model has rows only under the invisible root; any valid parent has none.
    return parent.isValid() ? 0 : m_Rows.Count();
}

int RegisterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(kColumns.size());
}

QString RegisterModel::ColumnField(int column) const
{
    // A column outside the range gives an empty field name instead of reading past the array.
    return column >= 0 && column < columnCount() ? QString::fromLatin1(kColumns[static_cast<size_t>(column)].field)
                                                 : QString();
}

// A linear search over the columns; -1 when the field is not shown.
int RegisterModel::ColumnOf(const QString& field) const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (field == QLatin1String(kColumns[static_cast<size_t>(i)].field))
            return i;
    }
    return -1;
}

const TableCursor::Record* RegisterModel::RecordAt(int row) const
{
    return m_Rows.At(row);
}

qint64 RegisterModel::BookmarkAt(int row) const
{
    const TableCursor::Record* record = RecordAt(row);
    // The ID is read from the record CursorRows holds for the row; a row it cannot supply gives 0.
    return record ? record->at(static_cast<size_t>(m_IdIndex)).toLongLong() : 0;
}

bool RegisterModel::IsRefusal(int row) const
{
    const TableCursor::Record* record = RecordAt(row);
    // A refusal is a message whose VO code is "0000".
    return record && record->at(static_cast<size_t>(m_VoIndex)).toString() == QLatin1String("0000");
}

int RegisterModel::RowOfBookmark(qint64 bookmark) const
{
    // A second cursor on the same table finds the row, so the browsing cursor the model reads
    // through keeps its position.
    TableCursor probe(m_Cursor.Store(), m_Cursor.TableName(), true);
    probe.CopyViewOf(m_Cursor);
    if (!probe.GotoBookmark(bookmark))
        return -1;
    const qint64 row = probe.RowOf();
    // The record may lie outside the range; then it is not one of the rows.
    return row >= 0 && row < m_Rows.Count() && BookmarkAt(static_cast<int>(row)) == bookmark ? static_cast<int>(row) : -1;
}

QVariant RegisterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    const TableCursor::Record* record = RecordAt(index.row());
    if (!record)
        return {};
    const int fieldIndex = m_ColumnFieldIndex[static_cast<size_t>(index.column())];
    const QVariant& value = record->at(static_cast<size_t>(fieldIndex));
    const bool statusColumn = fieldIndex == m_StatusIndex;
    switch (role) {
    case Qt::DisplayRole: {
        // The status column shows only its picture, with no text.
        if (statusColumn)
            return {};
        switch (value.typeId()) {
        case QMetaType::QDate:
            // A date equal to ZeroDate shows blank; any other date shows as day.month.year with
            // two-digit day and month.
            return value.toDate() == ZeroDate() ? QString() : value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        case QMetaType::Double:
            // Amounts use the Russian locale with two decimals and a decimal comma, so 1234.5
            // shows as 1 234,50.
            return QLocale(QLocale::Russian).toString(value.toDouble(), 'f', 2);
        default:
            return value.toString();
        }
    }
    case Qt::DecorationRole:
        return statusColumn ? QVariant(StatusPicture(static_cast<int>(value.toLongLong()))) : QVariant();
    case Qt::TextAlignmentRole:
        // Doubles and 64-bit integers are right-aligned; every other value takes the view's
        // default alignment.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        // Refusal messages stand out in the tooltip colour.
        if (record->at(static_cast<size_t>(m_VoIndex)).toString() == QLatin1String("0000"))
            return QApplication::palette().brush(QPalette::ToolTipBase);
        return {};
    case Qt::ForegroundRole:
        // The text colour pairs with the ToolTipBase background so refusal rows stay readable.
        if (record->at(static_cast<size_t>(m_VoIndex)).toString() == QLatin1String("0000"))
            return QApplication::palette().brush(QPalette::ToolTipText);
        return {};
    default:
        return {};
    }
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column& column = kColumns[static_cast<size_t>(section)];
    // Titles are UTF-8 literals; a null title shows the field name itself, such as "ACTION".
    return QString::fromUtf8(column.title ? column.title : column.field);
}
