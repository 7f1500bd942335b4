// The processing of a day beyond the golden folders: the codes of the kind of operation, processing a day again,
// the rows of the operations list, and the rules as a JSON file.

#include "dayselect/DayProcessor.h"
#include "DayFile.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"
#include "common/Progress.h"
#include "control/TerrorList.h"
#include "dayselect/DayDocuments.h"
#include "dayselect/DayLoad.h"
#include "dayselect/DayTables.h"
#include "dayselect/RuleTransfer.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"
#include "tools/DaySelectCommands.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Every document in these tests is loaded on this date, and it is the day the processor is asked
// to process; one test puts a document on the day after to show that it is not counted.
const QDate kDay(2026, 3, 2);

// Taken together, the cases show the rule: the code goes into VO when VO is empty or "0".
// Otherwise it is appended to DOP_V after a comma, and a "0" in DOP_V counts as empty. Nothing
// changes when the code is already in VO or DOP_V (letter case ignored) or when DOP_V has no room:
// a DOP_V of 27 characters still takes ",7777" and one of 28 does not.
TEST(AddOperationCode, TakesTheFirstFreePlace)
{
    struct Case
    {
        const char* vo;
        const char* dopV;
        const char* code;
        const char* wantVo;
        const char* wantDopV;
    };
    const Case cases[] = {
        {"6001", "", "6001", "6001", ""},              // already there
        {"6001", "", "5003", "6001", "5003"},          // VO taken: DOP_V
        {"", "", "5003", "5003", ""},                  // VO empty
        {"0", "", "5003", "5003", ""},                 // "0" is empty
        {"1001", "0", "5003", "1001", "5003"},         // so in DOP_V
        {"1001", "5003", "6001", "1001", "5003,6001"}, // appended
        {"1001", "50AB", "50ab", "1001", "50AB"},      // letter case ignored
        {"1001", "1111,2222,3333,4444,5555,66", "7777", "1001", "1111,2222,3333,4444,5555,66,7777"}, // 27: room
        {"1001", "1111,2222,3333,4444,5555,666", "7777", "1001", "1111,2222,3333,4444,5555,666"},    // 28: full
        {"1001", "", "", "1001", ""}, // an empty code is in every text
    };
    // AddOperationCode changes vo and dopV in place, so each case starts from fresh copies, and a
    // failure message shows the inputs that led to it.
    for (const Case& c : cases) {
        QString vo = QString::fromUtf8(c.vo);
        QString dopV = QString::fromUtf8(c.dopV);
        AddOperationCode(vo, dopV, QString::fromUtf8(c.code));
        EXPECT_EQ(vo, QString::fromUtf8(c.wantVo)) << c.vo << " / " << c.dopV << " + " << c.code;
        EXPECT_EQ(dopV, QString::fromUtf8(c.wantDopV)) << c.vo << " / " << c.dopV << " + " << c.code;
    }
}

// Each test gets its own work folder with a new mirta.db, and scripted dialogs that answer the
// message shown by the load.
class DayProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { store = KeyedStore::Open(work.File("mirta.db")); }

    // An ASSERT inside this helper only returns from the helper, so a refused import is reported
    // but the calling test goes on. The round-trip test passes true instead, which leaves exactly
    // the imported rules.
    void AddRules(const QByteArray& json)
    {
        const RuleImportResult result = ImportRules(*store, json, false);
        ASSERT_EQ(result.error, QString());
    }

    // Loads the documents; the day is processed by `process` as the window does after a load.
    void Load(const std::vector<DayDocument>& documents, std::function<void(const QDate&, qint64)> process)
    {
        // Every call writes day.dbf afresh, and the load must end in Loaded after showing a
        // message that contains "новых операций".
        WriteDayFile(work.File("day.dbf"), documents);
        dialogs.ExpectMessage(QStringLiteral("новых операций"));
        DayLoad load(*store);
        load.processDay = std::move(process);
        ASSERT_EQ(load.LoadFile(work.File("day.dbf"), CurrentProgress()).state, DayLoad::State::Loaded);
    }

    // The marks are read in the grid's order (day, group, code), one JSON line each, as the golden
    // cases compare them.
    QStringList Marks()
    {
        TableCursor marked(*store, kOpersItTable, true);
        marked.SetIndexFieldNames("ForDate;Group;VO");
        QStringList lines;
        for (marked.First(); !marked.Eof(); marked.Next())
            lines << MarkJsonLine(marked);
        return lines;
    }

    // Members are destroyed in reverse order, so the store is closed before the work folder
    // holding its file goes away.
    TempWorkDir work;
    ScriptedDialogs dialogs;
    std::unique_ptr<KeyedStore> store;
};

