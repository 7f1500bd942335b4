/*
 * Drives the tool's day-selection commands through Tool(), which returns the exit code and
 * captured stdout and stderr, and checks that each result comes out as one JSON object per line.
 * Exit 0 is success, 1 is a refusal where the program would ask the officer, and 2 is input the
 * command cannot run on. Tests that need a database first bind numtext. They then write a
 * Mirta.ini whose Bases entry points at ".\", so the database lives inside the temporary working
 * folder. Rules are stored either through RuleDraft or by "rules import" before "day" loads a DBF
 * written by WriteDayFile.
 */
#include "../dayselect/DayFile.h"
#include "TempWorkDir.h"
#include "ToolRun.h"
#include "app/StartUp.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "control/AccountKeyLibrary.h"
#include "dayselect/RuleDraft.h"
#include "store/KeyedStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
TEST(DaySelectCommands, Purpose)
{
    // Each text gives its own output line: the first and second numbers found, and dates in ISO
    // form or null when absent. For example, "счет 1 …, акт "2" от 03.03.2026" yields number 1,
    // number2 2 and date2 2026-03-03.
    const ToolRun run = Tool({"purpose", "Оплата по счету № 123 от 01.02.2026 за товар", "НДС не облагается",
                              "счет 1 от 01.02.2026, акт \"2\" от 03.03.2026"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(),
              "{\"number\": \"123\", \"number2\": \"\", \"date\": \"2026-02-01\", \"date2\": null}\n"
              "{\"number\": \"\", \"number2\": \"\", \"date\": null, \"date2\": null}\n"
              "{\"number\": \"1\", \"number2\": \"2\", \"date\": \"2026-02-01\", \"date2\": \"2026-03-03\"}\n");
    EXPECT_EQ(run.err, QString());

    // Without any text the command is a usage error: exit 2 with nothing on stdout.
    const ToolRun bare = Tool({"purpose"});
    EXPECT_EQ(bare.code, 2);
    EXPECT_EQ(bare.out, QString());
    EXPECT_FALSE(bare.err.isEmpty());
}

TEST(DaySelectCommands, Accounts)
{
    // The first argument is the mask list and every later one is an account, reported in argument
    // order; the quote in "40817\"" must come out escaped in the JSON.
    const ToolRun run = Tool({"accounts", "405,406-407,^40817,40A", "40702810900000001234", "40817810000000000001",
                              "40817\"", "30101810400000000225"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "{\"account\": \"40702810900000001234\", \"result\": 0}\n"
                                     "{\"account\": \"40817810000000000001\", \"result\": -1}\n"
                                     "{\"account\": \"40817\\\"\", \"result\": -1}\n"
                                     "{\"account\": \"30101810400000000225\", \"result\": 23}\n");

    // A mask list with no accounts after it is exit 2, just like no arguments at all.
    EXPECT_EQ(Tool({"accounts", "408"}).code, 2);
    EXPECT_EQ(Tool({"accounts"}).code, 2);
}

TEST(DaySelectCommands, Rules)
{
    // The working folder's commands bind numtext as the program does.
    ASSERT_EQ(BindCalcKey(QFileInfo(QStringLiteral(NUMTEXT_LIBRARY)).absolutePath()), QString());
    TempWorkDir work;
    // The ".\" base makes the database folder the working folder itself, so each test starts with
    // no database.
    work.Write(QStringLiteral("Mirta.ini"), QStringLiteral("[Bases]\nMirta=.\\\n"));
    // No database yet: no rules.
    ToolRun run = Tool({"rules", "--workdir", work.Path()});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
    {
        // Opens the same database the settings chain resolves for the tool; the block closes the
        // store before the tool reads it again.
        auto store = KeyedStore::Open(DatabaseFile(DatabaseFolderSetting(IniFile(SettingsFilePath()))));
        RuleDraft draft;
        draft.name = QStringLiteral("Крупные \"суммы\"");
        // Conditions 0 and 5 become the EnRules flags "100001000000000", and action 0 becomes
        // "10000".
        draft.conditions[0] = true;
        draft.conditions[5] = true;
        draft.SetValue(QStringLiteral("sum1"), QStringLiteral("600000"));
        draft.actions[0] = true;
        draft.Save(*store, 0);
        // Saving the same draft again with 0 adds a second rule (ID 2) rather than overwriting the
        // first.
        draft.name = QStringLiteral("Второе");
        draft.Save(*store, 0);
    }
    run = Tool({"rules", "--workdir", work.Path()});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The quotes in the name must be escaped in the JSON, and Sum1 is printed as a number, not a
    // string.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("{\"ID\": 1, \"Name\": \"Крупные \\\"суммы\\\"\", \"Enable\": 1, "
                                                   "\"EnRules\": \"100001000000000\", \"Days\": 1, ")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\"Sum1\": 600000, \"Sum2\": 0, ")));
    EXPECT_TRUE(
        lines[0].endsWith(QStringLiteral("\"Actions\": \"10000\", \"ActionVO\": \"\", \"ActionDESCR_1\": \"\", "
                                         "\"ActionDESCR_2\": \"\", \"ActionPRIZ6001\": \"\", \"ActionColor\": 0}")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("{\"ID\": 2, \"Name\": \"Второе\"")));

    // An unknown option is exit 2.
    EXPECT_EQ(Tool({"rules", "--all"}).code, 2);
}
} // namespace

