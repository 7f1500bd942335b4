#pragma once

#include "store/CursorRows.h"
#include "store/TableCursor.h"

#include <QAbstractTableModel>

// The marked operations of the selected day: the rows of a cursor on "opersit_dbt", read in blocks as they scroll
// into view. While a long run writes the day tables the model is detached and shows no rows, so the grid does not
// read and repaint after every document.
class OpersItModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit OpersItModel(TableCursor& cursor, QObject* parent = nullptr);

    // Reads the count again and forgets every cached row.
    void Refresh();
    void SetDetached(bool detached);
    bool Detached() const { return m_Detached; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString ColumnField(int column) const;
    // The document's ID of a row; 0 outside the rows.
    qint64 BookmarkAt(int row) const;

private:
    static constexpr size_t kMaxBlocks = 16;

    TableCursor& m_Cursor;
    std::vector<int> m_ColumnFieldIndex;
    int m_IdIndex = -1;
    int m_ColorIndex = -1;
    CursorRows m_Rows;
    bool m_Detached = false;
};

// The background of a row from the colour value a rule stored (0x00RRGGBB); 0, or any value that is no such colour,
// means none: the grid's own background.
QVariant RowColor(qint64 value);
