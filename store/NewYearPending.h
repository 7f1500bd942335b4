#pragma once

#include "store/TableDictionary.h"

#include <QString>
#include <optional>
#include <vector>

class KeyedStore;

inline constexpr const char* kNewYearTable = "newyear_dbt";

// The record of a new year under way, kept in the working database so that a run killed at any instant is finished
// or undone by the next one instead of being started again: it names the archive file and the temporary file it
// is built in before the temporary file exists, and the number of messages and the highest ID written once the
// temporary file is complete. The emptying of the message table and the removal of the record are one transaction.
class NewYearPending
{
public:
    struct Record
    {
        qint64 id = 0;
        QString target;
        QString temporary;
        qint64 messages = -1; // -1 while the temporary file is being written
        qint64 lastId = 0;
    };

    static std::vector<TableDef> TableDefs();

    static std::optional<Record> Find(KeyedStore& store);
    // Commits a record of a new year that is about to write `temporary`; returns its id.
    static qint64 Begin(KeyedStore& store, const QString& target, const QString& temporary);
    // The temporary file is complete. False when the record is gone (another run undid it meanwhile).
    static bool Written(KeyedStore& store, qint64 id, qint64 messages, qint64 lastId);
    // Empties the message table of what the archive holds (IDs up to the record's last one) and removes the record,
    // in one transaction. False, with nothing deleted, when the record is already gone: the year was finished by
    // another run, and emptying again could take messages of the new year.
    static bool Finish(KeyedStore& store, const Record& record);
    // Forgets the record; nothing else changes.
    static void Drop(KeyedStore& store, qint64 id);
};
