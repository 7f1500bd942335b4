// Loading a day file into the documents of the day, and clearing a day.

#include "dayselect/DayLoad.h"
#include "DayFile.h"
#include "FileSizeLimit.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"
#include "common/Dates.h"
#include "common/Progress.h"
#include "dayselect/DayDocuments.h"
#include "dayselect/DayTables.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// The day the documents are dated; its dd.MM.yyyy form, 02.03.2026, appears in the questions the
// tests expect.
const QDate kDay(2026, 3, 2);

// Records the phases and the steps of the bar.
class RecordedProgress final : public Progress
{
public:
    // Each BeginProgress opens a phase with its caption and total, and SetPosition overwrites the
    // newest phase's last, so last ends as the position where that bar stopped.
    void BeginProgress(const QString& caption, qint64 total) override { phases.append({caption, total, 0}); }
    void SetPosition(qint64 position) override { phases.back().last = position; }
    void EndProgress() override { ++ended; }
    bool PeekAndPump() override { return false; }

    struct Phase
    {
        QString caption;
        qint64 total;
        qint64 last;
    };
    QList<Phase> phases;
    // Counts the EndProgress calls over all phases together.
    int ended = 0;
};

class DayLoadTest : public ::testing::Test
{
protected:
    // Each test gets a fresh store file in its own temporary directory.
    void SetUp() override { store = KeyedStore::Open(work.File("mirta.db")); }

    // Counts the rows of a table; a non-empty where is pasted into the SQL text after WHERE, so it
    // takes SQL such as "ABSID = ''".
    qint64 Count(const char* table, const QString& where = QString())
    {
        Statement count =
            store->Prepare(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                               .arg(QLatin1String(table), where.isEmpty() ? QString() : " WHERE " + where));
        count.Step();
        return count.ColumnInt(0);
    }

    // A load with the batches the test asks for.
    DayLoad Loader()
    {
        DayLoad load(*store);
        // With batchSize left at 0, the load keeps its own batch size.
        if (batchSize > 0)
            load.batchSize = batchSize;
        return load;
    }

    // Writes the file anew (a load deletes it) and loads it.
    DayLoad::Result Load(const std::vector<DayDocument>& documents, const QString& name = QStringLiteral("day.dbf"))
    {
        // The same name is written each time, so a second Load of the same documents loads the
        // same file again.
        WriteDayFile(work.File(name), documents);
        return Loader().LoadFile(work.File(name), progress);
    }

    // Adds a mark (document ID and ForDate) to kOpersItTable, so that tests can see which marks a
    // clear or a reload removes.
    void Mark(const QDate& forDate, qint64 documentId)
    {
        TableCursor marked(*store, kOpersItTable);
        marked.Append();
        marked.Field("ID").SetAsInteger(documentId);
        marked.Field("ForDate").SetAsDate(forDate);
        marked.Post();
    }

    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
    RecordedProgress progress;
    int batchSize = 0; // the load's own when 0
};

