#pragma once

class KeyedStore;

// A larger page cache on the store's connection for the length of one long piece of work that visits the same pages
// many times over: the day's processing walks the keys of its groups again and again, and the day's load writes
// index entries all over the keys' indexes. The pages stay in memory instead of being read from the file again at
// every visit (or spilled to the journal before the commit). The connection's own size is back when it ends.
class ScopedPageCache
{
public:
    ScopedPageCache(KeyedStore& store, int kibibytes);
    ~ScopedPageCache();
    ScopedPageCache(const ScopedPageCache&) = delete;
    ScopedPageCache& operator=(const ScopedPageCache&) = delete;

    // The connection's page cache now, in kibibytes.
    static int Kibibytes(KeyedStore& store);

private:
    KeyedStore& m_Store;
    long long m_Previous = 0; // as SQLite states it: pages when positive, kibibytes when negative
    bool m_Changed = false;
};
