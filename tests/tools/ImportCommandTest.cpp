// `mirta-tool import`: files of the exchange layouts, written by our own writer, into the working folder's database.

#include "DbfFixture.h"
#include "ExchangeRecords.h"
#include "TempWorkDir.h"
#include "ToolRun.h"
#include "bench/ExchangeLayout.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "control/AccountKeyLibrary.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

namespace {
using Record = std::vector<std::pair<QString, QString>>;

// Messages whose five participant records are not all there, and participant records no message names.
qint64 BrokenMessages(KeyedStore& store)
{
    // The query starts from "WHERE 0" so that each of the five clauses the loop adds can begin
    // with OR. A message counts once if any of its IDU0..IDU4 names no row in the matching
    // u0_dbt..u4_dbt table, even when several are missing.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM mirta_dbt m WHERE 0");
    for (int n = 0; n < 5; ++n)
        sql += QStringLiteral(" OR NOT EXISTS (SELECT 1 FROM u%1_dbt u WHERE u.ID = m.IDU%1)").arg(n);
    Statement broken = store.Prepare(sql);
    // A COUNT(*) query gives one row, so a single Step puts its value in column 0.
    broken.Step();
    qint64 count = broken.ColumnInt(0);
    // The second pass adds, for each of the five participant tables, the rows no message points
    // to. A zero result means both directions hold: each message has all five participants and
    // each participant row is used.
    for (int n = 0; n < 5; ++n) {
        Statement orphans = store.Prepare(
            QStringLiteral(
                "SELECT COUNT(*) FROM u%1_dbt u WHERE NOT EXISTS (SELECT 1 FROM mirta_dbt m WHERE m.IDU%1 = u.ID)")
                .arg(n));
        orphans.Step();
        count += orphans.ColumnInt(0);
    }
    return count;
}

// Runs a query that yields one value, such as a COUNT(*), and returns the first column of its
// first row.
qint64 Count(KeyedStore& store, const QString& sql)
{
    Statement statement = store.Prepare(sql);
    statement.Step();
    return statement.ColumnInt(0);
}

class ImportCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty string back from BindCalcKey means the key library at NUMTEXT_LIBRARY's folder
        // was bound; any text is its error, and the test stops there.
        ASSERT_EQ(BindCalcKey(QFileInfo(QStringLiteral(NUMTEXT_LIBRARY)).absolutePath()), QString());
        // The settings and reference texts are copied from kCommon into the work folder, because
        // the tool reads them from there and not from kCommon.
        for (const char* name : {"Mirta.ini", "oper.txt", "docspers.txt", "docsstay.txt"})
            ASSERT_TRUE(QFile::copy(kCommon + QLatin1String(name), work.File(QLatin1String(name))));
        work.CopyData(QStringLiteral("okato.txt"));
        // Today is fixed so that a record stored with today's date has a known DATE_P; the first
        // test expects 2026-12-10.
        SetFixedToday(QDate(2026, 12, 10));
    }

    void TearDown() override
    {
        // The fixed date is cleared and the shared values taken when the fixture was built are put
        // back, so the next test starts from the same state whatever this one changed.
        SetFixedToday(std::nullopt);
        const SharedValues kept = m_Shared;
        UpdateShared([&](SharedValues& s) { s = kept; });
    }

    // The command line is "import", then the files, then "--workdir <folder>", then any flags.
    ToolRun Import(const QStringList& files, const QStringList& flags = {})
    {
        return Tool(QStringList{QStringLiteral("import")} + files
                    + QStringList{QStringLiteral("--workdir"), work.Path()} + flags);
    }

    // Opens mirta.db afresh. The tests reopen it after each run to see what the tool committed.
    std::unique_ptr<KeyedStore> Database() { return KeyedStore::Open(work.File(QStringLiteral("mirta.db"))); }

    TempWorkDir work;
    // Taken when the fixture is constructed, before SetUp runs, so TearDown can restore it.
    SharedValues m_Shared = Shared();
};