TEST_F(DayLoadTest, StoresDocumentsWithTheirKeysAndSkipsKnownOnesOnTheSecondLoad)
{
    const std::vector<DayDocument> day = {
        {kDay, "A-1", "оплата по счету N 125 от 12.03.2008 за товар"},
        {kDay, "A-2", "по договору 12.03.08 от 15.03.2008"},
        // No identifier: it is never recognised, so every load adds it.
        {kDay, "0", "счет 45 от 5 марта 2008 г."},
        // Another day's document in the file keeps its own date.
        {kDay.addDays(1), "A-3", "без номера"},
    };
    {
        ScriptedDialogs dialogs;
        // All four documents are new on the first load, the one with the identifier "0" included.
        dialogs.ExpectMessage("Загружено 4 новых операций.");
        const DayLoad::Result result = Load(day);
        EXPECT_EQ(result.state, DayLoad::State::Loaded);
        EXPECT_EQ(result.day, kDay);
        EXPECT_EQ(result.read, 4);
        EXPECT_EQ(result.added, 4);
        EXPECT_TRUE(result.fileDeleted);
        EXPECT_FALSE(QFile::exists(work.File("day.dbf")));
    }
    // Only the "Загружаем:" phase runs, since nothing was cleared; its total and its last position
    // both equal the four records.
    ASSERT_EQ(progress.phases.size(), 1);
    EXPECT_EQ(progress.phases[0].caption, "Загружаем:");
    EXPECT_EQ(progress.phases[0].total, 4);
    EXPECT_EQ(progress.phases[0].last, 4);
    EXPECT_EQ(progress.ended, 1);

    // The documents, copied field by field; the field the table does not know is left out.
    TableCursor opers(*store, kOpersTable);
    // In ID order the first row is the file's first record, A-1, and the last is A-3, dated the
    // next day.
    opers.SetIndexFieldNames("ID");
    opers.First();
    EXPECT_EQ(opers.Field("ABSID").AsString(), "A-1");
    EXPECT_EQ(opers.Field("TU0").AsInteger(), 1);
    EXPECT_EQ(opers.Field("NAMEU0").AsString(), "ООО \"Ромашка\"");
    EXPECT_DOUBLE_EQ(opers.Field("SUME").AsFloat(), 150000.0);
    EXPECT_EQ(opers.Field("DATA").AsDate(), kDay);
    opers.Last();
    EXPECT_EQ(opers.Field("DATA").AsDate(), kDay.addDays(1));
    // The document written with AMR_R4 "0" is stored with an empty ABSID.
    EXPECT_EQ(Count(kOpersTable, "ABSID = ''"), 1);

    // One key record per document, with what the purpose names.
    const struct
    {
        const char* absId;
        const char* number;
        QDate date;
    } keys[] = {
        {"A-1", "125", QDate(2008, 3, 12)}, {"A-2", "120308", QDate(2008, 3, 15)}, {"", "45", QDate(2008, 3, 5)}};
    TableCursor keywords(*store, kKeywordsTable);
    keywords.SetIndexFieldNames("IDDOC");
    opers.SetIndexFieldNames("ABSID");
    for (const auto& key : keys) {
        ASSERT_TRUE(opers.FindKey({QString::fromUtf8(key.absId)})) << key.absId;
        // A key record is tied to its document through IDDOC, which holds the document's bookmark.
        ASSERT_TRUE(keywords.FindKey({opers.Bookmark()})) << key.absId;
        EXPECT_EQ(keywords.Field("Number").AsString(), key.number) << key.absId;
        EXPECT_EQ(keywords.Field("Date").AsDate(), key.date) << key.absId;
        // DateOper is the document's day, not the date named in the purpose.
        EXPECT_EQ(keywords.Field("DateOper").AsDate(), kDay);
        // Debet and Credit hold the ACC_B0 and ACC_B3 accounts that WriteDayFile writes.
        EXPECT_EQ(keywords.Field("Debet").AsString(), "40702810900000000001");
        EXPECT_EQ(keywords.Field("Credit").AsString(), "40817810900000000002");
        EXPECT_EQ(keywords.Field("TU3").AsInteger(), 2);
    }
    // There is one key record for each of the four documents, A-3 included, although its purpose
    // names no number.
    EXPECT_EQ(Count(kKeywordsTable), 4);

    // The second time only the document without an identifier is new; the day counts every record read.
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Загружено 1 новых операций.");
        // A-1, A-2 and A-3 are known by their ABSID and skipped; only the document without an
        // identifier comes in again.
        const DayLoad::Result result = Load(day);
        EXPECT_EQ(result.read, 4);
        EXPECT_EQ(result.added, 1);
    }
    EXPECT_EQ(Count(kOpersTable), 5);
    EXPECT_EQ(Count(kKeywordsTable), 5);
    // Only kDay is listed, although A-3 is dated the next day; countDocs is the four records read,
    // not the one added.
    const QList<LoadedDay> days = LoadedDays(*store);
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].date, kDay);
    EXPECT_EQ(days[0].countDocs, 4);
}

