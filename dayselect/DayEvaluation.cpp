/*
 * Marks the documents of one loaded day that pass the configured rules. ProcessDay opens the
 * cursors, lookup caches and mark buffers for one run, works out each rule's look-back window
 * among the loaded days, then reads the day's documents in blocks and passes each to ApplyRules.
 * ApplyRules fills the document's number and date, then applies every rule in turn. ApplyRule
 * tests the rule's enabled conditions in order and stops at the first that fails. Conditions 5, 7
 * and 8 find other documents sharing a key, caching each result for the run, and GroupOf
 * intersects those lists into a group that the document is marked with; writes go through a
 * MarkBatch that calls WritePending. The cursors, lookups and marks exist only during ProcessDay,
 * so the condition and marking methods may be called only from within it.
 */
#include "dayselect/DayProcessorRun.h"

#include "common/Dates.h"
#include "common/ProgressPhase.h"
#include "common/Text.h"
#include "control/TerrorList.h"
#include "dayselect/AccountList.h"
#include "dayselect/DayDocuments.h"
#include "dayselect/DayTables.h"
#include "dayselect/PurposeKeys.h"
#include "dayselect/keywords/KeyWordEvaluator.h"
#include "store/KeyedStore.h"
#include "store/PageCache.h"
#include "store/TableCursor.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_set>

namespace {
// Documents read from the day at a time: the marks written between two reads do not disturb a read by key.
constexpr int kBlock = 256;

// The page cache of a run grows with the day: its keys and the records of its groups are read again and again. A
// kibibyte for every dozen documents keeps most of those reads in memory on a large day (8 MiB for 100,000, four
// times SQLite's own size), and leaves a day of 20,000 with the cache it has anyway.
constexpr qint64 kDocumentsPerCacheKibibyte = 12;
// Upper bound on the run's cache: count / 12 reaches it at 786,432 documents, so a day of
// 1,000,000 gets 65,536 KiB rather than 83,333.
constexpr qint64 kMostCacheKibibytes = 65536;

// A null or unparsable value becomes ZeroDate, so every missing date compares equal to the same
// value.
QDate DateOf(const QVariant& value)
{
    const QDate date = value.toDate();
    return date.isValid() ? date : ZeroDate();
}

// The year of a registration date that stands for none: empty fields and the exchange files' "no date".
bool IsRegistration(const QDate& date)
{
    // An invalid date also counts as none; a date in 1899 or 2099 is rejected whatever its month
    // and day.
    return date.isValid() && date.year() != 1899 && date.year() != 2099;
}

// Condition 11 and 12: the kind of person the rule asks for.
bool KindMatches(int wanted, qint64 kind)
{
    // Rule codes 0 to 6 each select a set of the kinds 1 to 4; any other code, negative ones
    // included, accepts every kind. For example, code 3 accepts kind 1 or 3 and rejects 2.
    switch (wanted) {
    case 0:
        return kind == 1;
    case 1:
        return kind == 2;
    case 2:
        return kind == 3;
    case 3:
        return kind == 1 || kind == 3;
    case 4:
        return kind == 2 || kind == 3;
    case 5:
        return kind == 1 || kind == 2;
    case 6:
        return kind == 4;
    default:
        return true;
    }
}

// Condition 9 and 10: "наш" (0) wants our client or our bank, anything else one that is not ours.
bool ClientMatches(int wanted, int mark)
{
    // Marks 1 and 2 count as ours and 0 as not ours; any other mark, such as 3, matches neither
    // setting.
    return wanted == 0 ? mark == 1 || mark == 2 : mark == 0;
}

// Each id once, in the order of its first place.
std::vector<qint64> EachOnce(const std::vector<qint64>& ids)
{
    // Input {5, 3, 5, 7, 3} gives {5, 3, 7}; insert reports true in second only the first time an
    // id is seen.
    std::vector<qint64> once;
    std::unordered_set<qint64> seen;
    for (const qint64 id : ids) {
        if (seen.insert(id).second)
            once.push_back(id);
    }
    return once;
}

// Whether the keys table holds a text exactly as given (no blanks at its ends, within the field's width). Then the
// records whose field equals it are those a walk from it comparing trimmed texts would meet; otherwise the walk is
// taken, since it reads the stored texts as they stand.
bool StoredAsGiven(const TableCursor& keys, int field, const QString& text)
{
    // A width of zero or less is taken as no limit. With width 10, "ABC" passes, while "ABC "
    // fails for its trailing blank and an 11-character text fails for its length.
    const int width = keys.Def().fields[static_cast<size_t>(field)].width;
    return (width <= 0 || text.size() <= width)
           && (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()));
}

