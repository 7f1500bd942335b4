// `mirta-tool check` and the import's field mapping under it, on small files of the exchange layouts.

#include "DbfFixture.h"
#include "ExchangeRecords.h"
#include "TempWorkDir.h"
#include "ToolRun.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "control/AccountKeyLibrary.h"
#include "exchange/ImportMapping.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <map>

namespace {
// Each test gets a working folder holding Mirta.ini, oper.txt, the two docs files and okato.txt,
// which the check command reads. The shared settings are captured when the fixture is built and
// put back in TearDown.
class CheckCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty string from BindCalcKey counts as success. The library's folder is taken from
        // the path in NUMTEXT_LIBRARY.
        ASSERT_EQ(BindCalcKey(QFileInfo(QStringLiteral(NUMTEXT_LIBRARY)).absolutePath()), QString());
        for (const char* name : {"Mirta.ini", "oper.txt", "docspers.txt", "docsstay.txt"})
            ASSERT_TRUE(QFile::copy(kCommon + QLatin1String(name), work.File(QLatin1String(name))));
        // okato.txt comes from the project's data folder through CopyData rather than from
        // kCommon.
        work.CopyData(QStringLiteral("okato.txt"));
    }

    void TearDown() override
    {
        // UpdateShared writes back the values Shared() held when the fixture was built, so
        // settings changed by an in-process run do not carry into the next test.
        const SharedValues kept = m_Shared;
        UpdateShared([&](SharedValues& s) { s = kept; });
    }

    ToolRun Check(const QString& file, const QString& workdir)
    {
        // The fixed --today date keeps the results of the date checks the same on whatever day the
        // test runs.
        return Tool({QStringLiteral("check"), file, QStringLiteral("--workdir"), workdir, QStringLiteral("--today"),
                     QStringLiteral("2026-12-10")});
    }

    TempWorkDir work;
    SharedValues m_Shared = Shared();
};

TEST_F(CheckCommandTest, OneLinePerRecordWithTheErrorsInOrder)
{
    const auto good = BaseRecord();
    // This record differs from the base in the payer's account and a two-letter recipient name. It
    // yields two errors, listed in that order.
    const auto bad = BaseRecordWith({{"ACC_B0", "40702810000000001234"}, {"NAMEU3", "Ли"}});
    const QString file = work.File(QStringLiteral("operations.dbf"));
    WriteRecords(file, {good, bad, good});
    const ToolRun run = Check(file, work.Path());
    // One record with errors makes the exit code 1, yet every record still gets its own line,
    // numbered from 1.
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("{\"record\": 1, \"errors\": []}\n"
                                      "{\"record\": 2, \"errors\": [\"Неверный ключ в счете плательщика!\", "
                                      "\"Отсутствует наименование/ФИО получателя!\"]}\n"
                                      "{\"record\": 3, \"errors\": []}\n"));

    // Rewriting the file with the good record alone shows the code falls to 0 when no record has
    // errors.
    WriteRecords(file, {good});
    EXPECT_EQ(Check(file, work.Path()).code, 0);
}

