// `mirta-tool orgs`: the organisations list searched and an older list imported from the command line.

#include "DbfFixture.h"
#include "TempWorkDir.h"
#include "ToolRun.h"
#include "directories/OrganisationListTable.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class OrgsCommandTest : public ::testing::Test
{
protected:
    // The settings file points at "./base", where a database with four organisations is made; the
    // folder "elsewhere" has no settings and serves for the failure cases.
    void SetUp() override
    {
        // The database in a folder of its own, as "Mirta.ini" names it.
        QDir(work.Path()).mkdir("base");
        work.Write("Mirta.ini", "[Bases]\nMirta=./base\n");
        auto store = KeyedStore::Open(work.File("base/mirta.db"));
        TableCursor list(*store, kOrganisationListTable);
        // Type, name and INN of each row; the fourth shares the first one's INN, so a search by
        // INN has to return two rows.
        for (const auto& [type, name, inn] :
             std::vector<std::tuple<int, QString, QString>>{{1, "ООО \"РОМАШКА\"", "7701000001"},
                                                            {3, "ИП Ромашкин", "770100000002"},
                                                            {1, "ООО ЛЮТИК", "7701000003"},
                                                            {1, "ООО РОМАШКА-2", "7701000001"}}) {
            list.Append();
            list.Field("TU").SetAsInteger(type);
            list.Field("NAMEU").SetAsString(name);
            list.Field("ND").SetAsString(inn);
            list.Post();
        }
        other = work.File("elsewhere");
        QDir(work.Path()).mkdir("elsewhere");
    }

    // Every call gets "orgs" in front and the fixture's --workdir at the end, so the result does
    // not depend on the current folder.
    ToolRun Orgs(QStringList arguments)
    {
        arguments.prepend("orgs");
        arguments << "--workdir" << work.Path();
        return Tool(arguments);
    }

    TempWorkDir work;
    QString other;
};

TEST_F(OrgsCommandTest, FindsByNameInnAndTypeAsJsonLines)
{
    QDir::setCurrent(other); // the working folder comes from --workdir
    struct Case
    {
        QStringList arguments;
        QStringList names; // the NAMEU of each line, in order
    };
    // The lower-case text "ромаш" matches upper-case names and "Ромашкин" alike. "-2" is taken as
    // search text even though it starts with a dash. In every list the type-3 entry comes last
    // although it was added second.
    const Case cases[] = {
        {{"find", "ромаш"}, {"ООО \"РОМАШКА\"", "ООО РОМАШКА-2", "ИП Ромашкин"}},
        {{"find", "ромаш", "--type", "3"}, {"ИП Ромашкин"}},
        {{"find", "--inn", "7701000001"}, {"ООО \"РОМАШКА\"", "ООО РОМАШКА-2"}},
        {{"find", "-2", "--inn", "7701000001"}, {"ООО РОМАШКА-2"}},
        {{"find", "--type", "2"}, {}},
        {{"find"}, {"ООО \"РОМАШКА\"", "ООО ЛЮТИК", "ООО РОМАШКА-2", "ИП Ромашкин"}},
    };
    for (const Case& c : cases) {
        const ToolRun run = Orgs(c.arguments);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        QStringList names;
        for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
            EXPECT_TRUE(line.startsWith("{\"ID\": ")) << line.toStdString();
            // NAMEU is read as the text between `"NAMEU": "` (10 characters) and `", "KODCR"`,
            // with escaped quotes undone, so this relies on KODCR following NAMEU in each line.
            const qsizetype at = line.indexOf("\"NAMEU\": \"") + 10;
            names << line.mid(at, line.indexOf("\", \"KODCR\"") - at).replace("\\\"", "\"");
        }
        EXPECT_EQ(names, c.names) << c.arguments.join(' ').toStdString();
    }
    const ToolRun one = Orgs({"find", "лютик"});
    // TU is printed as a bare number, ND as a string, and the field RESRV_B2 is left out of the
    // output.
    EXPECT_TRUE(one.out.contains("\"TU\": 1, ")) << one.out.toStdString();
    EXPECT_TRUE(one.out.contains("\"ND\": \"7701000003\"")) << one.out.toStdString();
    EXPECT_FALSE(one.out.contains("RESRV_B2"));
}

