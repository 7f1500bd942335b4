/*
 * Tests the bank directory that LoadBankDirectory builds from the dbf file named by the shared
 * Sprav setting, and that BankDirectory::Current and FindBank read from. Each test writes a file
 * with the kBankFields layout, points Sprav at it, loads it and looks banks up by BIK. TearDown
 * loads again with an empty path, so one test's list does not carry into the next. The tests also
 * check the wait box shown while a load is marked as running through DirectoryLoading, and that a
 * reader on another thread sees either the old list or the new one whole.
 */
#include "directories/BankDirectory.h"
#include "common/Settings.h"

#include "DbfFixture.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"

#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Column layout of the bank file. Bank fills the columns in this order, so NAMEP holds the name,
// NEWNUM the BIK and KSNP the account that FindBank returns. NEWNUM is nine wide, so an
// eight-digit BIK is stored with one padding blank.
const std::vector<DbfField> kBankFields = {TextField("VKEY", 8),   TextField("NNP", 25),   TextField("ADR", 30),
                                           TextField("NAMEP", 45), TextField("NEWNUM", 9), TextField("REGN", 9),
                                           TextField("KSNP", 20)};

// Only the BIK, the name and the account vary between rows; every other column gets the same fixed
// value.
QStringList Bank(const QString& bik, const QString& name, const QString& account)
{
    return {QStringLiteral("1"),
            QStringLiteral("МОСКВА"),
            QStringLiteral("УЛ. НЕГЛИННАЯ, 12"),
            name,
            bik,
            QStringLiteral("1"),
            account};
}

// LoadBankDirectory takes its file path from this shared value.
void SetSprav(const QString& path)
{
    UpdateShared([&](SharedValues& shared) { shared.Sprav = path; });
}

class BankDirectoryTest : public ::testing::Test
{
protected:
    // An empty path loads an empty list, so the next test starts without this test's banks.
    void TearDown() override
    {
        SetSprav({});
        LoadBankDirectory();
    }
    TempWorkDir m_Dir;
};

TEST_F(BankDirectoryTest, LoadsInFileOrderAndFindsTheFirstEntry)
{
    WriteDbf(m_Dir.File("bnkseek.dbf"), kBankFields,
             {Bank("044525225", "ПАО СБЕРБАНК", "30101810400000000225"),
              Bank("04452522", "КОРОТКИЙ БИК", "30101810000000000001"),
              Bank("044525593", "АО \"АЛЬФА-БАНК\"", "30101810200000000593"),
              Bank("044525225", "ВТОРАЯ ЗАПИСЬ", "30101810999999999999")});
    // The path in double quotes loads as without them.
    SetSprav(QStringLiteral("\"") + m_Dir.File("bnkseek.dbf") + QStringLiteral("\""));
    ScriptedDialogs dialogs;
    LoadBankDirectory();
    // All four rows are kept, including the second row with a BIK that is already present.
    EXPECT_EQ(BankDirectory::Current()->Entries().size(), 4u);
    EXPECT_FALSE(Shared().Sprav.isEmpty());

    const struct
    {
        const char* typed;
        const char* name;
        const char* account;
    } cases[] = {
        {"044525225", "ПАО СБЕРБАНК", "30101810400000000225"},         // the first of two entries with one BIK
        {"  044525593 ", "АО \"АЛЬФА-БАНК\"", "30101810200000000593"}, // blanks typed around the BIK
        {"04452522", "", ""},                                          // the entry's BIK keeps its padding blank
        {"04452522 ", "", ""},                                         // the typed one is trimmed
        {"", "", ""},
        {"999999999", "", ""},
    };
    // FindBank trims what is typed and compares it with the BIK as stored. So "04452522" finds
    // nothing, typed either bare or with a trailing blank, because the stored value keeps its
    // padding blank.
    for (const auto& c : cases) {
        const BankFound found = FindBank(QString::fromUtf8(c.typed));
        EXPECT_EQ(found.name, QString::fromUtf8(c.name)) << c.typed;
        EXPECT_EQ(found.account, QString::fromUtf8(c.account)) << c.typed;
    }
}

TEST_F(BankDirectoryTest, MissingFileIsReportedAndClearsThePathInMemory)
{
    WriteDbf(m_Dir.File("bnkseek.dbf"), kBankFields, {Bank("044525225", "ПАО СБЕРБАНК", "30101810400000000225")});
    SetSprav(m_Dir.File("bnkseek.dbf"));
    LoadBankDirectory();
    ASSERT_EQ(BankDirectory::Current()->Entries().size(), 1u);

    const QString missing = m_Dir.File("нет/bnkseek.dbf");
    SetSprav(missing);
    ScriptedDialogs dialogs;
    // The error text ends with the path exactly as it was set.
    dialogs.ExpectMessage(QStringLiteral("Не удается загрузить справочник банков! Проверьте путь указанный в "
                                         "настройках: ")
                          + missing);
    LoadBankDirectory();
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Ошибка загрузки справочника банков"));
    EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Error);
    // A failed load clears the path in memory and replaces the old list with an empty one, so
    // lookups find nothing afterwards.
    EXPECT_TRUE(Shared().Sprav.isEmpty());
    EXPECT_TRUE(BankDirectory::Current()->Entries().empty()); // the old list is gone too
    EXPECT_TRUE(FindBank(QStringLiteral("044525225")).name.isEmpty());
}