// A terrorist list that is no list: nothing is screened, which the window says in a box; the tool says it on stderr
// and in every record's line, for the check and for the import alike.
TEST_F(CheckCommandTest, ATerroristListThatIsNoListIsSaidToBeOffOnStderrAndInEveryLine)
{
    // The list file holds a line of plain text, not a table, so it cannot be read as a list.
    work.Write(QStringLiteral("list.dbf"), QStringLiteral("root:x:0:0:root:/root:/bin/bash\n"));
    {
        // The scope ends the IniFile before the tool reads Mirta.ini, and Save writes the change
        // out first.
        IniFile ini(work.File(QStringLiteral("Mirta.ini")));
        ini.WriteString(QStringLiteral("Otbor"), QStringLiteral("TerrorFile"), work.File(QStringLiteral("list.dbf")));
        ini.Save();
    }
    const QString file = work.File(QStringLiteral("operations.dbf"));
    WriteRecords(file, {BaseRecord(), BaseRecord()});
    const QString off = QStringLiteral("Проверка по списку террористов/экстремистов не выполняется.");

    const ToolRun run = Check(file, work.Path());
    // An unreadable list is not an error, so the exit code stays 0. Each line gains "screened":
    // false, a key the first test's lines do not carry.
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(off)) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("{\"record\": 1, \"errors\": [], \"screened\": false}\n"
                                      "{\"record\": 2, \"errors\": [], \"screened\": false}\n"));

    const ToolRun imported = Tool({QStringLiteral("import"), file, QStringLiteral("--workdir"), work.Path()});
    EXPECT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.err.contains(off)) << imported.err.toStdString();
    // Import lines are checked only by their ending, since the part before the errors key is not
    // fixed by this test.
    const QStringList lines = imported.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << imported.out.toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith(QStringLiteral("\"errors\": [], \"screened\": false}"))) << line.toStdString();
}

TEST_F(CheckCommandTest, AValueThatFitsNoFieldIsThatRecordsError)
{
    const auto good = BaseRecord();
    // TU0 set to X, a value that field cannot take, becomes the error of record 2 alone; records 1
    // and 3 still pass.
    const auto bad = BaseRecordWith({{"TU0", "X"}});
    const QString file = work.File(QStringLiteral("operations.dbf"));
    WriteRecords(file, {good, bad, good});
    const ToolRun run = Check(file, work.Path());
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "{\"record\": 1, \"errors\": []}");
    // The field name appears with escaped quotes because the error text quotes it inside a JSON
    // string.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\\\"TU0\\\""))
                && lines[1].startsWith("{\"record\": 2, \"errors\": [\""))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], "{\"record\": 3, \"errors\": []}");
}

TEST_F(CheckCommandTest, UnreadableFileOrFolderExitsWithTwo)
{
    const QString file = work.File(QStringLiteral("operations.dbf"));
    WriteRecords(file, {BaseRecord()});

    // Exit code 2 means the run could not proceed: stderr says why and stdout stays empty. With
    // code 1, by contrast, every line is written.
    const ToolRun missingFile = Check(work.File(QStringLiteral("none.dbf")), work.Path());
    EXPECT_EQ(missingFile.code, 2);
    EXPECT_FALSE(missingFile.err.isEmpty());
    EXPECT_TRUE(missingFile.out.isEmpty());

    EXPECT_EQ(Check(file, work.File(QStringLiteral("no-such-folder"))).code, 2);

    // Without the territories the run stops, rather than report every region code as wrong.
    ASSERT_TRUE(QFile::remove(work.File(QStringLiteral("okato.txt"))));
    const ToolRun noTerritories = Check(file, work.Path());
    EXPECT_EQ(noTerritories.code, 2);
    EXPECT_TRUE(noTerritories.err.contains(QStringLiteral("okato.txt"))) << noTerritories.err.toStdString();
    EXPECT_TRUE(noTerritories.out.isEmpty());
    // The territory file is put back so that the next case lacks only the operation codes.
    work.CopyData(QStringLiteral("okato.txt"));

    ASSERT_TRUE(QFile::remove(work.File(QStringLiteral("oper.txt"))));
    const ToolRun noCodes = Check(file, work.Path());
    EXPECT_EQ(noCodes.code, 2);
    EXPECT_TRUE(noCodes.err.contains(QStringLiteral("oper.txt")));

    // oper.txt is not put back, so this case lacks both files. The test requires only that
    // Mirta.ini be named.
    ASSERT_TRUE(QFile::remove(work.File(QStringLiteral("Mirta.ini"))));
    const ToolRun noSettings = Check(file, work.Path());
    EXPECT_EQ(noSettings.code, 2);
    EXPECT_TRUE(noSettings.err.contains(QStringLiteral("Mirta.ini")));
}

