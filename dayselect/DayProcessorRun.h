#pragma once

// What one run of the day processor holds, shared by the evaluation of the rules (DayEvaluation.cpp) and the
// writing of the marks (DayMarking.cpp); nothing outside the processor includes it.

#include "dayselect/DayProcessor.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <QDate>
#include <QHashFunctions>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What the conditions read of a document, and its whole record for the copy.
struct DayProcessor::Document
{
    TableCursor::Record values;
    qint64 id = 0;
    QDate data;
    QString purpose;
    QString accB0, accB3, nd0, nd3, bikB0, bikB3, bikR0, bikR3, nameU0, nameU3;
    double sume = 0;
    int bPayer = 0;
    int bRecip = 0;
    qint64 tu0 = 0;
    qint64 tu3 = 0;
    QDate gr0, gr3;
    // The purpose keys.
    QString number;
    QDate date;
    // The terrorist-list hit, as far as condition 15 has looked.
    int terrorIn = 0;
    QString info;
    bool screened = false;
    int screenedKind = 0;
    QString screenedName;
};

// The cursors of a run, and the positions of the fields it reads and writes.
struct DayProcessor::Cursors
{
    explicit Cursors(KeyedStore& store);

    TableCursor opers;       // the day's documents
    TableCursor member;      // a member of a group, by its ID
    TableCursor keys;        // the purpose keys of a document, by IDDOC
    TableCursor byNumber;    // condition 5
    TableCursor byPayer;     // condition 7
    TableCursor byRecipient; // condition 8
    TableCursor marked;      // the marks, by ID

    int id, data, prim1, prim2, accB0, accB3, nd0, nd3, bikB0, bikB3, bikR0, bikR3, nameU0, nameU3, sume, bPayer,
        bRecip, tu0, tu3, gr0, gr3, vo, dopV;
    int kDate, kNumber, kDateOper, kIdDoc, kNd0, kNd3, kBikB0, kBikB3, kDebet, kCredit;
    // Fields of a mark, by position: a mark writes them for every record it copies.
    int mForDate, mVo, mDopV, mDescr1, mDescr2, mPriz6001, mColor, mInfo, mTerrorIn, mGroup;
};

// What a mark writes into a record: the rule's actions, the operation code added to the record's own (`vo`, `dopV`),
// and the run's fields. A mark touches these few fields only: the rest of a new mark is the document itself, copied
// by the database.
struct DayProcessor::MarkValues
{
    std::vector<int> fields;
    TableCursor::Record values;
    void Set(int field, QVariant value)
    {
        fields.push_back(field);
        values.push_back(std::move(value));
    }
};

// The documents one key finds for condition 5, 7 or 8 (the key's fields equal, the operation date within the window):
// each once, in key order. The day's keys do not change during a run, so a key is looked up once, however many
// documents of its group ask for it.
struct DayProcessor::Related
{
    std::vector<qint64> ids;
    bool many = false; // more than one record found, a document found twice counted twice
    // The ids as a set, made when a group is intersected with this list.
    const std::unordered_set<qint64>& Set() const
    {
        if (set.empty())
            set.insert(ids.begin(), ids.end());
        return set;
    }
    mutable std::unordered_set<qint64> set;
};

// What a look-up of related documents asks: the condition, its key as the document holds it, and the window.
struct DayProcessor::RelatedKey
{
    int condition = 0;
    QString first, second, third;
    QDate date, from, to;
    bool operator==(const RelatedKey&) const = default;
};

struct DayProcessor::RelatedKeyHash
{
    size_t operator()(const RelatedKey& key) const
    {
        return qHashMulti(0, key.condition, key.first, key.second, key.third, key.date, key.from, key.to);
    }
};

// A group of related documents as one rule marks it. Every document of the group finds the same members, so the
// group is marked in full by its first document; each later one notes only what its mark changes (the group number,
// its own screening result), and the members' records take that when the marks are written. A group of thousands
// then costs its members once, not once for each of its documents.
struct DayProcessor::Group
{
    size_t rule = 0;
    std::vector<qint64> members; // the documents every list of the rule found, each once
    bool marked = false;
    std::vector<qint64> present; // the members that have a mark record since the first mark
    qint64 lastEvent = 0;        // the run's last mark of the group
    int number = 0;
    QString info;
    int terrorIn = 0;
    bool pending = false; // marked again since its records were last written
};

// The look-ups of a run: the related documents by key, and the groups by rule and lists.
struct DayProcessor::Lookups
{
    std::unordered_map<RelatedKey, Related, RelatedKeyHash> related;
    const Related none; // what a key of one document finds
    std::map<std::tuple<size_t, const Related*, const Related*, const Related*>, Group> groups;
};

// A mark record as the run left it: its codes as they stand, and each field the run set, with the run's mark that set
// it last. The groups it belongs to may have marked it again since; the record's state is the later of the two.
struct DayProcessor::MarkRecord
{
    struct Value
    {
        int field;
        qint64 event;
        QVariant value;
    };
    QString vo, dopV;
    std::vector<Value> values; // in the order of the fields
    std::vector<const Group*> groups;
    bool pending = false; // changed since it was last written

    void Take(const MarkValues& marked, qint64 event, int voField, int dopVField);
};

// The marks of a run that the database has not seen yet, written before each commit.
struct DayProcessor::Marks
{
    std::unordered_map<qint64, MarkRecord> records;
    std::vector<qint64> pendingRecords;
    std::vector<Group*> pendingGroups;
    qint64 event = 0; // marks made so far, each group member counted once

    void Pending(qint64 id, MarkRecord& record)
    {
        if (!record.pending) {
            record.pending = true;
            pendingRecords.push_back(id);
        }
    }
};

// The open batch of marks: committed when its time is up, at the end of the run, and when the run stops on an error
// (what the batch holds are whole marks, as separate commits would have left them). Before each commit the marks
// the database has not seen yet are written.
class DayProcessor::MarkBatch
{
public:
    // `write(last)` writes the pending marks before each commit; `last` at the end of the run or when it stops.
    MarkBatch(KeyedStore& store, std::function<void(bool)> write) : m_Store(store), m_Write(std::move(write)) {}
    ~MarkBatch();
    MarkBatch(const MarkBatch&) = delete;
    MarkBatch& operator=(const MarkBatch&) = delete;
    // After each document.
    void Tick();
    void Close();

private:
    void Commit(bool last);

    KeyedStore& m_Store;
    std::function<void(bool)> m_Write;
    std::optional<KeyedStore::Transaction> m_Open;
    std::chrono::steady_clock::time_point m_Start;
};