TEST_F(BankDirectoryTest, EmptyFileAndEmptyPathLoadSilently)
{
    WriteDbf(m_Dir.File("empty.dbf"), kBankFields, {});
    ScriptedDialogs dialogs; // no box expected
    SetSprav(m_Dir.File("empty.dbf"));
    LoadBankDirectory();
    EXPECT_TRUE(BankDirectory::Current()->Entries().empty());
    EXPECT_EQ(Shared().Sprav, m_Dir.File("empty.dbf")); // the path still counts as set
    // A path of blanks alone loads nothing and shows no box, just like an empty file.
    SetSprav(QStringLiteral("   "));
    LoadBankDirectory();
    EXPECT_TRUE(BankDirectory::Current()->Entries().empty());
}

// IsDirectoryLoading takes a list index: 0 checks the banks list and 1 the terror list. It returns
// true, and shows that list's box, only between Begin and End for that list. Four of its calls
// return false and raise no box, which is why exactly two boxes are expected.
TEST_F(BankDirectoryTest, WaitMessageWhileLoading)
{
    ScriptedDialogs dialogs;
    EXPECT_FALSE(IsDirectoryLoading(0));
    EXPECT_FALSE(IsDirectoryLoading(1));
    DirectoryLoading::Begin(DirectoryList::Banks);
    dialogs.ExpectMessage(QStringLiteral("Файл со списком банков еще не загрузился в память. Пожалуйста подождите!"));
    EXPECT_TRUE(IsDirectoryLoading(0));
    EXPECT_FALSE(IsDirectoryLoading(1));
    DirectoryLoading::End(DirectoryList::Banks);
    DirectoryLoading::Begin(DirectoryList::Terror);
    dialogs.ExpectMessage(
        QStringLiteral("Файл со списком террористов/экстремистов еще не загрузился в память. Пожалуйста подождите!"));
    EXPECT_TRUE(IsDirectoryLoading(1));
    DirectoryLoading::End(DirectoryList::Terror);
    EXPECT_FALSE(IsDirectoryLoading(1));
    ASSERT_EQ(dialogs.Boxes().size(), 2u);
    EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Файл не загружен"));
    EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Information);
}

// A reader on another thread sees the old list or the new one whole, never a part of the new one.
TEST_F(BankDirectoryTest, ReaderNeverSeesAHalfFilledList)
{
    // Sixty thousand rows keep the load running long enough for the reader loop to run during it.
    // The BIKs are zero-padded to nine digits, so the last one is 000059999.
    std::vector<QStringList> small = {Bank("000000001", "СТАРЫЙ", "1")};
    std::vector<QStringList> big;
    for (int i = 0; i < 60000; ++i)
        big.push_back(Bank(QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')), QStringLiteral("НОВЫЙ"), "2"));
    WriteDbf(m_Dir.File("small.dbf"), kBankFields, small);
    WriteDbf(m_Dir.File("big.dbf"), kBankFields, big);
    SetSprav(m_Dir.File("small.dbf"));
    LoadBankDirectory();
    SetSprav(m_Dir.File("big.dbf"));

    // The flag is atomic because the loader thread sets it while the main thread polls it.
    std::atomic<bool> done = false;
    std::thread loader([&] {
        LoadBankDirectory();
        done = true;
    });
    int reads = 0;
    int sawLoading = 0;
    while (!done) {
        // Each pass takes the current list once and reads the size from that same list, so one
        // pass never mixes the old list with the new one.
        const auto list = BankDirectory::Current();
        const size_t size = list->Entries().size();
        ASSERT_TRUE(size == 1 || size == big.size()) << size;
        // This counts passes that still saw the old list while the load was marked as running. A
        // count above zero shows that the old list stays current until the new one replaces it
        // whole.
        if (size == 1 && DirectoryLoading::IsLoading(DirectoryList::Banks))
            ++sawLoading;
        ++reads;
    }
    loader.join();
    EXPECT_EQ(BankDirectory::Current()->Entries().size(), big.size());
    EXPECT_GT(reads, 0);
    EXPECT_GT(sawLoading, 0);
    EXPECT_EQ(FindBank(QStringLiteral("000059999")).name, QStringLiteral("НОВЫЙ"));
}
} // namespace
