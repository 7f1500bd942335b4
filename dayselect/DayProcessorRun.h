#pragma once

// What one run of the day processor holds, shared by the evaluation of the rules (DayEvaluation.cpp) and the
// writing of the marks (DayMarking.cpp); nothing outside the processor includes it.

#include "dayselect/DayProcessor.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>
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

// The open batch of marks: committed when its time is up, at the end of the run, and when the run stops on an error
// (what the batch holds are whole marks, as separate commits would have left them).
class DayProcessor::MarkBatch
{
public:
    explicit MarkBatch(KeyedStore& store) : m_Store(store) {}
    ~MarkBatch();
    MarkBatch(const MarkBatch&) = delete;
    MarkBatch& operator=(const MarkBatch&) = delete;
    // After each document.
    void Tick();
    void Close();

private:
    KeyedStore& m_Store;
    std::optional<KeyedStore::Transaction> m_Open;
    std::chrono::steady_clock::time_point m_Start;
};
