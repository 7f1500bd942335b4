/*
 * Exercises the main register window over a fresh keyed store in a temporary directory, with today
 * fixed. The fixture copies the two code lists the window reads at start and clears the stored
 * native settings. It also gives helpers to append a message record and to read Mirta.ini back.
 * The tests cover the menus and enabled commands, the date and file-number filter and its keeping
 * in the ini, a start cut short by a missing code list, and reopening maximized with the normal
 * size kept.
 */
#include "app/TForm1.h"
#include "FixedToday.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "TempWorkDir.h"
#include "common/IniFile.h"
#include "common/WindowPlacement.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TForm1Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        work.CopyData("docspers.txt");
        work.CopyData("docsstay.txt");
        store = KeyedStore::Open(work.File("mirta.db"));
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orsand", "Mirta").clear();
    }

    // Only DATE_P and NUMFILE are filled, which are the two fields the register filter ranges on.
    void AddMessage(const QDate& dateP, int numFile)
    {
        TableCursor table(*store, kMessageTable);
        table.Append();
        table.Field("DATE_P").SetAsDate(dateP);
        table.Field("NUMFILE").SetAsInteger(numFile);
        table.Post();
    }

    QString Ini(const QString& section, const QString& key) const
    {
        return IniFile(work.File("Mirta.ini")).ReadString(section, key);
    }

    TempWorkDir work;
    FixedToday fixedToday{QDate(2026, 12, 12)};
    // Declared after the work directory, so it is destroyed first and the store is closed before
    // the directory goes.
    std::unique_ptr<KeyedStore> store;
};

TEST_F(TForm1Test, OpensWithItsCommandsAndWritesTheVersionMark)
{
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    SaveShot(&form, "TForm1");
    EXPECT_EQ(form.windowTitle(), "Mirta");
    // The mark is written to the ini when the window opens, before any command runs.
    EXPECT_EQ(Ini("Other", "Ver"), "300");

    QStringList menus;
    for (QAction* action : form.menuBar()->actions())
        menus.append(action->text());
    EXPECT_EQ(menus, (QStringList{"Файл", "Операция", "Сервис", "О программе"}));

    // Commands that exist work; those still to come are shown disabled.
    auto action = [&](const char* name) { return form.findChild<QAction*>(name); };
    ASSERT_TRUE(action("OnProp") && action("OnExit") && action("OnSave") && action("OnImport"));
    for (const char* name : {"OnProp", "OnExit", "OnDel", "OnFind", "OnNewRec", "OnNewOtkaz", "OnEdit", "OnCheck",
                             "OnImport", "ToolImport", "OnSave", "ToolSave", "PopSave", "OnOpers", "OnAbout",
                             "OnToExcel", "PopExcel", "OnNewYear", "OnOpenArhFile"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    EXPECT_TRUE(action("OnSave")->text().contains("F2"));
    EXPECT_TRUE(form.findChild<QPushButton*>("BtnProp")->isEnabled());
    EXPECT_TRUE(form.findChild<QPushButton*>("BtnImport")->isEnabled());
    EXPECT_TRUE(form.findChild<QPushButton*>("BtnSave")->isEnabled());

    // The filter starts off, on today's date.
    EXPECT_FALSE(form.DateFilterOn());
    EXPECT_EQ(form.findChild<QDateEdit*>("DateFilter")->date(), QDate(2026, 12, 12));
    EXPECT_FALSE(form.findChild<QSpinBox*>("m_NumFile")->isEnabled());

    action("OnExit")->trigger();
    EXPECT_FALSE(form.isVisible());
    // Leaving through the exit command stores the filter switch, here off.
    EXPECT_EQ(Ini("LastProp", "FilterOn"), "0");
    EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(TForm1Test, RestoresTheFilterAndRangesTheRegister)
{
    const QDate today(2026, 12, 12);
    // Trace: today with file numbers 1, 2 and 0, and yesterday with file 1. Today with file 0
    // shows 3, file 2 shows 1, yesterday with file 2 shows 0, yesterday with file 1 shows 1, and
    // the filter off shows all 4.
    AddMessage(today, 1);
    AddMessage(today, 2);
    AddMessage(today, 0);
    AddMessage(today.addDays(-1), 1);
    work.Write("Mirta.ini", "[LastProp]\nFilterOn=1\n");

    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    EXPECT_TRUE(form.DateFilterOn());
    EXPECT_TRUE(form.findChild<QSpinBox*>("m_NumFile")->isEnabled());
    EXPECT_EQ(form.Table1().IndexFieldNames(), "DATE_P;NUMFILE");
    EXPECT_EQ(form.Table1().RecordCount(), 3); // file number 0: every message of the date

    form.findChild<QSpinBox*>("m_NumFile")->setValue(2);
    EXPECT_EQ(form.Table1().RecordCount(), 1);
    form.findChild<QDateEdit*>("DateFilter")->setDate(today.addDays(-1));
    EXPECT_EQ(form.Table1().RecordCount(), 0);
    form.findChild<QSpinBox*>("m_NumFile")->setValue(1);
    EXPECT_EQ(form.Table1().RecordCount(), 1);

    form.findChild<QCheckBox*>("DateFilterOn")->setChecked(false);
    EXPECT_EQ(form.Table1().RecordCount(), 4);
    EXPECT_FALSE(form.findChild<QSpinBox*>("m_NumFile")->isEnabled());
    form.findChild<QCheckBox*>("DateFilterOn")->setChecked(true);
    form.close();
    EXPECT_EQ(Ini("LastProp", "FilterOn"), "1");
}

TEST_F(TForm1Test, AMissingCodeListStopsTheRestOfTheStart)
{
    const QDate today(2026, 12, 12);
    AddMessage(today, 1);
    AddMessage(today.addDays(-1), 1);
    // Without this list the start stops after the error box, so the FilterOn=1 written just below
    // is not applied.
    QFile::remove(work.File("docsstay.txt"));
    work.Write("Mirta.ini", "[LastProp]\nFilterOn=1\n");
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("docsstay.txt");
    TForm1 form(*store);
    form.show();
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Error);
    EXPECT_FALSE(form.DateFilterOn()); // not restored this time

    // The filter works all the same.
    EXPECT_EQ(form.Table1().RecordCount(), 2);
    form.findChild<QCheckBox*>("DateFilterOn")->setChecked(true);
    EXPECT_EQ(form.Table1().RecordCount(), 1);
    EXPECT_TRUE(form.findChild<QSpinBox*>("m_NumFile")->isEnabled());
    form.findChild<QDateEdit*>("DateFilter")->setDate(today.addDays(-2));
    EXPECT_EQ(form.Table1().RecordCount(), 0);
}

TEST_F(TForm1Test, ReopensMaximizedWithTheStoredNormalBounds)
{
    ScriptedDialogs dialogs;
    const QRect normal(40, 50, 900, 600);
    {
        TForm1 form(*store);
        form.show();
        form.setGeometry(normal);
        form.showMaximized();
        // The short waits let the window-state change arrive before close stores the placement,
        // and after reopening before it is checked.
        QTest::qWait(10);
        form.close();
    }
    TForm1 form(*store);
    form.show();
    QTest::qWait(10);
    EXPECT_TRUE(form.isMaximized());
    form.showNormal();
    QTest::qWait(10);
    EXPECT_EQ(form.geometry().size(), normal.size());
}

} // namespace
