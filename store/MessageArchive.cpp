/*
 * Moves the message table into a database file of its own and opens such files again. WriteInto
 * attaches the new file under a second schema, creates the table there and copies every row in one
 * transaction, counting the source in that same transaction. It then detaches and passes the path
 * to Check, which opens the file read-only and compares columns, integrity and count. Attach
 * mounts a working copy under the archive schema beside the working database. ReplaceFile copies
 * any file over a target through a temporary file that is synced before it is renamed.
 */
#include "store/MessageArchive.h"

#include "common/OwnTemporaryFile.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableDictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

namespace {
const QString kSchema = QStringLiteral("mirtaarh");
// The file being written during WriteInto, attached for as long as that takes.
const QString kNewSchema = QStringLiteral("mirta_new");

// The message table must be in the dictionary: the result of FindTable is dereferenced without a
// test.
const TableDef& MessageDef()
{
    return *FindTable(QString::fromLatin1(kMessageTable));
}

// Gives the quoted names of every field in dictionary order. The same list serves as INSERT target
// and SELECT list, so columns match by name whatever order the tables store them in.
QString ColumnList()
{
    QStringList columns;
    for (const FieldDef& field : MessageDef().fields)
        columns.append(u'"' + field.name + u'"');
    return columns.join(u',');
}

// Turns a false result of a temporary-file step into a StoreError carrying the file's own reason.
void Require(bool done, const OwnTemporaryFile& file)
{
    if (!done)
        throw StoreError(file.Reason());
}
} // namespace

QString MessageArchive::Schema()
{
    return kSchema;
}

QString MessageArchive::MessageTable()
{
    return kSchema + u'.' + QString::fromLatin1(kMessageTable);
}

MessageArchive::Written MessageArchive::WriteInto(KeyedStore& store, OwnTemporaryFile& temporary)
{
    // Renamed over the open database, the archive would take the participants' place and the emptying would go to
    // a file nobody opens again.
    const QString own = QFileInfo(store.FileName()).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a store without a file on disk
    // and a target not yet created both pass this test.
    if (!own.isEmpty() && QFileInfo(temporary.Target()).canonicalFilePath() == own)
        throw StoreError(
            QStringLiteral("Файл \"%1\" — рабочая база данных.").arg(QDir::toNativeSeparators(temporary.Target())));
    const QString path = temporary.Path();
    Written written;
    {
        store.Attach(path, kNewSchema);
        // From here any throw detaches the new schema. Errors of Detach are swallowed because the
        // guard runs during unwinding, where a second exception would end the program.
        auto detach = qScopeGuard([&] {
            try {
                store.Detach(kNewSchema);
            } catch (const StoreError&) {
                // The file is removed by its owner either way; the connection lets go of it when it closes.
            }
        });
        // One file, no journal left beside it once written.
        store.Exec(QStringLiteral("PRAGMA \"%1\".journal_mode=DELETE").arg(kNewSchema));
        KeyedStore::Transaction transaction(store);
        store.EnsureTable(MessageDef(), kNewSchema);
        const QString columns = ColumnList();
        // Copies all rows of main's message table; %3 appears twice, so the target and source
        // column lists are the same.
        store.Exec(QStringLiteral("INSERT INTO \"%1\".\"%2\" (%3) SELECT %3 FROM main.\"%2\"")
                       .arg(kNewSchema, QString::fromLatin1(kMessageTable), columns));
        {
            // Counted in the transaction that copied, so that the counts speak of the same rows.
            Statement source = store.Prepare(
                QStringLiteral("SELECT COUNT(*), COALESCE(MAX(\"ID\"), 0) FROM main.\"%1\"").arg(kMessageTable));
            source.Step();
            written.messages = source.ColumnInt(0);
            written.lastId = source.ColumnInt(1);
        }
        transaction.Commit();
        // The guard is dismissed before the explicit Detach so that a failure to detach after a
        // successful copy is thrown instead of swallowed.
        detach.dismiss();
        store.Detach(kNewSchema);
    }
    // Read back through a separate read-only connection, so the check sees the file as written
    // rather than the attached schema.
    const qint64 checked = Check(path);
    if (checked != written.messages)
        throw StoreError(QStringLiteral("В архивном файле %1 сообщений вместо %2.").arg(checked).arg(written.messages));
    // The temporary file is synced and closed only after the check passes; a throw before this
    // leaves it unsynced for its owner.
    Require(temporary.SyncAndClose(), temporary);
    return written;
}

