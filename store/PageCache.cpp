#include "store/PageCache.h"

#include "store/KeyedStore.h"
#include "store/StoreError.h"

namespace {
long long CacheSize(KeyedStore& store)
{
    Statement statement = store.Prepare(QStringLiteral("PRAGMA main.cache_size"));
    return statement.Step() ? statement.ColumnInt(0) : 0;
}

void SetCacheSize(KeyedStore& store, long long size)
{
    store.Exec(QStringLiteral("PRAGMA main.cache_size=%1").arg(size));
}
} // namespace

ScopedPageCache::ScopedPageCache(KeyedStore& store, int kibibytes) : m_Store(store), m_Previous(CacheSize(store))
{
    if (Kibibytes(store) < kibibytes) {
        // SQLite reads a negative cache_size as kibibytes, so a request of 65536 sets -65536,
        // which is 64 MiB whatever the page size.
        SetCacheSize(store, -static_cast<long long>(kibibytes));
        m_Changed = true;
    }
}

ScopedPageCache::~ScopedPageCache()
{
    if (!m_Changed)
        return;
    try {
        SetCacheSize(m_Store, m_Previous);
    } catch (const StoreError&) {
        // The larger cache stays until the connection closes.
    }
}

int ScopedPageCache::Kibibytes(KeyedStore& store)
{
    const long long size = CacheSize(store);
    if (size < 0)
        return static_cast<int>(-size);
    Statement page = store.Prepare(QStringLiteral("PRAGMA main.page_size"));
    const long long pageSize = page.Step() ? page.ColumnInt(0) : 4096;
    // A positive size counts pages: 2000 pages of 4096 bytes give 2000 * 4096 / 1024 = 8000 KiB.
    return static_cast<int>(size * pageSize / 1024);
}