// Every record becomes a message with its five participants and its values; a failing one is saved as it stands
// and named with its errors; the file goes once every record is in.
TEST_F(ImportCommandTest, RecordsOfAnOperationFileBecomeWholeMessages)
{
    const Record good = BaseRecord();
    // Only the payer account differs from the base record, and it fails its key check.
    const Record bad = BaseRecordWith({{"ACC_B0", "40702810000000001234"}});
    const QString file = work.File(QStringLiteral("operations.dbf"));
    WriteExchangeRecords(file, {good, bad, good});

    const ToolRun run = Import({file});
    // Code 1 means every record was saved but at least one has control errors.
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    // The tool prints one JSON line per record. Ids 1, 2, 3 show that the failing record is still
    // stored, in file order.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString() << run.err.toStdString();
    const QString name = QStringLiteral("\"file\": \"%1\"").arg(file);
    EXPECT_EQ(lines[0], QStringLiteral("{%1, \"record\": 1, \"id\": 1, \"errors\": []}").arg(name));
    EXPECT_EQ(lines[1],
              QStringLiteral("{%1, \"record\": 2, \"id\": 2, \"errors\": [\"Неверный ключ в счете плательщика!\"]}")
                  .arg(name));
    EXPECT_EQ(lines[2], QStringLiteral("{%1, \"record\": 3, \"id\": 3, \"errors\": []}").arg(name));
    EXPECT_FALSE(QFileInfo::exists(file)) << "DelImportFile is on by default";

    auto store = Database();
    EXPECT_EQ(BrokenMessages(*store), 0);
    {
        TableCursor messages(*store, QString::fromLatin1(kMessageTable));
        TableCursor payers(*store, ParticipantTable(0));
        // Bookmark 2 is the failing record. Under the default settings its NUMB_P is stored as 0
        // and its DATE_P is the fixed today.
        ASSERT_TRUE(messages.GotoBookmark(2));
        EXPECT_EQ(messages.Field(QStringLiteral("NUMB_P")).AsInteger(), 0);
        EXPECT_EQ(messages.Field(QStringLiteral("DATE_P")).AsDate(), QDate(2026, 12, 10));
        EXPECT_EQ(messages.Field(QStringLiteral("ACTION")).AsString(), QStringLiteral("1"));
        EXPECT_EQ(messages.Field(QStringLiteral("VO")).AsString(), QStringLiteral("1001"));
        EXPECT_EQ(messages.Field(QStringLiteral("STATUS")).AsInteger(), 0);
        // IDU0 is the message's link to its payer row in participant table 0.
        ASSERT_TRUE(payers.GotoBookmark(messages.Field(QStringLiteral("IDU0")).AsInteger()));
        EXPECT_EQ(payers.Field(QStringLiteral("NAMEU0")).AsString(), QStringLiteral("ООО Ромашка"));
        EXPECT_EQ(payers.Field(QStringLiteral("ACC_B0")).AsString(), QStringLiteral("40702810000000001234"));
    }

    // The officer's settings: the file's numbers kept, no control, the file left where it is.
    {
        IniFile ini(work.File(QStringLiteral("Mirta.ini")));
        ini.WriteBool(QStringLiteral("Prop"), QStringLiteral("NotNullNUMB_P"), true);
        ini.WriteBool(QStringLiteral("Prop"), QStringLiteral("OffImportControl"), true);
        ini.WriteBool(QStringLiteral("Prop"), QStringLiteral("DelImportFile"), false);
        // The settings must be saved before the next run, because the tool reads Mirta.ini from
        // the work folder.
        ini.Save();
    }
    // This record carries the same bad account key, yet the run below ends with code 0 because
    // control is off. It also has its own date and number.
    Record numbered = BaseRecordWith({{"ACC_B0", "40702810000000001234"}, {"DATE_P", "01.12.2026"}});
    numbered.emplace_back(QStringLiteral("NUMB_P"), QStringLiteral("77"));
    WriteExchangeRecords(file, {numbered});
    const ToolRun kept = Import({file});
    EXPECT_EQ(kept.code, 0) << kept.out.toStdString() << kept.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    store = Database();
    TableCursor after(*store, QString::fromLatin1(kMessageTable));
    // The message is number 4 because the first run already stored three.
    ASSERT_TRUE(after.GotoBookmark(4));
    EXPECT_EQ(after.Field(QStringLiteral("NUMB_P")).AsInteger(), 77);
    EXPECT_EQ(after.Field(QStringLiteral("DATE_P")).AsDate(), QDate(2026, 12, 1));
}

