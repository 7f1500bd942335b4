#pragma once

#include "store/ExportPendingTable.h"

#include <QString>
#include <vector>

class KeyedStore;

// An exchange file whose messages are marked while the file may not stand under its name yet. It is committed with
// the marks and dropped once the file is in place and the counters saved; a record still there after a kill tells
// the recovery what to finish.
struct ExportPending
{
    qint64 id = 0;
    QString file;          // the exchange file's full path
    QString temporary;     // the full path it is written under
    bool counters = false; // the series' counters go into "Mirta.ini" (not for an archive file)
    bool refusal = false;  // the series: refusals or operations
    int lastNum = 0;       // the file's number of the day
    QString lastDate;      // the day of the export, as "Mirta.ini" keeps it
    int next = 1;          // the next message number of the series
    QString archive;       // the signing's archive the officer agreed to replace; empty: none

    // In the caller's transaction; returns the record's ID.
    static qint64 Add(KeyedStore& store, const ExportPending& pending);
    // In the order they were added.
    static std::vector<ExportPending> All(KeyedStore& store);
    static void Drop(KeyedStore& store, qint64 id);

    // The series' counters into "Mirta.ini". Throws IniError when it cannot be saved.
    void SaveCounters() const;
};
