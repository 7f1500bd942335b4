#pragma once

#include <QString>
#include <functional>

class KeyedStore;

// What the import of an older organisations list did.
struct OldListImportResult
{
    bool refused = false; // the file is not an older list, or it cannot be read: nothing was added
    QString reason;       // why, for the headless tool (the window shows the fixed refusal below)
    qint64 imported = 0;
};

// The refusal the officer sees for a file that is not the list of "Mirta 2".
QString OldListRefusalCaption();
QString OldListRefusalText();

// Adds every record of the older program's organisations list ("list1.dbt", a dBASE table with the fields of
// "listorg_dbt" and the older TU, KD, RG and VD) to "listorg_dbt" as new records, the old document codes and the
// old document text turned into the present fields. The first record's KD tells an older list from any other file.
// All records go in one transaction: a file that breaks off, or a store error, leaves the list as it was (a store
// error is thrown). `step` is called after each record with the count done and the total.
OldListImportResult
ImportOldList(KeyedStore& store, const QString& path, const std::function<void(qint64 done, qint64 total)>& step = {});