TEST_F(OrgsCommandTest, ImportsAllOrNothingAndSaysWhyNot)
{
    const std::vector<DbfField> fields{NumberField("TU", 2), TextField("NAMEU", 40), NumberField("KD", 2),
                                       TextField("RG", 20), TextField("VD", 40)};
    // Two importable rows, plus a separate file whose only row has KD 7, a value the import
    // refuses.
    WriteDbf(work.File("list1.dbt"), fields, {{"2", "ПЕТРОВ", "0", "4509 1", "ОВД"}, {"1", "ООО НОВОЕ", "", "", ""}});
    WriteDbf(work.File("bad.dbt"), fields, {{"2", "СИДОРОВ", "7", "", ""}});

    // One bad row stops the whole file: exit 2, a reason on stderr and nothing on stdout.
    const ToolRun bad = Orgs({"import", work.File("bad.dbt")});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains("Импорт невозможен")) << bad.err.toStdString();
    EXPECT_EQ(bad.out, "");

    QDir::setCurrent(work.Path());
    // After the import, the row given KD "0" is found with KD 21, and its RG value shows up as
    // VD1.
    const ToolRun good = Orgs({"import", "list1.dbt"}); // relative to where the tool was started
    EXPECT_EQ(good.code, 0) << good.err.toStdString();
    EXPECT_TRUE(good.out.contains("\"imported\": 2")) << good.out.toStdString();
    const ToolRun found = Orgs({"find", "петров", "--type", "2"});
    EXPECT_TRUE(found.out.contains("\"KD\": 21, ")) << found.out.toStdString();
    EXPECT_TRUE(found.out.contains("\"VD1\": \"4509 1\"")) << found.out.toStdString();
    // Four seeded rows plus the two imported ones, one line each; the refused file added nothing.
    EXPECT_EQ(Orgs({"find"}).out.count(u'\n'), 6);
}

TEST_F(OrgsCommandTest, WrongCommandLinesAndMissingFolders)
{
    // A type out of range, an option without its value, two search texts, an import without a
    // file, an option import does not take, an unknown subcommand and an unknown option all give
    // the usage text.
    for (const QStringList& arguments : std::vector<QStringList>{{"find", "--type", "5"},
                                                                 {"find", "--type"},
                                                                 {"find", "a", "b"},
                                                                 {"import"},
                                                                 {"import", "a", "--inn", "1"},
                                                                 {"list"},
                                                                 {"find", "--bogus"}}) {
        const ToolRun run = Orgs(arguments);
        EXPECT_EQ(run.code, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("Usage:")) << arguments.join(' ').toStdString();
    }
    const ToolRun noFolder = Tool({"orgs", "find", "--workdir", work.File("missing")});
    EXPECT_EQ(noFolder.code, 2);
    // A folder that exists but has no Mirta.ini: the message names the settings file.
    const ToolRun noSettings = Tool({"orgs", "find", "--workdir", other});
    EXPECT_EQ(noSettings.code, 2);
    EXPECT_TRUE(noSettings.err.contains("Mirta.ini"));
    // Settings now point at an empty "base" folder, which has no database file in it.
    work.Write("elsewhere/Mirta.ini", "[Bases]\nMirta=./base\n");
    QDir(other).mkdir("base");
    const ToolRun noDatabase = Tool({"orgs", "find", "--workdir", other});
    EXPECT_EQ(noDatabase.code, 2);
    EXPECT_TRUE(noDatabase.err.contains("database")) << noDatabase.err.toStdString();
    const ToolRun noFile = Tool({"orgs", "import", work.File("missing.dbt"), "--workdir", other});
    EXPECT_EQ(noFile.code, 2);
    EXPECT_TRUE(noFile.err.contains("missing.dbt")) << noFile.err.toStdString();
    // Neither the failed find nor the failed import created a database in the empty folder.
    EXPECT_FALSE(QFileInfo::exists(work.File("elsewhere/base/mirta.db"))); // neither made a database
}

} // namespace
