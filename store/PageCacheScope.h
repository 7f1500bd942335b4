#pragma once

class KeyedStore;

// A larger page cache for the store's connection while a run writes many records whose index entries land all over
// their indexes (a day's documents and their keys): with the default cache SQLite reads each leaf page back from
// the file for every entry and spills pages to the journal before the commit. The cache holds at most `megabytes`;
// the previous size comes back when the scope ends.
class PageCacheScope
{
public:
    PageCacheScope(KeyedStore& store, int megabytes);
    ~PageCacheScope();
    PageCacheScope(const PageCacheScope&) = delete;
    PageCacheScope& operator=(const PageCacheScope&) = delete;

private:
    KeyedStore& m_Store;
    long long m_Previous = 0;
};