// An exchange file marked 03h (a Western code page to Visual FoxPro) whose text is DOS Cyrillic: the messages get
// their names and grounds as written, and the control finds nothing to say about them.
TEST_F(ImportCommandTest, AFileMarked03hReadsItsTextAsDosCyrillic)
{
    const QString file = work.File(QStringLiteral("marked.dbf"));
    WriteExchangeRecords(file, {BaseRecord()});
    // The writer's language-driver byte is overwritten with 03h after the file is written; the
    // text itself stays as written.
    ASSERT_TRUE(MarkLanguageDriver(file, 0x03));
    const ToolRun run = Import({file});
    EXPECT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
    // An empty error list shows that the names and grounds were read correctly enough for the
    // control to pass.
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"errors\": []"))) << run.out.toStdString();
    auto store = Database();
    TableCursor messages(*store, QString::fromLatin1(kMessageTable));
    TableCursor payers(*store, ParticipantTable(0));
    // Participant table 3 holds the recipient here, and its bank name is checked as well.
    TableCursor recipients(*store, ParticipantTable(3));
    ASSERT_TRUE(messages.GotoBookmark(1));
    EXPECT_EQ(messages.Field(QStringLiteral("PRIM_1")).AsString(), QStringLiteral("Оплата по договору поставки 15"));
    ASSERT_TRUE(payers.GotoBookmark(messages.Field(QStringLiteral("IDU0")).AsInteger()));
    EXPECT_EQ(payers.Field(QStringLiteral("NAMEU0")).AsString(), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(payers.Field(QStringLiteral("AMR_G0")).AsString(), QStringLiteral("Москва"));
    ASSERT_TRUE(recipients.GotoBookmark(messages.Field(QStringLiteral("IDU3")).AsInteger()));
    EXPECT_EQ(recipients.Field(QStringLiteral("NAME_B3")).AsString(), QStringLiteral("ПАО СБЕРБАНК"));
}

// --no-control saves every message without a word about it.
TEST_F(ImportCommandTest, NoControlPassesEveryRecord)
{
    const QString file = work.File(QStringLiteral("operations.dbf"));
    // Both the bad account key and a blank NAMEU3 are in the record, yet with --no-control the run
    // gives code 0 and no errors.
    WriteExchangeRecords(file, {BaseRecordWith({{"ACC_B0", "40702810000000001234"}, {"NAMEU3", ""}})});
    const ToolRun run = Import({file}, {QStringLiteral("--no-control")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // endsWith checks the last output line and the newline that ends it.
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("\"record\": 1, \"id\": 1, \"errors\": []}\n")))
        << run.out.toStdString();
}

