/*
 * Tests for loading and saving the program settings in Mirta.ini, the shared copy of the settings
 * that other code reads, the document code lists, and the start-up steps that use the settings
 * file. Each test works in a fresh TempWorkDir, writes the INI or list text it needs, and then
 * calls LoadSettings, SaveSettings or the start-up functions, checking both the Settings value and
 * Shared(). Order matters: Shared() follows the last LoadSettings, and ApplyStartupBranchRule
 * changes it only until the next load. Message boxes from loading a code list are caught by
 * ScriptedDialogs, which expects them in order.
 */
#include "common/Settings.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"
#include "app/StartUp.h"
#include "common/IniFile.h"
#include "directories/CodeLists.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(Settings, DefaultsWithoutAFile)
{
    TempWorkDir work;
    Settings s;
    // A field is spoiled first to show that LoadSettings resets the whole struct to its defaults
    // rather than touching only the keys it finds.
    s.BIC = "garbage";
    LoadSettings(s);
    EXPECT_EQ(s, Settings{});
    EXPECT_EQ(s.BIC, "000000000");
    EXPECT_EQ(s.Filial, "0");
    EXPECT_EQ(s.OKSM, "64300");
    EXPECT_EQ(s.NUMB_P, 1);
    EXPECT_EQ(s.NUMB_POtkaz, 1);
    EXPECT_TRUE(s.DelImportFile);
    EXPECT_TRUE(s.NotUpdateOrg);
    EXPECT_FALSE(s.SignFile);
    // Each control group is on by default.
    for (bool flag : s.Control.flags)
        EXPECT_TRUE(flag);
    EXPECT_FALSE(s.Control.DisableWarning);
    EXPECT_EQ(s.VO_DATE_S, "6001,5003,5007,8001,9001");
    EXPECT_EQ(Shared().BIC, "000000000");
}

TEST(Settings, GarbageAndNonNumericSwitchesGiveDefaults)
{
    TempWorkDir work;
    // Non-numeric switch values such as "yes" and "no" leave the defaults in place, while a whole
    // number is read as a switch.
    work.Write("Mirta.ini", "\x01\x02 junk\n[Prop\nNUMB_P=abc\n[Prop]\nNUMB_P=x12\nDelImportFile=yes\n"
                            "DontDel=2\nBIC= 044525225\n[Check]\nBank=0\nTerror=no\n");
    Settings s;
    LoadSettings(s);
    EXPECT_EQ(s.NUMB_P, 1);
    EXPECT_TRUE(s.DelImportFile);
    EXPECT_TRUE(s.DontDel);         // any whole number but 0 is on
    EXPECT_EQ(s.BIC, " 044525225"); // texts as typed
    EXPECT_FALSE(s.Control[ControlGroup::Bank]);
    EXPECT_TRUE(s.Control[ControlGroup::Terror]);
}