// A key record left behind by a document deleted without it names the number the next document is given: the new
// document's keys take its place instead of standing beside it.
TEST_F(DayLoadTest, KeysLeftByADeletedDocumentAreReplacedByThoseOfTheDocumentTakingItsNumber)
{
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Загружено 1 новых операций.");
        Load({{kDay, "A-1", "счет 5 от 01.02.2026"}});
    }
    // Deleting the documents alone leaves A-1's key record, with IDDOC 1, behind, while number 1
    // becomes free for the next document.
    store->Exec("DELETE FROM opers_dbt");
    // Batches of two put B-3 into a second batch.
    batchSize = 2;
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Загружено 3 новых операций.");
    Load({{kDay, "B-1", "счет 7 от 03.02.2026"}, {kDay, "B-2", "счет 8"}, {kDay, "B-3", "счет 9"}});
    // Three key records, not four: B-1 took number 1, and its key replaced the one A-1 left.
    EXPECT_EQ(Count(kKeywordsTable), 3);
    const struct
    {
        const char* absId;
        const char* number;
    } cases[] = {{"B-1", "7"}, {"B-2", "8"}, {"B-3", "9"}};
    TableCursor opers(*store, kOpersTable);
    opers.SetIndexFieldNames("ABSID");
    TableCursor keywords(*store, kKeywordsTable);
    keywords.SetIndexFieldNames("IDDOC");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.absId);
        ASSERT_TRUE(opers.FindKey({QString::fromUtf8(c.absId)}));
        // A range on the document's own bookmark must hold exactly one key record.
        keywords.SetRange({opers.Bookmark()}, {opers.Bookmark()});
        EXPECT_EQ(keywords.RecordCount(), 1);
        EXPECT_EQ(keywords.Field("Number").AsString(), c.number);
    }
    // IDDOC 1 now carries B-1's date, 03.02.2026, and the 01.02.2026 key of A-1 is gone.
    EXPECT_EQ(Count(kKeywordsTable, "IDDOC = 1 AND Date = '2026-02-03'"), 1);
}

// Records the accounting system marked deleted are not loaded; the bar, as long as the records the file holds,
// still runs to its end.
TEST_F(DayLoadTest, DeletedRecordsAreLeftOutAndTheBarEndsAtItsLength)
{
    const QString path = work.File("day.dbf");
    WriteDayFile(path, {{kDay, "A-1", "счет 1"}, {kDay, "A-2", "счет 2"}, {kDay, "A-3", "счет 3"}});
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // In the DBF header, bytes 8-9 hold the header size and bytes 10-11 the record size, both
        // little-endian.
        const QByteArray header = file.read(12);
        const int headerSize = static_cast<unsigned char>(header[8]) | static_cast<unsigned char>(header[9]) << 8;
        const int recordSize = static_cast<unsigned char>(header[10]) | static_cast<unsigned char>(header[11]) << 8;
        // This is the start of the second record, A-2; a record's first byte is its deletion flag,
        // and "*" marks it deleted.
        ASSERT_TRUE(file.seek(headerSize + recordSize));
        ASSERT_EQ(file.write("*", 1), 1);
    }
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Загружено 2 новых операций.");
    const DayLoad::Result result = Loader().LoadFile(path, progress);
    // read counts only the records not marked deleted, and so does the day's countDocs below.
    EXPECT_EQ(result.read, 2);
    EXPECT_EQ(Count(kOpersTable, "ABSID = 'A-2'"), 0);
    EXPECT_EQ(Count(kKeywordsTable), 2);
    EXPECT_EQ(LoadedDays(*store).front().countDocs, 2);
    ASSERT_EQ(progress.phases.size(), 1);
    // The bar still runs over all three records the file holds, the deleted one included.
    EXPECT_EQ(progress.phases[0].total, 3);
    EXPECT_EQ(progress.phases[0].last, 3);
}