// "NotNullNUMB_P" keeps the file's DATE_P, as the import does, and the date checks measure it; a DATE_P that is no
// date leaves the message without a presentation date, which the control reports. Without the setting every record
// is presented today.
TEST_F(CheckCommandTest, NotNullNUMB_PKeepsThePresentationDateOfTheFile)
{
    const QString file = work.File(QStringLiteral("operations.dbf"));
    WriteRecords(file,
                 {BaseRecordWith({{"DATA", "2026-06-08"}, {"DATE_P", "2005-03-15"}}), BaseRecordWith({{"DATE_P", ""}}),
                  BaseRecordWith({{"DATE_P", "20261345"}}), BaseRecordWith({{"DATE_P", "ABCDEFGH"}})});
    const QString early = QStringLiteral("\"Дата представления должна быть больше 01.01.2009!\"");
    const QString far = QStringLiteral("\"Предупреждение: проверьте дату операции!\"");
    const QString order = QStringLiteral("\"Дата операции не может быть больше даты представления!\"");
    struct Case
    {
        bool keep;
        QStringList errors; // of the four records, joined as the line holds them
    };
    // With the setting off, every record is presented on --today, 2026-12-10, and only record 1,
    // whose own operation date is 2026-06-08, draws the warning. With it on, record 1 keeps
    // 2005-03-15, before 2009, and gets both messages. Records 2 to 4 (empty, month 13, letters)
    // get no presentation date, which the control reports as the order error.
    for (const Case& c : {Case{false, {far, {}, {}, {}}}, Case{true, {early + ", " + far, order, order, order}}}) {
        {
            IniFile ini(work.File(QStringLiteral("Mirta.ini")));
            // The setting is written in its own scope on each pass, so the second pass replaces
            // the first pass's value in the same file.
            ini.WriteBool(QStringLiteral("Prop"), QStringLiteral("NotNullNUMB_P"), c.keep);
            ini.Save();
        }
        const ToolRun run = Check(file, work.Path());
        EXPECT_EQ(run.code, 1) << run.err.toStdString();
        QString expected;
        // An empty entry gives "[]", which matches the line of a record without errors.
        for (int record = 0; record < 4; ++record)
            expected += QStringLiteral("{\"record\": %1, \"errors\": [%2]}\n").arg(record + 1).arg(c.errors[record]);
        EXPECT_EQ(run.out.toStdString(), expected.toStdString()) << "NotNullNUMB_P " << c.keep;
    }
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // Returns the whole file, or an empty array when it cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The working folder's database is only read. An empty file is no database of the program's: refused, and left
// empty. The program's own is read and left as it was.
TEST_F(CheckCommandTest, TheWorkingDatabaseIsOnlyRead)
{
    const QString file = work.File(QStringLiteral("operations.dbf"));
    WriteRecords(file, {BaseRecord()});
    const QString database = work.File(QStringLiteral("mirta.db"));

    // An empty mirta.db must be refused for its missing table and not turned into a database,
    // hence the later size check of 0.
    work.Write(QStringLiteral("mirta.db"), QString());
    ToolRun run = Check(file, work.Path());
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("не является базой данных программы: в нем нет таблицы \"mirta_dbt\"")))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(QFileInfo(database).size(), 0);

    ASSERT_TRUE(QFile::remove(database));
    // Open creates the program's database, and reset closes it at once so its bytes are read from
    // a closed file.
    KeyedStore::Open(database).reset();
    const QByteArray before = FileBytes(database);
    run = Check(file, work.Path());
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // Byte-for-byte equality shows the check read the database without writing to it.
    EXPECT_EQ(FileBytes(database), before);
}