// A file that is not a DBF, or that the reader refuses, imports nothing of itself and stays; the others go in.
TEST_F(ImportCommandTest, AFileThatIsNoDbfIsSkippedAndTheOthersImported)
{
    const QString first = work.File(QStringLiteral("first.dbf"));
    const QString text = work.File(QStringLiteral("notes.dbf"));
    const QString truncated = work.File(QStringLiteral("truncated.dbf"));
    const QString noFields = work.File(QStringLiteral("prices.dbf"));
    const QString last = work.File(QStringLiteral("last.dbf"));
    WriteExchangeRecords(first, {BaseRecord()});
    WriteExchangeRecords(last, {BaseRecord(), BaseRecord()});
    // notes.dbf has a .dbf name but holds a few bytes of text.
    work.Write(QStringLiteral("notes.dbf"), QStringLiteral("\rнет\r\n"));
    WriteExchangeRecords(truncated, {BaseRecord(), BaseRecord()});
    QFile cut(truncated);
    // Cutting 100 bytes off the end leaves a DBF that is too short for its two records, so the
    // reader refuses it.
    ASSERT_TRUE(cut.resize(cut.size() - 100));
    // prices.dbf is a valid DBF, but none of its fields belong to the exchange layouts.
    WriteDbf(noFields, {TextField("ARTICLE", 10), NumberField("PRICE", 8)}, {{"A-1", "5"}});

    const ToolRun run = Import({first, text, truncated, noFields, last});
    // Code 2 means at least one file was skipped, even though others were imported.
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Файл %1 не dbf-файл! Пропускаем...").arg(text)))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Invalid DBF file."))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("prices.dbf"))) << run.err.toStdString();
    // Three lines: one from first.dbf and two from last.dbf. Ids carry on across files, so record
    // 2 of last.dbf gets id 3.
    EXPECT_EQ(run.out.count(u'\n'), 3) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"file\": \"%1\", \"record\": 2, \"id\": 3,").arg(last)));
    // The skipped files stay in place, while both imported files are deleted.
    for (const QString& left : {text, truncated, noFields})
        EXPECT_TRUE(QFileInfo::exists(left)) << left.toStdString();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(last));
    auto store = Database();
    EXPECT_EQ(Count(*store, QStringLiteral("SELECT COUNT(*) FROM mirta_dbt")), 3);
    EXPECT_EQ(BrokenMessages(*store), 0);
}

// A value that fits no field: that record is named and nothing of it stays; the file is kept for it.
TEST_F(ImportCommandTest, ARecordThatCannotBeImportedLeavesNothingAndKeepsTheFile)
{
    const QString file = work.File(QStringLiteral("operations.dbf"));
    // WriteRecords, unlike WriteExchangeRecords, lets TU0 hold "X", a value the store's field
    // cannot take.
    WriteRecords(file, {BaseRecord(), BaseRecordWith({{"TU0", "X"}}), BaseRecord()});
    const ToolRun run = Import({file});
    EXPECT_EQ(run.code, 1);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // The rejected record gets a null id and an error that names TU0.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"record\": 2, \"id\": null, \"errors\": [\""))
                && lines[1].contains("TU0"))
        << lines[1].toStdString();
    // Record 3 gets id 2, so the rejected record took no id.
    EXPECT_TRUE(lines[2].contains(QStringLiteral("\"record\": 3, \"id\": 2,"))) << lines[2].toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    auto store = Database();
    EXPECT_EQ(Count(*store, QStringLiteral("SELECT COUNT(*) FROM mirta_dbt")), 2);
    // u0_dbt also holds just two rows, so the rejected record left no participant behind.
    EXPECT_EQ(Count(*store, QStringLiteral("SELECT COUNT(*) FROM u0_dbt")), 2);
    EXPECT_EQ(BrokenMessages(*store), 0);
}

