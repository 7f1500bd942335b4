/*
 * Presents the organisations list cursor to Qt views as a four-column read-only table. The
 * constructor finds once where each shown column, and the ID field, sits in the cursor's field
 * list. Rows are fetched on demand through CursorRows, which keeps at most kMaxBlocks blocks.
 * Refresh must follow any change to the cursor's filter or records, so that views drop their rows
 * and the count is read again.
 */
#include "directories/OrganisationListModel.h"

#include <array>

namespace {
struct Column
{
    const char* field;
    const char* title;
};

// The position in this array is the model's column number: data and headerData index it by column
// or section, and the constructor builds m_ColumnFieldIndex in the same order.
const std::array<Column, 4> kColumns{{
    {"NAMEU", "Наименование/ФИО"},
    {"BIK_B", "БИК/SWIFT"},
    {"ACC_B", "Счет"},
    {"ND", "ИНН"},
}};
} // namespace

OrganisationListModel::OrganisationListModel(TableCursor& cursor, QObject* parent)
    : QAbstractTableModel(parent), m_Cursor(cursor), m_Rows(cursor, kMaxBlocks)
{
    const QStringList names = cursor.FieldNames();
    for (const Column& column : kColumns)
        m_ColumnFieldIndex.push_back(static_cast<int>(names.indexOf(QLatin1String(column.field))));
    m_IdIndex = static_cast<int>(names.indexOf(QLatin1String("ID")));
}

void OrganisationListModel::Refresh()
{
    // The cache is cleared inside the reset bracket, so attached views drop their rows and
    // selection before the new count is read.
    beginResetModel();
    m_Rows.Reset();
    endResetModel();
}

int OrganisationListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so only the invisible root has rows.
    return parent.isValid() ? 0 : m_Rows.Count();
}

int OrganisationListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(kColumns.size());
}

const TableCursor::Record* OrganisationListModel::RecordAt(int row) const
{
    return m_Rows.At(row);
}

qint64 OrganisationListModel::BookmarkAt(int row) const
{
    const TableCursor::Record* record = RecordAt(row);
    // Reads the ID field of the cached record; when RecordAt yields no record for the row, 0 is
    // returned.
    return record ? record->at(static_cast<size_t>(m_IdIndex)).toLongLong() : 0;
}

int OrganisationListModel::CurrentRow() const
{
    // RowOf gives the cursor's position in the filtered order. A value outside 0..Count()-1 maps
    // to -1; for example, 10 when only 10 rows are counted.
    const qint64 row = m_Cursor.RowOf();
    return row >= 0 && row < m_Rows.Count() ? static_cast<int>(row) : -1;
}

QVariant OrganisationListModel::data(const QModelIndex& index, int role) const
{
    // Only display text is served, and the column check keeps the m_ColumnFieldIndex lookup within
    // its four entries.
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= columnCount())
        return {};
    const TableCursor::Record* record = RecordAt(index.row());
    if (!record)
        return {};
    return record->at(static_cast<size_t>(m_ColumnFieldIndex[static_cast<size_t>(index.column())])).toString();
}

QVariant OrganisationListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and out-of-range sections go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kColumns[static_cast<size_t>(section)].title);
}
