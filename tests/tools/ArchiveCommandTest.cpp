// `mirta-tool archive`: the new year without the window, and the check of an archive file.

#include "TempWorkDir.h"
#include "ToolRun.h"
#include "common/IniFile.h"
#include "control/AccountKeyLibrary.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class ArchiveCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(BindCalcKey(QFileInfo(QStringLiteral(NUMTEXT_LIBRARY)).absolutePath()), QString());
        work.Write("Mirta.ini", "[Prop]\nNUMB_P=12\nNUMB_POtkaz=3\n");
        auto store = KeyedStore::Open(work.File("mirta.db"));
        TableCursor messages(*store, kMessageTable);
        for (int i = 0; i < 2; ++i) {
            messages.Append();
            messages.Field("NUMB_P").SetAsInteger(i + 10);
            messages.Post();
        }
    }

    qint64 WorkingCount() { return TableCursor(*KeyedStore::Open(work.File("mirta.db")), kMessageTable).RecordCount(); }

    TempWorkDir work;
};

TEST_F(ArchiveCommandTest, NewYearWritesTheArchiveThatCheckThenAccepts)
{
    const QString archive = work.File("2026.dbt");
    const ToolRun run = Tool({"archive", "new-year", archive, "--workdir", work.Path()});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("{\"archive\": \"%1\", \"messages\": 2, \"emptied\": true}\n").arg(archive));
    EXPECT_EQ(WorkingCount(), 0);
    const IniFile ini(work.File("Mirta.ini"));
    EXPECT_EQ(ini.ReadInteger("Prop", "NUMB_P", 0), 1);
    EXPECT_EQ(ini.ReadInteger("Prop", "NUMB_POtkaz", 0), 3);

    const ToolRun check = Tool({"archive", "check", archive});
    EXPECT_EQ(check.code, 0) << check.err.toStdString();
    EXPECT_EQ(check.out, QStringLiteral("{\"file\": \"%1\", \"messages\": 2}\n").arg(archive));
}

TEST_F(ArchiveCommandTest, FaultsAndBadUsageGiveTheirExitCodes)
{
    work.Write("notes.dbt", "not a database");
    struct Case
    {
        QStringList arguments;
        int code;
        const char* err;
    };
    const std::vector<Case> cases = {
        {{"archive"}, 2, "Usage"},
        {{"archive", "new-year"}, 2, "Usage"},
        {{"archive", "new-year", "a.dbt", "b.dbt"}, 2, "Usage"},
        {{"archive", "check", "--all"}, 2, "Usage"},
        {{"archive", "new-year", work.File("gone/2026.dbt"), "--workdir", work.Path()}, 2, "не найдена"},
        {{"archive", "check", work.File("missing.dbt")}, 2, "не найден"},
        {{"archive", "check", work.File("notes.dbt")}, 1, "notes.dbt"},
        {{"archive", "check", work.File("mirta.db")}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.err))) << run.err.toStdString();
    }
    EXPECT_EQ(WorkingCount(), 2);
}

} // namespace