// The process killed in the middle of a big file: only whole messages in the database, and the file is still there.
TEST_F(ImportCommandTest, AKilledImportLeavesOnlyWholeMessages)
{
    const QString file = work.File(QStringLiteral("operations.dbf"));
    // Twenty thousand copies keep the run going long enough to kill it partway through.
    WriteExchangeRecords(file, std::vector<Record>(20000, BaseRecord()));
    QProcess tool;
    tool.start(QStringLiteral(MIRTA_TOOL), {QStringLiteral("import"), file, QStringLiteral("--workdir"), work.Path()});
    ASSERT_TRUE(tool.waitForStarted());
    QByteArray out;
    // Output is read until 50 lines have arrived, or until 60 seconds pass with nothing to read.
    while (out.count('\n') < 50 && tool.waitForReadyRead(60000))
        out += tool.readAllStandardOutput();
    ASSERT_GE(out.count('\n'), 50) << out.toStdString() << tool.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(tool.processId()), SIGKILL);
    ASSERT_TRUE(tool.waitForFinished(60000));
    out += tool.readAllStandardOutput();
    // Fewer than 20000 lines proves that the kill came before the import finished.
    ASSERT_LT(out.count('\n'), 20000) << "the run ended before the kill";

    EXPECT_TRUE(QFileInfo::exists(file));
    auto store = Database();
    const qint64 messages = Count(*store, QStringLiteral("SELECT COUNT(*) FROM mirta_dbt"));
    // At least as many messages as printed lines must be stored: each printed record was already
    // committed.
    EXPECT_GE(messages, out.count('\n'));
    EXPECT_EQ(BrokenMessages(*store), 0);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(Count(*store, QStringLiteral("SELECT COUNT(*) FROM u%1_dbt").arg(n)), messages);
}

// Another program holds the database: the import no longer waits out the busy time on every record and fails each,
// but stops at the first with the store's message, keeps the file, and what was imported before stays whole.
TEST_F(ImportCommandTest, ALockedDatabaseStopsTheImportAtTheFirstRecordAndKeepsTheFile)
{
    const QString first = work.File(QStringLiteral("first.dbf"));
    WriteExchangeRecords(first, {BaseRecord()});
    // One message is imported first so the test can check that it survives the failed run.
    ASSERT_EQ(Import({first}).code, 0);
    const QString file = work.File(QStringLiteral("operations.dbf"));
    const QString later = work.File(QStringLiteral("later.dbf"));
    WriteExchangeRecords(file, std::vector<Record>(3, BaseRecord()));
    WriteExchangeRecords(later, {BaseRecord()});

    auto other = Database();
    // A second connection holds an exclusive transaction for the whole run, so every write by the
    // tool is refused.
    other->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    const ToolRun run = Import({file, later});
    // The lock is released and the connection closed before the database is reopened for the
    // checks below.
    other->Exec(QStringLiteral("ROLLBACK"));
    other.reset();

    EXPECT_EQ(run.code, 2);
    // Empty output means not a single record was reported.
    EXPECT_EQ(run.out, QString()) << "no record was gone through";
    EXPECT_TRUE(run.err.contains(QStringLiteral("%1: Ошибка базы данных: database is locked").arg(file)))
        << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    // later.dbf also stays, because the whole run stops at the first locked write rather than
    // going on to the next file.
    EXPECT_TRUE(QFileInfo::exists(later));
    auto store = Database();
    // Only the message imported before the lock is there.
    EXPECT_EQ(Count(*store, QStringLiteral("SELECT COUNT(*) FROM mirta_dbt")), 1);
    EXPECT_EQ(BrokenMessages(*store), 0);
}
} // namespace

