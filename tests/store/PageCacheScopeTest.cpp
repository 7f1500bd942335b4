// The larger page cache of a long write lasts as long as its scope: a connection the program keeps open afterwards
// must not keep the memory.

#include "store/PageCacheScope.h"
#include "TempWorkDir.h"
#include "store/KeyedStore.h"

#include <gtest/gtest.h>

TEST(PageCacheScope, GrowsTheCacheForItsScopeAndGivesTheOldSizeBack)
{
    TempWorkDir work;
    auto store = KeyedStore::Open(work.File("mirta.db"));
    auto cacheSize = [&] {
        Statement size = store->Prepare(QStringLiteral("PRAGMA cache_size"));
        size.Step();
        return size.ColumnInt(0);
    };
    store->Exec(QStringLiteral("PRAGMA cache_size = 300"));
    {
        const PageCacheScope cache(*store, 32);
        // Kibibytes, whatever the page size.
        EXPECT_EQ(cacheSize(), -32 * 1024);
    }
    EXPECT_EQ(cacheSize(), 300);
}
