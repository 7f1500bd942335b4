#pragma once

#include "store/CursorRows.h"
#include "store/TableCursor.h"

#include <QAbstractTableModel>

// The rows of the organisations list window, read through the list cursor's order and filter in blocks as they
// scroll into view; a bounded number of blocks is kept, so a list of any length opens at once and in little memory.
class OrganisationListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit OrganisationListModel(TableCursor& cursor, QObject* parent = nullptr);

    // Reads the count again and forgets every cached row: after a change of filter or records.
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The record ID of a row; 0 outside the rows.
    qint64 BookmarkAt(int row) const;
    // The row of the cursor's current record; -1 when it has none.
    int CurrentRow() const;

private:
    static constexpr size_t kMaxBlocks = 16;

    const TableCursor::Record* RecordAt(int row) const;

    TableCursor& m_Cursor;
    std::vector<int> m_ColumnFieldIndex;
    int m_IdIndex = -1;
    CursorRows m_Rows;
};