// Ctrl-C or SIGTERM in the middle of a run leaves nothing in the temporary folder.
TEST_F(CheckCommandTest, AnInterruptedRunLeavesNothingBehind)
{
    const QString file = work.File(QStringLiteral("operations.dbf"));
    // 20000 records make the run long enough that a signal sent after the first line lands before
    // the end. The later count of fewer than 20000 lines confirms this.
    WriteRecords(file, std::vector<std::vector<std::pair<QString, QString>>>(20000, BaseRecord()));
    for (const int signal : {SIGINT, SIGTERM}) {
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // TMPDIR points the tool's temporary files at a fresh folder for each signal, so anything
        // left over can be listed afterwards.
        environment.insert(QStringLiteral("TMPDIR"), temp.path());
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(MIRTA_TOOL), {QStringLiteral("check"), file, QStringLiteral("--workdir"), work.Path(),
                                                QStringLiteral("--today"), QStringLiteral("2026-12-10")});
        ASSERT_TRUE(tool.waitForStarted());
        QByteArray out;
        // Reading waits for the first output, which shows the run is under way before the signal
        // is sent.
        while (out.isEmpty() && tool.waitForReadyRead(60000))
            out += tool.readAllStandardOutput();
        ASSERT_TRUE(out.startsWith("{\"record\": 1,"))
            << out.toStdString() << tool.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(tool.processId()), signal);
        ASSERT_TRUE(tool.waitForFinished(60000));
        out += tool.readAllStandardOutput();
        EXPECT_LT(out.count('\n'), 20000) << "the run ended before the signal";
        // Only SIGTERM must end the process by the signal. For SIGINT the exit status is not
        // checked, only the empty folder.
        if (signal == SIGTERM) {
            EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit);
        }
        const QStringList left = QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }
}

// The mapping itself: which table each field of a file reaches, and the fields the import sets itself.
class ImportMappingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One store holds the message cursor and five participant cursors. The participant cursors
        // are indexed 0 to 4 to match a message's IDU0 to IDU4 fields.
        store = KeyedStore::Open(work.File(QStringLiteral("mirta.db")));
        messages = std::make_unique<TableCursor>(*store, QString::fromLatin1(kMessageTable));
        for (int n = 0; n < 5; ++n)
            participants[static_cast<size_t>(n)] = std::make_unique<TableCursor>(*store, ParticipantTable(n));
    }

    // Imports the first record of the file; the message cursor stays on the new message.
    void Import(const QString& path, bool keepNumbers)
    {
        auto file = DbfFile::Open({}, path);
        const ImportMapping mapping(*file);
        // Tables takes the message cursor by reference and the participant cursors as pointers,
        // filled from the fixture's five cursors.
        ImportMapping::Tables tables{*messages, {}};
        for (int n = 0; n < 5; ++n)
            tables.participants[static_cast<size_t>(n)] = participants[static_cast<size_t>(n)].get();
        // When numbers are not kept, the date passed here becomes DATE_P, as the first mapping
        // test shows with 2026-12-10.
        mapping.ImportRecord(*file, tables, keepNumbers, QDate(2026, 12, 10));
    }

    QString M(const char* field) { return messages->Field(QLatin1String(field)).AsString(); }
    QString U(int n, const char* field)
    {
        TableCursor& table = *participants[static_cast<size_t>(n)];
        // The participant is found through the bookmark stored in the message's IDU<n> field. A
        // failed jump is reported, but the field is still read from wherever the cursor stands.
        EXPECT_TRUE(table.GotoBookmark(messages->Field(QStringLiteral("IDU%1").arg(n)).AsInteger()));
        return table.Field(QLatin1String(field)).AsString();
    }

    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
    std::unique_ptr<TableCursor> messages;
    std::array<std::unique_ptr<TableCursor>, 5> participants;
};

