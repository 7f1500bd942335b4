/*
 * Serves a cursor's records by row number through cached blocks of 256 rows. At finds a row's
 * block and offset, and BlockAt returns the block from the cache or reads it. A list keeps the
 * blocks in order of use, and a map finds each block's node in that list. Reset counts the rows
 * again and empties both.
 */
#include "store/CursorRows.h"

CursorRows::CursorRows(TableCursor& cursor, size_t maxBlocks) : m_Cursor(cursor), m_MaxBlocks(maxBlocks)
{
    m_Count = static_cast<int>(m_Cursor.RecordCount());
}

void CursorRows::Reset()
{
    m_Blocks.clear();
    m_BlockIndex.clear();
    m_Count = static_cast<int>(m_Cursor.RecordCount());
}

const CursorRows::Block& CursorRows::BlockAt(int block) const
{
    if (auto found = m_BlockIndex.find(block); found != m_BlockIndex.end()) {
        // splice moves the node to the front without invalidating the iterator stored in the
        // index.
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
    // The oldest block leaves the index by its number before its list node is popped.
    if (m_Blocks.size() > m_MaxBlocks) {
        m_BlockIndex.erase(m_Blocks.back().first);
        m_Blocks.pop_back();
    }
    return m_Blocks.front().second;
}

const TableCursor::Record* CursorRows::At(int row) const
{
    if (row < 0 || row >= m_Count)
        return nullptr;
    // Row 600 falls in block 2 at offset 88; a block read short leaves later offsets without a
    // record.
    const Block& block = BlockAt(row / kBlockRows);
    const size_t offset = static_cast<size_t>(row % kBlockRows);
    return offset < block.size() ? &block[offset] : nullptr;
}
