#pragma once

#include "dayselect/RuleList.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class KeyedStore;
class Progress;
class TableCursor;
class TerrorList;

// Adds a code of the kind of operation to a marked copy: nothing when VO or DOP_V already holds it (letter case
// ignored); else into an empty VO, else into an empty DOP_V, else after a "," at the end of DOP_V while it has room
// (DOP_V holds 32 characters).
void AddOperationCode(QString& vo, QString& dopV, const QString& code);

// One processing run of a day's documents by the enabled rules. A document that satisfies every checked condition
// of a rule is copied into "opersit_dbt" and the rule's actions change the copy; the conditions that look for
// related documents (the same number and date in the purpose, the same INN and account) mark those documents too,
// as one group. Each mark is one transaction, so a run that stops midway leaves whole marks behind, and processing
// the day again after its marks are cleared rebuilds them.
//
// The run keeps the group counter, the row counter of the operations list and the accounts already seen as first
// operations; a new processor, or a new ProcessDay, starts them afresh.
class DayProcessor
{
public:
    // What a run did.
    struct Totals
    {
        qint64 documents = 0; // of the day, each through every rule
        qint64 marks = 0;     // records added or updated, group members counted one by one
        int groups = 0;
        int rows = 0; // rows of the operations list written
    };
    // Time spent in each condition (index 1 to 15) and how often each was evaluated; 0 holds the marking.
    struct ConditionTimes
    {
        std::array<qint64, 16> nanoseconds{};
        std::array<qint64, 16> evaluations{};
    };

    DayProcessor(KeyedStore& store, std::vector<TRule> rules);
    ~DayProcessor();
    DayProcessor(const DayProcessor&) = delete;
    DayProcessor& operator=(const DayProcessor&) = delete;

    // Action 4: writes the marked record the cursor stands on as a row of the operations list, `row` from 2 (the
    // first row of a run, which starts a new list). Whatever it throws is ignored: the mark stands without its
    // row. Without a writer no row is written.
    std::function<void(TableCursor& marked, int row)> writeRow;
    // After a run that wrote rows: the list is shown to the officer.
    std::function<void(int rows)> showRows;

    // The list condition 15 screens against; the published list when none is given.
    void UseTerrorList(std::shared_ptr<const TerrorList> list);
    // Collects the time of each condition into `times` (not owned); null stops.
    void MeasureConditions(ConditionTimes* times) { m_Times = times; }

    // Runs the rules over the documents of the day (DATA = day), in the order of their IDs. `count` is the length
    // of the bar ("Обрабатываем:"). Store errors leave the run with the marks posted so far.
    Totals ProcessDay(const QDate& day, qint64 count, Progress& progress);

private:
    struct Document;
    struct Cursors;
    struct MarkValues;
    class MarkBatch;
    struct Related;
    struct RelatedKey;
    struct RelatedKeyHash;
    struct Group;
    struct Lookups;
    struct MarkRecord;
    struct Marks;

    void ApplyRules(Document& document);
    // One rule: its conditions in order, stopping at the first that fails, and its mark when all hold.
    bool ApplyRule(const TRule& rule, size_t ruleIndex, Document& document);
    // Conditions 5, 7 and 8: the documents of the window with the same keys, into `found`; holds with more than one.
    bool SameNumberAndDate(const Document& document, const QDate& from, const Related*& found);
    bool SamePayerToAccount(const Document& document, const QDate& from, const Related*& found);
    bool SameAccountToRecipient(const Document& document, const QDate& from, const Related*& found);
    // Condition 7 or 8 by the key the document holds: the key's fields and the window.
    const Related& FindRelated(TableCursor& keys, const RelatedKey& key, const std::array<int, 3>& fields);
    // The look-up's result kept for the other documents of the key when it found more than one document.
    const Related& Keep(const RelatedKey& key, const std::vector<qint64>& ids, Related& related);
    // The group of the lists a rule's conditions found; nothing when the rule checks none of them.
    Group* GroupOf(size_t ruleIndex, const Related* a, const Related* b, const Related* c);
    bool FirstOperation(const TRule& rule, const Document& document);
    bool InTerrorList(Document& document);
    void MarkSingle(const TRule& rule, const Document& document);
    void MarkGroup(const TRule& rule, const Document& document, Group& group);
    void ActionValues(const TRule& rule, QString vo, QString dopV, bool descriptions, MarkValues& into) const;
    // The mark record `id` as the run knows it: from memory, else from the database; null when it has none.
    MarkRecord* KnownMark(qint64 id);
    // The fields the run set in the record, each at its latest value.
    MarkValues Current(const MarkRecord& record) const;
    // Writes what the database has not seen yet of the run's marks; the groups marked again only with `groups`.
    void WritePending(bool groups);
    void WriteRecord(qint64 id, MarkRecord& record);
    void WriteRow(TableCursor& marked);

    KeyedStore& m_Store;
    std::vector<TRule> m_Rules;
    std::shared_ptr<const TerrorList> m_Terror;
    bool m_TerrorGiven = false;
    ConditionTimes* m_Times = nullptr;
    std::unique_ptr<Cursors> m_Cursors;
    std::unique_ptr<Lookups> m_Lookups;
    std::unique_ptr<Marks> m_Marks;

    // The run.
    QDate m_Day;
    QDate m_Previous;              // P: the loaded day before, or the day itself
    std::vector<QDate> m_WindowOf; // W of each rule
    int m_GroupCounter = 0;
    int m_Row = 2;
    QSet<QString> m_PayerFirstOps;
    QSet<QString> m_RecipientFirstOps;
    Totals m_Totals;
};