// Times one condition when measuring.
class ConditionClock
{
public:
    // The start time is read only when times are being collected, so an unmeasured run pays
    // nothing beyond a null test.
    ConditionClock(DayProcessor::ConditionTimes* times, int condition) : m_Times(times), m_Condition(condition)
    {
        if (m_Times)
            m_Start = std::chrono::steady_clock::now();
    }
    // Runs when the clock leaves scope, so the interval covers everything done after construction
    // in that scope; index 0 collects the grouping and marking.
    ~ConditionClock()
    {
        if (!m_Times)
            return;
        m_Times->nanoseconds[static_cast<size_t>(m_Condition)] +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_Start).count();
        ++m_Times->evaluations[static_cast<size_t>(m_Condition)];
    }
    // Without copying, one interval cannot be added twice.
    ConditionClock(const ConditionClock&) = delete;
    ConditionClock& operator=(const ConditionClock&) = delete;

private:
    DayProcessor::ConditionTimes* m_Times;
    int m_Condition;
    std::chrono::steady_clock::time_point m_Start;
};
} // namespace

// Two cursors over the documents table and four over the keywords table, each with its own index
// order, so that moving one never disturbs the position of another. The documents' field positions
// come from FieldNames, where indexOf gives -1 for a name that is absent.
DayProcessor::Cursors::Cursors(KeyedStore& store)
    : opers(store, QString::fromLatin1(kOpersTable), true), member(store, QString::fromLatin1(kOpersTable), true),
      keys(store, QString::fromLatin1(kKeywordsTable), true),
      byNumber(store, QString::fromLatin1(kKeywordsTable), true),
      byPayer(store, QString::fromLatin1(kKeywordsTable), true),
      byRecipient(store, QString::fromLatin1(kKeywordsTable), true), marked(store, QString::fromLatin1(kOpersItTable))
{
    // Ordering by DATA lets ProcessDay restrict opers to the one day with SetRange.
    opers.SetIndexFieldNames(QStringLiteral("DATA"));
    keys.SetIndexFieldNames(QStringLiteral("IDDOC"));
    // Records with the same Number and Date are adjacent in DateOper order, so condition 5's
    // window is a single contiguous range.
    byNumber.SetIndexFieldNames(QStringLiteral("Number;Date;DateOper"));
    // This order matches condition 7's key (payer code, bank, credit account) followed by the
    // date, and the next line does the same for condition 8's key.
    byPayer.SetIndexFieldNames(QStringLiteral("ND0;BIK_B3;Credit;DateOper"));
    byRecipient.SetIndexFieldNames(QStringLiteral("ND3;BIK_B0;Debet;DateOper"));
    marked.SetIndexFieldNames(QStringLiteral("ID"));
    const QStringList names = opers.FieldNames();
    auto at = [&](const char* name) { return static_cast<int>(names.indexOf(QLatin1String(name))); };
    id = at("ID");
    data = at("DATA");
    prim1 = at("PRIM_1");
    prim2 = at("PRIM_2");
    accB0 = at("ACC_B0");
    accB3 = at("ACC_B3");
    nd0 = at("ND0");
    nd3 = at("ND3");
    bikB0 = at("BIK_B0");
    bikB3 = at("BIK_B3");
    bikR0 = at("BIK_R0");
    bikR3 = at("BIK_R3");
    nameU0 = at("NAMEU0");
    nameU3 = at("NAMEU3");
    sume = at("SUME");
    bPayer = at("B_PAYER");
    bRecip = at("B_RECIP");
    tu0 = at("TU0");
    tu3 = at("TU3");
    gr0 = at("GR0");
    gr3 = at("GR3");
    vo = at("VO");
    dopV = at("DOP_V");
    kDate = keys.Def().FieldIndex(QStringLiteral("Date"));
    kNumber = keys.Def().FieldIndex(QStringLiteral("Number"));
    kDateOper = keys.Def().FieldIndex(QStringLiteral("DateOper"));
    kIdDoc = keys.Def().FieldIndex(QStringLiteral("IDDOC"));
    kNd0 = keys.Def().FieldIndex(QStringLiteral("ND0"));
    kNd3 = keys.Def().FieldIndex(QStringLiteral("ND3"));
    kBikB0 = keys.Def().FieldIndex(QStringLiteral("BIK_B0"));
    kBikB3 = keys.Def().FieldIndex(QStringLiteral("BIK_B3"));
    kDebet = keys.Def().FieldIndex(QStringLiteral("Debet"));
    kCredit = keys.Def().FieldIndex(QStringLiteral("Credit"));
    const TableDef& marks = marked.Def();
    mForDate = marks.FieldIndex(QStringLiteral("ForDate"));
    mVo = marks.FieldIndex(QStringLiteral("VO"));
    mDopV = marks.FieldIndex(QStringLiteral("DOP_V"));
    mDescr1 = marks.FieldIndex(QStringLiteral("DESCR_1"));
    mDescr2 = marks.FieldIndex(QStringLiteral("DESCR_2"));
    mPriz6001 = marks.FieldIndex(QStringLiteral("PRIZ6001"));
    mColor = marks.FieldIndex(QStringLiteral("Color"));
    mInfo = marks.FieldIndex(QStringLiteral("Info"));
    mTerrorIn = marks.FieldIndex(QStringLiteral("TerrorIn"));
    mGroup = marks.FieldIndex(QStringLiteral("Group"));
}

