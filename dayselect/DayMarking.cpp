#include "dayselect/DayProcessorRun.h"

#include "common/Text.h"

namespace {
// Marks are committed together, this many milliseconds' worth at a time. Each mark is still whole (a savepoint of
// its own inside the batch); a commit per mark costs more than the mark itself, and a run stopped midway loses no
// more than the marks of its last moment, which processing the day again makes anew.
constexpr int kBatchMilliseconds = 1000;

// DOP_V holds 32 characters: a code of four more and its "," still fit after 27.
constexpr qsizetype kDopVRoom = 27;
} // namespace

void AddOperationCode(QString& vo, QString& dopV, const QString& code)
{
    if (vo.contains(code, Qt::CaseInsensitive) || dopV.contains(code, Qt::CaseInsensitive))
        return;
    if (ZeroToEmpty(vo).isEmpty())
        vo = code;
    else if (ZeroToEmpty(dopV).isEmpty())
        dopV = code;
    else if (dopV.size() <= kDopVRoom)
        dopV += u',' + code;
}

DayProcessor::MarkBatch::~MarkBatch()
{
    try {
        Close();
    } catch (...) {
        // The commit failed as well: SQLite rolls the batch back, and the error that stopped the run is reported.
    }
}

void DayProcessor::MarkBatch::Tick()
{
    if (!m_Open) {
        m_Open.emplace(m_Store);
        m_Start = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - m_Start >= std::chrono::milliseconds(kBatchMilliseconds)) {
        Close();
        Tick();
    }
}

void DayProcessor::MarkBatch::Close()
{
    if (m_Open) {
        m_Open->Commit();
        m_Open.reset();
    }
}

void DayProcessor::ActionValues(const TRule& rule, QString vo, QString dopV, bool descriptions, MarkValues& into) const
{
    const Cursors& c = *m_Cursors;
    if (rule.Action(1)) {
        AddOperationCode(vo, dopV, rule.ActionVO);
        into.Set(c.mVo, vo);
        into.Set(c.mDopV, dopV);
    }
    if (descriptions && rule.Action(2)) {
        into.Set(c.mDescr1, rule.ActionDESCR_1);
        into.Set(c.mDescr2, rule.ActionDESCR_2);
    }
    if (rule.Action(3))
        into.Set(c.mPriz6001, rule.ActionPRIZ6001);
    if (rule.Action(5))
        into.Set(c.mColor, rule.ActionColor);
}

void DayProcessor::MarkSingle(const TRule& rule, const Document& document)
{
    Cursors& c = *m_Cursors;
    {
        KeyedStore::Transaction mark(m_Store);
        const std::optional<TableCursor::Record> codes = c.marked.ValuesById(document.id, {c.mVo, c.mDopV});
        MarkValues values;
        values.Set(c.mForDate, m_Day);
        if (codes) {
            ActionValues(rule, (*codes)[0].toString(), (*codes)[1].toString(), true, values);
        } else {
            ActionValues(rule, document.values[static_cast<size_t>(c.vo)].toString(),
                         document.values[static_cast<size_t>(c.dopV)].toString(), true, values);
        }
        values.Set(c.mInfo, document.info);
        values.Set(c.mTerrorIn, document.terrorIn);
        if (codes) {
            c.marked.UpdateById(document.id, values.fields, values.values);
        } else if (!c.marked.InsertCopyOf(c.opers, document.id, values.fields, values.values)) {
            // The document left the day table during the run: the mark is made of the document as it was read.
            TableCursor& marked = c.marked;
            marked.Append();
            for (size_t i = 0; i < document.values.size(); ++i)
                marked.Field(static_cast<int>(i)).SetAsVariant(document.values[i]);
            for (size_t i = 0; i < values.fields.size(); ++i)
                marked.Field(values.fields[i]).SetAsVariant(values.values[i]);
            marked.Post();
        }
        mark.Commit();
    }
    ++m_Totals.marks;
    if (rule.Action(4) && c.marked.FindKey({document.id}))
        WriteRow(c.marked);
}

void DayProcessor::MarkGroup(const TRule& rule, const Document& document, const std::vector<qint64>& group)
{
    Cursors& c = *m_Cursors;
    ++m_GroupCounter;
    ++m_Totals.groups;
    // The group is one mark: a run that stops midway leaves it whole or not at all.
    std::vector<qint64> added;
    {
        KeyedStore::Transaction mark(m_Store);
        for (const qint64 id : group) {
            MarkValues values;
            const std::optional<TableCursor::Record> codes = c.marked.ValuesById(id, {c.mVo, c.mDopV});
            std::optional<TableCursor::Record> memberCodes;
            if (!codes) {
                memberCodes = c.member.ValuesById(id, {c.vo, c.dopV});
                if (!memberCodes)
                    continue;
                values.Set(c.mForDate, m_Day);
                if (rule.Action(2)) {
                    values.Set(c.mDescr1, rule.ActionDESCR_1);
                    values.Set(c.mDescr2, rule.ActionDESCR_2);
                }
            }
            const TableCursor::Record& current = codes ? *codes : *memberCodes;
            ActionValues(rule, current[0].toString(), current[1].toString(), false, values);
            values.Set(c.mInfo, document.info);
            values.Set(c.mTerrorIn, document.terrorIn);
            values.Set(c.mGroup, m_GroupCounter);
            if (codes) {
                c.marked.UpdateById(id, values.fields, values.values);
            } else {
                if (!c.marked.InsertCopyOf(c.member, id, values.fields, values.values))
                    continue;
                added.push_back(id);
            }
            ++m_Totals.marks;
        }
        mark.Commit();
    }
    if (rule.Action(4)) {
        for (const qint64 id : added) {
            if (c.marked.FindKey({id}))
                WriteRow(c.marked);
        }
    }
}

void DayProcessor::WriteRow(TableCursor& marked)
{
    if (!writeRow)
        return;
    try {
        writeRow(marked, m_Row);
        ++m_Row;
        ++m_Totals.rows;
    } catch (...) {
        // A list that cannot take the row does not take the mark with it.
    }
}