// The first rule has a single condition switched on and sets VO 6001 and PRIZ6001. The second has
// no condition and sets DESCR_1. In the tests, A-1 and A-2 (same invoice number and date) share
// group 2, while A-3 ends up in group 0.
const QByteArray kGroupAndAll = R"([
  {"Name": "Схожие", "Enable": 1, "EnRules": "000010000000000", "Actions": "10100", "ActionVO": "6001",
   "ActionPRIZ6001": "1"},
  {"Name": "Все", "Enable": 1, "EnRules": "000000000000000", "Actions": "01000", "ActionDESCR_1": "все"}
])";

// Clearing the day and processing it again gives the same lines, so the marks depend only on the
// documents and the rules, not on an earlier run.
TEST_F(DayProcessorTest, ProcessingADayAgainAfterItsMarksAreClearedRebuildsTheSameMarks)
{
    AddRules(kGroupAndAll);
    const std::vector<TRule> rules = LoadRules(*store);
    Load({{kDay, "A-1", "счет 15 от 01.02.2026"},
          {kDay, "A-2", "по счету 15 от 01.02.2026"},
          {kDay, "A-3", "счет 16 от 01.02.2026"}},
         [&](const QDate& day, qint64 count) {
             const DayProcessor::Totals totals = DayProcessor(*store, rules).ProcessDay(day, count, CurrentProgress());
             EXPECT_EQ(totals.documents, 3);
             EXPECT_EQ(totals.groups, 2);
         });
    const QStringList first = Marks();
    ASSERT_EQ(first.size(), 3);
    // Because the order is by group, A-3 (group 0) comes before the A-1 of group 2.
    EXPECT_TRUE(first[0].contains(QStringLiteral("\"absid\": \"A-3\", \"group\": 0")));
    EXPECT_TRUE(first[1].contains(QStringLiteral("\"absid\": \"A-1\", \"group\": 2")));

    // Marks() being empty confirms that ClearDayTotals removed every mark of the day before the
    // second run.
    ClearDayTotals(*store, kDay, CurrentProgress());
    EXPECT_TRUE(Marks().isEmpty());
    DayProcessor(*store, rules).ProcessDay(kDay, 3, CurrentProgress());
    EXPECT_EQ(Marks(), first);
}

// Without a rule nothing is marked; the run still counts the day's documents, not the length it was given for the bar.
TEST_F(DayProcessorTest, ADayWithoutRulesIsCountedAndLeftUnmarked)
{
    // The callback does nothing, so the load leaves the day unprocessed and the test runs it
    // itself. A-3 is on the next day.
    Load({{kDay, "A-1", "счет 1"}, {kDay, "A-2", "счет 2"}, {kDay.addDays(1), "A-3", "счет 3"}},
         [](const QDate&, qint64) {});
    const DayProcessor::Totals totals = DayProcessor(*store, {}).ProcessDay(kDay, 99, CurrentProgress());
    // Only the two documents of kDay are counted; A-3 and the 99 passed as the length do not
    // affect it.
    EXPECT_EQ(totals.documents, 2);
    EXPECT_EQ(totals.marks, 0);
    EXPECT_EQ(totals.groups, 0);
    EXPECT_TRUE(Marks().isEmpty());
}