TEST(Settings, SaveWritesEveryKeyInOrderAndKeepsForeignKeys)
{
    TempWorkDir work;
    // The file holds keys Settings does not own (LastNum, FilterOn, Bases/Mirta); they must keep
    // their places while the settings keys follow in a fixed order.
    work.Write("Mirta.ini", "[Bases]\nMirta=./db\n[Prop]\nLastNum=4\nVO_DATE_S=6001\n[LastProp]\nFilterOn=1\n");
    Settings s;
    LoadSettings(s);
    s.NameKO = "ООО \"Банк, который\"";
    s.Sprav = "  /data/bnkseek.dbf ";
    s.NUMB_P = 42;
    s.SignFile = true;
    s.Control[ControlGroup::MCard] = false;
    s.Control.DisableWarning = true;
    s.TerrorFile = "/data/terror.dbf";
    SaveSettings(s);

    const IniFile ini(work.File("Mirta.ini"));
    const QStringList prop = ini.Keys("Prop");
    // LastNum and VO_DATE_S keep their places at the front because they were already in the file,
    // and the settings keys are added after them in this order.
    const QStringList expectedOrder = {
        "LastNum",       "VO_DATE_S",     "BIC",           "RegNum",        "OKATO",
        "OKSM",          "INN",           "Filial",        "FileName",      "FileNameCopy",
        "Sprav",         "NameKO",        "KSKO",          "NUMB_P",        "NUMB_POtkaz",
        "FIOBoss",       "DolBoss",       "DepBoss",       "FIOWorker",     "DolWorker",
        "DepWorker",     "TelWorker",     "DontDel",       "OffAutoSearch", "OffImportControl",
        "SignFile",      "DelImportFile", "NotNullNUMB_P", "NotUpdateOrg",  "BRANCH",
        "BIK_SS",        "NUMBF_SS",      "KTU_SS",        "AllowEditBank", "FilialInFile",
        "DisableWarning"};
    EXPECT_EQ(prop, expectedOrder);
    QStringList checkKeys;
    // The Check section is written in the order of ControlGroups(), so this expectation follows
    // that list without naming each group.
    for (const auto& group : ControlGroups())
        checkKeys.append(group.key);
    EXPECT_EQ(ini.Keys("Check"), checkKeys);
    EXPECT_EQ(ini.ReadString("Prop", "VO_DATE_S"), "6001"); // written back as read
    EXPECT_EQ(ini.ReadString("Prop", "NameKO"), "ООО \"Банк, который\"");
    EXPECT_EQ(ini.ReadString("Prop", "SignFile"), "1");
    EXPECT_EQ(ini.ReadString("Check", "MCard"), "0");
    EXPECT_EQ(ini.ReadString("Prop", "DisableWarning"), "1");
    EXPECT_EQ(ini.ReadString("Otbor", "TerrorFile"), "/data/terror.dbf");
    EXPECT_EQ(ini.ReadString("LastProp", "FilterOn"), "1");
    EXPECT_EQ(ini.ReadString("Bases", "Mirta"), "./db");

    // Reloading must give back an equal struct, so each saved field is read back under the key it
    // was written with.
    Settings again;
    LoadSettings(again);
    EXPECT_EQ(again, s);
    EXPECT_EQ(Shared().Sprav, "/data/bnkseek.dbf"); // trimmed for its users
    EXPECT_TRUE(Shared().DisableWarning);
}

TEST(Settings, BranchRuleAtStartHoldsUntilTheNextLoad)
{
    TempWorkDir work;
    // BRANCH=1 makes the start-up rule replace the shared Filial with NUMBF_SS; the file still
    // says 0001, so the next load brings that back.
    work.Write("Mirta.ini", "[Prop]\nFilial=0001\nBRANCH=1\nNUMBF_SS=0777\n");
    Settings s;
    LoadSettings(s);
    EXPECT_EQ(Shared().Filial, "0001");
    ApplyStartupBranchRule(s);
    EXPECT_EQ(Shared().Filial, "0777");
    LoadSettings(s);
    EXPECT_EQ(Shared().Filial, "0001");

    // With BRANCH=0 the rule leaves Filial as loaded.
    work.Write("Mirta.ini", "[Prop]\nFilial=0001\nBRANCH=0\nNUMBF_SS=0777\n");
    LoadSettings(s);
    ApplyStartupBranchRule(s);
    EXPECT_EQ(Shared().Filial, "0001");
}

TEST(CodeLists, PairsCodesWithEntriesAndReportsBadLines)
{
    TempWorkDir work;
    // Only the line without a tab is left out of the list; blanks around codes and names are
    // trimmed, and the three-digit code is kept.
    work.Write("docspers.txt", "21\tПаспорт гражданина РФ\n\n  03\tСвидетельство о рождении  \n"
                               "no tab here\n123\tДлинный код\n");
    ScriptedDialogs dialogs;
    // The messages are expected in this order: the first names the file, the second does not.
    dialogs.ExpectMessage("Ошибка при загрузке файла " + work.File("docspers.txt") + ". Некорректная структура файла")
        .ExpectMessage("Некорректная структура файла");
    CodeList list;
    LoadCodeList(work.File("docspers.txt"), list);
    EXPECT_EQ(list.codes, (QStringList{"21", "03", "123"})); // the bad code is still taken
    EXPECT_EQ(list.display,
              (QStringList{"21 - Паспорт гражданина РФ", "03 - Свидетельство о рождении", "123 - Длинный код"}));
    ASSERT_EQ(dialogs.Boxes().size(), 2u);
    EXPECT_EQ(dialogs.Boxes()[0].caption, "Ошибка");
    EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Error);
}

