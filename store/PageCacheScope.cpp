#include "store/PageCacheScope.h"

#include "store/KeyedStore.h"
#include "store/StoreError.h"

PageCacheScope::PageCacheScope(KeyedStore& store, int megabytes) : m_Store(store)
{
    {
        Statement size = m_Store.Prepare(QStringLiteral("PRAGMA cache_size"));
        m_Previous = size.Step() ? size.ColumnInt(0) : 0;
    }
    // A negative size counts kibibytes, whatever the page size.
    Statement set = m_Store.Prepare(QStringLiteral("PRAGMA cache_size = %1").arg(-1024LL * megabytes));
    set.Step();
}

PageCacheScope::~PageCacheScope()
{
    try {
        Statement set = m_Store.Prepare(QStringLiteral("PRAGMA cache_size = %1").arg(m_Previous));
        set.Step();
    } catch (const StoreError&) {
        // A cache left larger costs memory, never data.
    }
}
