#pragma once

#include <QString>

class KeyedStore;

// A year's messages kept apart from the working database: a database file holding the message table alone. The
// register opens one through a working copy attached to the working database, so the participant tables of the
// working database keep serving the archived messages.
class MessageArchive
{
public:
    // The schema the open working copy is attached under, and its message table as cursors name it.
    static QString Schema();
    static QString MessageTable();

    // Writes the message table of `store` alone, with its indexes, to `target`: built under a temporary name in the
    // target's folder, checked (integrity, as many messages as the source), then renamed over the target. Returns
    // the number of messages. Throws StoreError; the target is then as it was and no temporary file is left.
    // `lastId` receives the highest ID written (0 for none): a message added after the copy has a higher one.
    static qint64 Write(KeyedStore& store, const QString& target, qint64* lastId = nullptr);
    // Whether `file` is such an archive: a database whose message table has every column of ours and which passes
    // the integrity check. Returns its number of messages; throws StoreError naming what is wrong.
    static qint64 Check(const QString& file);

    // Attaches a checked working copy and gives its table the indexes the register's key orders need.
    static void Attach(KeyedStore& store, const QString& workingCopy);
    static void Detach(KeyedStore& store);

    // Copies `source` over `target` through a temporary file in the target's folder renamed into place, so the
    // target is either the old file or the whole new one whatever stops the copy. Throws StoreError.
    static void ReplaceFile(const QString& source, const QString& target);
};