TEST_F(DayLoadTest, FileWithoutIdentifiersForALoadedDayAsks)
{
    // Neither document has an identifier (one is empty, one is "0"), so a second load of the day
    // cannot tell them from the ones already stored.
    const std::vector<DayDocument> day = {{kDay, "", "оплата 1"}, {kDay, "0", "оплата 2"}};
    const struct
    {
        Answer answer;
        qint64 documents; // after the second load
        qint64 marks;
        bool fileKept;
    } cases[] = {
        // Yes: the day's earlier documents and marks go, the file's documents come in again.
        {Answer::Yes, 2, 0, false},
        // No: every document of the file is added again.
        {Answer::No, 4, 1, false},
        // Cancel: nothing changes and the file stays.
        {Answer::Cancel, 2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Every case starts from empty tables, dates_dbt included, so its first load is the day's
        // first.
        store->Exec("DELETE FROM opers_dbt; DELETE FROM keywords_dbt; DELETE FROM opersit_dbt; DELETE FROM dates_dbt");
        {
            ScriptedDialogs dialogs;
            dialogs.ExpectMessage("Загружено 2 новых операций.");
            Load(day);
        }
        // A mark on the day's first document, to see whether the answer removes it.
        Mark(kDay, 1);
        progress.phases.clear();
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Документы за эту дату (02.03.2026) уже были загружены а программу. Удалить загруженные "
                              "ранее документы? Если загружаемый файл содержит и загружанные ранее документы, тогда "
                              "нажмите \"Да\", если файл содержит только новые документы, тогда \"Нет\".",
                              c.answer);
        // Cancel stops before anything is loaded, so no count message follows it.
        if (c.answer != Answer::Cancel)
            dialogs.ExpectMessage("Загружено 2 новых операций.");
        const DayLoad::Result result = Load(day);
        EXPECT_EQ(dialogs.Boxes().front().caption, "Уже есть документы");
        // No is the default button of the question.
        EXPECT_EQ(dialogs.Boxes().front().buttons, unsigned(BtnYesNoCancel | BtnDefaultNo));
        EXPECT_EQ(Count(kOpersTable), c.documents);
        EXPECT_EQ(Count(kKeywordsTable), c.documents);
        EXPECT_EQ(Count(kOpersItTable), c.marks);
        // The file is deleted after either load and kept on Cancel.
        EXPECT_EQ(QFile::exists(work.File("day.dbf")), c.fileKept);
        QStringList captions;
        for (const auto& phase : progress.phases)
            captions.append(phase.caption);
        if (c.answer == Answer::Yes) {
            // Yes clears the day's documents and then its totals before the load, each as its own
            // phase.
            EXPECT_EQ(captions, (QStringList{"Чистим:", "Чистим итоги:", "Загружаем:"}));
        }
        EXPECT_EQ(result.state, c.answer == Answer::Cancel ? DayLoad::State::Cancelled : DayLoad::State::Loaded);
    }
}