namespace {
TEST(DaySelectCommands, DayLoadsAndProcessesAndRulesTravelAsJson)
{
    ASSERT_EQ(BindCalcKey(QFileInfo(QStringLiteral(NUMTEXT_LIBRARY)).absolutePath()), QString());
    TempWorkDir work;
    work.Write(QStringLiteral("Mirta.ini"), QStringLiteral("[Bases]\nMirta=.\\\n"));
    work.Write(QStringLiteral("rules.json"),
               QStringLiteral(R"([{"Name": "Схожие", "Enable": 1, "EnRules": "000010000000000", "Actions": "10000",
                                  "ActionVO": "6001"}])"));
    // Import appends to the stored rules and reports how many it took.
    ToolRun run = Tool({"rules", "import", work.File("rules.json"), "--workdir", work.Path()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("{\"imported\": 1}\n"));
    work.Write(QStringLiteral("bad.json"), QStringLiteral(R"([{"Name": "Плохое", "Debet": "40A"}])"));
    // One field that fails validation makes the whole import exit 1; the error names the rule's
    // position, its name and the field.
    run = Tool({"rules", "import", work.File("bad.json"), "--replace", "--workdir", work.Path()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Правило 1 («Плохое»), поле Debet"))) << run.err.toStdString();
    run = Tool({"rules", "export", work.File("out.json"), "--workdir", work.Path()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(work.Read(QStringLiteral("out.json")).contains(QStringLiteral("\"ActionVO\": \"6001\"")));

    // Documents without identifiers: the second load of the day is asked about and answered "Нет".
    const QDate day(2026, 3, 2);
    // Two identical documents without absid count as one group of 2, as the output below shows.
    const std::vector<DayDocument> documents = {{day, "", "счет 15 от 01.02.2026"}, {day, "", "счет 15 от 01.02.2026"}};
    WriteDayFile(work.File("day.dbf"), documents);
    run = Tool({"day", work.File("day.dbf"), "--workdir", work.Path()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // dop_v 6001 comes from the imported rule's ActionVO.
    EXPECT_EQ(run.out.toStdString(),
              "{\"id\": 1, \"absid\": \"\", \"group\": 2, \"for_date\": \"2026-03-02\", \"vo\": \"1001\", \"dop_v\": "
              "\"6001\", \"priz6001\": \"\", \"descr\": \"\", \"terror_in\": 0, \"info\": \"\", \"color\": 0}\n"
              "{\"id\": 2, \"absid\": \"\", \"group\": 2, \"for_date\": \"2026-03-02\", \"vo\": \"1001\", \"dop_v\": "
              "\"6001\", \"priz6001\": \"\", \"descr\": \"\", \"terror_in\": 0, \"info\": \"\", \"color\": 0}\n");
    // A successful load removes the day file it read.
    EXPECT_FALSE(QFileInfo::exists(work.File("day.dbf")));

    WriteDayFile(work.File("day.dbf"), documents);
    run = Tool({"day", work.File("day.dbf"), "--workdir", work.Path()});
    // Loading the same day again is refused with a question, yet the output still lists the
    // regrouped documents.
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Уже есть документы"))) << run.err.toStdString();
    // Four documents of one number now: each marks a group of four, the last group is the fourth.
    EXPECT_EQ(run.out.count(QStringLiteral("\"group\": 4")), 4) << run.out.toStdString();

    // --process-only reprocesses documents already stored for the date, with no file, and produces
    // the same groups.
    run = Tool({"day", "--process-only", "2026-03-02", "--workdir", work.Path()});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.count(QStringLiteral("\"group\": 4")), 4) << run.out.toStdString();

    // A date with no stored documents, a missing file argument and a nonexistent file each give
    // exit 2.
    EXPECT_EQ(Tool({"day", "--process-only", "2026-03-03", "--workdir", work.Path()}).code, 2);
    EXPECT_EQ(Tool({"day", "--workdir", work.Path()}).code, 2);
    EXPECT_EQ(Tool({"day", work.File("missing.dbf"), "--workdir", work.Path()}).code, 2);
}

// The rules' spreadsheet action of a night run writes its book into the operations lists' folder and names it in
// the output; without a folder it can only report that it had to ask.
TEST(DaySelectCommands, DayWritesTheRulesBookIntoTheListsFolder)
{
    ASSERT_EQ(BindCalcKey(QFileInfo(QStringLiteral(NUMTEXT_LIBRARY)).absolutePath()), QString());
    TempWorkDir work;
    work.Write(QStringLiteral("Mirta.ini"), QStringLiteral("[Bases]\nMirta=.\\\n"));
    // Actions "00010" enables only the spreadsheet action.
    work.Write(QStringLiteral("rules.json"), QStringLiteral(R"([{"Name": "В Excel", "Enable": 1,
                                  "EnRules": "000010000000000", "Actions": "00010"}])"));
    ASSERT_EQ(Tool({"rules", "import", work.File("rules.json"), "--workdir", work.Path()}).code, 0);
    const QDate day(2026, 3, 2);
    // The two documents differ in absid but cite the same invoice, so the rule matches both of
    // them.
    const std::vector<DayDocument> documents = {{day, "A-1", "счет 15 от 01.02.2026"},
                                                {day, "A-2", "по счету 15 от 01.02.2026"}};

    WriteDayFile(work.File("day.dbf"), documents);
    ToolRun run = Tool({"day", work.File("day.dbf"), "--workdir", work.Path()});
    // With no ExcelDir set, the run exits 1 naming the folder and prints no "book" line.
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Папка для списков операций в Excel"))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("\"book\""))) << run.out.toStdString();

    QDir().mkpath(work.File("books"));
    IniFile ini(work.File("Mirta.ini"));
    // The folder is stored with a trailing slash, but the book's absolute path must still equal
    // the folder without it.
    ini.WriteString("LastProp", "ExcelDir", work.File("books") + "/");
    ini.Save();
    run = Tool({"day", "--process-only", "2026-03-02", "--workdir", work.Path()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Two document lines followed by the book line last, whose "rows" counts the two documents
    // written.
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    const QJsonObject book = QJsonDocument::fromJson(lines.last().toUtf8()).object();
    EXPECT_EQ(book.value("rows").toInt(), 2);
    const QFileInfo file(book.value("book").toString());
    EXPECT_EQ(file.absolutePath(), work.File("books"));
    EXPECT_TRUE(file.isFile());
    EXPECT_EQ(file.suffix(), "xlsx");
}
} // namespace