// A run that fails after its second document.
class FailingProgress final : public Progress
{
public:
    void BeginProgress(const QString&, qint64) override {}
    // The run throws as soon as its position reaches 2. The other members do nothing.
    void SetPosition(qint64 position) override
    {
        if (position == 2)
            throw std::runtime_error("stopped");
    }
    void EndProgress() override {}
    bool PeekAndPump() override { return false; }
};

TEST_F(DayProcessorTest, ARunStoppedMidwayKeepsItsWholeMarksAndTheDayCanBeProcessedAgain)
{
    AddRules(kGroupAndAll);
    const std::vector<TRule> rules = LoadRules(*store);
    Load({{kDay, "A-1", "счет 15 от 01.02.2026"},
          {kDay, "A-2", "по счету 15 от 01.02.2026"},
          {kDay, "A-3", "счет 16 от 01.02.2026"}},
         [&](const QDate& day, qint64 count) {
             FailingProgress failing;
             // The exception leaves ProcessDay, unlike a failing writeRow below. The load still
             // has to end in Loaded for Load's assertion to pass.
             EXPECT_THROW(DayProcessor(*store, rules).ProcessDay(day, count, failing), std::runtime_error);
         });
    // The marks of the first two documents were kept; the third was never reached.
    const QStringList stopped = Marks();
    ASSERT_EQ(stopped.size(), 2);
    EXPECT_FALSE(stopped.join(u'\n').contains(QStringLiteral("A-3")));

    // Clearing what the stopped run kept lets a full run produce all three marks, A-3 first in
    // group 0, as in the run that was not stopped.
    ClearDayTotals(*store, kDay, CurrentProgress());
    DayProcessor(*store, rules).ProcessDay(kDay, 3, CurrentProgress());
    const QStringList again = Marks();
    ASSERT_EQ(again.size(), 3);
    EXPECT_TRUE(again[0].contains(QStringLiteral("\"absid\": \"A-3\", \"group\": 0")));
}

TEST_F(DayProcessorTest, RowsOfTheOperationsListForNewGroupMembersAndEverySingleMark)
{
    AddRules(R"([
      {"Name": "Все", "Enable": 1, "EnRules": "000000000000000", "Actions": "00010"},
      {"Name": "Схожие", "Enable": 1, "EnRules": "000010000000000", "Actions": "00010"}
    ])");
    const std::vector<TRule> rules = LoadRules(*store);
    QStringList rows;
    int shown = 0;
    Load({{kDay, "A-1", "счет 15 от 01.02.2026"}, {kDay, "A-2", "счет 15 от 01.02.2026"}, {kDay, "A-3", "оплата"}},
         [&](const QDate& day, qint64 count) {
             DayProcessor processor(*store, rules);
             // Records each row number with the ABSID of the mark the cursor stands on. Numbers
             // start at 2 in this run.
             processor.writeRow = [&](TableCursor& marked, int row) {
                 rows << QStringLiteral("%1 %2").arg(row).arg(marked.Field("ABSID").AsString());
             };
             // Receives the number of rows written, 4 here, once the day is done.
             processor.showRows = [&](int written) { shown = written; };
             processor.ProcessDay(day, count, CurrentProgress());
         });
    // A-1 alone; A-2 joins A-1's group as a new record; A-2 alone again; A-3 alone.
    EXPECT_EQ(rows, (QStringList{"2 A-1", "3 A-2", "4 A-2", "5 A-3"}));
    EXPECT_EQ(shown, 4);

    // A list that refuses every row takes no mark with it.
    ClearDayTotals(*store, kDay, CurrentProgress());
    DayProcessor refusing(*store, rules);
    // Unlike the throwing Progress above, this error does not escape: ProcessDay returns with rows
    // 0, every mark is stored and showRows is never called.
    refusing.writeRow = [](TableCursor&, int) { throw std::runtime_error("the folder is not writable"); };
    refusing.showRows = [&](int) { ADD_FAILURE() << "nothing was written"; };
    const DayProcessor::Totals totals = refusing.ProcessDay(kDay, 3, CurrentProgress());
    EXPECT_EQ(totals.rows, 0);
    EXPECT_EQ(Marks().size(), 3);
}