TEST_F(DayLoadTest, BadFilesAreRefusedWholeAndKept)
{
    // A day file cut short inside its records.
    WriteDayFile(work.File("truncated.dbf"), {{kDay, "A-1", "x"}, {kDay, "A-2", "y"}, {kDay, "A-3", "z"}});
    {
        QFile file(work.File("truncated.dbf"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Cuts 300 bytes off the end, inside the records, while the header still counts three of
        // them.
        ASSERT_TRUE(file.resize(file.size() - 300));
    }
    // A real DBF table, but one without DATA, the field the documents are dated by.
    WriteDbf(work.File("nodata.dbf"), {TextField("AMR_R4", 20), TextField("PRIM_1", 50)}, {{"A-1", "оплата"}});
    // Text that is not a table, and below it an empty file; both are refused as not DBF at all.
    work.Write("notes.dbf", "\rnot a table");
    work.Write("empty.dbf", "");

    const struct
    {
        const char* file;
        const char* message;
        DayLoad::State state;
    } cases[] = {
        {"notes.dbf", "Это не dbf-файл", DayLoad::State::NotDbf},
        {"empty.dbf", "Это не dbf-файл", DayLoad::State::NotDbf},
        {"truncated.dbf", "Invalid DBF file.", DayLoad::State::Unreadable},
        {"nodata.dbf", "Нет поля DATA", DayLoad::State::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage(QString::fromUtf8(c.message));
        DayLoad load(*store);
        EXPECT_EQ(load.LoadFile(work.File(c.file), progress).state, c.state);
        EXPECT_EQ(dialogs.Boxes().front().icon, MsgIcon::Error);
        // Every refusal keeps the file and writes nothing: no documents and no listed day.
        EXPECT_TRUE(QFile::exists(work.File(c.file)));
        EXPECT_EQ(Count(kOpersTable), 0);
        EXPECT_EQ(Count(kDatesTable), 0);
    }
}

// A bank system's file marked 03h (a Western code page to Visual FoxPro) whose text is DOS Cyrillic.
TEST_F(DayLoadTest, AFileMarked03hReadsItsTextAsDosCyrillic)
{
    const QString path = work.File("marked.dbf");
    WriteDayFile(path, {{kDay, "A-1", "оплата по счету N 125 от 12.03.2008 за товар"}});
    // Rewrites the language driver byte of the header to 03h; the Cyrillic text written before
    // must still come back unchanged.
    ASSERT_TRUE(MarkLanguageDriver(path, 0x03));
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Загружено 1 новых операций.");
    DayLoad load(*store);
    EXPECT_EQ(load.LoadFile(path, progress).state, DayLoad::State::Loaded);
    TableCursor opers(*store, kOpersTable);
    opers.First();
    EXPECT_EQ(opers.Field("NAMEU0").AsString(), "ООО \"Ромашка\"");
    EXPECT_EQ(opers.Field("NAMEU3").AsString(), "Иванов Иван Иванович");
    EXPECT_EQ(opers.Field("PRIM_1").AsString(), "оплата по счету N 125 от 12.03.2008 за товар");
}

TEST_F(DayLoadTest, RecordThatFitsNoFieldIsLeftOutAndTheFileKept)
{
    DayDocument bad{kDay, "A-2", "счет 7"};
    bad.tu0 = "ЮЛ"; // the kind of person is a number
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Загружено 2 новых операций.");
    // The middle record fails to copy: A-1 and A-3 are stored and A-2 is not, yet the load still
    // ends as Loaded, with copyFailed set.
    const DayLoad::Result result = Load({{kDay, "A-1", "счет 5"}, bad, {kDay, "A-3", "счет 9"}});
    EXPECT_EQ(result.state, DayLoad::State::Loaded);
    EXPECT_TRUE(result.copyFailed);
    EXPECT_EQ(result.read, 3);
    // The file is kept when a record was left out.
    EXPECT_TRUE(QFile::exists(work.File("day.dbf")));
    EXPECT_EQ(Count(kOpersTable), 2);
    EXPECT_EQ(Count(kOpersTable, "ABSID = 'A-2'"), 0);
    EXPECT_EQ(Count(kKeywordsTable), 2);
    // countDocs counts the three records read, the one left out included.
    EXPECT_EQ(LoadedDays(*store).front().countDocs, 3);
}

TEST_F(DayLoadTest, LoadFailingMidwayKeepsWholeDocumentsAndSaysHowMany)
{
    // The database refuses the third document's key record, after the document itself was written.
    store->Exec("CREATE TRIGGER fail BEFORE INSERT ON keywords_dbt WHEN NEW.Number = '3' "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    std::vector<DayDocument> documents;
    for (int i = 1; i <= 5; ++i)
        documents.push_back({kDay, QStringLiteral("A-%1").arg(i), QStringLiteral("счет %1").arg(i)});
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Загружено 2 новых операций.");
    const DayLoad::Result result = Load(documents);
    EXPECT_EQ(result.state, DayLoad::State::Failed);
    EXPECT_TRUE(dialogs.Boxes().front().text.contains("disk full"));
    // Only A-1 and A-2 stay, each with its key, and the message counts these two.
    EXPECT_EQ(Count(kOpersTable), 2);
    EXPECT_EQ(Count(kKeywordsTable), 2);
    EXPECT_EQ(Count(kOpersTable, "ABSID = 'A-3'"), 0);
    EXPECT_TRUE(QFile::exists(work.File("day.dbf")));
}

TEST_F(DayLoadTest, ClearingADayRemovesItsDocumentsKeysAndMarksAndKeepsItListed)
{
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Загружено 3 новых операций.");
        dialogs.ExpectMessage("Загружено 1 новых операций.");
        Load({{kDay, "A-1", "счет 1"}, {kDay, "A-2", "счет 2"}, {kDay, "A-3", "счет 3"}});
        Load({{kDay.addDays(1), "B-1", "счет 4"}});
    }
    Mark(kDay, 1);
    Mark(kDay, 2);
    // The mark of the next day's document 4 must survive the clear of kDay.
    Mark(kDay.addDays(1), 4);
    const QString question = "Вы действительно хотите очистить 02.03.2026 от загруженных документов?";
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage(question, Answer::No);
        // No leaves everything in place, and ClearDay returns false.
        EXPECT_FALSE(ClearDay(*store, kDay, progress));
        EXPECT_EQ(dialogs.Boxes().front().caption, "Удаление загруженных документов");
        EXPECT_TRUE(dialogs.Boxes().front().buttons & BtnDefaultNo);
        EXPECT_EQ(Count(kOpersTable), 4);
    }
    progress.phases.clear();
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage(question, Answer::Yes);
        EXPECT_TRUE(ClearDay(*store, kDay, progress));
    }
    ASSERT_EQ(progress.phases.size(), 2);
    EXPECT_EQ(progress.phases[0].caption, "Чистим:");
    // The first phase runs over the day's three documents, and the second runs over its two marks.
    EXPECT_EQ(progress.phases[0].total, 3);
    EXPECT_EQ(progress.phases[0].last, 3);
    EXPECT_EQ(progress.phases[1].caption, "Чистим итоги:");
    EXPECT_EQ(progress.phases[1].last, 2);
    EXPECT_EQ(Count(kOpersTable), 1);
    EXPECT_EQ(Count(kKeywordsTable), 1);
    // Only the next day's mark, on document 4, is left.
    EXPECT_EQ(Count(kOpersItTable), 1);
    EXPECT_EQ(Count(kOpersTable, "ABSID = 'B-1'"), 1);
    const QList<LoadedDay> days = LoadedDays(*store);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].date, kDay);
    // The cleared day stays listed with no documents, and the next day keeps its one.
    EXPECT_EQ(days[0].countDocs, 0);
    EXPECT_EQ(days[1].countDocs, 1);
}

