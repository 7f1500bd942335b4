// The log's frames are gathered into one write per commit: what a commit wrote must be in the file when it returns,
// a write that fails must fail the commit, and transactions too big to gather whole must come out as SQLite wrote
// them.

#include "TempWorkDir.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

class GatheredWalVfsTest : public ::testing::Test
{
protected:
    void SetUp() override { store = KeyedStore::Open(work.File("mirta.db")); }

    // A message with long texts, so that a few of them fill pages.
    static void AddMessage(TableCursor& messages, int number)
    {
        messages.Append();
        messages.Field("NUMB_P").SetAsInteger(number);
        messages.Field("PRIM_1").SetAsString(QString(254, QChar(u'Ж')));
        messages.Field("DESCR_1").SetAsString(QString(254, QChar(u'щ')));
        messages.Post();
    }

    // Count and sum of NUMB_P as another connection reads them from the file.
    std::pair<qint64, qint64> ReadElsewhere()
    {
        auto other = KeyedStore::Open(work.File("mirta.db"));
        Statement statement = other->Prepare(QStringLiteral("SELECT COUNT(*), TOTAL(NUMB_P) FROM mirta_dbt"));
        statement.Step();
        return {statement.ColumnInt(0), static_cast<qint64>(statement.ColumnDouble(1))};
    }

    static QString IntegrityOf(KeyedStore& store)
    {
        Statement check = store.Prepare(QStringLiteral("PRAGMA integrity_check"));
        check.Step();
        return check.ColumnText(0);
    }

    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
};

TEST_F(GatheredWalVfsTest, EachCommitIsInTheFileWhenItReturns)
{
    // Checkpoints and restarts of the log come often, so that commits also land at its start again.
    store->Exec(QStringLiteral("PRAGMA wal_autocheckpoint=40"));
    TableCursor messages(*store, kMessageTable);
    qint64 sum = 0;
    for (int i = 1; i <= 60; ++i) {
        KeyedStore::Transaction transaction(*store);
        for (int k = 0; k < i % 4 + 1; ++k) { // one to four messages: a single frame commits too
            AddMessage(messages, i);
            sum += i;
        }
        transaction.Commit();
        EXPECT_EQ(ReadElsewhere().second, sum) << i;
    }
    EXPECT_EQ(IntegrityOf(*store), QStringLiteral("ok"));
}

// With a page cache of a few pages a transaction writes frames before its commit and writes some pages again; the
// commit then rewrites the headers of its frames.
TEST_F(GatheredWalVfsTest, TransactionsThatSpillCommitAndRollBackWhole)
{
    store->Exec(QStringLiteral("PRAGMA cache_size=8"));
    TableCursor messages(*store, kMessageTable);
    auto bigTransaction = [&](bool commit) {
        KeyedStore::Transaction transaction(*store);
        for (int i = 0; i < 300; ++i)
            AddMessage(messages, 1);
        for (messages.First(); !messages.Eof(); messages.Next()) {
            messages.Edit();
            messages.Field("NUMB_P").SetAsInteger(messages.Field("NUMB_P").AsInteger() + 1);
            messages.Post();
        }
        if (commit)
            transaction.Commit();
    };
    bigTransaction(true);
    EXPECT_EQ(ReadElsewhere(), (std::pair<qint64, qint64>{300, 600}));
    bigTransaction(false);
    EXPECT_EQ(ReadElsewhere(), (std::pair<qint64, qint64>{300, 600}));
    bigTransaction(true);
    EXPECT_EQ(ReadElsewhere(), (std::pair<qint64, qint64>{600, 600 + 300 * 2 + 300}));
    EXPECT_EQ(IntegrityOf(*store), QStringLiteral("ok"));
    store.reset();
    store = KeyedStore::Open(work.File("mirta.db"));
    EXPECT_EQ(IntegrityOf(*store), QStringLiteral("ok"));
}

// A disk that takes no more: the commit that cannot be written fails, nothing of it stays, what was committed
// before stays, and the next commit goes through once there is room again.
TEST_F(GatheredWalVfsTest, ACommitThatCannotBeWrittenFails)
{
    TableCursor messages(*store, kMessageTable);
    {
        KeyedStore::Transaction transaction(*store);
        AddMessage(messages, 1);
        transaction.Commit();
    }
    const qint64 logSize = QFileInfo(work.File("mirta.db-wal")).size();
    ASSERT_GT(logSize, 0);

    // Files of this process may not grow past a few pages more; the signal for it is ignored, so the write fails.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = static_cast<rlim_t>(logSize + 3 * 4096);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool failed = false;
    try {
        KeyedStore::Transaction transaction(*store);
        for (int i = 0; i < 20; ++i)
            AddMessage(messages, 100);
        transaction.Commit();
    } catch (const StoreError&) {
        failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(failed);

    EXPECT_EQ(ReadElsewhere(), (std::pair<qint64, qint64>{1, 1}));
    {
        KeyedStore::Transaction transaction(*store);
        AddMessage(messages, 2);
        transaction.Commit();
    }
    EXPECT_EQ(ReadElsewhere(), (std::pair<qint64, qint64>{2, 3}));
    EXPECT_EQ(IntegrityOf(*store), QStringLiteral("ok"));
}

} // namespace
