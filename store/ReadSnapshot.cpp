#include "store/ReadSnapshot.h"

#include "store/KeyedStore.h"
#include "store/StoreError.h"

#include <sqlite3.h>

ReadSnapshot::ReadSnapshot(KeyedStore& store) : m_Store(store)
{
    if (!sqlite3_get_autocommit(m_Store.Handle()))
        return;
    // Deferred: the first read takes the read lock and the snapshot, and no writer is kept waiting by it.
    m_Store.Exec(QStringLiteral("BEGIN DEFERRED"));
    m_Opened = true;
}

ReadSnapshot::~ReadSnapshot()
{
    if (!m_Opened || sqlite3_get_autocommit(m_Store.Handle()))
        return;
    try {
        m_Store.Exec(QStringLiteral("COMMIT"));
    } catch (const StoreError&) {
        // A transaction that wrote nothing loses nothing by failing to end; SQLite ends it with the connection.
    }
}