// SQLite rolls the whole batch back on a full disk; the load reported the savepoint it could no longer release.
TEST_F(DayLoadTest, AFailureThatRollsTheBatchBackIsReportedWithItsOwnWords)
{
    // With batches of 1000, the 1500th document falls in the second batch.
    batchSize = 1000;
    // RAISE(ROLLBACK) undoes the whole transaction at that document, so the second batch is lost
    // while the first, already committed, stays.
    store->Exec("CREATE TRIGGER full BEFORE INSERT ON keywords_dbt WHEN NEW.Number = '1500' "
                "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END");
    std::vector<DayDocument> documents;
    for (int i = 1; i <= 2500; ++i)
        documents.push_back({kDay, QStringLiteral("A-%1").arg(i), QStringLiteral("счет %1").arg(i)});
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("database or disk is full");
        EXPECT_EQ(Load(documents).state, DayLoad::State::Failed);
        EXPECT_FALSE(dialogs.Boxes().front().text.contains("savepoint")) << dialogs.Boxes().front().text.toStdString();
    }
    EXPECT_EQ(Count(kOpersTable), 1000);
    // The day is listed as not complete after the failed load.
    EXPECT_FALSE(LoadedDays(*store).front().complete);

    // Without the trigger the kept file loads again: its first 1000 identifiers are known and
    // skipped, the other 1500 are added, and the day becomes complete with all 2500 counted.
    store->Exec("DROP TRIGGER full");
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Загружено 1500 новых операций.");
    EXPECT_EQ(Loader().LoadFile(work.File("day.dbf"), progress).state, DayLoad::State::Loaded);
    EXPECT_EQ(Count(kOpersTable), 2500);
    EXPECT_TRUE(LoadedDays(*store).front().complete);
    EXPECT_EQ(LoadedDays(*store).front().countDocs, 2500);
}