// No cursors are opened here; ProcessDay creates them for each run.
DayProcessor::DayProcessor(KeyedStore& store, std::vector<TRule> rules) : m_Store(store), m_Rules(std::move(rules)) {}

DayProcessor::~DayProcessor() = default;

// m_TerrorGiven keeps ProcessDay from replacing this list with the current one in this run and in
// later runs. A null list makes InTerrorList find nothing.
void DayProcessor::UseTerrorList(std::shared_ptr<const TerrorList> list)
{
    m_Terror = std::move(list);
    m_TerrorGiven = true;
}

DayProcessor::Totals DayProcessor::ProcessDay(const QDate& day, qint64 count, Progress& progress)
{
    // Without rules, the total is DayDocumentCount rather than a count of records read, and no
    // cursor or cache is set up.
    if (m_Rules.empty()) {
        // No rule marks anything: the day's documents are counted, not read.
        ProgressPhase phase(progress, QStringLiteral("Обрабатываем:"), count);
        m_Totals = {};
        m_Totals.documents = DayDocumentCount(m_Store, day);
        phase.Advance(m_Totals.documents);
        return m_Totals;
    }
    ProgressPhase phase(progress, QStringLiteral("Обрабатываем:"), count);
    // count / 12 KiB, capped; a day of fewer than 12 documents asks for 0. The cache lasts until
    // ProcessDay returns.
    const ScopedPageCache cache(
        m_Store, static_cast<int>(std::min<qint64>(count / kDocumentsPerCacheKibibyte, kMostCacheKibibytes)));
    // Fresh for each run, so no lookup, group or pending mark carries over from the day processed
    // before.
    m_Cursors = std::make_unique<Cursors>(m_Store);
    m_Lookups = std::make_unique<Lookups>();
    m_Marks = std::make_unique<Marks>();
    Cursors& c = *m_Cursors;
    // The list of the whole run: a list reloaded meanwhile is seen by the next run.
    if (!m_TerrorGiven)
        m_Terror = TerrorList::Current();

    m_Day = day;
    const QList<LoadedDay> loaded = LoadedDays(m_Store);
    // The loaded days up to the processed one; the window counts back in them, not in calendar days.
    std::vector<QDate> upTo;
    for (const LoadedDay& each : loaded) {
        if (each.date <= day)
            upTo.push_back(each.date);
    }
    // The last day in upTo before the processed one, or the day itself when none was loaded
    // earlier; condition 13 compares against it.
    m_Previous = day;
    for (const QDate& each : upTo) {
        if (each < day)
            m_Previous = each;
    }
    m_WindowOf.clear();
    // Only a rule with condition 1 and Days above 1 looks back; every other rule's window is the
    // day alone, and a negative Days counts as 0. With ten loaded days ending at this one and Days
    // 3, from is upTo[7], which covers the day and two loaded days before it; with only two loaded
    // days, index 0 is used.
    for (const TRule& rule : m_Rules) {
        QDate from = day;
        const int days = std::max(rule.Days, 0);
        if (rule.Condition(1) && days > 1 && !upTo.empty())
            from = upTo[static_cast<size_t>(std::max<qsizetype>(0, static_cast<qsizetype>(upTo.size()) - days))];
        m_WindowOf.push_back(from);
    }
    // m_Row starts at 2, so showRows later receives only the number of rows added during this run.
    m_GroupCounter = 0;
    m_Row = 2;
    m_PayerFirstOps.clear();
    m_RecipientFirstOps.clear();
    m_Totals = {};

    c.opers.SetRange({day}, {day});
    // The first block is read by position; each later read passes the offset reached and the last
    // record, so the cursor resumes just after it.
    std::vector<TableCursor::Record> block = c.opers.ReadRecords(0, kBlock);
    qint64 read = 0;
    // Each Tick is given before the first document and after every later one, and Close finishes
    // the batch once the loop ends; WritePending receives whether the call is the last.
    MarkBatch batch(m_Store, [this](bool last) { WritePending(last); });
    batch.Tick();
    while (!block.empty()) {
        // The key of the next read, before the records are handed on.
        const TableCursor::Record last = block.back();
        for (TableCursor::Record& record : block) {
            Document document;
            document.id = record[static_cast<size_t>(c.id)].toLongLong();
            document.data = DateOf(record[static_cast<size_t>(c.data)]);
            auto text = [&](int index) { return record[static_cast<size_t>(index)].toString(); };
            // The two purpose fields are joined with no separator.
            document.purpose = text(c.prim1) + text(c.prim2);
            document.accB0 = text(c.accB0);
            document.accB3 = text(c.accB3);
            document.nd0 = text(c.nd0);
            document.nd3 = text(c.nd3);
            document.bikB0 = text(c.bikB0);
            document.bikB3 = text(c.bikB3);
            document.bikR0 = text(c.bikR0);
            document.bikR3 = text(c.bikR3);
            document.nameU0 = text(c.nameU0);
            document.nameU3 = text(c.nameU3);
            document.sume = record[static_cast<size_t>(c.sume)].toDouble();
            // The mark is read as text and trimmed before conversion; a non-numeric value gives 0,
            // which ClientMatches treats as not ours.
            document.bPayer = text(c.bPayer).trimmed().toInt();
            document.bRecip = text(c.bRecip).trimmed().toInt();
            document.tu0 = record[static_cast<size_t>(c.tu0)].toLongLong();
            document.tu3 = record[static_cast<size_t>(c.tu3)].toLongLong();
            document.gr0 = DateOf(record[static_cast<size_t>(c.gr0)]);
            document.gr3 = DateOf(record[static_cast<size_t>(c.gr3)]);
            // The record is moved out only after the text lambda has read every field from it.
            document.values = std::move(record);
            ApplyRules(document);
            ++m_Totals.documents;
            batch.Tick();
            phase.Step();
        }
        read += static_cast<qint64>(block.size());
        block = c.opers.ReadRecords(read, kBlock, &last);
    }
    batch.Close();
    phase.End();
    // Releasing these ends the cursors with the run; any condition method called after this would
    // dereference null.
    m_Cursors.reset();
    m_Lookups.reset();
    m_Marks.reset();
    if (m_Row > 2 && showRows)
        showRows(m_Row - 2);
    return m_Totals;
}

