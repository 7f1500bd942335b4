#include "directories/OrganisationListModel.h"

#include <array>

namespace {
struct Column
{
    const char* field;
    const char* title;
};

const std::array<Column, 4> kColumns{{
    {"NAMEU", "Наименование/ФИО"},
    {"BIK_B", "БИК/SWIFT"},
    {"ACC_B", "Счет"},
    {"ND", "ИНН"},
}};
} // namespace

OrganisationListModel::OrganisationListModel(TableCursor& cursor, QObject* parent)
    : QAbstractTableModel(parent), m_Cursor(cursor)
{
    const QStringList names = cursor.FieldNames();
    for (const Column& column : kColumns)
        m_ColumnFieldIndex.push_back(static_cast<int>(names.indexOf(QLatin1String(column.field))));
    m_IdIndex = static_cast<int>(names.indexOf(QLatin1String("ID")));
    m_Count = static_cast<int>(m_Cursor.RecordCount());
}

void OrganisationListModel::Refresh()
{
    beginResetModel();
    m_Blocks.clear();
    m_BlockIndex.clear();
    m_Count = static_cast<int>(m_Cursor.RecordCount());
    endResetModel();
}

int OrganisationListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Count;
}

int OrganisationListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(kColumns.size());
}

const OrganisationListModel::Block& OrganisationListModel::BlockAt(int block) const
{
    if (auto found = m_BlockIndex.find(block); found != m_BlockIndex.end()) {
        m_Blocks.splice(m_Blocks.begin(), m_Blocks, found->second);
        return found->second->second;
    }
    // Reading on from the end of the block before is cheaper than counting rows from the start.
    const TableCursor::Record* previous = nullptr;
    if (auto before = m_BlockIndex.find(block - 1); before != m_BlockIndex.end() && !before->second->second.empty())
        previous = &before->second->second.back();
    Block rows = m_Cursor.ReadRecords(static_cast<qint64>(block) * kBlockRows, kBlockRows, previous);
    m_Blocks.emplace_front(block, std::move(rows));
    m_BlockIndex[block] = m_Blocks.begin();
    if (m_Blocks.size() > kMaxBlocks) {
        m_BlockIndex.erase(m_Blocks.back().first);
        m_Blocks.pop_back();
    }
    return m_Blocks.front().second;
}

const TableCursor::Record* OrganisationListModel::RecordAt(int row) const
{
    if (row < 0 || row >= m_Count)
        return nullptr;
    const Block& block = BlockAt(row / kBlockRows);
    const size_t offset = static_cast<size_t>(row % kBlockRows);
    return offset < block.size() ? &block[offset] : nullptr;
}

qint64 OrganisationListModel::BookmarkAt(int row) const
{
    const TableCursor::Record* record = RecordAt(row);
    return record ? record->at(static_cast<size_t>(m_IdIndex)).toLongLong() : 0;
}

int OrganisationListModel::CurrentRow() const
{
    const qint64 row = m_Cursor.RowOf();
    return row >= 0 && row < m_Count ? static_cast<int>(row) : -1;
}

QVariant OrganisationListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= columnCount())
        return {};
    const TableCursor::Record* record = RecordAt(index.row());
    if (!record)
        return {};
    return record->at(static_cast<size_t>(m_ColumnFieldIndex[static_cast<size_t>(index.column())])).toString();
}

QVariant OrganisationListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kColumns[static_cast<size_t>(section)].title);
}
