#pragma once

#include "store/CursorRows.h"
#include "store/TableCursor.h"

#include <QAbstractTableModel>

// The register grid's rows, read through the browsing cursor's order, range and filter in blocks as they scroll
// into view; a bounded number of blocks is kept, so a register of any size opens at once and in little memory.
class RegisterModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RegisterModel(TableCursor& cursor, QObject* parent = nullptr);

    // Reads the count again and forgets every cached row: after a change of order, range, filter or records.
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The field shown in a column.
    QString ColumnField(int column) const;
    int ColumnOf(const QString& field) const;
    // The message ID of a row; 0 outside the rows.
    qint64 BookmarkAt(int row) const;
    bool IsRefusal(int row) const;
    // The row of a message in the current view; -1 when the view does not hold it.
    int RowOfBookmark(qint64 bookmark) const;

private:
    static constexpr size_t kMaxBlocks = 32;

    const TableCursor::Record* RecordAt(int row) const;

    TableCursor& m_Cursor;
    std::vector<int> m_ColumnFieldIndex;
    int m_IdIndex = -1;
    int m_StatusIndex = -1;
    int m_VoIndex = -1;
    CursorRows m_Rows;
};
