#include "store/ReadSnapshot.h"
#include "TempWorkDir.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"

#include <gtest/gtest.h>

namespace {
qint64 Count(KeyedStore& store, const QString& table)
{
    Statement count = store.Prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    count.Step();
    return count.ColumnInt(0);
}

void AddMessage(KeyedStore& store, const QString& table, int number)
{
    store.Exec(QStringLiteral("INSERT INTO %1 (NUMB_P) VALUES (%2)").arg(table).arg(number));
}

// Reads under one snapshot see the database as it was when they began, whatever another program commits meanwhile;
// the snapshot ends so that the connection writes again, and inside a write transaction it leaves that one alone.
TEST(ReadSnapshot, ReadsSeeOneStateAndWritingGoesOnAfterIt)
{
    TempWorkDir work;
    const QString database = work.File(QStringLiteral("mirta.db"));
    const QString messages = QString::fromLatin1(kMessageTable);
    auto reader = KeyedStore::Open(database);
    auto writer = KeyedStore::Open(database);
    AddMessage(*writer, messages, 1);
    {
        const ReadSnapshot snapshot(*reader);
        EXPECT_TRUE(snapshot.Opened());
        EXPECT_EQ(Count(*reader, messages), 1);
        AddMessage(*writer, messages, 2);
        EXPECT_EQ(Count(*reader, messages), 1) << "a commit elsewhere stays out of the snapshot";
    }
    EXPECT_EQ(Count(*reader, messages), 2);

    {
        KeyedStore::Transaction transaction(*reader); // refused if the snapshot were still open
        AddMessage(*reader, messages, 3);
        {
            const ReadSnapshot inner(*reader);
            EXPECT_FALSE(inner.Opened());
            EXPECT_EQ(Count(*reader, messages), 3) << "the transaction's own write is read";
        }
        AddMessage(*reader, messages, 4);
        transaction.Commit(); // fails if the inner snapshot had ended the transaction
    }
    EXPECT_EQ(Count(*writer, messages), 4);
}
} // namespace
