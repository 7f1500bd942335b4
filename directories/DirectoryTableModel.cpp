/*
 * Mirrors one store table in a Qt table model. A cursor in the chosen key order is read into row
 * copies, each kept with its bookmark, and the view reads only those copies. Edits, appends and
 * deletions go through the cursor inside RunGuarded. Afterwards the affected row, or the whole
 * copy, is read again, so the copies follow what the table holds. Columns map to fields by name,
 * ignoring case, and flag columns carry check states instead of text.
 */
#include "directories/DirectoryTableModel.h"

#include "common/Guard.h"
#include "store/TableCursor.h"

#include <algorithm>

DirectoryTableModel::DirectoryTableModel(
    KeyedStore& store, const QString& table, const QString& keyOrder, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_Cursor(std::make_unique<TableCursor>(store, table)), m_Columns(std::move(columns))
{
    // The key order must be set before the first read, because Reload walks the cursor from First
    // in that order and row positions follow it.
    m_Cursor->SetIndexFieldNames(keyOrder);
    // The field names are captured once, and Value finds a field's position in each row copy
    // through this list.
    m_FieldNames = m_Cursor->FieldNames();
    Reload();
}

DirectoryTableModel::~DirectoryTableModel() = default;

QVariantList DirectoryTableModel::ReadCurrent() const
{
    QVariantList values;
    for (int i = 0; i < m_Cursor->FieldCount(); ++i)
        values.append(m_Cursor->Field(i).AsVariant());
    return values;
}

void DirectoryTableModel::Reload()
{
    beginResetModel();
    m_Ids.clear();
    m_Rows.clear();
    for (m_Cursor->First(); !m_Cursor->Eof(); m_Cursor->Next()) {
        // The bookmark at the same index as the row is how setData and DeleteRecord find the
        // record again after the cursor has moved.
        m_Ids.push_back(m_Cursor->Bookmark());
        m_Rows.push_back(ReadCurrent());
    }
    endResetModel();
}

int DirectoryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_Rows.size());
}

int DirectoryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_Columns.size());
}

QVariant DirectoryTableModel::Value(int row, const QString& field) const
{
    if (row < 0 || row >= rowCount())
        return {};
    for (qsizetype i = 0; i < m_FieldNames.size(); ++i) {
        // Names compare ignoring case, so "nameu" finds "NAMEU". An unknown field gives an invalid
        // variant, as a row out of range does.
        if (m_FieldNames[i].compare(field, Qt::CaseInsensitive) == 0)
            return m_Rows[static_cast<size_t>(row)][i];
    }
    return {};
}

int DirectoryTableModel::FindRow(const QString& field, const QVariant& value) const
{
    for (int row = 0; row < rowCount(); ++row) {
        // This is a linear scan through Value that uses QVariant equality.
        if (Value(row, field) == value)
            return row;
    }
    return -1;
}

QVariant DirectoryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Column& column = m_Columns[static_cast<size_t>(index.column())];
    const QVariant value = Value(index.row(), column.field);
    if (column.flag) {
        if (role == Qt::CheckStateRole)
            return value.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value.toString();
    return {};
}

QVariant DirectoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return m_Columns[static_cast<size_t>(section)].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DirectoryTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && m_Editable)
        flags |= m_Columns[static_cast<size_t>(index.column())].flag ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool DirectoryTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !m_Editable)
        return false;
    const Column& column = m_Columns[static_cast<size_t>(index.column())];
    QVariant stored = value;
    if (column.flag) {
        if (role != Qt::CheckStateRole)
            return false;
        // A check from the view arrives as Qt::Checked (2) and is stored as 1; any other state is
        // stored as 0.
        stored = value.toInt() == Qt::Checked ? 1 : 0;
    } else if (role != Qt::EditRole) {
        return false;
    }
    const qint64 id = m_Ids[static_cast<size_t>(index.row())];
    const bool posted = RunGuarded([&] {
        // The bookmark was taken at the last read. If the record can no longer be reached, nothing
        // is written.
        if (!m_Cursor->GotoBookmark(id))
            return;
        m_Cursor->Edit();
        try {
            m_Cursor->Field(column.field).SetAsVariant(stored);
            m_Cursor->Post();
        } catch (...) {
            // Cancel takes the cursor out of edit state before the error goes on to RunGuarded.
            m_Cursor->Cancel();
            throw;
        }
    });
    // The row is read back whether or not the post succeeded, so a refused value is replaced by
    // what the table holds.
    if (m_Cursor->GotoBookmark(id))
        m_Rows[static_cast<size_t>(index.row())] = ReadCurrent();
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return posted;
}

int DirectoryTableModel::AddRecord()
{
    qint64 id = 0;
    if (!RunGuarded([&] {
            m_Cursor->Append();
            m_Cursor->Post();
            id = m_Cursor->Bookmark();
        })) {
        return -1;
    }
    // Reload puts the new record at its key-order position. Its row is therefore found by the
    // bookmark taken right after Post rather than assumed to be the last one.
    Reload();
    const auto found = std::find(m_Ids.begin(), m_Ids.end(), id);
    return found == m_Ids.end() ? -1 : static_cast<int>(found - m_Ids.begin());
}

bool DirectoryTableModel::DeleteRecord(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    const qint64 id = m_Ids[static_cast<size_t>(row)];
    const bool done = RunGuarded([&] {
        if (m_Cursor->GotoBookmark(id))
            m_Cursor->Delete();
    });
    // The model reloads even when the delete failed, which keeps the copies in line with the
    // table.
    Reload();
    return done;
}