void DayProcessor::ApplyRules(Document& document)
{
    Cursors& c = *m_Cursors;
    // Looked up on the IDDOC index by the document's id.
    if (c.keys.FindKey({document.id})) {
        document.number = c.keys.Field(c.kNumber).AsString();
        document.date = c.keys.Field(c.kDate).AsDate();
    } else {
        // A document loaded without its keys is read as the loading would have read it.
        const PurposeKeys keys = ExtractNumbersAndDates(document.purpose);
        document.number = keys.number;
        document.date = keys.date;
    }
    // Both are cleared once per document, so a mark reflects only an InTerrorList pass made for
    // this document.
    document.terrorIn = 0;
    document.info.clear();
    // Every rule runs for every document even after one has passed; ApplyRule's result is not used
    // here.
    for (size_t i = 0; i < m_Rules.size(); ++i)
        ApplyRule(m_Rules[i], i, document);
}

bool DayProcessor::ApplyRule(const TRule& rule, size_t ruleIndex, Document& document)
{
    // m_WindowOf holds one entry per rule, in the same order as m_Rules.
    const QDate from = m_WindowOf[ruleIndex];
    // Documents found by conditions 5, 7 and 8, for the group.
    const Related* a = nullptr;
    const Related* b = nullptr;
    const Related* cList = nullptr;
    // Each condition in turn; the first that fails ends the rule, so conditions 14 and 15 see only documents that
    // passed everything before them.
    auto check = [&](int n, auto&& test) {
        // A condition the rule does not use passes and is not timed.
        if (!rule.Condition(n))
            return true;
        const ConditionClock clock(m_Times, n);
        return static_cast<bool>(test());
    };
    const bool passed = check(2, [&] { return MatchAccount(rule.Debet, document.accB0) == 0; })
                        && check(3, [&] { return MatchAccount(rule.Credit, document.accB3) == 0; })
                        && check(4, [&] { return MatchKeyWords(document.purpose, rule.Ground); })
                        && check(5, [&] { return SameNumberAndDate(document, from, a); })
                        && check(6,
                                 [&] {
                                     // A zero bound means no bound. With Sum1 100 and Sum2 0, a
                                     // sum of 50 fails and a sum of 150 passes.
                                     return !((rule.Sum1 != 0 && document.sume < rule.Sum1)
                                              || (rule.Sum2 != 0 && document.sume > rule.Sum2));
                                 })
                        && check(7, [&] { return SamePayerToAccount(document, from, b); })
                        && check(8, [&] { return SameAccountToRecipient(document, from, cList); })
                        && check(9, [&] { return ClientMatches(rule.OurPayer, document.bPayer); })
                        && check(10, [&] { return ClientMatches(rule.OurReceiver, document.bRecip); })
                        && check(11, [&] { return KindMatches(rule.TypePayer, document.tu0); })
                        && check(12, [&] { return KindMatches(rule.TypeReceiver, document.tu3); })
                        && check(13,
                                 [&] {
                                     // MonthReg -6 acts like 6. A party counts as young if its
                                     // registration plus those months falls on or after the
                                     // document date, or after the previous loaded day. For
                                     // example, if that point lies five days before the document
                                     // and the previous loaded day lies ten days before, the
                                     // condition passes.
                                     const int months = std::abs(rule.MonthReg);
                                     for (const QDate& registered : {document.gr0, document.gr3}) {
                                         if (!IsRegistration(registered))
                                             continue;
                                         const QDate young = registered.addMonths(months);
                                         if (young >= document.data || young > m_Previous)
                                             return true;
                                     }
                                     return false;
                                 })
                        && check(14, [&] { return FirstOperation(rule, document); })
                        && check(15, [&] { return InTerrorList(document); });
    if (!passed)
        return false;

    // The grouping and marking time is counted under index 0.
    const ConditionClock clock(m_Times, 0);
    Group* group = GroupOf(ruleIndex, a, b, cList);
    // A group whose lists share no id is marked document by document.
    if (!group || group->members.empty())
        MarkSingle(rule, document);
    else
        MarkGroup(rule, document, *group);
    return true;
}

