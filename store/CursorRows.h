#pragma once

#include "store/TableCursor.h"

#include <list>
#include <unordered_map>
#include <vector>

// The records of a cursor's view by row number, read in blocks as they are asked for. A bounded number of blocks
// is kept, the most recently used, so a grid over a view of any size opens at once and browses in little memory.
class CursorRows
{
public:
    CursorRows(TableCursor& cursor, size_t maxBlocks);

    // Counts the view again and forgets every cached row: after a change of order, range, filter or records.
    void Reset();
    int Count() const { return m_Count; }
    // The record of a row; nullptr outside the view.
    const TableCursor::Record* At(int row) const;

private:
    static constexpr int kBlockRows = 256;
    using Block = std::vector<TableCursor::Record>;

    const Block& BlockAt(int block) const;

    TableCursor& m_Cursor;
    size_t m_MaxBlocks;
    int m_Count = 0;
    // Cached blocks, most recently used first.
    mutable std::list<std::pair<int, Block>> m_Blocks;
    mutable std::unordered_map<int, std::list<std::pair<int, Block>>::iterator> m_BlockIndex;
};