// Column names are compared without regard to case, and extra columns are allowed. integrity_check
// returns the single line "ok" for a sound file; otherwise up to three of its lines go into the
// error.
qint64 MessageArchive::Check(const QString& file, qint64* lastId)
{
    const QString table = QString::fromLatin1(kMessageTable);
    auto archive = KeyedStore::OpenReadOnly(file, {table});
    QSet<QString> columns;
    {
        Statement info = archive->Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        info.BindText(1, table);
        while (info.Step())
            columns.insert(info.ColumnText(0).toUpper());
    }
    for (const FieldDef& field : MessageDef().fields) {
        if (!columns.contains(field.name.toUpper()))
            throw StoreError(QStringLiteral("Файл \"%1\" не является архивом сообщений: в таблице нет поля \"%2\".")
                                 .arg(QDir::toNativeSeparators(file), field.name));
    }
    {
        Statement check = archive->Prepare(QStringLiteral("PRAGMA integrity_check"));
        QStringList problems;
        while (check.Step()) {
            const QString line = check.ColumnText(0);
            if (line != QLatin1String("ok"))
                problems.append(line);
        }
        if (!problems.isEmpty())
            throw StoreError(QStringLiteral("Файл \"%1\" поврежден: %2")
                                 .arg(QDir::toNativeSeparators(file), problems.mid(0, 3).join(QLatin1String("; "))));
    }
    Statement count =
        archive->Prepare(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(\"ID\"), 0) FROM \"%1\"").arg(table));
    count.Step();
    // lastId may be null when only the count is wanted; with no rows both values are 0.
    if (lastId)
        *lastId = count.ColumnInt(1);
    return count.ColumnInt(0);
}

// If the journal setting or the table setup fails, the schema is detached again before rethrowing,
// so its name is free for the next Attach.
void MessageArchive::Attach(KeyedStore& store, const QString& workingCopy)
{
    store.Attach(workingCopy, kSchema);
    try {
        store.Exec(QStringLiteral("PRAGMA \"%1\".journal_mode=DELETE").arg(kSchema));
        KeyedStore::Transaction transaction(store);
        store.EnsureTable(MessageDef(), kSchema);
        transaction.Commit();
    } catch (const StoreError&) {
        store.Detach(kSchema);
        throw;
    }
}

void MessageArchive::Detach(KeyedStore& store)
{
    store.Detach(kSchema);
}

// Leftover temporary files beside the target are removed before a new one is created, and the
// target itself changes only at the final rename. Data is read in blocks of 1 MiB; an empty block
// with an error set stops the copy with a StoreError.
void MessageArchive::ReplaceFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                             .arg(QDir::toNativeSeparators(source), in.errorString()));
    const QString folder = QFileInfo(target).absolutePath();
    // The target's folder must already exist; it is not created.
    if (!QFileInfo(folder).isDir())
        throw StoreError(QStringLiteral("Папка \"%1\" не найдена.").arg(QDir::toNativeSeparators(folder)));
    // What a copy killed half-way left beside the target.
    OwnTemporaryFile::RemoveLeftovers(target);
    OwnTemporaryFile temporary(target);
    Require(temporary.Create(), temporary);
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            throw StoreError(QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(source), in.errorString()));
        Require(temporary.WriteAll(block), temporary);
    }
    Require(temporary.SyncAndClose(), temporary);
    Require(temporary.RenameOver(), temporary);
}