TEST_F(DayProcessorTest, TheTerroristConditionScreensThePublishedListWhenNoneIsGiven)
{
    AddRules(R"([{"Name": "Т", "Enable": 1, "EnRules": "000000000000001", "Actions": "00000"}])");
    // The published list is restored before any assertion, so a failure further on cannot leave
    // the one-name list in place for other tests.
    const auto kept = TerrorList::Current();
    TerrorList::Publish(std::make_shared<const TerrorList>(
        std::vector<TerrorEntry>{{0, QStringLiteral("(РОМАШКА)"), QStringLiteral("РОМАШКА")}}));
    const std::vector<TRule> rules = LoadRules(*store);
    Load({{kDay, "A-1", "оплата"}}, [&](const QDate& day, qint64 count) {
        DayProcessor(*store, rules).ProcessDay(day, count, CurrentProgress());
    });
    TerrorList::Publish(kept);
    const QStringList marks = Marks();
    ASSERT_EQ(marks.size(), 1);
    // No list is given to the processor, so the single listed name can only come from the list
    // published through TerrorList::Current.
    EXPECT_TRUE(marks[0].contains(QStringLiteral("\"terror_in\": 2, \"info\": \"РОМАШКА\""))) << marks[0].toStdString();
}

TEST_F(DayProcessorTest, RulesGoOutAndComeBackAsJson)
{
    AddRules(kGroupAndAll);
    // The export is indented JSON with one field per line and no ID field.
    const QByteArray exported = ExportRules(*store);
    EXPECT_TRUE(exported.contains("\"Name\": \"Схожие\",\n    \"Enable\": 1,\n    \"EnRules\": \"000010000000000\""))
        << exported.toStdString();
    EXPECT_FALSE(exported.contains("\"ID\""));

    const RuleImportResult replaced = ImportRules(*store, exported, true);
    EXPECT_EQ(replaced.error, QString());
    EXPECT_EQ(replaced.imported, 2);
    // Importing the export with true leaves exactly its two rules, and exporting again gives the
    // same bytes.
    EXPECT_EQ(ExportRules(*store), exported);
    EXPECT_EQ(ListRules(*store).size(), 2u);

    // Each fault refuses the whole file, names the rule and the field, and writes nothing.
    const struct
    {
        // error is matched as a prefix, since the message may go on past the part that is checked.
        const char* json;
        const char* error;
    } faults[] = {
        {R"([{"Name": "A"}, {"Name": "B", "Days": "3"}])", "Правило 2 («B»), поле Days: ожидается целое число."},
        {R"([{"Name": "A", "Days": 1.5}])", "Правило 1 («A»), поле Days: ожидается целое число."},
        {R"([{"Name": "A", "Sum1": "600000"}])", "Правило 1 («A»), поле Sum1: ожидается число."},
        {R"([{"Name": "A", "EnRules": "0000000000000000"}])", "Правило 1 («A»), поле EnRules: текст длиннее 15"},
        // Behind an item that takes every account, which the editor's check never reaches.
        {R"([{"Name": "A", "Credit": "9,40A"}])", "Правило 1 («A»), поле Credit: ошибка в списке счетов в позиции 6."},
        {R"([{"Name": "A", "Debet": "408,^40817"}, {"Nmae": "B"}])", "Правило 2, поле Nmae: такого поля нет."},
        {R"({"Name": "A"})", "Ожидается массив правил."},
        {R"([{"Name": "A"},])", "Ошибка JSON"},
    };
    for (const auto& fault : faults) {
        const RuleImportResult result = ImportRules(*store, fault.json, true);
        EXPECT_TRUE(result.error.startsWith(QString::fromUtf8(fault.error))) << result.error.toStdString();
        EXPECT_EQ(result.imported, 0);
    }
    // After every refused file the export is unchanged, so a failing import left the stored rules
    // as they were.
    EXPECT_EQ(ExportRules(*store), exported);
}
} // namespace
