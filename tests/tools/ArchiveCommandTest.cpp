// `mirta-tool archive`: the new year without the window, and the check of an archive file.

#include "TempWorkDir.h"
#include "ToolRun.h"
#include "common/IniFile.h"
#include "control/AccountKeyLibrary.h"
#include "store/KeyedStore.h"
#include "store/MessageArchive.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <set>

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

    void AddMessages(const QString& folder, int count)
    {
        auto store = KeyedStore::Open(QDir(folder).filePath("mirta.db"));
        TableCursor messages(*store, kMessageTable);
        for (int i = 0; i < count; ++i) {
            messages.Append();
            messages.Field("PRIM_1").SetAsString(QStringLiteral("сообщение %1").arg(++m_Added));
            messages.Post();
        }
    }

    // The PRIM_1 of every message in the table of a database or an archive.
    static QStringList Texts(const QString& file)
    {
        QStringList texts;
        if (!QFileInfo::exists(file))
            return texts;
        const auto store = KeyedStore::OpenReadOnly(file, {});
        TableCursor messages(*store, kMessageTable, true);
        for (messages.First(); !messages.Eof(); messages.Next())
            texts.append(messages.Field("PRIM_1").AsString());
        return texts;
    }

    int m_Added = 0;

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
        {{"archive", "new-year", work.File("notes.dbt"), "--workdir", work.Path()}, 1, "уже есть"},
        {{"archive", "new-year", work.File("notes.dbt"), "--replace", "--workdir", work.Path()},
         2,
         "не является архивом"},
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

// The natural second run and a rerun meant to replace: the year's archive is never overwritten by a smaller one.
TEST_F(ArchiveCommandTest, ARerunNeverReplacesTheArchiveWithFewerMessages)
{
    const QString archive = work.File("2026.dbt");
    const QStringList run = {"archive", "new-year", archive, "--workdir", work.Path()};
    ASSERT_EQ(Tool(run).code, 0);
    ASSERT_EQ(MessageArchive::Check(archive), 2);

    ToolRun again = Tool(run);
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains("уже есть")) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains("--replace")) << again.err.toStdString();
    EXPECT_EQ(again.out, "");
    again = Tool(run + QStringList{"--replace"});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains("0")) << again.err.toStdString();
    EXPECT_EQ(MessageArchive::Check(archive), 2);

    // One message of the new year is still fewer than the year holds; three are not.
    AddMessages(work.Path(), 1);
    again = Tool(run + QStringList{"--replace"});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains("только 1")) << again.err.toStdString();
    EXPECT_EQ(MessageArchive::Check(archive), 2);
    EXPECT_EQ(WorkingCount(), 1);
    AddMessages(work.Path(), 2);
    again = Tool(run + QStringList{"--replace"});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(MessageArchive::Check(archive), 3);
    EXPECT_EQ(WorkingCount(), 0);
    const QStringList left = QDir(work.Path()).entryList({"2026.dbt*"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{"2026.dbt"});
}

// mirta-tool killed before each call of the system calls that commit something, then run again as the officer
// would, with a message of the new year added in between: every kill converges to the whole year in the archive,
// the new message in the table, the numbering restarted and no temporary file left.
TEST_F(ArchiveCommandTest, AKillAtAnyStepIsFinishedOrUndoneByTheRerun)
{
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/packages.sh installs it)";
    if (QProcess::execute(strace, {"-o", "/dev/null", "true"}) != 0)
        GTEST_SKIP() << "strace cannot trace here";
    AddMessages(work.Path(), 3); // five in all, the two of SetUp without a text
    QDir pristine(work.File("pristine"));
    ASSERT_TRUE(pristine.mkpath("."));
    ASSERT_TRUE(QFile::copy(work.File("mirta.db"), pristine.filePath("mirta.db")));
    ASSERT_TRUE(QFile::copy(work.File("Mirta.ini"), pristine.filePath("Mirta.ini")));
    const QStringList year = Texts(work.File("mirta.db"));
    ASSERT_EQ(year.size(), 5);

    int kills = 0;
    for (const char* call : {"rename", "fsync", "fdatasync", "unlink", "ftruncate"}) {
        for (int n = 1; n <= 200; ++n) {
            SCOPED_TRACE(QStringLiteral("%1 #%2").arg(QLatin1String(call)).arg(n).toStdString());
            const QString folder = work.File(QStringLiteral("run"));
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(QFile::copy(pristine.filePath("mirta.db"), QDir(folder).filePath("mirta.db")));
            ASSERT_TRUE(QFile::copy(pristine.filePath("Mirta.ini"), QDir(folder).filePath("Mirta.ini")));
            const QString archive = QDir(folder).filePath("2026.dbt");
            const QStringList arguments = {"archive", "new-year", archive, "--workdir", folder};

            const QString inject = QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(QLatin1String(call)).arg(n);
            QProcess killed;
            killed.start(strace, QStringList{"-f", "-o", "/dev/null", "-e", QStringLiteral("trace=") + call, "-e",
                                             inject, QStringLiteral(MIRTA_TOOL)}
                                     + arguments);
            ASSERT_TRUE(killed.waitForFinished(60000));
            if (killed.exitStatus() == QProcess::NormalExit && killed.exitCode() == 0)
                break; // the run had fewer such calls: every instant of this call is covered
            ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << killed.readAllStandardError().toStdString();
            ++kills;

            AddMessages(folder, 1);
            const QString added = QStringLiteral("сообщение %1").arg(m_Added);
            QProcess rerun;
            rerun.start(QStringLiteral(MIRTA_TOOL), arguments);
            ASSERT_TRUE(rerun.waitForFinished(60000));
            const QString err = QString::fromUtf8(rerun.readAllStandardError());
            // Refused only when the killed run had finished all its work before the kill.
            EXPECT_TRUE(rerun.exitCode() == 0 || (rerun.exitCode() == 1 && err.contains("уже есть")))
                << rerun.exitCode() << ' ' << err.toStdString();

            const QStringList archived = Texts(archive);
            const QStringList kept = Texts(QDir(folder).filePath("mirta.db"));
            // The year whole in the archive; the new message either with it (the first run never got its archive
            // in place) or in the table, never lost, never in both.
            std::multiset<QString> all(archived.begin(), archived.end());
            all.insert(kept.begin(), kept.end());
            std::multiset<QString> expected(year.begin(), year.end());
            expected.insert(added);
            EXPECT_TRUE(all == expected) << "archive " << archived.join(u',').toStdString() << " table "
                                         << kept.join(u',').toStdString();
            EXPECT_TRUE(kept.isEmpty() || kept == QStringList{added}) << kept.join(u',').toStdString();
            EXPECT_EQ(IniFile(QDir(folder).filePath("Mirta.ini")).ReadInteger("Prop", "NUMB_P", 0), 1);
            QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            left.removeAll("mirta.db-wal");
            left.removeAll("mirta.db-shm");
            left.sort();
            EXPECT_EQ(left, (QStringList{"2026.dbt", "Mirta.ini", "mirta.db"}));

            // And the run after that refuses instead of archiving the table over the year.
            const ToolRun third = Tool(arguments);
            EXPECT_EQ(third.code, 1) << third.err.toStdString();
            EXPECT_EQ(Texts(archive), archived);
            if (HasFailure())
                return;
        }
    }
    EXPECT_GT(kills, 5);
}

} // namespace