// The disk filling up in the middle of a day: SQLite rolls the whole batch back, and the load used to report the
// savepoint it could no longer release instead of the disk, leaving the day listed as whole with no count.
TEST_F(DayLoadTest, AFullDiskIsReportedAsSuchTheDayShowsIncompleteAndTheRerunMakesItWhole)
{
    batchSize = 1000;
    std::vector<DayDocument> documents;
    // Each purpose is repeated three times to make the records large, so that the size limit is
    // reached partway through the load.
    for (int i = 1; i <= 6000; ++i)
        documents.push_back(
            {kDay, QStringLiteral("A-%1").arg(i),
             QStringLiteral("оплата по счету N %1 от 12.03.2026 за товар, в т.ч. НДС 20%, ").arg(i).repeated(3)});
    WriteDayFile(work.File("day.dbf"), documents);
    // The store's size before loading; the limit allows only 2 MB more.
    const qint64 before = QFileInfo(work.File("mirta.db")).size();
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Загружено");
        DayLoad::Result result;
        {
            // Room for a batch or two of the day's documents, not for all.
            const FileSizeLimit full(before + 2 * 1024 * 1024);
            // The test relies on the limit having taken effect, since without it the disk never
            // fills.
            ASSERT_TRUE(full.Lowered());
            result = Loader().LoadFile(work.File("day.dbf"), progress);
        }
        EXPECT_EQ(result.state, DayLoad::State::Failed);
        const QString shown = dialogs.Boxes().front().text;
        EXPECT_FALSE(shown.contains("savepoint")) << shown.toStdString();
        // The message must name the disk, not the savepoint that the rolled-back batch left.
        EXPECT_TRUE(shown.contains("disk")) << shown.toStdString();
        EXPECT_TRUE(QFile::exists(work.File("day.dbf")));
    }
    const qint64 committed = Count(kOpersTable);
    EXPECT_GT(committed, 0);
    EXPECT_LT(committed, 6000);
    // Every committed document has its key, because a batch is kept or lost whole.
    EXPECT_EQ(Count(kKeywordsTable), committed);
    QList<LoadedDay> days = LoadedDays(*store);
    ASSERT_EQ(days.size(), 1);
    EXPECT_FALSE(days[0].complete);

    ScriptedDialogs dialogs;
    // The rerun adds exactly the documents that the failed load did not commit, and the day
    // becomes complete.
    dialogs.ExpectMessage(QStringLiteral("Загружено %1 новых операций.").arg(6000 - committed));
    EXPECT_EQ(Loader().LoadFile(work.File("day.dbf"), progress).state, DayLoad::State::Loaded);
    EXPECT_EQ(Count(kOpersTable), 6000);
    EXPECT_EQ(Count(kKeywordsTable), 6000);
    days = LoadedDays(*store);
    ASSERT_EQ(days.size(), 1);
    EXPECT_TRUE(days[0].complete);
    EXPECT_EQ(days[0].countDocs, 6000);
}
} // namespace