DayProcessor::Group* DayProcessor::GroupOf(size_t ruleIndex, const Related* a, const Related* b, const Related* c)
{
    // Empty lists count as absent. A group's key is the rule plus the addresses of its three
    // lists, which stay valid while those entries remain in m_Lookups->related.
    const std::array<const Related*, 3> lists = {a && !a->ids.empty() ? a : nullptr, b && !b->ids.empty() ? b : nullptr,
                                                 c && !c->ids.empty() ? c : nullptr};
    const auto first = std::find_if(lists.begin(), lists.end(), [](const Related* list) { return list != nullptr; });
    if (first == lists.end())
        return nullptr;
    // A later document of the same rule with the same lists joins the group built the first time.
    auto [at, added] = m_Lookups->groups.try_emplace({ruleIndex, lists[0], lists[1], lists[2]});
    Group& group = at->second;
    if (added) {
        // The members of every list, in the order of the first.
        group.rule = ruleIndex;
        // An id is kept only when it appears in every other list. With a = {1, 2, 3} and c = {3,
        // 1}, the members are {1, 3}, in a's order.
        for (const qint64 id : (*first)->ids) {
            const bool everywhere = std::all_of(lists.begin(), lists.end(), [&](const Related* list) {
                return !list || list == *first || list->Set().contains(id);
            });
            if (everywhere)
                group.members.push_back(id);
        }
    }
    return &group;
}

