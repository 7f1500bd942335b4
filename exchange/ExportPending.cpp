/*
 * Keeps the records of exports whose marks are committed but which are not yet finished, in one
 * store table, and writes a series' counters into "Mirta.ini". Add appends a record inside the
 * caller's transaction and returns its bookmark as the ID. All reads every record back ordered on
 * the ID field, and Drop deletes one record by that ID in a transaction of its own. SaveCounters
 * writes the record's three counter values under the key set of its series.
 */
#include "exchange/ExportPending.h"

#include "common/IniFile.h"
#include "common/Paths.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

namespace {
// Section of "Mirta.ini" that holds all three counter keys.
const QString kProp = QStringLiteral("Prop");

// Table name converted from the Latin-1 constant kExportPendingTable.
QString Table()
{
    return QString::fromLatin1(kExportPendingTable);
}
} // namespace

// Booleans are stored as integers 0 or 1, and All reads any nonzero value back as true. The
// returned bookmark, taken after Post, is the value All puts into id and Drop seeks.
qint64 ExportPending::Add(KeyedStore& store, const ExportPending& pending)
{
    TableCursor table(store, Table());
    table.Append();
    table.Field(QStringLiteral("FILE")).SetAsString(pending.file);
    table.Field(QStringLiteral("TEMPFILE")).SetAsString(pending.temporary);
    table.Field(QStringLiteral("COUNTERS")).SetAsInteger(pending.counters ? 1 : 0);
    table.Field(QStringLiteral("REFUSAL")).SetAsInteger(pending.refusal ? 1 : 0);
    table.Field(QStringLiteral("LASTNUM")).SetAsInteger(pending.lastNum);
    table.Field(QStringLiteral("LASTDATE")).SetAsString(pending.lastDate);
    table.Field(QStringLiteral("NEXTNUM")).SetAsInteger(pending.next);
    table.Field(QStringLiteral("ARCHIVE")).SetAsString(pending.archive);
    table.Post();
    return table.Bookmark();
}

std::vector<ExportPending> ExportPending::All(KeyedStore& store)
{
    std::vector<ExportPending> all;
    TableCursor table(store, Table(), true);
    // Sorting on ID is what makes the records come back in the order they were added.
    table.SetIndexFieldNames(QStringLiteral("ID"));
    for (table.First(); !table.Eof(); table.Next()) {
        ExportPending pending;
        pending.id = table.Bookmark();
        pending.file = table.Field(QStringLiteral("FILE")).AsString();
        pending.temporary = table.Field(QStringLiteral("TEMPFILE")).AsString();
        pending.counters = table.Field(QStringLiteral("COUNTERS")).AsInteger() != 0;
        pending.refusal = table.Field(QStringLiteral("REFUSAL")).AsInteger() != 0;
        pending.lastNum = static_cast<int>(table.Field(QStringLiteral("LASTNUM")).AsInteger());
        pending.lastDate = table.Field(QStringLiteral("LASTDATE")).AsString();
        pending.next = static_cast<int>(table.Field(QStringLiteral("NEXTNUM")).AsInteger());
        pending.archive = table.Field(QStringLiteral("ARCHIVE")).AsString();
        all.push_back(pending);
    }
    return all;
}

void ExportPending::Drop(KeyedStore& store, qint64 id)
{
    KeyedStore::Transaction transaction(store);
    TableCursor table(store, Table());
    // An ID that is not found deletes nothing, and the transaction still commits, so dropping the
    // same record twice does no harm.
    if (table.GotoBookmark(id))
        table.Delete();
    transaction.Commit();
}

void ExportPending::SaveCounters() const
{
    // Archive exports keep counters false, so the ini file is left untouched for them.
    if (!counters)
        return;
    IniFile ini(WorkingFile(QStringLiteral("Mirta.ini")));
    // The refusal flag picks the key set. With refusal true the values go to LastNumOtkaz,
    // LastDateOtkaz and NUMB_POtkaz, the same keys KeysOf gives ExportRun for reading them.
    ini.WriteInteger(kProp, refusal ? QStringLiteral("LastNumOtkaz") : QStringLiteral("LastNum"), lastNum);
    ini.WriteString(kProp, refusal ? QStringLiteral("LastDateOtkaz") : QStringLiteral("LastDate"), lastDate);
    ini.WriteInteger(kProp, refusal ? QStringLiteral("NUMB_POtkaz") : QStringLiteral("NUMB_P"), next);
    ini.Save();
}
