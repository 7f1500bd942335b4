/*
 * Checks that showing the register window starts the background loading of the bank directory and
 * of the terror list, while the bank path names a file that does not exist. The test waits until
 * the terror list is loaded and a box has come. It then expects the bank loading error, and a
 * record of the terror list found by a lower-case name. Settings are reset at the end and both
 * lists reloaded from them, so later tests start from empty lists.
 */
#include "FixedToday.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"
#include "app/TForm1.h"
#include "common/Settings.h"
#include "control/TerrorList.h"
#include "directories/BankDirectory.h"
#include "store/KeyedStore.h"

#include "DbfFixture.h"

#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Showing the register window starts the background loader: the lists are loaded, and a failure's box comes on
// the user-interface thread.
TEST(TForm1LoadBanksTest, ShowingTheWindowLoadsBothLists)
{
    TempWorkDir work;
    FixedToday fixedToday{QDate(2026, 12, 12)};
    work.CopyData("docspers.txt");
    work.CopyData("docsstay.txt");
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orsand", "Mirta").clear();
    WriteDbf(work.File("terror.dbf"), {NumberField("NUMBER", 10), NumberField("TU", 2), TextField("NAMEU", 60)},
             {{"1", "1", "ВОЛКОВ"}});
    // The path is written to the ini but no file is created at it, which is what produces the bank
    // error.
    const QString missing = work.File("bnkseek.dbf");
    work.Write("Mirta.ini",
               QStringLiteral("[Prop]\nSprav=%1\n[Otbor]\nTerrorFile=%2\n").arg(missing, work.File("terror.dbf")));
    auto store = KeyedStore::Open(work.File("mirta.db"));

    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(
        QStringLiteral("Не удается загрузить справочник банков! Проверьте путь указанный в настройках: ") + missing);
    {
        TForm1 form(*store);
        form.show();
        // At most 500 waits of 10 ms, so about five seconds, before the checks below run anyway.
        for (int i = 0; i < 500 && (DirectoryLoading::IsLoading(DirectoryList::Terror) || dialogs.Boxes().empty()); ++i)
            QTest::qWait(10);
        EXPECT_FALSE(DirectoryLoading::IsLoading(DirectoryList::Banks));
        ASSERT_EQ(dialogs.Boxes().size(), 1u);
        EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Ошибка загрузки справочника банков"));
        EXPECT_EQ(FindInTerrorList(QStringLiteral("Волков")), 0);
        form.close();
    }
    ApplySettings(Settings{});
    LoadBankDirectory();
    LoadTerrorList();
}
} // namespace