TEST_F(ImportMappingTest, OperationFileFieldsGoToTheirTables)
{
    const QString path = work.File(QStringLiteral("ops.dbf"));
    // ID's value 77777 must not reach the message, whose ID the import sets itself. UNKNOWN exists
    // only in the file and is not checked.
    DbfFile::Create(path, {TextField("VO", 4), TextField("ACTION", 1), DbfFieldOf("NUMB_P", 'N', 10),
                           DbfFieldOf("DATE_P", 'D', 8), TextField("NAMEU0", 40), TextField("NAMEU3", 40),
                           TextField("BIK_B3", 9), TextField("ID", 5), TextField("UNKNOWN", 5)});
    // The file is reopened with a third argument of false to append one record. It is closed and
    // released before Import opens it again.
    auto file = DbfFile::Open({}, path, false);
    file->Append();
    for (const auto& [field, value] : std::vector<std::pair<int, QString>>{
             {0, "1001"}, {1, "3"}, {4, "ООО Ромашка"}, {5, "ООО Лютик"}, {6, "044525225"}, {7, "77777"}, {8, "x"}})
        file->SetString(field, value);
    file->SetInteger(2, 42);
    file->SetDate(3, QDate(2025, 1, 15));
    file->Post();
    file->Close();
    file.reset();

    Import(path, false);
    EXPECT_EQ(M("VO"), "1001");
    // The file's ACTION of 3 arrives as 1 in the message.
    EXPECT_EQ(M("ACTION"), "1");
    // Without keepNumbers, NUMB_P is 0 and DATE_P is the date given to ImportRecord, whatever
    // values the file holds.
    EXPECT_EQ(M("NUMB_P"), "0");
    EXPECT_EQ(messages->Field(QStringLiteral("DATE_P")).AsDate(), QDate(2026, 12, 10));
    EXPECT_NE(M("ID"), "77777");
    EXPECT_EQ(U(0, "NAMEU0"), "ООО Ромашка");
    EXPECT_EQ(U(3, "NAMEU3"), "ООО Лютик");
    EXPECT_EQ(U(3, "BIK_B3"), "044525225");

    // The second import, with keepNumbers, leaves the cursor on a message that carries the file's
    // 42 and 2025-01-15.
    Import(path, true);
    EXPECT_EQ(M("NUMB_P"), "42");
    EXPECT_EQ(messages->Field(QStringLiteral("DATE_P")).AsDate(), QDate(2025, 1, 15));
}

TEST_F(ImportMappingTest, RefusalFileFieldsReachTheClient)
{
    const QString path = work.File(QStringLiteral("refusal.dbf"));
    // This layout has no VO, and the message gets 0000. BIK_S goes to the message, while the
    // unsuffixed client fields land in participant 0 with the suffix 0.
    DbfFile::Create(path, {DbfFieldOf("TU", 'N', 1), TextField("NAMEU", 40), TextField("ND", 12), TextField("MK", 1),
                           TextField("PRIM", 40), TextField("KODCR", 5), TextField("BIK_S", 9)});
    auto file = DbfFile::Open({}, path, false);
    file->Append();
    file->SetInteger(0, 2);
    for (const auto& [field, value] : std::vector<std::pair<int, QString>>{
             {1, "Иванов Иван"}, {2, "771234567859"}, {3, "3"}, {4, "основание"}, {5, "64300"}, {6, "044525999"}})
        file->SetString(field, value);
    file->Post();
    file->Close();
    file.reset();

    Import(path, false);
    EXPECT_EQ(M("VO"), "0000");
    EXPECT_EQ(M("BIK_S"), "044525999");
    // The file's PRIM does not fill PRIM_1.
    EXPECT_EQ(M("PRIM_1"), "");
    EXPECT_EQ(U(0, "TU0"), "2");
    EXPECT_EQ(U(0, "NAMEU0"), "Иванов Иван");
    EXPECT_EQ(U(0, "ND0"), "771234567859");
    EXPECT_EQ(U(0, "KODCR0"), "64300");
    EXPECT_EQ(U(0, "RESRV02"), "") << "MK lands in RESRV0, which the payer's table does not have";
}
} // namespace
