/*
 * Keeps the state of an archive move in its own table, so each step is recorded in the store
 * before the next. Begin adds a record naming the target and the temporary file, with MESSAGES at
 * -1. Written stores the count and highest ID of the written archive. Finish deletes both the
 * record and the archived messages in one transaction, while Drop deletes the record alone. Find
 * reads back the pending record with the lowest ID.
 */
#include "store/NewYearPending.h"

#include "store/KeyedStore.h"
#include "store/MessageTables.h"

namespace {
QString Table()
{
    return QString::fromLatin1(kNewYearTable);
}
} // namespace

std::vector<TableDef> NewYearPending::TableDefs()
{
    TableDef def;
    def.name = Table();
    def.fields = {
        FieldDef{QStringLiteral("ID"), FieldType::Int32, 0},
        FieldDef{QStringLiteral("TARGET"), FieldType::Text, 1024},
        FieldDef{QStringLiteral("TEMPFILE"), FieldType::Text, 1024},
        FieldDef{QStringLiteral("MESSAGES"), FieldType::Int32, 0},
        FieldDef{QStringLiteral("LASTID"), FieldType::Int32, 0},
    };
    def.keyOrders.push_back(KeyOrderDef{QStringLiteral("ID"), QStringLiteral("ID")});
    return {def};
}

std::optional<NewYearPending::Record> NewYearPending::Find(KeyedStore& store)
{
    Statement select = store.Prepare(
        QStringLiteral("SELECT \"ID\", \"TARGET\", \"TEMPFILE\", \"MESSAGES\", \"LASTID\" FROM \"%1\" ORDER BY \"ID\" "
                       "LIMIT 1")
            .arg(Table()));
    // No pending record gives nullopt; when there are several, only the one with the lowest ID is
    // returned.
    if (!select.Step())
        return std::nullopt;
    return Record{select.ColumnInt(0), select.ColumnText(1), select.ColumnText(2), select.ColumnInt(3),
                  select.ColumnInt(4)};
}

qint64 NewYearPending::Begin(KeyedStore& store, const QString& target, const QString& temporary)
{
    KeyedStore::Transaction transaction(store);
    // MESSAGES stays -1 until Written stores a real count, and LASTID starts at 0.
    Statement insert = store.Prepare(
        QStringLiteral("INSERT INTO \"%1\" (\"TARGET\", \"TEMPFILE\", \"MESSAGES\", \"LASTID\") VALUES (?, ?, -1, 0)")
            .arg(Table()));
    insert.BindText(1, target);
    insert.BindText(2, temporary);
    insert.Step();
    // The new record's ID comes from the database and is the id that Written and Drop take.
    const qint64 id = store.LastInsertId();
    transaction.Commit();
    return id;
}

bool NewYearPending::Written(KeyedStore& store, qint64 id, qint64 messages, qint64 lastId)
{
    KeyedStore::Transaction transaction(store);
    Statement update = store.Prepare(
        QStringLiteral("UPDATE \"%1\" SET \"MESSAGES\" = ?, \"LASTID\" = ? WHERE \"ID\" = ?").arg(Table()));
    update.BindInt(1, messages);
    update.BindInt(2, lastId);
    update.BindInt(3, id);
    update.Step();
    // No changed row means the record is gone; false is then returned without a commit.
    if (store.LastChanges() != 1)
        return false;
    transaction.Commit();
    return true;
}

bool NewYearPending::Finish(KeyedStore& store, const Record& record)
{
    KeyedStore::Transaction transaction(store);
    {
        Statement drop = store.Prepare(QStringLiteral("DELETE FROM \"%1\" WHERE \"ID\" = ?").arg(Table()));
        drop.BindInt(1, record.id);
        drop.Step();
    }
    // If the record was already deleted, the messages are left as they are, so a repeated Finish
    // deletes nothing more.
    if (store.LastChanges() != 1)
        return false;
    {
        // Only what the archive holds: a message added after the copy has a higher ID and stays.
        Statement empty = store.Prepare(
            QStringLiteral("DELETE FROM \"%1\" WHERE \"ID\" <= ?").arg(QString::fromLatin1(kMessageTable)));
        // With lastId 500, the messages with IDs up to 500 are deleted and ID 501 stays.
        empty.BindInt(1, record.lastId);
        empty.Step();
    }
    transaction.Commit();
    return true;
}

void NewYearPending::Drop(KeyedStore& store, qint64 id)
{
    KeyedStore::Transaction transaction(store);
    Statement drop = store.Prepare(QStringLiteral("DELETE FROM \"%1\" WHERE \"ID\" = ?").arg(Table()));
    drop.BindInt(1, id);
    drop.Step();
    transaction.Commit();
}
