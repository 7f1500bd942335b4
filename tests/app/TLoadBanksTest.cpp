#include "app/TLoadBanks.h"
#include "common/Settings.h"
#include "control/TerrorList.h"
#include "directories/BankDirectory.h"

#include "DbfFixture.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"

#include <QCoreApplication>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {
class TLoadBanksTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        UpdateShared([](SharedValues& shared) {
            shared.Sprav.clear();
            shared.TerrorFile.clear();
        });
        LoadBankDirectory();
        LoadTerrorList();
    }
    TempWorkDir m_Dir;
};

// Both lists count as loading from the start until the loader has finished; a failed load's box comes on the
// thread of the event loop.
TEST_F(TLoadBanksTest, LoadsBothListsAndReportsFailuresOnTheEventLoop)
{
    WriteDbf(m_Dir.File("terror.dbf"), {NumberField("NUMBER", 10), NumberField("TU", 2), TextField("NAMEU", 60)},
             {{"1", "1", "ВОЛКОВ"}});
    const QString missingBanks = m_Dir.File("bnkseek.dbf");
    UpdateShared([&](SharedValues& shared) {
        shared.Sprav = missingBanks;
        shared.TerrorFile = m_Dir.File("terror.dbf");
    });
    ScriptedDialogs dialogs;
    {
        TLoadBanks loader;
        // Held here, the lock keeps the loader at the terrorist list after the bank directory has been read.
        std::unique_lock terrorLoad(DirectoryLoading::LoadLock(DirectoryList::Terror));
        loader.Start();
        while (BankDirectory::Current()->Entries().size() != 0 || !Shared().Sprav.isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(DirectoryLoading::IsLoading(DirectoryList::Banks));
        EXPECT_TRUE(DirectoryLoading::IsLoading(DirectoryList::Terror));
        terrorLoad.unlock();
        loader.Join();
    }
    EXPECT_FALSE(DirectoryLoading::IsLoading(DirectoryList::Banks));
    EXPECT_FALSE(DirectoryLoading::IsLoading(DirectoryList::Terror));
    EXPECT_EQ(FindInTerrorList(QStringLiteral("оплата Волков")), 0);
    EXPECT_TRUE(Shared().Sprav.isEmpty());
    EXPECT_TRUE(dialogs.Boxes().empty()); // not shown from the loader's thread

    dialogs.ExpectMessage(QStringLiteral("Не удается загрузить справочник банков! Проверьте путь указанный в "
                                         "настройках: ")
                          + missingBanks);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Ошибка загрузки справочника банков"));
}

// A damaged file stops only its own list; the reader's message is shown.
TEST_F(TLoadBanksTest, DamagedBankFileIsReported)
{
    m_Dir.Write("bnkseek.dbf", QStringLiteral("not a table at all, but long enough to have a header of 32 bytes"));
    UpdateShared([&](SharedValues& shared) { shared.Sprav = m_Dir.File("bnkseek.dbf"); });
    ScriptedDialogs dialogs;
    TLoadBanks loader;
    loader.Start();
    loader.Join();
    dialogs.ExpectMessage(QString());
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(BankDirectory::Current()->Entries().empty());
}
} // namespace

namespace {
// A reload on the user-interface thread waits for the background load of the same list, so the list the officer
// asked for last is the one that stays.
TEST_F(TLoadBanksTest, ReloadWaitsForTheBackgroundLoad)
{
    const std::vector<DbfField> fields = {TextField("NEWNUM", 9), TextField("KSNP", 20), TextField("NAMEP", 45)};
    std::vector<QStringList> big;
    for (int i = 0; i < 60000; ++i)
        big.push_back({QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')), "1", "СТАРЫЙ"});
    WriteDbf(m_Dir.File("big.dbf"), fields, big);
    WriteDbf(m_Dir.File("small.dbf"), fields, {{"044525225", "30101810400000000225", "НОВЫЙ"}});
    UpdateShared([&](SharedValues& shared) { shared.Sprav = m_Dir.File("big.dbf"); });

    ScriptedDialogs dialogs;
    TLoadBanks loader;
    loader.Start();
    // Give the loader time to be well into the big file.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    UpdateShared([&](SharedValues& shared) { shared.Sprav = m_Dir.File("small.dbf"); });
    LoadBankDirectory();
    loader.Join();
    ASSERT_EQ(BankDirectory::Current()->Entries().size(), 1u);
    EXPECT_EQ(FindBank(QStringLiteral("044525225")).name, QStringLiteral("НОВЫЙ"));
}
} // namespace