TEST(CodeLists, LookupsAndAMissingFile)
{
    TempWorkDir work;
    // Without the list files, loading throws, and lookups then return an empty code or -1 instead
    // of failing.
    EXPECT_THROW(LoadDocumentCodeLists(), CodeListError);
    EXPECT_EQ(PersonDocCode(0), "");
    EXPECT_EQ(PersonDocIndex("21"), -1);

    work.CopyData("docspers.txt");
    work.CopyData("docsstay.txt");
    LoadDocumentCodeLists();
    EXPECT_EQ(PersonDocCode(PersonDocIndex("21")), "21");
    // Indexes follow the order of the file: the stay list has "12" first and "15" second, and an
    // index out of range gives an empty code.
    EXPECT_EQ(StayDocIndex("12"), 0);
    EXPECT_EQ(StayDocCode(1), "15");
    EXPECT_EQ(StayDocCode(-1), "");
    EXPECT_EQ(StayDocCode(2), "");
    EXPECT_EQ(PersonDocIndex("99"), -1);
    EXPECT_EQ(PersonDocs().display.size(), PersonDocs().codes.size());
}

TEST(StartUp, DatabaseFolderFromTheSettingsFile)
{
    TempWorkDir work;
    struct Case
    {
        const char* ini;
        const char* folder;
    };
    // An empty or blank-only value falls back to the working folder, while any other value is
    // returned untrimmed.
    const Case cases[] = {{"", ".\\"},
                          {"[Bases]\nMirta=\n", ".\\"},
                          {"[Bases]\nMirta=   \n", ".\\"},
                          {"[Bases]\nMirta=/srv/mirta\n", "/srv/mirta"},
                          {"[Bases]\nMirta= db\n", " db"}};
    for (const Case& c : cases) {
        work.Write("Mirta.ini", c.ini);
        EXPECT_EQ(DatabaseFolderSetting(IniFile(work.File("Mirta.ini"))), c.folder) << c.ini;
    }
}

TEST(StartUp, OpensTheDatabaseWhereTheAliasPoints)
{
    TempWorkDir work;
    {
        auto store = OpenDatabase(); // no settings: the working folder
        EXPECT_EQ(AliasFolder(kDatabaseAlias), ".\\");
        EXPECT_EQ(store->FileName(), QDir(work.Path()).filePath("mirta.db"));
    }

    // A value with a leading blank is bound as read: here, a folder whose name starts with a blank.
    work.Write("Mirta.ini", "[Bases]\nMirta= base\n");
    // The folder must exist, since a missing folder is refused below.
    QDir(work.Path()).mkdir(" base");
    {
        auto store = OpenDatabase();
        EXPECT_EQ(AliasFolder(kDatabaseAlias), " base");
        EXPECT_EQ(store->FileName(), QDir(work.Path()).filePath(" base/mirta.db"));
        TableCursor table(*store, kMessageTable);
        EXPECT_EQ(table.RecordCount(), 0);
    }

    // A folder that does not exist: a message naming it, and no database made anywhere else.
    work.Write("Mirta.ini", "[Bases]\nMirta=" + work.File("missing") + "\n");
    try {
        OpenDatabase();
        FAIL() << "opened a database in a missing folder";
    } catch (const StoreError& error) {
        EXPECT_TRUE(error.Message().contains(work.File("missing"))) << error.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(work.File("missing")));
}

TEST(StartUp, VersionMarkIsWrittenBesideOtherKeys)
{
    TempWorkDir work;
    // Only Ver changes; X keeps its place after it.
    work.Write("Mirta.ini", "[Other]\nVer=200\nX=1\n");
    WriteVersionMark();
    EXPECT_EQ(work.Read("Mirta.ini"), "[Other]\nVer=300\nX=1\n");
}

} // namespace
