#pragma once

#include <QString>

class KeyedStore;

// Finishes the exports a kill interrupted once their marks were committed, and removes the exchange file copies of
// runs killed before that. Runs before every export and at the program's start. A file in place and the marks
// naming it are never split: a pending file is put under its name (never over another file), its counters saved
// and its record dropped, each step safe to repeat. Tells the officer through the dialogs service what it
// finished; throws (DbfError, IniError, StoreError) when a pending file cannot be finished, so that no export
// starts with the counters behind.
class ExportRecovery
{
public:
    // `exportFolder`: where copies of killed runs are looked for; empty for none.
    static void Run(KeyedStore& store, const QString& exportFolder);

private:
    static void RemoveLeftovers(KeyedStore& store, const QString& folder);
};
