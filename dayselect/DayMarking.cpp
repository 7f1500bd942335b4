#include "dayselect/DayProcessorRun.h"

#include "common/Text.h"

#include <algorithm>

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
        Commit(false);
        Tick();
    }
}

void DayProcessor::MarkBatch::Close()
{
    Commit(true);
}

void DayProcessor::MarkBatch::Commit(bool last)
{
    if (m_Open) {
        m_Write(last);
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

void DayProcessor::MarkRecord::Take(const MarkValues& marked, qint64 event, int voField, int dopVField)
{
    for (size_t i = 0; i < marked.fields.size(); ++i) {
        const int field = marked.fields[i];
        if (field == voField)
            vo = marked.values[i].toString();
        else if (field == dopVField)
            dopV = marked.values[i].toString();
        auto at = std::lower_bound(values.begin(), values.end(), field,
                                   [](const Value& value, int wanted) { return value.field < wanted; });
        if (at == values.end() || at->field != field)
            at = values.insert(at, Value{field, 0, {}});
        at->event = event;
        at->value = marked.values[i];
    }
}

DayProcessor::MarkRecord* DayProcessor::KnownMark(qint64 id)
{
    if (const auto known = m_Marks->records.find(id); known != m_Marks->records.end())
        return &known->second;
    Cursors& c = *m_Cursors;
    const std::optional<TableCursor::Record> codes = c.marked.ValuesById(id, {c.mVo, c.mDopV});
    if (!codes)
        return nullptr;
    MarkRecord& record = m_Marks->records[id];
    record.vo = (*codes)[0].toString();
    record.dopV = (*codes)[1].toString();
    return &record;
}

DayProcessor::MarkValues DayProcessor::Current(const MarkRecord& record) const
{
    const Cursors& c = *m_Cursors;
    MarkValues current;
    for (const MarkRecord::Value& value : record.values) {
        // A group marked again after the field was set gives it the group's value, when the group's rule sets it.
        qint64 latest = value.event;
        QVariant taken = value.value;
        for (const Group* group : record.groups) {
            if (group->lastEvent <= latest)
                continue;
            const TRule& rule = m_Rules[group->rule];
            if (value.field == c.mInfo)
                taken = group->info;
            else if (value.field == c.mTerrorIn)
                taken = group->terrorIn;
            else if (value.field == c.mGroup)
                taken = group->number;
            else if (value.field == c.mPriz6001 && rule.Action(3))
                taken = rule.ActionPRIZ6001;
            else if (value.field == c.mColor && rule.Action(5))
                taken = rule.ActionColor;
            else
                continue;
            latest = group->lastEvent;
        }
        current.Set(value.field, std::move(taken));
    }
    return current;
}

void DayProcessor::WriteRecord(qint64 id, MarkRecord& record)
{
    const MarkValues current = Current(record);
    m_Cursors->marked.UpdateById(id, current.fields, current.values);
    record.pending = false;
}

void DayProcessor::WritePending(bool groups)
{
    Marks& marks = *m_Marks;
    // A group marked again is written at the end of the run only: its thousands of records rewritten at every
    // commit would cost more than the run. Until then the database holds the group as its first mark left it, whole.
    for (Group* group : groups ? marks.pendingGroups : std::vector<Group*>{}) {
        group->pending = false;
        for (const qint64 id : group->present)
            marks.Pending(id, marks.records[id]);
    }
    if (groups)
        marks.pendingGroups.clear();
    if (marks.pendingRecords.empty())
        return;
    // The marks written are those of whole documents, all or none.
    KeyedStore::Transaction write(m_Store);
    for (const qint64 id : marks.pendingRecords) {
        MarkRecord& record = marks.records[id];
        if (record.pending)
            WriteRecord(id, record);
    }
    write.Commit();
    // A record of no group reads the same from the database, which it is read from again when marked again.
    for (const qint64 id : marks.pendingRecords) {
        if (const auto at = marks.records.find(id); at != marks.records.end() && at->second.groups.empty())
            marks.records.erase(at);
    }
    marks.pendingRecords.clear();
}

void DayProcessor::MarkSingle(const TRule& rule, const Document& document)
{
    Cursors& c = *m_Cursors;
    const qint64 event = ++m_Marks->event;
    MarkRecord* record = KnownMark(document.id);
    MarkValues values;
    values.Set(c.mForDate, m_Day);
    if (record) {
        ActionValues(rule, record->vo, record->dopV, true, values);
    } else {
        ActionValues(rule, document.values[static_cast<size_t>(c.vo)].toString(),
                     document.values[static_cast<size_t>(c.dopV)].toString(), true, values);
    }
    values.Set(c.mInfo, document.info);
    values.Set(c.mTerrorIn, document.terrorIn);
    if (record) {
        // Written with the run's other changes before the next commit.
        record->Take(values, event, c.mVo, c.mDopV);
        m_Marks->Pending(document.id, *record);
    } else {
        KeyedStore::Transaction mark(m_Store);
        if (!c.marked.InsertCopyOf(c.opers, document.id, values.fields, values.values)) {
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
    if (rule.Action(4)) {
        if (record && record->pending)
            WriteRecord(document.id, *record);
        if (c.marked.FindKey({document.id}))
            WriteRow(c.marked);
    }
}

void DayProcessor::MarkGroup(const TRule& rule, const Document& document, Group& group)
{
    Cursors& c = *m_Cursors;
    ++m_GroupCounter;
    ++m_Totals.groups;
    const qint64 event = ++m_Marks->event;
    group.lastEvent = event;
    group.number = m_GroupCounter;
    group.info = document.info;
    group.terrorIn = document.terrorIn;
    if (group.marked) {
        // The members are those of the first mark, their codes already hold the rule's own: what changes is noted
        // once for all of them.
        m_Totals.marks += static_cast<qint64>(group.present.size());
        if (!group.pending) {
            group.pending = true;
            m_Marks->pendingGroups.push_back(&group);
        }
        return;
    }
    // The group is one mark: a run that stops midway leaves it whole or not at all.
    struct Member
    {
        qint64 id;
        MarkRecord* record;
        QString vo, dopV;
        MarkValues values;
    };
    std::vector<Member> members;
    {
        KeyedStore::Transaction mark(m_Store);
        for (const qint64 id : group.members) {
            Member member{id, KnownMark(id), {}, {}, {}};
            MarkValues& values = member.values;
            if (member.record) {
                member.vo = member.record->vo;
                member.dopV = member.record->dopV;
            } else {
                const std::optional<TableCursor::Record> memberCodes = c.member.ValuesById(id, {c.vo, c.dopV});
                if (!memberCodes)
                    continue;
                member.vo = (*memberCodes)[0].toString();
                member.dopV = (*memberCodes)[1].toString();
                values.Set(c.mForDate, m_Day);
                if (rule.Action(2)) {
                    values.Set(c.mDescr1, rule.ActionDESCR_1);
                    values.Set(c.mDescr2, rule.ActionDESCR_2);
                }
            }
            ActionValues(rule, member.vo, member.dopV, false, values);
            values.Set(c.mInfo, document.info);
            values.Set(c.mTerrorIn, document.terrorIn);
            values.Set(c.mGroup, m_GroupCounter);
            if (!member.record && !c.marked.InsertCopyOf(c.member, id, values.fields, values.values))
                continue;
            members.push_back(std::move(member));
        }
        mark.Commit();
    }
    // What the database holds now, the run knows too.
    group.marked = true;
    std::vector<qint64> added;
    for (Member& member : members) {
        MarkRecord* record = member.record;
        if (record) {
            m_Marks->Pending(member.id, *record);
        } else {
            record = &m_Marks->records[member.id];
            record->vo = member.vo;
            record->dopV = member.dopV;
            added.push_back(member.id);
        }
        record->Take(member.values, event, c.mVo, c.mDopV);
        record->groups.push_back(&group);
        group.present.push_back(member.id);
        ++m_Totals.marks;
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