namespace {
// A refusal file has no VO and names the client's fields without the role digit: its messages get VO "0000" and
// the client in participant 0. It carries no ND_KO and no TEL, which the control asks for.
TEST_F(ImportCommandTest, ARefusalFileGivesRefusalMessages)
{
    const QString file = work.File(QStringLiteral("refusal.dbf"));
    // The fields have no role digit, the date is written as DATA in ISO form, and there is no VO
    // field.
    WriteRecords(file, {{{"BIK_S", "044525999"},
                         {"REGN", "1481"},
                         {"KTU_S", "45"},
                         {"DATA", "2026-12-08"},
                         {"TU", "2"},
                         {"NAMEU", "Иванов Иван Иванович"},
                         {"ND", "771234567859"},
                         {"KODCR", "64300"},
                         {"PRIM", "основание отказа"}}});
    const ToolRun run = Import({file});
    // The message is stored with id 1 even though the control found errors.
    ASSERT_TRUE(run.out.contains(QStringLiteral("\"record\": 1, \"id\": 1,"))) << run.out.toStdString();
    EXPECT_EQ(run.code, 1);
    // Both missing fields are reported, in this order, in one error list.
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"Необходимо указать ИНН кредитной организации!\", "
                                                "\"Необходимо указать телефон исполнителя!\"")))
        << run.out.toStdString();
    auto store = Database();
    TableCursor messages(*store, QString::fromLatin1(kMessageTable));
    TableCursor payers(*store, ParticipantTable(0));
    ASSERT_TRUE(messages.GotoBookmark(1));
    // With no VO in the file, the message gets "0000".
    EXPECT_EQ(messages.Field(QStringLiteral("VO")).AsString(), QStringLiteral("0000"));
    ASSERT_TRUE(payers.GotoBookmark(messages.Field(QStringLiteral("IDU0")).AsInteger()));
    // The role-less TU lands in participant 0 as TU0.
    EXPECT_EQ(payers.Field(QStringLiteral("TU0")).AsInteger(), 2);
    EXPECT_EQ(payers.Field(QStringLiteral("NAMEU0")).AsString(), QStringLiteral("Иванов Иван Иванович"));
    EXPECT_EQ(payers.Field(QStringLiteral("ND0")).AsString(), QStringLiteral("771234567859"));
    EXPECT_EQ(BrokenMessages(*store), 0);
}
} // namespace

namespace {
// A refusal file may name a client's field both ways ("ND0" and "ND"); the role-less name is read last and wins,
// blank or not: a blank field of the file is no reason to keep what the other one wrote.
TEST_F(ImportCommandTest, TheLastOfTwoFieldsForTheSameValueWinsEvenWhenBlank)
{
    struct Case
    {
        const char* withDigit;
        const char* withoutDigit;
        const char* stored;
    };
    // Case 1: only ND0 is filled, but the blank ND is read last, so the stored value is blank.
    // Case 2: only ND is filled and it is stored. Case 3: both are filled and ND wins.
    const Case cases[] = {
        {"771234567859", "", ""},
        {"", "500100732259", "500100732259"},
        {"771234567859", "500100732259", "500100732259"},
    };
    std::vector<std::vector<std::pair<QString, QString>>> records;
    for (const Case& c : cases)
        records.push_back({{"BIK_S", "044525999"},
                           {"DATA", "2026-12-08"},
                           {"TU", "2"},
                           {"NAMEU", "Иванов Иван Иванович"},
                           {"ND0", QString::fromUtf8(c.withDigit)},
                           {"ND", QString::fromUtf8(c.withoutDigit)}});
    const QString file = work.File(QStringLiteral("refusal.dbf"));
    WriteRecords(file, records);
    // With --no-control the fields these records lack cannot change the exit code.
    const ToolRun run = Import({file}, {QStringLiteral("--no-control")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    auto store = Database();
    TableCursor messages(*store, QString::fromLatin1(kMessageTable));
    TableCursor payers(*store, ParticipantTable(0));
    // Message ids 1 to 3 follow the order of the cases, so id - 1 indexes cases.
    for (qint64 id = 1; id <= static_cast<qint64>(std::size(cases)); ++id) {
        const Case& c = cases[id - 1];
        ASSERT_TRUE(messages.GotoBookmark(id));
        ASSERT_TRUE(payers.GotoBookmark(messages.Field(QStringLiteral("IDU0")).AsInteger()));
        EXPECT_EQ(payers.Field(QStringLiteral("ND0")).AsString(), QString::fromUtf8(c.stored))
            << c.withDigit << " / " << c.withoutDigit;
        EXPECT_EQ(payers.Field(QStringLiteral("NAMEU0")).AsString(), QStringLiteral("Иванов Иван Иванович"));
    }
}
} // namespace