bool DayProcessor::SameNumberAndDate(const Document& document, const QDate& from, const Related*& found)
{
    // With neither a number nor a date, condition 5 fails without any lookup.
    if (ZeroToEmpty(document.number).isEmpty() && document.date == ZeroDate())
        return false;
    // The leading 5 keeps this key apart from those of conditions 7 and 8 in the shared map, and
    // the window bounds keep rules with different windows from sharing a result.
    const RelatedKey key{5, document.number, {}, {}, document.date, from, document.data};
    auto [at, added] = m_Lookups->related.try_emplace(key);
    Related& related = at->second;
    // An entry that already exists was left in place by Keep, so it always holds several
    // documents.
    if (!added) {
        found = &related;
        return related.many;
    }
    TableCursor& keys = m_Cursors->byNumber;
    const Cursors& c = *m_Cursors;
    // Only the IDs of the related documents are needed: asked for alone, not as whole records.
    if (StoredAsGiven(keys, c.kNumber, document.number)) {
        const std::vector<qint64> ids =
            keys.KeyRangeIntegers(c.kIdDoc, {document.number, document.date}, from, document.data);
        found = &Keep(key, ids, related);
        return found->many;
    }
    std::vector<qint64> ids;
    // The walk starts at the nearest key and stops at the first record with another date or
    // number, or outside the window; the stored number is compared as it stands.
    for (keys.FindNearest({document.number, document.date, from}); !keys.Eof(); keys.Next()) {
        const QDate dateOper = keys.Field(c.kDateOper).AsDate();
        if (keys.Field(c.kDate).AsDate() != document.date || keys.Field(c.kNumber).AsString() != document.number
            || dateOper < from || dateOper > document.data)
            break;
        ids.push_back(keys.Field(c.kIdDoc).AsInteger());
    }
    found = &Keep(key, ids, related);
    return found->many;
}

bool DayProcessor::SamePayerToAccount(const Document& document, const QDate& from, const Related*& found)
{
    const Cursors& c = *m_Cursors;
    // Condition 7: documents in the window from the same payer code, sent to the same bank and
    // credit account.
    found = &FindRelated(m_Cursors->byPayer, {7, document.nd0, document.bikB3, document.accB3, {}, from, document.data},
                         {c.kNd0, c.kBikB3, c.kCredit});
    return found->many;
}

bool DayProcessor::SameAccountToRecipient(const Document& document, const QDate& from, const Related*& found)
{
    const Cursors& c = *m_Cursors;
    // Condition 8: documents in the window from the same debit account and bank, sent to the same
    // recipient code.
    found =
        &FindRelated(m_Cursors->byRecipient, {8, document.nd3, document.bikB0, document.accB0, {}, from, document.data},
                     {c.kNd3, c.kBikB0, c.kDebet});
    return found->many;
}

