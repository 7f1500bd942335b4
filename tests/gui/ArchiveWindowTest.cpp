// The register's new year and its archive files, driven through the menu.

#include "ScriptedDialogs.h"
#include "Shots.h"
#include "TempWorkDir.h"
#include "app/ArchiveFiles.h"
#include "app/RegisterModel.h"
#include "app/TForm1.h"
#include "common/IniFile.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Each test gets a temporary work folder holding both document lists, a Mirta.ini whose message
// counters stand at 40 and 6, and a new keyed store. The Orsand/Mirta user settings are also
// cleared, so nothing saved by earlier runs reaches the form.
class ArchiveWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        work.CopyData("docspers.txt");
        work.CopyData("docsstay.txt");
        work.Write("Mirta.ini", "[Prop]\nNUMB_P=40\nNUMB_POtkaz=6\n");
        store = KeyedStore::Open(work.File("mirta.db"));
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orsand", "Mirta").clear();
    }

    // Appends count messages on consecutive days. DATA starts on 1 March 2025, DATE_P a day later,
    // and numbers start at firstNumber; for example count 2 with firstNumber 38 gives numbers 38
    // and 39 dated 1 and 2 March.
    void AddMessages(int count, int firstNumber)
    {
        TableCursor table(*store, kMessageTable);
        for (int i = 0; i < count; ++i) {
            table.Append();
            table.Field("DATA").SetAsDate(QDate(2025, 3, 1).addDays(i));
            table.Field("DATE_P").SetAsDate(QDate(2025, 3, 2).addDays(i));
            table.Field("NUMB_P").SetAsInteger(firstNumber + i);
            table.Field("VO").SetAsString("1001");
            table.Post();
        }
    }

    // Actions are looked up by object name, so this returns null when the form has no action of
    // that name.
    QAction* Action(TForm1& form, const char* name) { return form.findChild<QAction*>(name); }

    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
};

TEST_F(ArchiveWindowTest, NewYearLeavesTheRegisterEmptyAndNumberingFromOne)
{
    AddMessages(2, 38);
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    ASSERT_EQ(form.Model()->rowCount(), 2);
    // Dialogs are scripted in the order they must appear: the new-year confirmation answered Yes,
    // then the save dialog answered with 2025.dbt, then the notice about opening the archive file.
    dialogs.ExpectMessage("Начинать новый год", Answer::Yes)
        .ExpectSaveFile(work.File("2025.dbt"))
        .ExpectMessage("Для открытия архивного файла");
    Action(form, "OnNewYear")->trigger();
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(dialogs.FileRequests().back().defaultSuffix, "dbt");
    // The proposed name spans the first and last DATA dates as ddMMyy. The two messages dated 1
    // and 2 March 2025 give 010325_020325; DATE_P would have given 020325_030325.
    EXPECT_TRUE(dialogs.FileRequests().back().folder.endsWith("010325_020325.dbt"));
    EXPECT_EQ(form.Model()->rowCount(), 0);
    // The message counter in Mirta.ini drops from the fixture's 40 back to 1.
    EXPECT_EQ(IniFile(work.File("Mirta.ini")).ReadInteger("Prop", "NUMB_P", 0), 1);
}

TEST_F(ArchiveWindowTest, AnOpenArchiveIsTheRegistersTableUntilItIsClosedWithItsChanges)
{
    AddMessages(3, 1);
    const QString archive = work.File("2025.dbt");
    // The three messages go into the archive. A new message is then added, so the register (1 row)
    // and the archive (3 rows) can be told apart by their row counts.
    ArchiveFiles::MoveYear(*store, archive);
    AddMessages(1, 1);

    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    ASSERT_EQ(form.Model()->rowCount(), 1);
    dialogs.ExpectOpenFiles({archive});
    Action(form, "OnOpenArhFile")->trigger();
    EXPECT_EQ(form.windowTitle(), "Mirta (Архив " + archive + ")");
    EXPECT_TRUE(form.ArchiveMode());
    EXPECT_EQ(Action(form, "OnOpenArhFile")->text(), "Закрыть архивный файл");
    EXPECT_FALSE(Action(form, "OnNewYear")->isEnabled());
    EXPECT_EQ(form.Model()->rowCount(), 3);
    SaveShot(&form, "TForm1Archive");
    QMenu* file = form.menuBar()->actions().front()->menu();
    file->popup(form.mapToGlobal(QPoint(0, 0)));
    SaveShot(file, "TForm1ArchiveMenu");
    file->hide();

    // What a re-export does to a message: it is marked as sent.
    form.MoveToMessage(form.Model()->BookmarkAt(1));
    // The edit goes through the form's current table, which at this point is the archive's table.
    form.Table1().Edit();
    form.Table1().Field("STATUS").SetAsInteger(1);
    form.Table1().Post();

    Action(form, "OnOpenArhFile")->trigger();
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(form.windowTitle(), "Mirta");
    EXPECT_FALSE(form.ArchiveMode());
    EXPECT_EQ(Action(form, "OnOpenArhFile")->text(), "Открыть архивный файл");
    EXPECT_TRUE(Action(form, "OnNewYear")->isEnabled());
    EXPECT_EQ(form.Model()->rowCount(), 1);
    // After closing, the form's table is the register's again, and its single message still has
    // STATUS 0.
    EXPECT_EQ(form.Table1().Field("STATUS").AsInteger(), 0);
    // The archive is reopened read-only to show that the change was written when it was closed: it
    // still holds 3 records, one of them with STATUS 1.
    auto written = KeyedStore::OpenReadOnly(archive, {QString::fromLatin1(kMessageTable)});
    TableCursor read(*written, kMessageTable, true);
    EXPECT_EQ(read.RecordCount(), 3);
    EXPECT_TRUE(read.Locate("STATUS", 1));
}

// notes.dbt holds plain text, not a store. Opening it shows the error message, and the form keeps
// its title, its menu text and its two register rows.
TEST_F(ArchiveWindowTest, AFileThatIsNotAnArchiveLeavesTheRegisterOnItsTable)
{
    AddMessages(2, 1);
    work.Write("notes.dbt", "DATA;VO\n");
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    dialogs.ExpectOpenFiles({work.File("notes.dbt")}).ExpectMessage("Не удается открыть архивную базу");
    Action(form, "OnOpenArhFile")->trigger();
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(form.windowTitle(), "Mirta");
    EXPECT_FALSE(form.ArchiveMode());
    EXPECT_EQ(Action(form, "OnOpenArhFile")->text(), "Открыть архивный файл");
    EXPECT_EQ(form.Model()->rowCount(), 2);
}

} // namespace
