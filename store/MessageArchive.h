#pragma once

#include <QString>

class KeyedStore;
class OwnTemporaryFile;

// A year's messages kept apart from the working database: a database file holding the message table alone. The
// register opens one through a working copy attached to the working database, so the participant tables of the
// working database keep serving the archived messages.
class MessageArchive
{
public:
    // The schema the open working copy is attached under, and its message table as cursors name it.
    static QString Schema();
    static QString MessageTable();

    struct Written
    {
        qint64 messages = 0;
        qint64 lastId = 0; // the highest ID written (0 for none): a message added after the copy has a higher one
    };
    // Writes the message table of `store` alone, with its indexes, into `temporary` (created beside its target and
    // still empty), checks it (integrity, as many messages as the source) and syncs it. The rename over the target
    // is the caller's, so that it can record the archive before it is in place. Throws StoreError.
    static Written WriteInto(KeyedStore& store, OwnTemporaryFile& temporary);
    // Whether `file` is such an archive: a database whose message table has every column of ours and which passes
    // the integrity check. Returns its number of messages, and the highest ID into `lastId`; throws StoreError
    // naming what is wrong.
    static qint64 Check(const QString& file, qint64* lastId = nullptr);

    // Attaches a checked working copy and gives its table the indexes the register's key orders need.
    static void Attach(KeyedStore& store, const QString& workingCopy);
    static void Detach(KeyedStore& store);

    // Copies `source` over `target` through a temporary file in the target's folder renamed into place, so the
    // target is either the old file or the whole new one whatever stops the copy. Throws StoreError.
    static void ReplaceFile(const QString& source, const QString& target);
};