const DayProcessor::Related&
DayProcessor::FindRelated(TableCursor& keys, const RelatedKey& key, const std::array<int, 3>& fields)
{
    auto [at, added] = m_Lookups->related.try_emplace(key);
    Related& related = at->second;
    if (!added)
        return related;
    const Cursors& c = *m_Cursors;
    const std::array<const QString*, 3> texts = {&key.first, &key.second, &key.third};
    bool asGiven = true;
    // The fast range read is used only when all three texts pass StoredAsGiven.
    for (size_t i = 0; i < texts.size(); ++i)
        asGiven = asGiven && StoredAsGiven(keys, fields[i], *texts[i]);
    if (asGiven) {
        const std::vector<qint64> ids =
            keys.KeyRangeIntegers(c.kIdDoc, {key.first, key.second, key.third}, key.from, key.to);
        return Keep(key, ids, related);
    }
    // In the fallback walk, both the stored texts and the key are trimmed before comparing. The
    // walk ends at the first record that differs, so it depends on the index order placing equal
    // keys together.
    const std::array<QString, 3> trimmed = {key.first.trimmed(), key.second.trimmed(), key.third.trimmed()};
    std::vector<qint64> ids;
    for (keys.FindNearest({key.first, key.second, key.third, key.from}); !keys.Eof(); keys.Next()) {
        const QDate dateOper = keys.Field(c.kDateOper).AsDate();
        bool same = dateOper >= key.from && dateOper <= key.to;
        for (size_t i = 0; i < fields.size() && same; ++i)
            same = keys.Field(fields[i]).AsString().trimmed() == trimmed[i];
        if (!same)
            break;
        ids.push_back(keys.Field(c.kIdDoc).AsInteger());
    }
    return Keep(key, ids, related);
}

const DayProcessor::Related& DayProcessor::Keep(const RelatedKey& key, const std::vector<qint64>& ids, Related& related)
{
    // Two or more ids mark the condition as passed, with repeats removed; for example, {10, 12,
    // 10} keeps {10, 12}.
    if (ids.size() > 1) {
        related.many = true;
        related.ids = EachOnce(ids);
        return related;
    }
    // A key of one document fails its condition and forms no group: not kept, so the run's memory follows the
    // groups, not the day.
    m_Lookups->related.erase(key);
    return m_Lookups->none;
}

bool DayProcessor::FirstOperation(const TRule& rule, const Document& document)
{
    // An account takes the list's place only for the first rule and document that reach this test with it.
    bool counted = false;
    // Codes 0 and 1 look at the payer's account. Code 0 tries the recipient's only when the
    // payer's was not counted, and code 2 tries only the recipient's; any other code never passes.
    // The sets are cleared only in ProcessDay, so each account counts once per run across all
    // rules.
    if ((rule.FirstOp == 0 || rule.FirstOp == 1) && document.bikR0 == QLatin1String("1") && document.bPayer != 0
        && !m_PayerFirstOps.contains(document.accB0)) {
        m_PayerFirstOps.insert(document.accB0);
        counted = true;
    }
    if ((rule.FirstOp == 2 || (rule.FirstOp == 0 && !counted)) && document.bikR3 == QLatin1String("1")
        && document.bRecip != 0 && !m_RecipientFirstOps.contains(document.accB3)) {
        m_RecipientFirstOps.insert(document.accB3);
        counted = true;
    }
    return counted;
}

bool DayProcessor::InTerrorList(Document& document)
{
    // The same texts give the same answer for every rule: screened once per document.
    if (!document.screened) {
        document.screened = true;
        const std::array<const QString*, 3> texts = {&document.purpose, &document.nameU0, &document.nameU3};
        // A null list stops the loop immediately, so the document is screened as clean.
        for (size_t i = 0; i < texts.size() && m_Terror; ++i) {
            const int found = m_Terror->Find(*texts[i]);
            if (found >= 0) {
                document.screenedKind = static_cast<int>(i) + 1;
                document.screenedName = m_Terror->Entries()[static_cast<size_t>(found)].name;
                break;
            }
        }
    }
    // terrorIn and info are written again for each rule that reaches this test; ApplyRules cleared
    // them before the first rule.
    if (document.screenedKind == 0)
        return false;
    document.terrorIn = document.screenedKind;
    document.info = document.screenedName;
    return true;
}
